// A poster's PNG image written into its file while it is drawn, its rows
// compressed on many threads: the rows of each piece (PngPieces.h) are
// gathered, deflated on a thread of their own while the next ones come,
// and written in order. A few pieces are in flight at once, never the
// picture. The bytes are the same for any number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <vector>

#include "picture/BitmapFormat.h"
#include "picture/PngPieces.h"
#include "picture/PosterPngOptions.h"
#include "picture/RowStream.h"
#include "picture/WholeFile.h"

class CPosterPngStream : public IRowStream {
public:
    // The file must have been begun; it is not committed here.
    CPosterPngStream(CWholeFile& file, const BitmapReport& report, const PosterPngOptions& options);
    ~CPosterPngStream() override;

    // Writes the signature, the header and the text chunks. False once the
    // failure has gone to the report.
    bool Begin(int width, int height, const std::vector<PngText>& texts);

    // As the PNG stream's: rows top first, blue, green, red; a row skipped
    // is black and fails the Finish.
    uint8_t* Row(int row) override;
    uint8_t* WholeRow(int row) override { return Row(row); }
    bool Finish() override;
    std::size_t BytesPerPixel() const override { return 3; }

private:
    bool Fail(const char* step, const char* reason);
    bool Write(const uint8_t* data, std::size_t size);
    // The piece being gathered goes to a thread; the oldest in flight is
    // written once `threads` are.
    bool Dispatch();
    bool WriteOldest();

    CWholeFile& m_File;
    BitmapReport m_Report;
    PosterPngOptions m_Options;
    std::unique_ptr<CPngChunker> m_pChunker;
    std::deque<std::future<PngPiece>> m_InFlight;
    std::vector<uint8_t> m_Gathered;  // the current piece's rows
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nPieceRows = 1;
    int m_nPieceStart = 0;  // first row of the piece gathered
    int m_nCurrent = -1;    // the row handed out last, -1 none yet
    uint64_t m_nWritten = 0;
    uint64_t m_nHanded = 0;
    bool m_bBegun = false;
    bool m_bMissing = false;
    bool m_bFailed = false;
    bool m_bFileFailed = false;
};
