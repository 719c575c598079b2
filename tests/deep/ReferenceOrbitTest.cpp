/*
 * Checks the orbit of z -> z * z + c, which is stepped at high precision and kept as doubles, by
 * comparing it with independent computations. Its length and escape flag are held against the
 * counts of the double loop in CFractal and of the MPFR pixel loop, and its values against an
 * orbit at 256 bits more. A Mandelbrot orbit starts at 0 and takes the point as c; a Julia orbit
 * starts at the point and takes the constant as c. The last test covers the progress callback and
 * stopping early.
 */
#include "deep/ReferenceOrbit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "deep/DecimalText.h"
#include "fractal/Fractal.h"
#include "tests/deep/MpfrPixelLoop.h"

namespace {

// Kept as text because a double holds about 17 digits, far too few to place a view of size 2e-50.
// Each test reads it at the precision it needs.
const char BENCH_X[] =
    "-0.0494700290631040937516922267273536301187457124882248793181049402326421947726869034279915499747594190000000"
    "000000000000";
const char BENCH_Y[] =
    "-0.6747875758446753640113920531305976563347707068224034806979997947909941983454845111514208499540310299999999"
    "999999999880";

// Uses EXPECT_TRUE because gtest's fatal ASSERT_ macros can stand only in functions that return
// void. A text that cannot be read is reported and the test goes on.
CPrecise Text(const char* text, mpfr_prec_t bits)
{
    CPrecise value(0, bits);
    std::string error;
    EXPECT_TRUE(ReadPreciseText(text, bits, &value, &error)) << error;
    return value;
}

// Runs at 200 bits with an empty callback, so nothing can ask it to stop and the outcome has to be
// Complete.
ReferenceOrbit Orbit(double startRe, double startIm, double cRe, double cIm, int limit, double bound)
{
    ReferenceOrbit orbit;
    EXPECT_EQ(ComputeReferenceOrbit(CPrecise(startRe, 200), CPrecise(startIm, 200), CPrecise(cRe, 200),
                                    CPrecise(cIm, 200), limit, bound, 200, {}, &orbit),
              OrbitOutcome::Complete);
    return orbit;
}

}  // namespace

// An orbit ends with the value whose modulus passes the bound, so that
// its length says the plain loop's count at its point: the count of the
// centre's pixel is the length less 2, -1 when it never escaped.
TEST(ReferenceOrbitTest, EndsAtTheEscapingValueAsThePlainLoopCounts)
{
    struct Case {
        int kind;
        double re;
        double im;
        double constantRe;
        double constantIm;
        double bound;
    };
    // The odd bounds check that both loops test alike. With a NaN bound, for instance, |z| > bound
    // is false while !(|z| <= bound) is true, so two loops written in those two ways would
    // disagree.
    const Case cases[] = {
        {FRACTAL_MANDELBROT, 1.0, 0.0, 0, 0, 2.0},      // 1, 2, 5: 2 stays
        {FRACTAL_MANDELBROT, 2.0, 0.0, 0, 0, 2.0},      // 2, 6
        {FRACTAL_MANDELBROT, -0.75, 0.1, 0, 0, 2.0},
        {FRACTAL_MANDELBROT, 0.3, 0.5, 0, 0, 2.0},
        {FRACTAL_MANDELBROT, -0.1, 0.1, 0, 0, 2.0},     // inside
        {FRACTAL_MANDELBROT, 0.0, 0.0, 0, 0, 0.0},      // 0 is not above 0
        {FRACTAL_MANDELBROT, 0.1, 0.0, 0, 0, 0.0},
        {FRACTAL_MANDELBROT, 0.0, 0.0, 0, 0, -1.0},     // every modulus is above
        {FRACTAL_MANDELBROT, 1.0, 1.0, 0, 0, std::numeric_limits<double>::quiet_NaN()},
        {FRACTAL_MANDELBROT, 1.0, 1.0, 0, 0, std::numeric_limits<double>::infinity()},
        {FRACTAL_MANDELBROT, 0.3, 0.5, 0, 0, 1e10},
        {FRACTAL_JULIA, 0.1, 0.2, -0.8, 0.156, 2.0},
        {FRACTAL_JULIA, 1.0, 1.0, -0.8, 0.156, 2.0},
        {FRACTAL_JULIA, 2.5, 0.0, 0.0, 0.0, 2.0},       // the start is not tested
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.re);
        CFractal fractal;
        fractal.SetType(c.kind);
        fractal.SetBound(c.bound);
        fractal.SetConstant(CComplex(c.constantRe, c.constantIm));
        const int count = fractal.Iterate(CComplex(c.re, c.im));
        const bool julia = c.kind == FRACTAL_JULIA;
        const ReferenceOrbit orbit = julia ? Orbit(c.re, c.im, c.constantRe, c.constantIm, 200, c.bound)
                                           : Orbit(0.0, 0.0, c.re, c.im, 200, c.bound);
        EXPECT_EQ(orbit.escaped, count >= 0);
        // For c = 1 the orbit is 0, 1, 2, 5: four values for a count of 2. Without an escape it
        // has the start and 200 steps, 201 values. The Julia start 2.5 is already past the bound,
        // but the orbit ends at 6.25: two values, count 0.
        EXPECT_EQ(static_cast<int>(orbit.z.size()), count >= 0 ? count + 2 : 201);
        EXPECT_EQ(orbit.z[0], julia ? std::complex<double>(c.re, c.im) : std::complex<double>(0.0, 0.0));
        // The values are the plain steps: in doubles the first few agree.
        std::complex<double> z = orbit.z[0];
        const std::complex<double> k = julia ? std::complex<double>(c.constantRe, c.constantIm)
                                             : std::complex<double>(c.re, c.im);
        // Only the first three steps are compared, because the rounding errors of the double loop
        // grow with each squaring. The tolerance grows with the modulus for the same reason.
        for (std::size_t m = 1; m < std::min<std::size_t>(orbit.z.size(), 4); ++m) {
            z = z * z + k;
            EXPECT_NEAR(orbit.z[m].real(), z.real(), 1e-12 * (1 + std::abs(z)));
            EXPECT_NEAR(orbit.z[m].imag(), z.imag(), 1e-12 * (1 + std::abs(z)));
        }
    }
    // A limit of zero or less takes no step and leaves the start alone.
    EXPECT_EQ(Orbit(0.0, 0.0, 0.3, 0.5, 0, 2.0).z.size(), 1u);
    EXPECT_EQ(Orbit(0.0, 0.0, 0.3, 0.5, -5, 2.0).z.size(), 1u);
}

