// The moves of the viewport: known points of the 1024 x 740 grid (halfW
// 512, halfH 370) from centre 0 + 0i, size 2, where every result is exact;
// the order of each formula's operations, read back through a number type
// that writes down what is done to it; and which pixels lie on the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>

#include "viewport/Viewport.h"

namespace {

// Checks the viewport functions in two ways: with doubles, where tables of pixels and rates feed
// parameterised tests that compare results without a tolerance, and with the Written type, which
// turns the same templates into text showing their operations. Most cases start from HOME on GRID,
// where one pixel is 2/512 of the plane across and 2/370 down. A change to a formula that keeps
// its algebra but reorders it can pass the tables and still fail the text comparison at the end.
constexpr GridHalves GRID{512, 370};
constexpr Viewport HOME{0.0, 0.0, 2.0};
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Compares with == and no tolerance, so a difference in the last digit fails. Infinity equals
// itself, which Rate99InIsInfinite relies on, while an expected NaN would never match.
void ExpectSame(const Viewport& actual, const Viewport& expected)
{
    // Bit for bit.
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.size, expected.size);
}

// The pixel and the point it must map to from HOME on GRID; `im` grows downwards, as `y` does.
struct PixelCase {
    const char* name;
    int x;
    int y;
    double re;
    double im;
};

void PrintTo(const PixelCase& test, std::ostream* out)
{
    *out << test.name;
}

// AcquirePointExample: -2 + 256 * 2/512 = -1 and -2 + 555 * 2/370 = 1. A pixel outside the grid is
// not clamped: x = -256 gives -2 - 1 = -3.
const PixelCase PIXEL_CASES[] = {
    {"TopLeftCorner", 0, 0, -2.0, -2.0},
    {"Centre", 512, 370, 0.0, 0.0},
    {"BottomRightCorner", 1024, 740, 2.0, 2.0},
    {"AcquirePointExample", 256, 555, -1.0, 1.0},
    {"ZoomExample", 768, 185, 1.0, -1.0},
    {"LeftOfTheGrid", -256, 0, -3.0, -2.0},
};

class PixelToPlaneTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(PixelToPlaneTest, GivesThePointOfThePixel)
{
    const PixelCase& test = GetParam();
    const PlanePoint point = PixelToPlane(HOME, GRID, test.x, test.y);
    EXPECT_EQ(point.re, test.re);
    EXPECT_EQ(point.im, test.im);
}

INSTANTIATE_TEST_SUITE_P(Screen1024x740, PixelToPlaneTest, ::testing::ValuesIn(PIXEL_CASES),
                         [](const ::testing::TestParamInfo<PixelCase>& info) { return info.param.name; });

TEST(PixelToPlaneTest, SpacingIsTheSmallerStep)
{
    // The steps are 2/512 across and 2/370 down, and the smaller one counts. Swapping the halves
    // must give the same answer, and the centre plays no part in the last case: 1/8 is less than
    // 1/4.
    EXPECT_EQ(PixelSpacing(HOME, GRID), 2.0 / 512);
    EXPECT_EQ(PixelSpacing(HOME, GridHalves{370, 512}), 2.0 / 512);
    EXPECT_EQ(PixelSpacing(Viewport{5.0, 5.0, 1.0}, GridHalves{4, 8}), 0.125);
}

// Shared by the click and the wheel tables; `percentage` goes through ClickZoomFactor in one and
// WheelZoomRate in the other.
struct ZoomCase {
    const char* name;
    int percentage;
    ZoomWay way;
    int x;
    int y;
    Viewport expected;
};

void PrintTo(const ZoomCase& test, std::ostream* out)
{
    *out << test.name;
}

// InAt768x185: the centre moves to -2 + 768 * 2/512 = 1 and -2 + 185 * 2/370 = -1, and the size
// becomes 2 / 2 = 1. Rate1000Out has factor 10, so the size is 10 * 2 = 20. With factor 0 the
// centre stays finite because it is worked out from the old size.
const ZoomCase CLICK_CASES[] = {
    {"InAt768x185", 200, ZoomWay::In, 768, 185, Viewport{1.0, -1.0, 1.0}},
    {"OutAt768x185", 200, ZoomWay::Out, 768, 185, Viewport{1.0, -1.0, 4.0}},
    // The factor is a whole number: 150 only moves the centre, 250 halves.
    {"Rate150OnlyMovesTheCentre", 150, ZoomWay::In, 256, 555, Viewport{-1.0, 1.0, 2.0}},
    {"Rate250ZoomsByTwo", 250, ZoomWay::In, 256, 555, Viewport{-1.0, 1.0, 1.0}},
    {"Rate1000Out", 1000, ZoomWay::Out, 0, 0, Viewport{-2.0, -2.0, 20.0}},
    // Below 100 the factor is 0: in divides by zero, out gives nothing.
    {"Rate99InIsInfinite", 99, ZoomWay::In, 512, 370, Viewport{0.0, 0.0, INF}},
    {"Rate99OutIsZero", 99, ZoomWay::Out, 512, 370, Viewport{0.0, 0.0, 0.0}},
    {"RateMinus200OutIsNegative", -200, ZoomWay::Out, 512, 370, Viewport{0.0, 0.0, -4.0}},
};

