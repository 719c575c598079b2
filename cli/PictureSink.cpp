/*
 * Takes the colours a drawing loop produces and puts them into one buffer in memory or into the
 * rows of a stream, while a text stream shows how far the render is. Status text drives that
 * display: STATUS_READY ends it and other non-null text starts a new count, so the status has to
 * be set before the first pixel. Both sinks drop rows and columns beyond the extent they were
 * built with, and pass a row on to the progress only when its number changes.
 */
#include "cli/PictureSink.h"

#include <bit>
#include <chrono>
#include <cstring>

CRenderProgress::CRenderProgress(std::ostream& err, bool bEnabled, std::function<double()> clock)
    : m_Err(err), m_bEnabled(bEnabled), m_Clock(std::move(clock))
{
}

double CRenderProgress::Now() const
{
    if (m_Clock)
        return m_Clock();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Keeps the pointer, not a copy, so the text has to stay alive until Finish has printed it.
void CRenderProgress::Start(const char* text, int rowCount)
{
    m_Text = text;
    m_nRowCount = rowCount;
    m_bShown = false;
    if (m_bEnabled)
        m_dStart = Now();
}

void CRenderProgress::Row(int row)
{
    if (!m_bEnabled)
        return;
    const double now = Now();
    if (now - m_dStart < 1.0)
        return;
    // A few updates a second are enough to see it move.
    if (m_bShown && now - m_dLastShown < 0.25)
        return;
    // The floating-point product cannot overflow, and a row count of zero gives 0 instead of a
    // division. Row 150 of 400 is 37.5 and shows as 37. The clamp below stops at 99, as 100
    // belongs to Finish.
    int percent = m_nRowCount > 0 ? static_cast<int>(100.0 * row / m_nRowCount) : 0;
    percent = percent < 0 ? 0 : (percent > 99 ? 99 : percent);
    m_Err << '\r' << m_Text << ": " << percent << '%' << std::flush;
    m_bShown = true;
    m_dLastShown = now;
}

void CRenderProgress::Finish()
{
    // A render too quick to have shown a percentage leaves no line behind. The final text is
    // longer than the earlier ones, so the carriage return leaves no stale characters.
    if (m_bShown)
        m_Err << '\r' << m_Text << ": 100%\n" << std::flush;
    m_bShown = false;
}


CPictureSink::CPictureSink(const ScreenMetrics& metrics, const GridExtent& extent, CRenderProgress& progress)
    : m_Metrics(metrics), m_Progress(progress), m_nColumns(extent.columns), m_nRows(extent.rows)
{
    // Each factor is widened before the multiplication, so a large picture does not overflow int.
    m_Pixels.assign(static_cast<std::size_t>(m_nColumns) * static_cast<std::size_t>(m_nRows), 0);
}

void CPictureSink::SetStatusText(const char* text)
{
    if (text != nullptr && std::strcmp(text, STATUS_READY) == 0)
        m_Progress.Finish();
    else if (text != nullptr)
        m_Progress.Start(text, m_nRows);
}

void CPictureSink::NoteRow(int row)
{
    // SetPixel comes here for each pixel, so this check spares a clock reading on all but the
    // first of a row.
    if (row != m_nLastRow) {
        m_nLastRow = row;
        m_Progress.Row(row);
    }
    // The height is the highest row seen plus one: drawing row 9 alone makes it 10.
    if (row >= m_nUsedRows)
        m_nUsedRows = row + 1;
}

void CPictureSink::SetPixel(int column, int row, uint32_t colorref)
{
    // The extent is the loop's own; a pixel outside it is not ours to keep,
    // as the window would clip it.
    if (column < 0 || row < 0 || column >= m_nColumns || row >= m_nRows)
        return;
    NoteRow(row);
    if (column >= m_nUsedColumns)
        m_nUsedColumns = column + 1;
    // Rows lie a full extent apart, whatever width was used: with 640 columns, row 2, column 5 is
    // element 1285. Readers must therefore step by Stride, not Width.
    m_Pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_nColumns) + static_cast<std::size_t>(column)] =
        ColorrefToRgb(colorref);
}

