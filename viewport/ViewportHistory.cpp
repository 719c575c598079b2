#include "viewport/ViewportHistory.h"

#include <chrono>

template <class Number>
CBasicViewportHistory<Number>::CBasicViewportHistory()
{
    m_Back.reserve(VIEWPORT_HISTORY_STEPS);
}

template <class Number>
void CBasicViewportHistory<Number>::SetClock(Clock clock)
{
    m_Clock = std::move(clock);
}

template <class Number>
double CBasicViewportHistory<Number>::Now() const
{
    if (m_Clock)
        return m_Clock();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

template <class Number>
void CBasicViewportHistory<Number>::Record(const Viewport& before, const Viewport& after, ViewportMove move)
{
    if (move == ViewportMove::WheelNotch) {
        const double now = Now();
        const bool bSameRun = m_bInWheelRun && now - m_dLastNotch < VIEWPORT_WHEEL_RUN_SECONDS;
        m_bInWheelRun = true;
        m_dLastNotch = now;
        // The run's first notch recorded where it started.
        if (bSameRun)
            return;
    } else {
        m_bInWheelRun = false;
    }
    // An empty viewport (the zero one a view starts with before its first
    // Draw) shows nothing: no step leads back to it.
    if (SameViewport(before, after) || !ShowsPicture(before))
        return;
    if (m_Back.size() == static_cast<std::size_t>(VIEWPORT_HISTORY_STEPS))
        m_Back.erase(m_Back.begin());
    m_Back.push_back(before);
    m_Forward.clear();
}

namespace {

// The last viewport of `from`, with `current` kept at the end of `to` for
// the way back; nothing when `from` has none.
template <class Viewport>
std::optional<Viewport> TakeStep(std::vector<Viewport>& from, std::vector<Viewport>& to, const Viewport& current)
{
    if (from.empty())
        return std::nullopt;
    const Viewport target = from.back();
    from.pop_back();
    to.push_back(current);
    return target;
}

}  // namespace

template <class Number>
auto CBasicViewportHistory<Number>::Back(const Viewport& current) -> std::optional<Viewport>
{
    m_bInWheelRun = false;
    return TakeStep(m_Back, m_Forward, current);
}

template <class Number>
auto CBasicViewportHistory<Number>::Forward(const Viewport& current) -> std::optional<Viewport>
{
    m_bInWheelRun = false;
    return TakeStep(m_Forward, m_Back, current);
}

template <class Number>
void CBasicViewportHistory<Number>::DropStepsTo(const Viewport& current)
{
    m_bInWheelRun = false;
    while (!m_Back.empty() && SameViewport(m_Back.back(), current))
        m_Back.pop_back();
}

template class CBasicViewportHistory<double>;
