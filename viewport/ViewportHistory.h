// The viewports the user has moved through, for Back and Forward. A step is
// the viewport alone (centre and size): going back or forward never touches
// the kind, bound, constant, formula or colour.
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

extern template class CBasicViewportHistory<double>;
using CViewportHistory = CBasicViewportHistory<double>;
