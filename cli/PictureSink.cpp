#include "cli/PictureSink.h"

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
    int percent = m_nRowCount > 0 ? static_cast<int>(100.0 * row / m_nRowCount) : 0;
    percent = percent < 0 ? 0 : (percent > 99 ? 99 : percent);
    m_Err << '\r' << m_Text << ": " << percent << '%' << std::flush;
    m_bShown = true;
    m_dLastShown = now;
}

void CRenderProgress::Finish()
{
    if (m_bShown)
        m_Err << '\r' << m_Text << ": 100%\n" << std::flush;
    m_bShown = false;
}

CPictureSink::CPictureSink(const ScreenMetrics& metrics, CRenderProgress& progress)
    : m_Metrics(metrics), m_Progress(progress)
{
    const ViewGrid grid = ComputeGrid(1.0, metrics);
    m_nColumns = 2 * grid.halfW + 2;
    m_nRows = 2 * grid.halfH + 2;
    m_Pixels.assign(static_cast<std::size_t>(m_nColumns) * static_cast<std::size_t>(m_nRows), 0);
}

void CPictureSink::SetStatusText(const char* text)
{
    if (text != nullptr && std::strcmp(text, STATUS_READY) == 0)
        m_Progress.Finish();
    else if (text != nullptr)
        m_Progress.Start(text, m_nRows - 2);
}

void CPictureSink::SetPixel(int column, int row, uint32_t colorref)
{
    // Whatever the grid's rounding, a pixel outside the room is not ours
    // to keep; the window would clip it too.
    if (column < 0 || row < 0 || column >= m_nColumns || row >= m_nRows)
        return;
    if (row != m_nLastRow) {
        m_nLastRow = row;
        m_Progress.Row(row);
    }
    if (column >= m_nUsedColumns)
        m_nUsedColumns = column + 1;
    if (row >= m_nUsedRows)
        m_nUsedRows = row + 1;
    // The colour is 0x00BBGGRR and may exceed 0xFFFFFF; its low 24 bits
    // are what the screen would show.
    const uint32_t red = colorref & 0xFFu;
    const uint32_t green = (colorref >> 8) & 0xFFu;
    const uint32_t blue = (colorref >> 16) & 0xFFu;
    m_Pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_nColumns) + static_cast<std::size_t>(column)] =
        (red << 16) | (green << 8) | blue;
}
