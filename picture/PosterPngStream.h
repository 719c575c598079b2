// A poster's rows compressed on many threads while it is drawn: the rows
// of each piece (PngPieces.h) are gathered, deflated on a thread of their
// own while the next ones come, and handed on in order to a piece sink:
// the PNG file itself, a band file, the pieces kept for a resumed run. A
// few pieces are in flight at once, never the picture, and the pieces are
// the same for any number of threads.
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

// Takes the pieces of a picture in order, each once.
class IPieceSink {
public:
    virtual ~IPieceSink() = default;
    // False when the piece could not be taken, the failure reported.
    virtual bool TakePiece(int index, const PngPiece& piece) = 0;
};

class CPosterPngStream : public IRowStream {
public:
    CPosterPngStream(IPieceSink& sink, const BitmapReport& report, const PosterPngOptions& options);
    ~CPosterPngStream() override;

    // The rows of pieces `firstPiece` to `endPiece - 1` of a width x height
    // picture come next; the rows of the pieces before have all come, or
    // were never to come here. False once the failure has gone to the
    // report.
    bool Begin(int width, int height, int firstPiece, int endPiece);

    // As the PNG stream's, rows of the pieces begun, top first: blue,
    // green, red; a row skipped is black and fails the Finish.
    uint8_t* Row(int row) override;
    uint8_t* WholeRow(int row) override { return Row(row); }
    // Every row of the pieces begun there? Hands the last pieces on; after
    // it, Begin may start further pieces.
    bool Finish() override;
    std::size_t BytesPerPixel() const override { return 3; }

private:
    bool Fail(const char* step, const char* reason);
    // The piece being gathered goes to a thread; the oldest in flight is
    // handed on once `threads` are.
    bool Dispatch();
    bool HandOldest();

    IPieceSink& m_Sink;
    BitmapReport m_Report;
    PosterPngOptions m_Options;
    std::deque<std::future<PngPiece>> m_InFlight;
    std::vector<uint8_t> m_Gathered;  // the current piece's rows
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nPieceRows = 1;
    int m_nPiece = 0;       // the piece gathered
    int m_nPieceStart = 0;  // its first row
    int m_nNextHanded = 0;  // the piece handed on next
    int m_nEndRow = 0;      // the first row after the pieces begun
    int m_nCurrent = -1;    // the row handed out last, -1 none yet
    bool m_bBegun = false;
    bool m_bMissing = false;
    bool m_bFailed = false;
};

// The PNG image of a poster from its pieces in order: the head (signature,
// header, texts) first, the pieces in IDAT chunks, the end at Finish.
class CPngPieceFile : public IPieceSink {
public:
    // The file must have been begun; it is not committed here.
    CPngPieceFile(CWholeFile& file, const BitmapReport& report);
    bool Begin(const std::vector<uint8_t>& head, int level);
    bool TakePiece(int index, const PngPiece& piece) override;
    bool Finish();

private:
    bool Write(const uint8_t* data, std::size_t size);

    CWholeFile& m_File;
    BitmapReport m_Report;
    std::unique_ptr<CPngChunker> m_pChunker;
    uint64_t m_nWritten = 0;
    uint64_t m_nHanded = 0;
    bool m_bFailed = false;
};
