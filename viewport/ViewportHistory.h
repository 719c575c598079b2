// The viewports the user has moved through, for Back and Forward. A step is
// the viewport alone (centre and size): going back or forward never touches
// the kind, bound, constant, formula or colour. It is written over the
// viewport's number type, so that a history of views with more digits than
// a double holds (the deep zoom's) keeps every step exactly as it was; the
// double one is compiled once, in the library.
//
// Every move that changes the viewport records the one before it; a move
// that leaves it as it was records nothing, and neither does a move away
// from a viewport without a picture (a size that is not positive and
// finite, such as the zero viewport before the first Draw). The notches of one wheel run
// (each less than VIEWPORT_WHEEL_RUN_SECONDS after the one before) make
// one step. At most VIEWPORT_HISTORY_STEPS steps are kept behind the
// current viewport; the oldest goes first. A new move after Back drops the
// steps ahead.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "viewport/Viewport.h"

inline constexpr int VIEWPORT_HISTORY_STEPS = 100;
inline constexpr double VIEWPORT_WHEEL_RUN_SECONDS = 0.5;

enum class ViewportMove {
    Jump,        // a zoom click, a pan, Draw, Reset Zoom
    WheelNotch,  // one notch of the wheel
};

template <class Number>
class CBasicViewportHistory {
public:
    using Viewport = BasicViewport<Number>;
    // Seconds from any fixed point, never going back.
    using Clock = std::function<double()>;

    CBasicViewportHistory();
    // An empty clock goes back to the steady clock.
    void SetClock(Clock clock);

    // The viewport went from `before` to `after`.
    void Record(const Viewport& before, const Viewport& after, ViewportMove move);

    bool CanGoBack() const { return !m_Back.empty(); }
    bool CanGoForward() const { return !m_Forward.empty(); }
    // The viewport to show instead of `current`; nothing (and no change)
    // when there is nowhere to go.
    std::optional<Viewport> Back(const Viewport& current);
    std::optional<Viewport> Forward(const Viewport& current);
    // A move could not be shown and the view stayed at `current`: a step
    // back that leads to where it already is would only repeat it.
    void DropStepsTo(const Viewport& current);

private:
    double Now() const;

    Clock m_Clock;
    std::vector<Viewport> m_Back;     // oldest first
    std::vector<Viewport> m_Forward;  // the next one last
    bool m_bInWheelRun = false;
    double m_dLastNotch = 0.0;
};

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

namespace viewport_history {

// The last viewport of `from`, with `current` kept at the end of `to` for
// the way back; nothing when `from` has none.
template <class Viewport>
inline std::optional<Viewport> TakeStep(std::vector<Viewport>& from, std::vector<Viewport>& to, const Viewport& current)
{
    if (from.empty())
        return std::nullopt;
    const Viewport target = from.back();
    from.pop_back();
    to.push_back(current);
    return target;
}

}  // namespace viewport_history

template <class Number>
auto CBasicViewportHistory<Number>::Back(const Viewport& current) -> std::optional<Viewport>
{
    m_bInWheelRun = false;
    return viewport_history::TakeStep(m_Back, m_Forward, current);
}

template <class Number>
auto CBasicViewportHistory<Number>::Forward(const Viewport& current) -> std::optional<Viewport>
{
    m_bInWheelRun = false;
    return viewport_history::TakeStep(m_Forward, m_Back, current);
}

template <class Number>
void CBasicViewportHistory<Number>::DropStepsTo(const Viewport& current)
{
    m_bInWheelRun = false;
    while (!m_Back.empty() && SameViewport(m_Back.back(), current))
        m_Back.pop_back();
}

extern template class CBasicViewportHistory<double>;
using CViewportHistory = CBasicViewportHistory<double>;