void CPictureSink::SetRow(int row, const uint32_t* colorrefs, int count)
{
    if (row < 0 || row >= m_nRows || count <= 0)
        return;
    NoteRow(row);
    // Without this cut a long row would run on into the next one, or past the buffer on the last.
    if (count > m_nColumns)
        count = m_nColumns;
    if (count > m_nUsedColumns)
        m_nUsedColumns = count;
    uint32_t* line = m_Pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(m_nColumns);
    for (int column = 0; column < count; ++column)
        line[column] = ColorrefToRgb(colorrefs[column]);
}

CStreamingPictureSink::CStreamingPictureSink(const ScreenMetrics& metrics, const GridExtent& extent,
                                             CRenderProgress& progress, IRowStream& stream)
    : m_Metrics(metrics),
      m_Progress(progress),
      m_Stream(stream),
      m_nColumns(extent.columns),
      m_nRows(extent.rows),
      m_nBytesPerPixel(static_cast<int>(stream.BytesPerPixel()))
{
}

void CStreamingPictureSink::SetStatusText(const char* text)
{
    if (text != nullptr && std::strcmp(text, STATUS_READY) == 0)
        m_Progress.Finish();
    else if (text != nullptr)
        m_Progress.Start(text, m_nRows);
}

void CStreamingPictureSink::SetPixel(int column, int row, uint32_t colorref)
{
    if (column < 0 || row < 0 || column >= m_nColumns || row >= m_nRows)
        return;
    if (row != m_nLastRow) {
        m_nLastRow = row;
        m_Progress.Row(row);
    }
    uint8_t* line = m_Stream.Row(row);
    if (line == nullptr)
        return;
    // The colour is 0x00BBGGRR; the file wants blue, green, red.
    uint8_t* at = line + static_cast<std::size_t>(column) * static_cast<std::size_t>(m_nBytesPerPixel);
    at[0] = static_cast<uint8_t>(colorref >> 16);
    at[1] = static_cast<uint8_t>(colorref >> 8);
    at[2] = static_cast<uint8_t>(colorref);
}

void CStreamingPictureSink::SetRow(int row, const uint32_t* colorrefs, int count)
{
    if (row < 0 || row >= m_nRows || count <= 0)
        return;
    if (row != m_nLastRow) {
        m_nLastRow = row;
        m_Progress.Row(row);
    }
    // Cut before the comparison below, so that an overlong row counts as a full one.
    if (count > m_nColumns)
        count = m_nColumns;
    // Every byte of a full row is written below, so none needs clearing first.
    uint8_t* at = count == m_nColumns ? m_Stream.WholeRow(row) : m_Stream.Row(row);
    if (at == nullptr)
        return;
    // The colours are 0x00BBGGRR; the file wants blue, green, red (and a
    // fourth byte, zero, at 32 bits).
    if (m_nBytesPerPixel == 4 && std::endian::native == std::endian::little) {
        // Whole words the compiler can turn round many at a time.
        for (int column = 0; column < count; ++column) {
            const uint32_t c = colorrefs[column];
            // Swaps red and blue: 0x00112233 becomes 0x00332211, which little-endian memory holds
            // as 11 22 33 00, the same bytes the loop further down writes.
            const uint32_t bgr0 = ((c >> 16) & 0xFFu) | (c & 0xFF00u) | ((c & 0xFFu) << 16);
            // Copied bytewise because the row pointer need not be aligned for a 32-bit word.
            std::memcpy(at + 4 * static_cast<std::size_t>(column), &bgr0, 4);
        }
        return;
    }
    const std::size_t step = static_cast<std::size_t>(m_nBytesPerPixel);
    for (int column = 0; column < count; ++column) {
        const uint32_t c = colorrefs[column];
        at[0] = static_cast<uint8_t>(c >> 16);
        at[1] = static_cast<uint8_t>(c >> 8);
        at[2] = static_cast<uint8_t>(c);
        if (step == 4)
            at[3] = 0;
        at += step;
    }
}
