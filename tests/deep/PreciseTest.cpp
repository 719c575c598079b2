/*
 * Checks high-precision numbers, and the viewport arithmetic built on them, against doubles. The
 * view moves are templates, so the tests make the same calls on a Viewport of doubles and on a
 * PreciseViewport: at 53 bits the results have to agree bit for bit, and at 300 bits they have to
 * hold where doubles give out. Further tests pin down what the moves rest on: result precision,
 * copying, comparison and rounding to double. The last ones compare the precision chosen for a
 * view with a count worked out here, then try views that show nothing.
 */
#include "deep/Precise.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// A double has 53 significant bits, so with 53 bits or more the three conversions are exact and
// both views start from the same numbers.
PreciseViewport AtBits(const Viewport& view, mpfr_prec_t bits)
{
    return PreciseViewport{CPrecise(view.x, bits), CPrecise(view.y, bits), CPrecise(view.size, bits)};
}

// Compares bit patterns, because == would take 0.0 and -0.0 for equal and would call a NaN
// different from itself.
bool SameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

void ExpectSameView(const Viewport& doubles, const PreciseViewport& precise)
{
    EXPECT_TRUE(SameBits(doubles.x, precise.x.ToDouble())) << doubles.x << " vs " << precise.x.ToDouble();
    EXPECT_TRUE(SameBits(doubles.y, precise.y.ToDouble())) << doubles.y << " vs " << precise.y.ToDouble();
    EXPECT_TRUE(SameBits(doubles.size, precise.size.ToDouble()));
}

// The grid is given by its halves, so {400, 300} stands for 800 by 600 pixels, and x and y name
// the pixel that the move is made at.
struct MoveCase {
    Viewport view;
    GridHalves grid;
    int x;
    int y;
};

const std::vector<MoveCase>& MoveCases()
{
    // The last case has a pixel step of 1e-13 / 1920, about 5.2e-17, just under the spacing of
    // doubles near 0.3 (2^-54, about 5.6e-17). There the two versions agree only if they round at
    // the same places.
    static const std::vector<MoveCase> cases = {
        {{0.0, 0.0, 2.0}, {400, 300}, 123, 457},
        {{-0.75, 0.1, 1.5}, {960, 540}, 0, 0},
        {{-0.0494700290631041, -0.674787575844675, 3.1e-9}, {512, 512}, 1023, 1},
        {{1e10, -3e-5, 7.25e-3}, {33, 17}, 65, 34},
        {{0.3, 0.6, 1e-13}, {1920, 1080}, 1919, 1079},
    };
    return cases;
}

}  // namespace

// Each operation is rounded once to nearest: at a double's 53 bits every
// move of the viewport's templates is the double move to the last bit.
TEST(PreciseTest, MovesAtFiftyThreeBitsAreTheDoubleMoves)
{
    for (const MoveCase& c : MoveCases()) {
        SCOPED_TRACE(c.view.x);
        const PreciseViewport p = AtBits(c.view, 53);
        const PlanePoint point = PixelToPlane(c.view, c.grid, c.x, c.y);
        const PrecisePlanePoint precisePoint = PixelToPlane(p, c.grid, c.x, c.y);
        EXPECT_TRUE(SameBits(point.re, precisePoint.re.ToDouble()));
        EXPECT_TRUE(SameBits(point.im, precisePoint.im.ToDouble()));
        EXPECT_TRUE(SameBits(PixelSpacing(c.view, c.grid), PixelSpacing(p, c.grid).ToDouble()));
        for (ZoomWay way : {ZoomWay::In, ZoomWay::Out}) {
            for (int factor : {1, 2, 3, 7}) {
                ExpectSameView(ZoomAtClick(c.view, c.grid, c.x, c.y, factor, way),
                               ZoomAtClick(p, c.grid, c.x, c.y, factor, way));
            }
            for (double rate : {1.5, 2.0, 1.1, 3.7})
                ExpectSameView(ZoomAtWheelNotch(c.view, c.grid, c.x, c.y, rate, way),
                               ZoomAtWheelNotch(p, c.grid, c.x, c.y, rate, way));
        }
        // Amounts of both signs, so that the wheel is compared in either direction.
        ExpectSameView(ZoomByWheel(c.view, c.grid, c.x, c.y, 1.5, 60), ZoomByWheel(p, c.grid, c.x, c.y, 1.5, 60));
        ExpectSameView(ZoomByWheel(c.view, c.grid, c.x, c.y, 1.5, -9), ZoomByWheel(p, c.grid, c.x, c.y, 1.5, -9));
        ExpectSameView(PanByPixels(c.view, c.grid, 17, -250), PanByPixels(p, c.grid, 17, -250));
        EXPECT_EQ(ShowsPicture(c.view), ShowsPicture(p));
        EXPECT_TRUE(SameViewport(p, p));
    }
}

