#include "cli/RenderProgress.h"

#include <chrono>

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
