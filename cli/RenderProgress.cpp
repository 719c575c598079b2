/*
 * Draws a render's progress as one terminal line, rewritten in place after a carriage return.
 * Start resets the state of a picture, Stage and Row redraw the line, and Finish ends it with a
 * newline if it was ever shown. Stage and Row share the times m_dStart and m_dLastShown, so stages
 * and rows together keep to one silent first second and one redraw per quarter second.
 */
#include "cli/RenderProgress.h"

#include "render/ProgressText.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <string>

CRenderProgress::CRenderProgress(std::ostream& err, bool bEnabled, std::function<double()> clock)
    : m_Err(err), m_bEnabled(bEnabled), m_Clock(std::move(clock))
{
}

double CRenderProgress::Now() const
{
    // Calling an empty std::function throws, so the steady clock stands in for it.
    if (m_Clock)
        return m_Clock();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

namespace {

constexpr int BAR_WIDTH = 20;

// 12.5: one decimal, whatever the locale.
std::string OneDecimal(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    // to_chars writes no terminating zero; the length comes from result.ptr.
    return std::string(text, result.ptr);
}

// 1:23 or 1:02:03.
std::string Duration(double seconds)
{
    // Adding a half rounds to the nearest second, so 82.6 gives 83, shown as 1:23. Negative,
    // infinite and NaN values give 0, since casting the last two would be undefined.
    const long long whole = std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(seconds + 0.5) : 0;
    const long long hours = whole / 3600, minutes = whole / 60 % 60, rest = whole % 60;
    std::string text;
    if (hours > 0)
        text = std::to_string(hours) + ":" + (minutes < 10 ? "0" : "");
    text += std::to_string(minutes) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
    return text;
}

} // namespace

// " [####    ] 12.5 Mpixel/s, 1:23 left", padded so that a shorter line
// covers a longer one before it.
std::string CRenderProgress::Bar(int row, double now) const
{
    const double done = m_nRowCount > 0 ? static_cast<double>(row) / m_nRowCount : 0.0;
    // Rounds down: at 42% the bar has 8 of its 20 marks. `row` must not exceed m_nRowCount, or the
    // count of blanks below turns negative.
    const int filled = static_cast<int>(done * BAR_WIDTH);
    const double elapsed = now - m_dStart;
    const double rate = elapsed > 0 ? static_cast<double>(row) * static_cast<double>(m_nColumns) / elapsed : 0.0;
    // Takes the rows to come to be as slow as those done: 30 of 120 rows in 10 s leave 10 * 90 /
    // 30 = 30 s.
    const double left = row > 0 ? elapsed * (m_nRowCount - row) / row : 0.0;
    std::string text = " [" + std::string(static_cast<std::size_t>(filled), '#')
                     + std::string(static_cast<std::size_t>(BAR_WIDTH - filled), ' ') + "] " + OneDecimal(rate / 1e6)
                     + " Mpixel/s, ";
    text += row >= m_nRowCount ? "in " + Duration(elapsed) : Duration(left) + " left";
    return text + "   ";
}

void CRenderProgress::Show(const std::string& line)
{
    m_Err << '\r' << line;
    if (m_nStageLength > line.size())
        m_Err << std::string(m_nStageLength - line.size(), ' ');
    // Stage sets the length again after this call; a row's line leaves it 0.
    m_nStageLength = 0;
}

void CRenderProgress::Stage(RenderStage stage, long long done, long long total)
{
    // Kept even when disabled and never drawn here; Finish tells the number.
    if (stage == RenderStage::Glitches) {
        m_nGlitches = done;
        return;
    }
    if (!m_bEnabled)
        return;
    const double now = Now();
    // m_bShown guards the second test, as m_dLastShown may still date from an earlier picture.
    if (now - m_dStart < 1.0 || (m_bShown && now - m_dLastShown < 0.25))
        return;
    const std::string line = StageProgressText(m_Text, stage, done, total);
    Show(line);
    m_Err << std::flush;
    m_nStageLength = line.size();
    m_bShown = true;
    m_dLastShown = now;
}

void CRenderProgress::Start(const char* text, int rowCount)
{
    // Only the pointer is kept, so the text must live until Finish. m_nColumns is left alone:
    // ShowBar holds for later pictures too.
    m_Text = text;
    m_nRowCount = rowCount;
    m_bShown = false;
    m_nStageLength = 0;
    m_nGlitches = 0;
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
    std::string line = RowsProgressText(m_Text, row, m_nRowCount);
    if (m_nColumns > 0)
        line += Bar(row, now);
    Show(line);
    m_Err << std::flush;
    m_bShown = true;
    m_dLastShown = now;
}

void CRenderProgress::Finish()
{
    // A render that showed no line gets no last line and no newline either.
    if (m_bShown) {
        std::string line = std::string(m_Text) + ": 100%";
        if (m_nColumns > 0)
            line += Bar(m_nRowCount, Now());
        if (m_nGlitches > 0) {
            line += " (";
            line += std::to_string(m_nGlitches);
            line += " pixels drawn again in a wider type)";
        }
        Show(line);
        m_Err << '\n' << std::flush;
    }
    m_bShown = false;
}