// Four hundred wheel notches in (rate 1.5) reach a size near 1e-70, far
// where a double's pixel no longer moves; with the bits the depth needs,
// the point under the pointer stays under it to those bits.
TEST(PreciseTest, DeepWheelNotchesKeepThePointUnderThePointer)
{
    const GridHalves grid{640, 360};
    const int x = 901, y = 77;
    // The zoom uses up about 234 bits (400 times log2 of 1.5) and the 640 pixels of a half about
    // 10 more, so 300 bits leave more than 50 to spare.
    PreciseViewport view = AtBits({-0.75, 0.0, 2.0}, 300);
    const PrecisePlanePoint under = PixelToPlane(view, grid, x, y);
    for (int notch = 0; notch < 400; ++notch)
        view = ZoomAtWheelNotch(view, grid, x, y, 1.5, ZoomWay::In);
    // The rate is a double, yet it must not pull the view down to 53 bits on the way.
    EXPECT_EQ(view.x.Bits(), 300);
    const PrecisePlanePoint now = PixelToPlane(view, grid, x, y);
    // Each notch rounds a few times at 2^-300 of the centre's magnitude.
    const CPrecise allowed = CPrecise(std::ldexp(1.0, -285), 300);
    // A pixel is now about 1e-73 wide and the allowance 2^-285 is about 1.6e-86, so the point may
    // drift by a tiny fraction of a pixel at most.
    EXPECT_LE(abs(now.re - under.re), allowed);
    EXPECT_LE(abs(now.im - under.im), allowed);
    // The size is 2 / 1.5^400, about 1e-70: far below a double's step.
    EXPECT_LT(view.size, CPrecise(1e-69, 300));
    EXPECT_GT(view.size, CPrecise(1e-71, 300));
    // Neighbouring pixels are told apart.
    EXPECT_NE(PixelToPlane(view, grid, x + 1, y).re, now.re);
    EXPECT_TRUE(ShowsPicture(view));
}

