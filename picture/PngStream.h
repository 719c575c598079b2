// A PNG image written into its file while the picture is drawn: the rows
// come top row first, as a drawing loop makes them, and go through libpng's
// encoder into the file at once, so that only one row is ever held. The
// file is put in place by the save layer once every row is there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "picture/BitmapFormat.h"
#include "picture/PngFile.h"
#include "picture/RowStream.h"
#include "picture/WholeFile.h"

class CPngStream : public IRowStream {
public:
    // The file must have been begun; it is not committed here.
    CPngStream(CWholeFile& file, const BitmapReport& report);
    ~CPngStream() override;

    // Writes the signature, the header and the text chunks of a width x
    // height image, its rows deflated at zlib level `level` (0 to 9; below
    // 0 libpng's default). False once the failure has gone to the report.
    bool Begin(int width, int height, const std::vector<PngText>& texts, int level = -1);

    // Row `row` (0 the top), 3 bytes per pixel in blue, green, red order, to
    // be filled by the caller. Asking for a later row sends the rows before
    // it to the encoder; a row before one already sent cannot come any more
    // and is a failure. Null after a failure.
    uint8_t* Row(int row) override;
    uint8_t* WholeRow(int row) override { return Row(row); }

    // Every row there? Sends the last ones and ends the image; false
    // (reported) when a row never came or a write failed.
    bool Finish() override;

    std::size_t BytesPerPixel() const override { return 3; }

    struct Encoder;  // libpng's side

private:
    bool Send(bool bDrawn);
    bool Fail(const char* step, const char* reason);

    CWholeFile& m_File;
    BitmapReport m_Report;
    std::unique_ptr<Encoder> m_pEncoder;
    std::vector<uint8_t> m_Row;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nCurrent = -1;  // the row held, -1 none yet
    bool m_bMissing = false;
    bool m_bFailed = false;
};
