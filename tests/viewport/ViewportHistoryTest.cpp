// The history alone, with a clock of its own: what it keeps, how the
// notches of one wheel run make one step, and which moves make a step.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <ostream>

#include "viewport/ViewportHistory.h"

namespace {

// The history alone, with a clock of its own.
TEST(ViewportHistoryTest, KeepsTheLastHundredStepsAndDropsTheOldest)
{
    CViewportHistory history;
    double now = 0.0;
    history.SetClock([&now] { return now; });
    // Multiples of a half and a quarter are exact in binary, so the views can be compared without
    // a tolerance: at(4) is {1, -2, 5}.
    const auto at = [](int i) { return Viewport{0.25 * i, -0.5 * i, 1.0 + i}; };
    // Five moves more than the history holds, so the starts at(0) to at(4) drop out and the oldest
    // view still reached is at(5).
    constexpr int MOVES = VIEWPORT_HISTORY_STEPS + 5;
    for (int i = 1; i <= MOVES; ++i)
        history.Record(at(i - 1), at(i), ViewportMove::Jump);

    Viewport current = at(MOVES);
    for (int step = 1; step <= VIEWPORT_HISTORY_STEPS; ++step) {
        // The view being left is handed over, which lets the walk forward below end at at(MOVES)
        // again.
        const std::optional<Viewport> back = history.Back(current);
        ASSERT_TRUE(back) << step;
        EXPECT_TRUE(SameViewport(*back, at(MOVES - step))) << step;
        current = *back;
    }
    EXPECT_FALSE(history.CanGoBack());
    // A Back with nothing left returns no view and must leave the steps forward intact, as the
    // next loop walks them all.
    EXPECT_FALSE(history.Back(current));
    EXPECT_TRUE(SameViewport(current, at(MOVES - VIEWPORT_HISTORY_STEPS)));
    for (int step = 1; step <= VIEWPORT_HISTORY_STEPS; ++step) {
        const std::optional<Viewport> forward = history.Forward(current);
        ASSERT_TRUE(forward) << step;
        current = *forward;
    }
    EXPECT_TRUE(SameViewport(current, at(MOVES)));
    EXPECT_FALSE(history.CanGoForward());
}

TEST(ViewportHistoryTest, NotchesHalfASecondApartStartANewStep)
{
    CViewportHistory history;
    double now = 10.0;
    history.SetClock([&now] { return now; });
    // Each index halves the size exactly: 2, 1, 0.5 and so on down to 0.0625 for at(5).
    const auto at = [](int i) { return Viewport{0.0, 0.0, 2.0 / (1 << i)}; };
    history.Record(at(0), at(1), ViewportMove::WheelNotch);
    // Just inside the run's time, so this notch joins the step that began at at(0). The next one
    // comes a full run time later and starts a new step from at(2).
    now += VIEWPORT_WHEEL_RUN_SECONDS - 0.001;
    history.Record(at(1), at(2), ViewportMove::WheelNotch);
    now += VIEWPORT_WHEEL_RUN_SECONDS;
    history.Record(at(2), at(3), ViewportMove::WheelNotch);
    // A jump between notches ends their run too.
    now += 0.01;
    history.Record(at(3), at(4), ViewportMove::Jump);
    now += 0.01;
    // Only 0.01 s after the jump, yet a step of its own, from at(4).
    history.Record(at(4), at(5), ViewportMove::WheelNotch);

    // Five moves leave four steps. Index 1 is missing because the first two notches became one
    // step, which leads from at(2) straight back to at(0).
    const int expected[] = {4, 3, 2, 0};
    Viewport current = at(5);
    for (int index : expected) {
        const std::optional<Viewport> back = history.Back(current);
        ASSERT_TRUE(back) << index;
        EXPECT_TRUE(SameViewport(*back, at(index))) << index;
        current = *back;
    }
    EXPECT_FALSE(history.CanGoBack());
}

}  // namespace

namespace {

// One move from the default view and whether it is a step to go back to.
struct MoveCase {
    const char* name;
    Viewport after;
    bool bStep;
};

void PrintTo(const MoveCase& test, std::ostream* out)
{
    *out << test.name;
}

// The cases below shift one field by 2^-40, about 9.1e-13. That is far above the spacing of
// doubles near 2, about 4.4e-16, so the sum really differs from START.
constexpr Viewport START{-0.5, 0.0, 2.0};
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Each field alone tells two viewports apart.
const MoveCase MOVE_CASES[] = {
    {"Unchanged", START, false},
    {"RealPartAlone", Viewport{-0.5 + 0x1p-40, 0.0, 2.0}, true},
    {"ImaginaryPartAlone", Viewport{-0.5, -0x1p-40, 2.0}, true},
    {"SizeAlone", Viewport{-0.5, 0.0, 2.0 + 0x1p-40}, true},
    // The same point of the plane, whichever zero's sign.
    {"NegativeZeroIsTheSame", Viewport{-0.5, -0.0, 2.0}, false},
    {"NaNNeverEquals", Viewport{-0.5, NaN, 2.0}, true},
};

class ViewportHistoryMoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(ViewportHistoryMoveTest, AMoveThatChangesAnyPartIsAStep)
{
    const MoveCase& test = GetParam();
    CViewportHistory history;
    // The clock can stand still because a jump does not depend on the time since the move before.
    history.SetClock([] { return 0.0; });
    history.Record(START, test.after, ViewportMove::Jump);
    EXPECT_EQ(history.CanGoBack(), test.bStep);
    // SameViewport and the history must agree on what counts as a change, for the signed zero and
    // NaN too.
    EXPECT_EQ(SameViewport(START, test.after), !test.bStep);
    if (test.bStep) {
        const std::optional<Viewport> back = history.Back(test.after);
        ASSERT_TRUE(back);
        EXPECT_TRUE(SameViewport(*back, START));
    }
}

INSTANTIATE_TEST_SUITE_P(FromOneView, ViewportHistoryMoveTest, ::testing::ValuesIn(MOVE_CASES),
                         [](const ::testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

TEST(ViewportHistoryTest, NoStepLeadsBackToAViewWithoutAPicture)
{
    CViewportHistory history;
    history.SetClock([] { return 0.0; });
    const double inf = std::numeric_limits<double>::infinity();
    // The four sizes go into one history, so a single one recorded as a step would make the check
    // below fail.
    for (const double size : {0.0, -1.0, inf, NaN})
        history.Record(Viewport{0.0, 0.0, size}, START, ViewportMove::Jump);
    EXPECT_FALSE(history.CanGoBack());
    // There is no lower limit beyond zero: a positive finite size, however small, is a view to
    // return to.
    history.Record(Viewport{0.0, 0.0, 1e-300}, START, ViewportMove::Jump);
    EXPECT_TRUE(history.CanGoBack());
}

}  // namespace