// Between two numbers the larger precision wins, whichever side it is on. An int or a double
// brings no precision of its own, so the result keeps that of the number.
TEST(PreciseTest, ResultsTakeTheLargerPrecisionAndMixedOperandsTheNumbers)
{
    const CPrecise a(1, 100), b(3, 300);
    EXPECT_EQ((a + b).Bits(), 300);
    EXPECT_EQ((b - a).Bits(), 300);
    EXPECT_EQ((a * b).Bits(), 300);
    EXPECT_EQ((a / b).Bits(), 300);
    EXPECT_EQ((a / 3).Bits(), 100);
    EXPECT_EQ((3 / a).Bits(), 100);
    EXPECT_EQ((a * 1.5).Bits(), 100);
    EXPECT_EQ((1.5 - a).Bits(), 100);
    EXPECT_EQ((-b).Bits(), 300);
    // 1/3 at 100 bits is nearer to a third than at 53, and differs from it.
    const CPrecise third = a / 3;
    // The right side divides in doubles first; widening that quotient to 100 bits adds zeros and
    // does not bring back the lost digits.
    EXPECT_NE(third, CPrecise(1.0 / 3.0, 100));
    // At 100 bits a third is off by at most 2^-102, and three times that is below 2^-100. Rounding
    // the product gives 1 or its neighbour 1 - 2^-100, both within the 2^-99 allowed.
    EXPECT_LT(abs(third * 3 - CPrecise(1, 200)), CPrecise(std::ldexp(1.0, -99), 200));
    // An int or double operand enters exactly: 2^60 + 1 is not a double,
    // but 2^60 - 2^60 + 1 at 100 bits is exactly 1.
    const CPrecise big = CPrecise(std::ldexp(1.0, 60), 100) + 1;
    EXPECT_EQ(big - std::ldexp(1.0, 60), CPrecise(1, 53));
    EXPECT_EQ(big - 1, CPrecise(std::ldexp(1.0, 60), 53));
    // Subtraction and division with the plain operand on the left would show swapped operands: 7 -
    // 2 is 5, not -5, and 6 / 4 is 1.5, not 2/3. The results are exact, so they can be compared
    // with numbers of 53 bits.
    EXPECT_EQ(7 - CPrecise(2, 100), CPrecise(5, 53));
    EXPECT_EQ(6.0 / CPrecise(4, 100), CPrecise(1.5, 53));
    EXPECT_EQ(CPrecise(2, 100) * 2.5, CPrecise(5, 53));
    EXPECT_EQ(2 * CPrecise(2, 100), CPrecise(4, 53));
    EXPECT_EQ(0.5 + CPrecise(2, 100), CPrecise(2.5, 53));
    EXPECT_EQ(1 + CPrecise(2, 100), CPrecise(3, 53));
    EXPECT_EQ(CPrecise(2, 100) - 0.5, CPrecise(1.5, 53));
}

TEST(PreciseTest, CopiesAndMovesKeepValueAndPrecision)
{
    // A seventh has no finite binary expansion, so a copy that dropped to fewer bits would most
    // likely compare unequal.
    CPrecise original = CPrecise(1, 400) / 7;
    const CPrecise copy(original);
    EXPECT_EQ(copy.Bits(), 400);
    EXPECT_EQ(copy, original);
    // The target starts at 20 bits on purpose: an assignment that kept the target's precision
    // would round the value.
    CPrecise assigned(5, 20);
    assigned = original;
    EXPECT_EQ(assigned.Bits(), 400);
    EXPECT_EQ(assigned, original);
    CPrecise moved(std::move(original));
    EXPECT_EQ(moved.Bits(), 400);
    EXPECT_EQ(moved, copy);
    CPrecise moveAssigned(5, 20);
    moveAssigned = std::move(moved);
    EXPECT_EQ(moveAssigned, copy);
    EXPECT_EQ(moveAssigned.Bits(), 400);
    // Self-assignment has to leave the value alone; releasing the old storage before copying from
    // it would destroy it.
    assigned = assigned;
    EXPECT_EQ(assigned, copy);
    // Traced through: 1 + 2 = 3, times 4 is 12, less 2 is 10, divided by 5 is 2.
    CPrecise sum(1, 64);
    sum += CPrecise(2, 64);
    sum *= CPrecise(4, 64);
    sum -= CPrecise(2, 64);
    sum /= CPrecise(5, 64);
    EXPECT_EQ(sum, CPrecise(2, 64));
    EXPECT_EQ(copy.Rounded(53).Bits(), 53);
    EXPECT_EQ(copy.Rounded(53), CPrecise(1.0 / 7.0, 53));
    // std::vector moves its elements when it grows only if the move cannot throw; otherwise it
    // copies those that can be copied.
    static_assert(std::is_nothrow_move_constructible_v<CPrecise>);
}