// At the precision a view needs, the orbit of the benchmark location's
// centre rounds to the same doubles as the orbit at 256 bits more, and
// its length is that of the plain loop's count at the centre.
TEST(ReferenceOrbitTest, AtTheViewsPrecisionTheDoublesAreThoseOfAFinerOrbit)
{
    const GridHalves grid{32, 18};
    PreciseViewport view;
    std::string error;
    ASSERT_TRUE(ReadPreciseView({BENCH_X, BENCH_Y, "2e-50"}, {}, grid, &view, &error)) << error;
    // Reading the view also chose its precision from size and grid, and the orbit is computed at
    // just that.
    const mpfr_prec_t bits = view.x.Bits();
    const int limit = 20000;
    const CPrecise zero(0, bits);
    ReferenceOrbit orbit, finer;
    ASSERT_EQ(ComputeReferenceOrbit(zero, zero, view.x, view.y, limit, 2.0, bits, {}, &orbit),
              OrbitOutcome::Complete);
    // The centre is read from its text again. Widening view.x would keep its rounding error, and
    // both orbits would then belong to the same slightly shifted point.
    ASSERT_EQ(ComputeReferenceOrbit(zero, zero, Text(BENCH_X, bits + 256), Text(BENCH_Y, bits + 256), limit, 2.0,
                                    bits + 256, {}, &finer),
              OrbitOutcome::Complete);
    // Fatal, because the loop below indexes both orbits with one counter.
    ASSERT_EQ(orbit.z.size(), finer.z.size());
    std::size_t equal = 0;
    double worst = 0.0;
    for (std::size_t m = 0; m < orbit.z.size(); ++m) {
        equal += orbit.z[m] == finer.z[m];
        // The floor of 1e-300 keeps the start out of trouble: both values are 0 there, and 0 / 0
        // would be a NaN.
        worst = std::max(worst, std::abs(orbit.z[m] - finer.z[m]) / std::max(std::abs(finer.z[m]), 1e-300));
    }
    // A few values may differ, since one that lies almost halfway between two doubles can round
    // either way after a tiny error. Of 20001 values, 20 may do so.
    EXPECT_GE(equal * 1000, orbit.z.size() * 999) << equal << " of " << orbit.z.size();
    EXPECT_LT(worst, std::ldexp(1.0, -50));
}

