#include "picture/PosterPngStream.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>

#include "picture/PngFile.h"

namespace {

// Every few megabytes the written bytes go on their way to the disk.
constexpr uint64_t HAND_BYTES = 4u << 20;

} // namespace

CPosterPngStream::CPosterPngStream(CWholeFile& file, const BitmapReport& report, const PosterPngOptions& options)
    : m_File(file), m_Report(report), m_Options(options)
{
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

bool CPosterPngStream::Fail(const char* step, const char* reason)
{
    if (!m_bFailed && !m_bFileFailed && m_Report)
        m_Report(BitmapFailure{step, "", reason, 0});
    m_bFailed = true;
    m_File.Abandon();
    return false;
}

bool CPosterPngStream::Write(const uint8_t* data, std::size_t size)
{
    if (!m_File.Append(data, size)) {
        // The file has told its failure already.
        m_bFileFailed = true;
        return false;
    }
    m_nWritten += size;
    if (m_nWritten - m_nHanded >= HAND_BYTES) {
        m_File.Hand(m_nHanded, m_nWritten - m_nHanded);
        m_nHanded = m_nWritten;
    }
    return true;
}

bool CPosterPngStream::Begin(int width, int height, const std::vector<PngText>& texts)
{
    std::string error;
    std::vector<uint8_t> head;
    try {
        head = PngHeadBytes(width, height, texts, &error);
    } catch (const std::bad_alloc&) {
        return Fail(STEP_GLOBALALLOC, "out of memory");
    }
    if (head.empty())
        return Fail(STEP_ENCODEPNG, error.c_str());
    m_nWidth = width;
    m_nHeight = height;
    m_nPieceRows = PngPieceRows(width);
    try {
        m_pChunker = std::make_unique<CPngChunker>(
            [this](const uint8_t* data, std::size_t size) { return Write(data, size); }, m_Options.level);
        m_Gathered.assign(3 * static_cast<std::size_t>(width) * std::min(m_nPieceRows, height), 0);
    } catch (const std::bad_alloc&) {
        return Fail(STEP_GLOBALALLOC, "out of memory");
    }
    if (!Write(head.data(), head.size()))
        return Fail(STEP_ENCODEPNG, "the file could not be written");
    m_bBegun = true;
    return true;
}

bool CPosterPngStream::WriteOldest()
{
    PngPiece piece;
    try {
        piece = m_InFlight.front().get();
    } catch (const std::bad_alloc&) {
        m_InFlight.pop_front();
        return Fail(STEP_GLOBALALLOC, "out of memory");
    }
    m_InFlight.pop_front();
    if (!m_pChunker->Piece(piece.deflated.data(), piece.deflated.size(), piece.rawBytes, piece.adler))
        return Fail(STEP_ENCODEPNG, "the file could not be written");
    return true;
}

bool CPosterPngStream::Dispatch()
{
    const int rows = std::min(m_nPieceRows, m_nHeight - m_nPieceStart);
    const int width = m_nWidth;
    const int level = m_Options.level;
    try {
        if (static_cast<int>(m_InFlight.size()) >= m_Options.threads && !WriteOldest())
            return false;
        m_InFlight.push_back(std::async(std::launch::async, [rows, width, level, gathered = std::move(m_Gathered)] {
            return DeflatePiece(gathered.data(), width, rows, level);
        }));
        m_nPieceStart += rows;
        m_Gathered.clear();
        if (m_nPieceStart < m_nHeight)
            m_Gathered.assign(3 * static_cast<std::size_t>(width) * std::min(m_nPieceRows, m_nHeight - m_nPieceStart),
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
    if (m_bFailed || !m_bBegun || row < 0 || row >= m_nHeight)
        return nullptr;
    if (row < m_nCurrent || row < m_nPieceStart) {
        Fail(STEP_ENCODEPNG, "the rows of a PNG image must come top row first");
        return nullptr;
    }
    if (row > m_nCurrent + 1)
        m_bMissing = true;
    m_nCurrent = row;
    while (row >= m_nPieceStart + m_nPieceRows)
        if (!Dispatch())
            return nullptr;
    return m_Gathered.data() + 3 * static_cast<std::size_t>(m_nWidth) * static_cast<std::size_t>(row - m_nPieceStart);
}

std::unique_ptr<IRowStream> BeginPosterPng(CWholeFile& file, const BitmapReport& report,
                                           const PosterPngOptions& options, int width, int height,
                                           const std::vector<PngText>& texts)
{
    auto stream = std::make_unique<CPosterPngStream>(file, report, options);
    if (!stream->Begin(width, height, texts))
        return nullptr;
    return stream;
}

bool CPosterPngStream::Finish()
{
    if (m_bFailed || !m_bBegun)
        return false;
    if (m_nCurrent + 1 < m_nHeight)
        m_bMissing = true;
    while (m_nPieceStart < m_nHeight)
        if (!Dispatch())
            return false;
    while (!m_InFlight.empty())
        if (!WriteOldest())
            return false;
    if (m_bMissing)
        return Fail(STEP_GETDIBITS, "some rows of the picture were never drawn");
    if (!m_pChunker->Finish())
        return Fail(STEP_ENCODEPNG, "the file could not be written");
    m_bBegun = false;
    return true;
}