TEST(PreciseTest, ComparisonsAreExactAndANaNIsUnordered)
{
    const CPrecise one(1, 300);
    // 1 + 2^-250 needs 251 bits, so it fits in 300 but turns into 1.0 as a double. A comparison
    // that went through doubles would call the two equal.
    const CPrecise above = one + CPrecise(std::ldexp(1.0, -250), 300);
    EXPECT_LT(one, above);
    EXPECT_LE(one, above);
    EXPECT_GT(above, one);
    EXPECT_GE(above, one);
    EXPECT_NE(above, one);
    EXPECT_EQ(above.ToDouble(), 1.0);
    // Equality goes by value, not by precision: 1 at 10 bits equals 1 at 300.
    EXPECT_EQ(CPrecise(1, 10), one);
    const CPrecise nan = CPrecise(0, 64) / CPrecise(0, 64);
    EXPECT_TRUE(isnan(nan));
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(nan != nan);
    EXPECT_FALSE(nan < one || nan <= one || nan > one || nan >= one);
    EXPECT_FALSE(isfinite(nan));
    EXPECT_FALSE(isfinite(one / CPrecise(0, 64)));
    EXPECT_TRUE(isfinite(one));
    // The view's own checks find isfinite by argument-dependent lookup.
    EXPECT_FALSE(ShowsPicture(PreciseViewport{one, one, nan}));
    EXPECT_FALSE(ShowsPicture(PreciseViewport{one, one, one / CPrecise(0, 64)}));
    EXPECT_FALSE(ShowsPicture(PreciseViewport{one, one, CPrecise(0, 64)}));
    EXPECT_FALSE(ShowsPicture(PreciseViewport{one, one, -one}));
    // A NaN is unequal to itself, so a view holding one does not even match its own copy.
    EXPECT_FALSE(SameViewport(PreciseViewport{nan, one, one}, PreciseViewport{nan, one, one}));
}

TEST(PreciseTest, ToDoubleRoundsToNearest)
{
    const mpfr_prec_t bits = 200;
    // The fixed seed repeats the same draws from run to run, so a failure can be reproduced.
    std::mt19937_64 random(20);
    for (int i = 0; i < 200; ++i) {
        // The shift leaves a whole number below 2^53, which a double holds exactly. The exponent
        // runs from -153 to 46, well inside the normal range, so the quarter ulps below are exact
        // too.
        const double d = std::ldexp(static_cast<double>(random() >> 11), -53 + static_cast<int>(random() % 200) - 100);
        const double next = std::nextafter(d, 2 * d);
        const double ulp = next - d;
        // A quarter of an ulp above rounds down, three quarters up.
        EXPECT_EQ((CPrecise(d, bits) + CPrecise(ulp / 4, bits)).ToDouble(), d);
        EXPECT_EQ((CPrecise(d, bits) + CPrecise(3 * ulp / 4, bits)).ToDouble(), next);
    }
    // MPFR's exponents reach far beyond a double's, so twice the largest double is still finite
    // here and overflows only on conversion.
    EXPECT_EQ((CPrecise(std::numeric_limits<double>::max(), 64) * 2).ToDouble(),
              std::numeric_limits<double>::infinity());
    // A quarter of the smallest denormal, 2^-1076, is less than half of it and so rounds to zero,
    // keeping its positive sign. The product of the divisors below puts -1e-600 out of reach in
    // the same way and must give -0.0.
    const double tiny = (CPrecise(std::numeric_limits<double>::denorm_min(), 64) / 4).ToDouble();
    EXPECT_EQ(tiny, 0.0);
    EXPECT_FALSE(std::signbit(tiny));
    EXPECT_TRUE(std::signbit((-CPrecise(1, 64) / CPrecise(1e300, 64) / CPrecise(1e300, 64)).ToDouble()));
}

namespace {

// log2 of the ratio of the centre's magnitude (at least 1) to the pixel
// step, in a double: the view's own count of bits.
double BitsToResolve(const PreciseViewport& view, GridHalves grid)
{
    mpfr_t t;
    mpfr_init2(t, 64);
    const CPrecise one(1, 64);
    CPrecise magnitude = std::max({abs(view.x), abs(view.y), one});
    const CPrecise step = PixelSpacing(view, grid);
    // The ratio itself may exceed the range of a double: a size of 2^-3322 over 960 pixels gives
    // about 2^3332. The logarithm is therefore taken in MPFR, and just its small result becomes a
    // double.
    mpfr_div(t, magnitude.Get(), step.Get(), MPFR_RNDN);
    mpfr_log2(t, t, MPFR_RNDN);
    const double bits = mpfr_get_d(t, MPFR_RNDN);
    mpfr_clear(t);
    return bits;
}

}  // namespace

