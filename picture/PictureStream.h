// The picture stream of a save's format: a bitmap or a PNG image written
// into its begun file as the rows come. The window's save and
// zentavo-render's both write through it, between BeginSave and
// CommitSave.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "picture/BitmapStream.h"
#include "picture/PictureFormat.h"
#include "picture/PngFile.h"
#include "picture/PngStream.h"
#include "picture/PosterPngOptions.h"
#include "picture/RowStream.h"
#include "picture/WholeFile.h"

// How a PNG image is compressed. Without pieces the image goes through
// libpng's one stream, as a screen's picture always has (at libpng's own
// level unless one is given); with pieces it is a poster's, compressed on
// many threads (PosterPngStream.h).
struct PngChoices {
    int level = -1;  // 0 to 9; below 0 the stream's default
    bool bPieces = false;
    int threads = 1;  // pieces deflated at once
};

class CPictureStream : public IRowStream {
public:
    // The file must have been begun; it is not committed here.
    CPictureStream(CWholeFile& file, const BitmapReport& report);

    // Writes what comes before the rows of a width x height picture: a
    // bitmap at `bitsPerPixel` (24 or 32), or a PNG image with `texts`
    // compressed as `png` says. False once the failure has gone to the
    // report.
    bool Begin(PictureFormat format, int width, int height, int bitsPerPixel, const std::vector<PngText>& texts,
               const PngChoices& png = {});

    uint8_t* Row(int row) override { return Chosen().Row(row); }
    uint8_t* WholeRow(int row) override { return Chosen().WholeRow(row); }
    bool Finish() override { return Chosen().Finish(); }
    std::size_t BytesPerPixel() const override { return Chosen().BytesPerPixel(); }

private:
    IRowStream& Chosen()
    {
        if (m_pPieces)
            return *m_pPieces;
        return m_Format == PictureFormat::Png ? static_cast<IRowStream&>(m_Png) : m_Bitmap;
    }
    const IRowStream& Chosen() const
    {
        if (m_pPieces)
            return *m_pPieces;
        return m_Format == PictureFormat::Png ? static_cast<const IRowStream&>(m_Png) : m_Bitmap;
    }

    CWholeFile& m_File;
    BitmapReport m_Report;
    CBitmapStream m_Bitmap;
    CPngStream m_Png;
    std::unique_ptr<IRowStream> m_pPieces;
    PictureFormat m_Format = PictureFormat::Bitmap;
};
