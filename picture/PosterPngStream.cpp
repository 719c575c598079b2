/*
 * Cuts the rows of a picture into pieces, deflates each on its own thread and passes the results
 * to a sink in picture order. Row gives out places in one buffer; Dispatch moves that buffer to a
 * thread, and HandOldest waits for the front of the queue, so the order holds whichever thread
 * ends first. CPngPieceFile is the sink that writes a PNG file, and CWholePosterPng joins both for
 * a complete image. The calls go Begin, Row from the top down, Finish.
 */
#include "picture/PosterPngStream.h"

#include <algorithm>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include "picture/PngFile.h"

namespace {

// Every few megabytes the written bytes go on their way to the disk.
constexpr uint64_t HAND_BYTES = 4u << 20;

} // namespace

CPosterPngStream::CPosterPngStream(IPieceSink& sink, const BitmapReport& report, const PosterPngOptions& options)
    : m_Sink(sink), m_Report(report), m_Options(options)
{
    // With 0 threads Dispatch would ask for the oldest piece of an empty queue.
    m_Options.threads = std::max(1, m_Options.threads);
    m_Options.level = std::clamp(m_Options.level, 0, 9);
}

CPosterPngStream::~CPosterPngStream()
{
    // A piece still on its thread owns its rows; waiting for it is all.
    for (auto& piece : m_InFlight)
        if (piece.valid())
            piece.wait();
}

// A failure after the first is not reported again, and a null step marks one the sink has reported
// already. m_bFailed is not cleared, so Begin, Row and Finish refuse from then on.
bool CPosterPngStream::Fail(const char* step, const char* reason)
{
    if (!m_bFailed && m_Report && step != nullptr)
        m_Report(BitmapFailure{step, "", reason, 0});
    m_bFailed = true;
    return false;
}

bool CPosterPngStream::Begin(int width, int height, int firstPiece, int endPiece)
{
    if (m_bFailed || m_bBegun)
        return false;
    if (width <= 0 || height <= 0)
        return Fail(STEP_ENCODEPNG, "a PNG image needs at least one pixel");
    m_nWidth = width;
    m_nHeight = height;
    m_nPieceRows = PngPieceRows(width);
    const int count = PngPieceCount(width, height);
    if (firstPiece < 0 || firstPiece >= endPiece || endPiece > count)
        return Fail(STEP_ENCODEPNG, "no such pieces of the picture");
    m_nPiece = firstPiece;
    m_nNextHanded = firstPiece;
    // With 16 rows a piece, a height of 40 and pieces 1 and 2 asked for, the rows run from 16 up
    // to, but not including, 40.
    m_nPieceStart = static_cast<int>(static_cast<long long>(firstPiece) * m_nPieceRows);
    m_nEndRow = static_cast<int>(std::min<long long>(static_cast<long long>(endPiece) * m_nPieceRows, height));
    m_nCurrent = m_nPieceStart - 1;
    try {
        m_Gathered.assign(3 * static_cast<std::size_t>(width) * std::min(m_nPieceRows, m_nEndRow - m_nPieceStart), 0);
    } catch (const std::bad_alloc&) {
        return Fail(STEP_GLOBALALLOC, "out of memory");
    }
    m_bBegun = true;
    return true;
}

bool CPosterPngStream::HandOldest()
{
    PngPiece piece;
    try {
        // get() waits for the thread and throws here what the thread threw, so running out of
        // memory while deflating ends up in this catch.
        piece = m_InFlight.front().get();
    } catch (const std::bad_alloc&) {
        m_InFlight.pop_front();
        return Fail(STEP_GLOBALALLOC, "out of memory");
    }
    m_InFlight.pop_front();
    if (!m_Sink.TakePiece(m_nNextHanded++, piece))
        return Fail(nullptr, nullptr);
    return true;
}

bool CPosterPngStream::Dispatch()
{
    const int rows = std::min(m_nPieceRows, m_nEndRow - m_nPieceStart);
    const int width = m_nWidth;
    const int level = m_Options.level;
    try {
        // Room is made before the new piece starts, so no more than `threads` are in flight.
        if (static_cast<int>(m_InFlight.size()) >= m_Options.threads && !HandOldest())
            return false;
        // The rows are moved and the numbers copied into the task, so the thread touches nothing
        // of this object.
        m_InFlight.push_back(std::async(std::launch::async, [rows, width, level, gathered = std::move(m_Gathered)] {
            return DeflatePiece(gathered.data(), width, rows, level);
        }));
        m_nPieceStart += rows;
        ++m_nPiece;
        m_Gathered.clear();
        if (m_nPieceStart < m_nEndRow)
            m_Gathered.assign(3 * static_cast<std::size_t>(width) * std::min(m_nPieceRows, m_nEndRow - m_nPieceStart),
                              0);
    } catch (const std::bad_alloc&) {
        return Fail(STEP_GLOBALALLOC, "out of memory");
    } catch (const std::system_error&) {
        return Fail(STEP_ENCODEPNG, "no thread could be started to compress the rows");
    }
    return true;
}