// The precision tells the pixel step apart by the margin and no more than
// a few bits beyond it: neighbouring pixels' points differ by the step to
// about 2^-margin of it.
TEST(PreciseTest, PrecisionOfAViewResolvesItsPixelsByTheMargin)
{
    struct Case {
        const char* name;
        double x;
        double y;
        double size;
        int sizeExponent2;  // the size is size * 2^sizeExponent2
        GridHalves grid;
    };
    // The sizes are split into a double and a power of two because 1e-1000 is far below the
    // smallest double.
    const Case cases[] = {
        {"default", 0.0, 0.0, 2.0, 0, {400, 300}},
        {"shallow", -0.75, 0.1, 1e-3, 0, {960, 540}},
        {"1e-50", 0.0, 1.0, 1.0, -166, {32, 18}},
        {"1e-300", -0.0494700290631041, -0.674787575844675, 1.0, -997, {512, 512}},
        {"1e-1000", 0.0, 1.0, 1.0, -3322, {960, 540}},
        {"far centre", 1e10, -3e20, 1.0, -100, {33, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreciseViewport rough{CPrecise(c.x, 64), CPrecise(c.y, 64), CPrecise(c.size, 64)};
        // Scaling by a power of two changes the exponent alone, so the size stays exact.
        mpfr_mul_2si(rough.size.Get(), rough.size.Get(), c.sizeExponent2, MPFR_RNDN);
        const mpfr_prec_t bits = PreciseBitsForView(rough, c.grid);
        const double needed = BitsToResolve(rough, c.grid);
        // For shallow views the floor of 53 decides: the default view has a step of 2 / 400 and
        // needs under 8 bits.
        EXPECT_GE(static_cast<double>(bits), std::max(needed, 53.0) + PRECISE_MARGIN_BITS);
        EXPECT_LE(static_cast<double>(bits), std::max(needed, 53.0) + PRECISE_MARGIN_BITS + 4);
        // The values came from doubles, so at this precision, at least 53 bits, the rounding loses
        // nothing.
        const PreciseViewport view{rough.x.Rounded(bits), rough.y.Rounded(bits), rough.size.Rounded(bits)};
        const CPrecise step = view.size / c.grid.halfW;
        // Eight times 2^-margin of a step, which leaves room for the several roundings behind the
        // two points of a gap.
        const CPrecise allowed = step * std::ldexp(1.0, -static_cast<int>(PRECISE_MARGIN_BITS) + 3);
        // The left edge, the middle and the right edge of the row, since the offset from the
        // centre is largest at the edges.
        for (int k : {0, 1, c.grid.halfW, 2 * c.grid.halfW - 1}) {
            const CPrecise gap = PixelToPlane(view, c.grid, k + 1, 0).re - PixelToPlane(view, c.grid, k, 0).re;
            EXPECT_LE(abs(gap - step), allowed) << k;
        }
    }
}

// Zero stands for no precision. Each of the first seven calls spoils one field of a view or grid,
// and the last call passes the sound one, so the zeros come from the spoilt field.
TEST(PreciseTest, AViewThatPicturesNothingHasNoPrecision)
{
    const CPrecise one(1, 64), zero(0, 64);
    const CPrecise inf = one / zero;
    const CPrecise nan = zero / zero;
    EXPECT_EQ(PreciseBitsForView({one, one, zero}, {4, 4}), 0);
    EXPECT_EQ(PreciseBitsForView({one, one, -one}, {4, 4}), 0);
    EXPECT_EQ(PreciseBitsForView({one, one, inf}, {4, 4}), 0);
    EXPECT_EQ(PreciseBitsForView({one, one, nan}, {4, 4}), 0);
    EXPECT_EQ(PreciseBitsForView({inf, one, one}, {4, 4}), 0);
    EXPECT_EQ(PreciseBitsForView({one, nan, one}, {4, 4}), 0);
    EXPECT_EQ(PreciseBitsForView({one, one, one}, {0, 4}), 0);
    EXPECT_GT(PreciseBitsForView({one, one, one}, {4, 4}), 0);
}
