/*
 * Turns rows requested from the top down into a file that stores them from the bottom up, holding
 * one band of rows in memory. Begin must succeed first; it sizes the band and writes both headers.
 * Row and WholeRow go through Place, which sends the old band out with Flush when the row lies
 * outside it, notes the row with MarkWritten and returns its address in the buffer. Finish sends
 * the last band and checks the noted rows for gaps. m_bFailed is never reset, so after one failure
 * no further row is given out.
 */
#include "picture/BitmapStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <new>

namespace {

// About this many bytes of rows are held and written at once: few enough
// to stay in the processor's caches, many enough that the calls cost
// nothing beside the rows.
constexpr std::size_t BAND_BYTES = 512 * 1024;

constexpr const char* DEPTH_REFUSED = "only 24 and 32 bits per pixel can be written";

}  // namespace

// The report is copied, but the file is held by reference and must outlive the stream.
CBitmapStream::CBitmapStream(CWholeFile& file, const BitmapReport& report) : m_File(file), m_Report(report) {}

bool CBitmapStream::Begin(int width, int height, int bitsPerPixel)
{
    if (bitsPerPixel != 24 && bitsPerPixel != 32) {
        m_bFailed = true;
        m_File.Abandon();
        if (m_Report)
            m_Report(BitmapFailure{STEP_GETOBJECT, "", DEPTH_REFUSED, 0});
        return false;
    }
    // With one plane the depth class equals bitsPerPixel, and at 24 or 32 bits there is no colour
    // table, so the rows begin at byte 54.
    const BitmapProperties shape{width, height, 1, static_cast<uint16_t>(bitsPerPixel)};
    // BuildBitmapInfo has already reported its refusal, so it is not reported again here.
    if (!BuildBitmapInfo(shape, &m_Info, m_Report)) {
        m_bFailed = true;
        m_File.Abandon();
        return false;
    }
    m_nRowBytes = m_Info.RowBytes();
    m_nHeight = height;
    // As many rows as fit the band size, but no more than the picture has and at least one. At
    // 1920 pixels and 24 bits a row is 5760 bytes, so 524288 / 5760 gives 91 rows; a row longer
    // than the band size still gets a band of one.
    m_nBandRows = m_nRowBytes == 0 ? 1
                                   : static_cast<int>(std::max<std::size_t>(
                                         1, std::min<std::size_t>(static_cast<std::size_t>(height),
                                                                  BAND_BYTES / m_nRowBytes)));
    m_Written.clear();
    // The extra byte keeps the size above 0 for a picture of no width. The nothrow form gives
    // null, which is reported like other failures, instead of an exception.
    m_Band.reset(new (std::nothrow) uint8_t[static_cast<std::size_t>(m_nBandRows) * m_nRowBytes + 1]);
    if (!m_Band || m_bFailed) {
        m_bFailed = true;
        m_File.Abandon();
        if (m_Report)
            m_Report(BitmapFailure{STEP_GLOBALALLOC, "", std::strerror(ENOMEM), ENOMEM});
        return false;
    }
    const auto fileHeader = EncodeFileHeader(m_Info);
    const std::vector<uint8_t> infoBytes = m_Info.Encode();
    if (!m_File.WriteAt(0, fileHeader.data(), fileHeader.size()) ||
        !m_File.WriteAt(fileHeader.size(), infoBytes.data(), infoBytes.size())) {
        m_bFailed = true;
        return false;
    }
    return true;
}

bool CBitmapStream::Flush()
{
    if (m_nFirst < 0 || m_bFailed)
        return !m_bFailed;
    // The band's rows lie bottom row first in the buffer, as in the file.
    const int bottomFileRow = m_nHeight - m_nFirst - m_nCount;
    // In a picture of 100 rows, a band of 40 starting at row 0 ends with row 39, which is file row
    // 100 - 0 - 40 = 60. The band is therefore written 60 rows past the pixel offset.
    const uint64_t offset = m_Info.PixelOffset() + static_cast<uint64_t>(bottomFileRow) * m_nRowBytes;
    const std::size_t size = static_cast<std::size_t>(m_nCount) * m_nRowBytes;
    // The band counts as gone from here on, so a later Flush does not send it again.
    m_nFirst = -1;
    if (!m_File.WriteAt(offset, m_Band.get(), size)) {
        m_bFailed = true;
        return false;
    }
    m_File.Hand(offset, size);
    return true;
}