class ZoomAtClickTest : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomAtClickTest, MovesTheCentreThenScalesTheSizeByTheWholeFactor)
{
    const ZoomCase& test = GetParam();
    ExpectSame(ZoomAtClick(HOME, GRID, test.x, test.y, ClickZoomFactor(test.percentage), test.way), test.expected);
}

INSTANTIATE_TEST_SUITE_P(Screen1024x740, ZoomAtClickTest, ::testing::ValuesIn(CLICK_CASES),
                         [](const ::testing::TestParamInfo<ZoomCase>& info) { return info.param.name; });

// ForwardAt768x185: the pointer is over 1 - 1i and the size becomes 1, so the centre is 1 + 1 -
// 768 * 1/512 = 0.5 and -1 + 1 - 185 * 1/370 = -0.5. BackwardAtTheTopLeft: -2 + 4 - 0 = 2 on both
// axes.
const ZoomCase WHEEL_CASES[] = {
    {"ForwardAt768x185", 200, ZoomWay::In, 768, 185, Viewport{0.5, -0.5, 1.0}},
    {"BackwardAt768x185", 200, ZoomWay::Out, 768, 185, Viewport{-1.0, 1.0, 4.0}},
    {"ForwardAtTheCentre", 400, ZoomWay::In, 512, 370, Viewport{0.0, 0.0, 0.5}},
    {"BackwardAtTheTopLeft", 200, ZoomWay::Out, 0, 0, Viewport{2.0, 2.0, 4.0}},
};

class ZoomAtWheelNotchTest : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomAtWheelNotchTest, KeepsThePointUnderThePointer)
{
    const ZoomCase& test = GetParam();
    const double rate = WheelZoomRate(test.percentage);
    const Viewport moved = ZoomAtWheelNotch(HOME, GRID, test.x, test.y, rate, test.way);
    ExpectSame(moved, test.expected);
    const PlanePoint before = PixelToPlane(HOME, GRID, test.x, test.y);
    const PlanePoint after = PixelToPlane(moved, GRID, test.x, test.y);
    // Exact equality holds for these rates, which are powers of two; other rates round, and
    // ZoomByWheelTest allows for that.
    EXPECT_EQ(after.re, before.re);
    EXPECT_EQ(after.im, before.im);
    // A turn of one notch is that notch.
    ExpectSame(ZoomByWheel(HOME, GRID, test.x, test.y, rate, test.way == ZoomWay::In ? 1 : -1), moved);
}

INSTANTIATE_TEST_SUITE_P(Screen1024x740, ZoomAtWheelNotchTest, ::testing::ValuesIn(WHEEL_CASES),
                         [](const ::testing::TestParamInfo<ZoomCase>& info) { return info.param.name; });

TEST(ZoomByWheelTest, NotchesFollowOneAnotherAndZeroIsNone)
{
    // 1.3 has no exact binary form, so each notch rounds. Equality with the notches taken singly
    // therefore asks ZoomByWheel to repeat the notch rather than apply one combined factor.
    const double rate = WheelZoomRate(130);
    const Viewport one = ZoomAtWheelNotch(HOME, GRID, 777, 333, rate, ZoomWay::In);
    const Viewport two = ZoomAtWheelNotch(one, GRID, 777, 333, rate, ZoomWay::In);
    const Viewport three = ZoomAtWheelNotch(two, GRID, 777, 333, rate, ZoomWay::In);
    ExpectSame(ZoomByWheel(HOME, GRID, 777, 333, rate, 3), three);
    const Viewport back = ZoomAtWheelNotch(ZoomAtWheelNotch(HOME, GRID, 1, 2, rate, ZoomWay::Out), GRID, 1, 2, rate,
                                           ZoomWay::Out);
    // A negative count turns backward, so -2 is two notches out.
    ExpectSame(ZoomByWheel(HOME, GRID, 1, 2, rate, -2), back);
    ExpectSame(ZoomByWheel(HOME, GRID, 777, 333, rate, 0), HOME);
    // Deep in, the point under the pointer stays within a step of doubles.
    const Viewport deep = ZoomByWheel(HOME, GRID, 777, 333, rate, 100);
    // After 100 notches the size is about 2 / 1.3^100, or 8e-12, and a pixel about 1.6e-14 wide.
    // The tolerance is thus less than one pixel at that depth.
    EXPECT_NEAR(PixelToPlane(deep, GRID, 777, 333).re, PixelToPlane(HOME, GRID, 777, 333).re, 1e-14);
    EXPECT_NEAR(PixelToPlane(deep, GRID, 777, 333).im, PixelToPlane(HOME, GRID, 777, 333).im, 1e-14);
}