uint8_t* CPosterPngStream::Row(int row)
{
    if (m_bFailed || !m_bBegun || row < 0 || row >= m_nEndRow)
        return nullptr;
    // Asking again for the current row is allowed. The second test catches the row just before the
    // first piece, which equals m_nCurrent right after Begin.
    if (row < m_nCurrent || row < m_nPieceStart) {
        Fail(STEP_ENCODEPNG, "the rows of a PNG image must come top row first");
        return nullptr;
    }
    if (row > m_nCurrent + 1)
        m_bMissing = true;
    m_nCurrent = row;
    // With 16 rows a piece and the first piece held, row 35 sends two pieces and lies 3 rows into
    // the third. The pointer returned holds until a later call sends that piece off.
    while (row >= m_nPieceStart + m_nPieceRows)
        if (!Dispatch())
            return nullptr;
    return m_Gathered.data() + 3 * static_cast<std::size_t>(m_nWidth) * static_cast<std::size_t>(row - m_nPieceStart);
}

bool CPosterPngStream::Finish()
{
    if (m_bFailed || !m_bBegun)
        return false;
    if (m_nCurrent + 1 < m_nEndRow)
        m_bMissing = true;
    // Rows never drawn still go out, as black; the gap is reported after the pieces are handed on.
    while (m_nPieceStart < m_nEndRow)
        if (!Dispatch())
            return false;
    while (!m_InFlight.empty())
        if (!HandOldest())
            return false;
    if (m_bMissing)
        return Fail(STEP_GETDIBITS, "some rows of the picture were never drawn");
    m_bBegun = false;
    return true;
}

CPngPieceFile::CPngPieceFile(CWholeFile& file, const BitmapReport& report) : m_File(file), m_Report(report) {}

bool CPngPieceFile::Write(const uint8_t* data, std::size_t size)
{
    if (!m_File.Append(data, size)) {
        // The file has told its failure already.
        m_bFailed = true;
        return false;
    }
    m_nWritten += size;
    // After writes of 3 and 2 MiB the 5 MiB go together; a remainder below the limit is not handed
    // on here.
    if (m_nWritten - m_nHanded >= HAND_BYTES) {
        m_File.Hand(m_nHanded, m_nWritten - m_nHanded);
        m_nHanded = m_nWritten;
    }
    return true;
}

bool CPngPieceFile::Begin(const std::vector<uint8_t>& head, int level)
{
    try {
        // The chunker calls back into this object, which must therefore stay where it is while the
        // chunker lives.
        m_pChunker = std::make_unique<CPngChunker>(
            [this](const uint8_t* data, std::size_t size) { return Write(data, size); }, level);
    } catch (const std::bad_alloc&) {
        if (m_Report)
            m_Report(BitmapFailure{STEP_GLOBALALLOC, "", "out of memory", 0});
        m_File.Abandon();
        return false;
    }
    return Write(head.data(), head.size());
}

bool CPngPieceFile::TakePiece(int, const PngPiece& piece)
{
    // The index is not looked at, so the caller must keep the order.
    return !m_bFailed && m_pChunker
        && m_pChunker->Piece(piece.deflated.data(), piece.deflated.size(), piece.rawBytes, piece.adler);
}

bool CPngPieceFile::Finish()
{
    return !m_bFailed && m_pChunker && m_pChunker->Finish();
}

namespace {

// The poster's PNG image drawn in one go: its pieces straight into the file.
class CWholePosterPng : public IRowStream {
public:
    CWholePosterPng(CWholeFile& file, const BitmapReport& report, const PosterPngOptions& options)
        : m_File(file), m_Report(report), m_Png(file, report), m_Stream(m_Png, report, options), m_nLevel(options.level)
    {
    }

    bool Begin(int width, int height, const std::vector<PngText>& texts)
    {
        std::string error;
        std::vector<uint8_t> head;
        try {
            head = PngHeadBytes(width, height, texts, &error);
        } catch (const std::bad_alloc&) {
            error = "out of memory";
        }
        if (head.empty())
            return Failed(STEP_ENCODEPNG, error.c_str());
        if (!m_Png.Begin(head, m_nLevel) || !m_Stream.Begin(width, height, 0, PngPieceCount(width, height)))
            return Failed(nullptr, nullptr);
        return true;
    }

    uint8_t* Row(int row) override { return m_Stream.Row(row); }
    uint8_t* WholeRow(int row) override { return m_Stream.WholeRow(row); }
    bool Finish() override
    {
        // The stream's Finish delivers the last pieces, so it must come before the image is ended.
        if (!m_Stream.Finish() || !m_Png.Finish())
            return Failed(nullptr, nullptr);
        return true;
    }
    std::size_t BytesPerPixel() const override { return 3; }

private:
    bool Failed(const char* step, const char* reason)
    {
        if (step != nullptr && m_Report)
            m_Report(BitmapFailure{step, "", reason, 0});
        m_File.Abandon();
        return false;
    }

    CWholeFile& m_File;
    BitmapReport m_Report;
    // Declared before m_Stream, which refers to it: members are destroyed in reverse order, so the
    // stream has waited for its threads while the sink still exists.
    CPngPieceFile m_Png;
    CPosterPngStream m_Stream;
    int m_nLevel;
};

} // namespace

std::unique_ptr<IRowStream> BeginPosterPng(CWholeFile& file, const BitmapReport& report,
                                           const PosterPngOptions& options, int width, int height,
                                           const std::vector<PngText>& texts)
{
    // The stream keeps a reference to `file`, which must outlive it.
    auto stream = std::make_unique<CWholePosterPng>(file, report, options);
    if (!stream->Begin(width, height, texts))
        return nullptr;
    return stream;
}