uint8_t* CBitmapStream::Row(int row)
{
    return Place(row, true);
}

uint8_t* CBitmapStream::WholeRow(int row)
{
    return Place(row, false);
}

// Notes a row in the runs, keeping them apart and as few as possible. With runs 0-6 and 7-8 (the
// end excluded), row 6 extends the first to 0-7, which then touches the second and becomes 0-8.
bool CBitmapStream::MarkWritten(int row)
{
    // A new run allocates a map node; running out of memory there becomes an ordinary reported
    // failure instead of an exception in the drawing loop.
    try {
        // The run that starts at or before the row, if any.
        auto run = m_Written.upper_bound(row);
        if (run != m_Written.begin() && std::prev(run)->second >= row) {
            --run;
            if (run->second > row)
                return true;  // written before
            run->second = row + 1;
        } else {
            run = m_Written.emplace_hint(run, row, row + 1);
        }
        // Joined with the run that now follows without a gap.
        const auto next = std::next(run);
        if (next != m_Written.end() && next->first == run->second) {
            run->second = next->second;
            m_Written.erase(next);
        }
        return true;
    } catch (const std::bad_alloc&) {
        m_bFailed = true;
        m_File.Abandon();
        if (m_Report)
            m_Report(BitmapFailure{STEP_GLOBALALLOC, "", std::strerror(ENOMEM), ENOMEM});
        return false;
    }
}

uint8_t* CBitmapStream::Place(int row, bool clear)
{
    if (m_bFailed || row < 0 || row >= m_nHeight)
        return nullptr;
    if (m_nFirst < 0 || row < m_nFirst || row >= m_nFirst + m_nCount) {
        if (!Flush())
            return nullptr;
        // The new band starts at the row asked for, not at a multiple of the band size, and is
        // shorter at the picture's bottom.
        m_nFirst = row;
        m_nCount = std::min(m_nBandRows, m_nHeight - row);
        m_nCleared = -1;
    }
    // A row counts as written once it is handed out, before the caller has filled it.
    if (!MarkWritten(row))
        return nullptr;
    // The buffer is upside down, so that Flush can write it in one piece: in a band of 40 rows the
    // top one lies at index 39 and the last one at index 0.
    uint8_t* at = m_Band.get() + static_cast<std::size_t>(m_nFirst + m_nCount - 1 - row) * m_nRowBytes;
    // A row filled a pixel at a time starts clear, once; a whole row only
    // needs its padding clear.
    if (clear && row != m_nCleared) {
        // Asking again for the row cleared last keeps the pixels already drawn in it; asking for
        // another row in between makes it start clear again.
        std::memset(at, 0, m_nRowBytes);
        m_nCleared = row;
    } else if (!clear) {
        // Three pixels at 24 bits take 9 of the row's 12 bytes, so the last 3 are cleared.
        const std::size_t pixelBytes = static_cast<std::size_t>(m_Info.header.width) * (m_Info.header.bitCount / 8);
        std::memset(at + pixelBytes, 0, m_nRowBytes - pixelBytes);
        m_nCleared = -1;
    }
    return at;
}

bool CBitmapStream::Finish()
{
    if (!Flush())
        return false;
    // Complete means a single run from row 0 to the height. A picture of no height has no runs and
    // passes too.
    const bool whole = m_nHeight == 0 || (m_Written.size() == 1 && m_Written.begin()->first == 0
                                          && m_Written.begin()->second == m_nHeight);
    if (!whole) {
        m_bFailed = true;
        m_File.Abandon();
        if (m_Report)
            m_Report(BitmapFailure{STEP_GETDIBITS, "", "some rows of the picture were never drawn", 0});
        return false;
    }
    return true;
}