TEST(ZoomRateTest, TheClickTakesWholeFactorsAndTheWheelDoubles)
{
    EXPECT_EQ(ClickZoomFactor(150), 1);
    EXPECT_EQ(ClickZoomFactor(299), 2);
    // The division cuts towards zero: -1.5 becomes -1, where rounding down would give -2.
    EXPECT_EQ(ClickZoomFactor(-150), -1);
    EXPECT_EQ(WheelZoomRate(150), 1.5);
    // Holds because 130 / 100.0 is a single rounded division and so gives the same double as the
    // literal.
    EXPECT_EQ(WheelZoomRate(130), 1.3);
    EXPECT_TRUE(WheelZooms(WheelZoomRate(101)));
    // A rate of exactly 1 would leave the size as it is, so it does not count as zooming; nor does
    // a negative rate.
    EXPECT_FALSE(WheelZooms(WheelZoomRate(100)));
    EXPECT_FALSE(WheelZooms(WheelZoomRate(-200)));
}

TEST(PanByPixelsTest, MovesThePlaneAgainstTheDrag)
{
    // 2 / 256 of the plane per pixel along both axes.
    const GridHalves grid{256, 256};
    // Dragging 10 pixels right moves the centre 10 * 2/256 = 10/128 to the left, so the plane
    // follows the pointer.
    ExpectSame(PanByPixels(HOME, grid, 10, 0), Viewport{-10.0 / 128, 0.0, 2.0});
    ExpectSame(PanByPixels(HOME, grid, 0, -64), Viewport{0.0, 0.5, 2.0});
    // The step scales with the size: 0.5/256 per pixel, so -128 pixels add 0.25 to x and 256
    // pixels take 0.5 from y.
    ExpectSame(PanByPixels(Viewport{1.0, 1.0, 0.5}, grid, -128, 256), Viewport{1.25, 0.5, 0.5});
    ExpectSame(PanByPixels(HOME, grid, 0, 0), HOME);
}

struct OnPictureCase {
    const char* name;
    int x;
    int y;
    bool bOn;
};

void PrintTo(const OnPictureCase& test, std::ostream* out)
{
    *out << test.name;
}

// Both ends belong to the picture: x runs from 0 to 1024 and y from 0 to 740, one pixel more than
// twice each half.
const OnPictureCase ON_PICTURE_CASES[] = {
    {"TopLeft", 0, 0, true},
    {"BottomRight", 1024, 740, true},
    {"LeftOfIt", -1, 10, false},
    {"AboveIt", 10, -1, false},
    {"RightOfIt", 1025, 10, false},
    {"BelowIt", 10, 741, false},
};

class IsOnPictureTest : public ::testing::TestWithParam<OnPictureCase> {};

TEST_P(IsOnPictureTest, TheGridReachesTwiceItsHalves)
{
    const OnPictureCase& test = GetParam();
    EXPECT_EQ(IsOnPicture(GRID, test.x, test.y), test.bOn);
}

INSTANTIATE_TEST_SUITE_P(Screen1024x740, IsOnPictureTest, ::testing::ValuesIn(ON_PICTURE_CASES),
                         [](const ::testing::TestParamInfo<OnPictureCase>& info) { return info.param.name; });

TEST(ViewportTest, OnlyAPositiveFiniteSizeShowsAPicture)
{
    EXPECT_TRUE(ShowsPicture(HOME));
    EXPECT_TRUE(ShowsPicture(Viewport{0.0, 0.0, 1e-300}));
    // NaN fails every ordered comparison, so a test written as "not size <= 0" would let it
    // through.
    for (const double size : {0.0, -0.0, -2.0, INF, -INF, NaN})
        EXPECT_FALSE(ShowsPicture(Viewport{0.0, 0.0, size})) << size;
    EXPECT_TRUE(CanMapPixels(GRID));
    // A half of zero would make the pixel step a division by zero, and either axis alone is enough
    // to rule the grid out.
    EXPECT_FALSE(CanMapPixels(GridHalves{0, 370}));
    EXPECT_FALSE(CanMapPixels(GridHalves{512, 0}));
}