// Asked for, the orbit keeps its values in long double as well: the same
// orbit as its doubles, each value within long double's rounding of the
// orbit's at 256 bits more; not asked for, none.
TEST(ReferenceOrbitTest, KeepsTheLongDoubleValuesWhereAskedFor)
{
    const GridHalves grid{32, 18};
    PreciseViewport view;
    std::string error;
    ASSERT_TRUE(ReadPreciseView({BENCH_X, BENCH_Y, "2e-50"}, {}, grid, &view, &error)) << error;
    const mpfr_prec_t bits = view.x.Bits();
    const int limit = 20000;
    const CPrecise zero(0, bits);
    ReferenceOrbit orbit, wide, finer;
    ASSERT_EQ(ComputeReferenceOrbit(zero, zero, view.x, view.y, limit, 2.0, bits, {}, &orbit), OrbitOutcome::Complete);
    EXPECT_TRUE(orbit.wide.empty());
    ASSERT_EQ(ComputeReferenceOrbit(zero, zero, view.x, view.y, limit, 2.0, bits, {}, &wide, true),
              OrbitOutcome::Complete);
    ASSERT_EQ(ComputeReferenceOrbit(zero, zero, Text(BENCH_X, bits + 256), Text(BENCH_Y, bits + 256), limit, 2.0,
                                    bits + 256, {}, &finer, true),
              OrbitOutcome::Complete);
    // Asking for the wide values must not change the doubles.
    EXPECT_EQ(wide.z, orbit.z);
    ASSERT_EQ(wide.wide.size(), wide.z.size());
    long double worst = 0.0L;
    for (std::size_t m = 0; m < wide.z.size(); ++m) {
        // Allows about one unit in the last place, because going through long double rounds twice
        // and may land on the neighbouring double. For a value of 0 the tolerance is 0 as well.
        EXPECT_NEAR(static_cast<double>(wide.wide[m].real()), wide.z[m].real(), std::abs(wide.z[m].real()) * 0x1p-52);
        worst = std::max(worst, std::abs(wide.wide[m] - finer.wide[m]) / std::max(std::abs(finer.wide[m]), 1e-300L));
    }
    // Where long double is no wider than double, the looser bound of the doubles applies.
    EXPECT_LT(worst, std::ldexp(1.0L, std::numeric_limits<long double>::digits > 53 ? -60 : -50));
}

// The centre's orbit says the count the plain loop gives the pixel at the
// centre of a grid of even halves.
TEST(ReferenceOrbitTest, TheCentresOrbitHasThePlainLoopsCountOfTheCentre)
{
    const GridHalves grid{2, 2};
    struct Case {
        const char* x;
        const char* y;
        const char* size;
        int limit;
    };
    // The second case, c = i, runs i, -1 + i, -i, -1 + i and so on, so it stays bounded and fills
    // all 3000 steps. The last lies just right of 0.25, where escaping takes about 300 steps.
    const Case cases[] = {
        {"-0.75", "0.1", "1e-3", 200},
        {"0", "1", "1e-50", 3000},
        {"-1.7490812690009", "0.0000000000000001", "1e-30", 3000},
        {"0.2501", "0", "1e-20", 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        MpfrPixelPicture picture{c.x, c.y, c.size, grid};
        picture.limit = c.limit;
        const std::vector<int> counts = MpfrPixelCounts(picture, 1);
        // Pixel (2, 2) is the centre.
        const int centre = counts[2 * 4 + 2];
        PreciseViewport view;
        std::string error;
        ASSERT_TRUE(ReadPreciseView({c.x, c.y, c.size}, {}, grid, &view, &error)) << error;
        // The start takes the view's precision too, so the whole orbit runs at one precision.
        const CPrecise zero(0, view.x.Bits());
        ReferenceOrbit orbit;
        ComputeReferenceOrbit(zero, zero, view.x, view.y, c.limit, 2.0, view.x.Bits(), {}, &orbit);
        EXPECT_EQ(orbit.escaped, centre >= 0);
        EXPECT_EQ(static_cast<int>(orbit.z.size()), centre >= 0 ? centre + 2 : c.limit + 1);
    }
}

TEST(ReferenceOrbitTest, TellsItsProgressAndStopsWhenAsked)
{
    const CPrecise zero(0, 128);
    // Used for both parts: -0.1 - 0.1i stays bounded, so the limit or the callback ends the orbit,
    // not an escape.
    const CPrecise c(-0.1, 128);
    std::vector<long long> told;
    ReferenceOrbit orbit;
    EXPECT_EQ(ComputeReferenceOrbit(zero, zero, c, c, 10000, 2.0, 128,
                                    [&](long long steps) {
                                        told.push_back(steps);
                                        return true;
                                    },
                                    &orbit),
              OrbitOutcome::Complete);
    // The callback comes every 4096 steps and once more at the end, although 10000 is no multiple
    // of 4096.
    EXPECT_EQ(told, (std::vector<long long>{4096, 8192, 10000}));
    EXPECT_EQ(orbit.z.size(), 10001u);

    told.clear();
    // The same orbit object is used again, so the size checked below also shows that the 10001 old
    // values are gone.
    EXPECT_EQ(ComputeReferenceOrbit(zero, zero, c, c, 100000, 2.0, 128,
                                    [&](long long steps) {
                                        told.push_back(steps);
                                        // Returns false at 3 * 4096 = 12288, the step at which the
                                        // orbit has to stop.
                                        return steps < 3 * ORBIT_CALLBACK_STEPS;
                                    },
                                    &orbit),
              OrbitOutcome::Stopped);
    EXPECT_EQ(told, (std::vector<long long>{4096, 8192, 12288}));
    // The values up to the stop are kept: the start and 12288 steps.
    EXPECT_EQ(orbit.z.size(), 12289u);
}
