#include "deep/DepthLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "deep/DecimalText.h"
#include "deep/DeepRender.h"
#include "render/PictureGrid.h"

namespace {

const ScreenMetrics FULL_HD{1920, 1080};

PictureRequest RequestFor(CFractal& fractal, const Viewport& view, const ExactView& exact = {})
{
    PictureRequest request(fractal, view, ScreenPictureGrid(view, FULL_HD), ColorRule{});
    request.deepZoom = true;
    request.exact = exact;
    return request;
}

// Whether some column of the screen's grid repeats its left neighbour's
// coordinate: the double's blocks.
bool ColumnsRepeat(const Viewport& view)
{
    const PictureGrid grid = ScreenPictureGrid(view, FULL_HD);
    const std::vector<double> axis = GridAxis(grid.left, grid.dx, 2 * ComputeGrid(view.size, FULL_HD).halfW,
                                              grid.steps);
    for (std::size_t k = 1; k < axis.size(); ++k)
        if (axis[k] == axis[k - 1])
            return true;
    return false;
}

}  // namespace

// Every wheel notch from the default view stays with the doubles until
// the size passes the line once, near 2.1e-13 on this screen; the views
// above it have no repeated columns, and a few notches below it the
// double's columns repeat.
TEST(DepthLineTest, WheelNotchesFromTheDefaultViewCrossTheLineOnce)
{
    CFractal fractal;
    const ViewGrid halves = ComputeGrid(2.0, FULL_HD);
    const GridHalves grid{halves.halfW, halves.halfH};
    Viewport view{0.0, 0.0, 2.0};
    int crossedAt = -1;
    for (int notch = 0; notch < 120; ++notch) {
        const bool resolves = DoubleResolves(view, grid);
        EXPECT_EQ(resolves, DoubleResolves(RequestFor(fractal, view)));
        // The renderer's choice is the same line, so that the window's
        // moves and its pictures change over at one view.
        EXPECT_EQ(ChooseRenderer(RequestFor(fractal, view)),
                  resolves ? RendererChoice::Doubles : RendererChoice::Deep);
        if (crossedAt < 0 && !resolves) {
            crossedAt = notch;
            EXPECT_GT(view.size, 1.4e-13);
            EXPECT_LT(view.size, 2.2e-13);
        }
        if (crossedAt < 0) {
            EXPECT_FALSE(ColumnsRepeat(view)) << view.size;
        } else {
            EXPECT_FALSE(resolves) << notch;
        }
        if (crossedAt >= 0 && notch == crossedAt + 4) {
            EXPECT_TRUE(ColumnsRepeat(view));
        }
        view = ZoomAtWheelNotch(view, grid, 700, 200, 1.5, ZoomWay::In);
    }
    EXPECT_GT(crossedAt, 0);
}

// The line scales with the centre's magnitude above 1, and stays at one
// ulp of 1 below it.
TEST(DepthLineTest, TheStepMustBeAnUlpOfTheCentresMagnitudeOrOfOne)
{
    struct Case {
        double x;
        double y;
        double magnitude;
    };
    const Case cases[] = {
        {0.0, 0.0, 1.0}, {-0.75, 0.1, 1.0}, {1e-30, -1e-30, 1.0}, {-1.5, 0.5, 1.5}, {3.0, -1000.0, 1000.0},
        {1e20, 5.0, 1e20},
    };
    for (const Case& c : cases) {
        const double line = std::ldexp(c.magnitude, -52);
        EXPECT_TRUE(DoubleResolvesStep(c.x, c.y, line)) << c.x;
        EXPECT_TRUE(DoubleResolvesStep(c.x, c.y, -line)) << c.x;
        EXPECT_FALSE(DoubleResolvesStep(c.x, c.y, std::nextafter(line, 0.0))) << c.x;
        EXPECT_FALSE(DoubleResolvesStep(c.x, c.y, 0.0)) << c.x;
    }
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(DoubleResolvesStep(0.0, 0.0, inf));
    EXPECT_TRUE(DoubleResolvesStep(nan, 0.0, 1e-30));
    EXPECT_TRUE(DoubleResolvesStep(0.0, inf, 1e-30));
}

// A view that pictures nothing stays with the double renderer, which
// draws it as it does today; an exact size whose double is 0 is deep.
TEST(DepthLineTest, ExactViewsAndViewsThatPictureNothing)
{
    CFractal fractal;
    const GridHalves grid{960, 540};
    EXPECT_TRUE(DoubleResolves(Viewport{0.0, 0.0, 0.0}, grid));
    EXPECT_TRUE(DoubleResolves(Viewport{0.0, 0.0, -1e-20}, grid));
    EXPECT_TRUE(DoubleResolves(Viewport{0.0, 0.0, std::numeric_limits<double>::quiet_NaN()}, grid));
    EXPECT_TRUE(DoubleResolves(Viewport{0.0, 0.0, 1e-20}, GridHalves{0, 0}));
    EXPECT_FALSE(DoubleResolves(Viewport{0.0, 0.0, 1e-20}, grid));

    EXPECT_FALSE(DoubleResolves(RequestFor(fractal, {0.0, 1.0, 0.0}, {"0", "1", "1e-1000"})));
    EXPECT_TRUE(DoubleResolves(RequestFor(fractal, {0.0, 1.0, 0.0}, {"0", "1", "0"})));
    EXPECT_TRUE(DoubleResolves(RequestFor(fractal, {0.0, 1.0, -0.0}, {"0", "1", "-1e-1000"})));
    EXPECT_TRUE(DoubleResolves(RequestFor(fractal, {0.0, 1.0, 0.0})));
    EXPECT_TRUE(DoubleResolves(RequestFor(fractal, {-0.75, 0.0, 1e-3}, {"-0.75", "0", "0.001"})));
    EXPECT_FALSE(DoubleResolves(RequestFor(fractal, {-0.75, 0.0, 2e-50}, {"-0.75", "0", "2e-50"})));

    PreciseViewport deep;
    std::string error;
    ASSERT_TRUE(ReadPreciseView({"0", "1", "1e-1000"}, {}, grid, &deep, &error)) << error;
    EXPECT_FALSE(DoubleResolves(deep, grid));
    ASSERT_TRUE(ReadPreciseView({"-0.75", "0.1", "0.5"}, {}, grid, &deep, &error)) << error;
    EXPECT_TRUE(DoubleResolves(deep, grid));
    ASSERT_TRUE(ReadPreciseView({"-0.75", "0.1", "1e-14"}, {}, grid, &deep, &error)) << error;
    EXPECT_FALSE(DoubleResolves(deep, grid));
    EXPECT_EQ(DoubleResolves(deep, grid), DoubleResolves(Viewport{-0.75, 0.1, 1e-14}, grid));
}