// A number that writes down every operation done to it, with its
// operands, so that the order of a move's operations can be read back: a
// double result depends on that order, and a deep number type must be
// given the same one.
struct Written {
    // Each operation adds its own brackets, so the text shows the grouping without any rule of
    // precedence.
    std::string text;
};

std::string TextOf(const Written& value)
{
    return value.text;
}

// A stream prints 512 as "512" and 1.5 as "1.5", where std::to_string would pad with zeros.
// Integer operands arrive here too, converted to double.
std::string TextOf(double value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

template <class A, class B>
Written Operation(const A& a, const char* op, const B& b)
{
    // Appended piece by piece: g++ 12 warns falsely on a chain of + here.
    std::ostringstream out;
    out << '(' << TextOf(a) << ' ' << op << ' ' << TextOf(b) << ')';
    return Written{out.str()};
}

// The right operand may be a Written or a plain number; TextOf's overloads tell them apart.
template <class B>
Written operator+(const Written& a, const B& b)
{
    return Operation(a, "+", b);
}
template <class B>
Written operator-(const Written& a, const B& b)
{
    return Operation(a, "-", b);
}
template <class B>
Written operator*(const Written& a, const B& b)
{
    return Operation(a, "*", b);
}
template <class B>
Written operator/(const Written& a, const B& b)
{
    return Operation(a, "/", b);
}
// The one operator with a number on the left, needed for the pixel times the step and for the
// click's factor times the size. It takes an int, so a double on the left would lose its fraction.
Written operator*(int a, const Written& b)
{
    return Operation(static_cast<double>(a), "*", b);
}

const BasicViewport<Written> SYMBOLS{{"x"}, {"y"}, {"s"}};

void ExpectWritten(const BasicViewport<Written>& actual, const char* x, const char* y, const char* size)
{
    EXPECT_EQ(actual.x.text, x);
    EXPECT_EQ(actual.y.text, y);
    EXPECT_EQ(actual.size.text, size);
}

TEST(ViewportOrderTest, EveryMoveTakesItsOperationsInTheirWrittenOrder)
{
    const BasicPlanePoint<Written> point = PixelToPlane(SYMBOLS, GRID, 7, 9);
    // The corner comes first, then the pixel times the step. Writing x + (7 * (s / 512) - s) would
    // be equal on paper but could round differently.
    EXPECT_EQ(point.re.text, "((x - s) + (7 * (s / 512)))");
    EXPECT_EQ(point.im.text, "((y - s) + (9 * (s / 370)))");
    // The click: the centre with the size before the zoom, then the size.
    ExpectWritten(ZoomAtClick(SYMBOLS, GRID, 7, 9, 2, ZoomWay::In), "((x - s) + (7 * (s / 512)))",
                  "((y - s) + (9 * (s / 370)))", "(s / 2)");
    // The click has its whole factor on the left, "(2 * s)", while the wheel below has its rate on
    // the right, "(s * 1.5)".
    ExpectWritten(ZoomAtClick(SYMBOLS, GRID, 7, 9, 2, ZoomWay::Out), "((x - s) + (7 * (s / 512)))",
                  "((y - s) + (9 * (s / 370)))", "(2 * s)");
    // The wheel: the point under the pointer, the size, then the centre.
    ExpectWritten(ZoomAtWheelNotch(SYMBOLS, GRID, 7, 9, 1.5, ZoomWay::In),
                  "((((x - s) + (7 * (s / 512))) + (s / 1.5)) - (7 * ((s / 1.5) / 512)))",
                  "((((y - s) + (9 * (s / 370))) + (s / 1.5)) - (9 * ((s / 1.5) / 370)))", "(s / 1.5)");
    // The new size stands twice in each coordinate, once added and once in the step; the old one
    // appears only in finding the point under the pointer.
    ExpectWritten(ZoomAtWheelNotch(SYMBOLS, GRID, 7, 9, 1.5, ZoomWay::Out),
                  "((((x - s) + (7 * (s / 512))) + (s * 1.5)) - (7 * ((s * 1.5) / 512)))",
                  "((((y - s) + (9 * (s / 370))) + (s * 1.5)) - (9 * ((s * 1.5) / 370)))", "(s * 1.5)");
    // The drag's sign stays inside the product, "(-4 * ...)", and is always subtracted; the size
    // passes through with no operation done to it.
    ExpectWritten(PanByPixels(SYMBOLS, GRID, 3, -4), "(x - (3 * (s / 512)))", "(y - (-4 * (s / 370)))", "s");
}

}  // namespace
