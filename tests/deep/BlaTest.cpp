#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "deep/Bla.h"

namespace {

using Reference = std::vector<std::complex<double>>;

// A reference orbit in long double, rounded to doubles: Z_0 = start, then
// Z ← Z² + c, until |Z| > 2 (that value kept) or `steps` steps.
Reference Orbit(long double cRe, long double cIm, long double startRe, long double startIm, int steps)
{
    Reference orbit;
    long double re = startRe;
    long double im = startIm;
    orbit.emplace_back(static_cast<double>(re), static_cast<double>(im));
    for (int i = 0; i < steps && re * re + im * im <= 4.0L; ++i) {
        const long double nextRe = re * re - im * im + cRe;
        im = 2.0L * re * im + cIm;
        re = nextRe;
        orbit.emplace_back(static_cast<double>(re), static_cast<double>(im));
    }
    return orbit;
}

// z' = 2·Z·z + z² + δc, in FloatExp: the stepping the table stands in for.
ComplexExp PerturbationStep(std::complex<double> reference, const ComplexExp& z, const ComplexExp& deltaC)
{
    return ComplexExp(2.0 * reference) * z + z * z + deltaC;
}

ComplexExp ToExp(const ComplexExp& z)
{
    return z;
}
ComplexExp ToExp(std::complex<double> z)
{
    return ComplexExp(z);
}
BlaComplex<double> ToReal(const ComplexExp& z, double)
{
    return z.ToComplexDouble();
}
ComplexExp ToReal(const ComplexExp& z, FloatExp)
{
    return z;
}

struct OrbitCase {
    std::string name;
    Reference reference;
    ComplexExp deltaC;  // the pixel's δc (0 for a Julia kind)
    ComplexExp start;   // its delta at step 0
    FloatExp maxDeltaC; // the picture's largest |δc|
};

// Real orbits: kind 0 at the point 0 + 1i (preperiodic, bounded for ever),
// in the seahorse valley near -0.7436 + 0.1318i and at the public benchmark
// location near -0.0495 - 0.6748i (both on the boundary: long before
// escaping), inside the cardioid at -0.5 + 0.5i (slowly attracting); and a
// Julia orbit of c = -0.5 + 0.5i from next to its repelling fixed point to
// its attracting one, with δc = 0 and the delta starting at the pixel's
// offset.
std::vector<OrbitCase> OrbitCases(double scale, std::int64_t exponent)
{
    const auto delta = [&](double re, double im) {
        return ComplexExp(Ldexp(FloatExp(re * scale), exponent), Ldexp(FloatExp(im * scale), exponent));
    };
    const FloatExp maxDeltaC = Ldexp(FloatExp(1.5 * scale), exponent);
    std::vector<OrbitCase> cases;
    cases.push_back({"0 + 1i", Orbit(0.0L, 1.0L, 0.0L, 0.0L, 5000), delta(0.6, -0.8), ComplexExp(), maxDeltaC});
    cases.push_back({"seahorse", Orbit(-0.7436438870371587047521915L, 0.1318259042053119704931321L, 0.0L, 0.0L, 50000),
        delta(-1.0, 0.3), ComplexExp(), maxDeltaC});
    cases.push_back({"benchmark location",
        Orbit(-0.0494700290631040937516922L, -0.6747875758446753640113921L, 0.0L, 0.0L, 50000), delta(0.2, 1.1),
        ComplexExp(), maxDeltaC});
    cases.push_back({"-0.5 + 0.5i", Orbit(-0.5L, 0.5L, 0.0L, 0.0L, 20000), delta(1.0, 1.0), ComplexExp(), maxDeltaC});
    // The repelling fixed point of z² + c, (1 + sqrt(1 - 4c)) / 2, nudged.
    const std::complex<long double> c(-0.5L, 0.5L);
    const std::complex<long double> fixed = (1.0L + std::sqrt(1.0L - 4.0L * c)) / 2.0L * (1.0L - 1e-12L);
    cases.push_back({"julia", Orbit(c.real(), c.imag(), fixed.real(), fixed.imag(), 50000), ComplexExp(),
        delta(0.7, -0.4), FloatExp()});
    return cases;
}

struct Comparison {
    double worstRelativeError = 0.0;
    std::int64_t skippedSteps = 0;   // steps taken in skips of 2 or more
    std::int64_t reachedStep = 0;
};

// The delta stepped one step at a time beside the same delta advanced
// with the table wherever it has a step, compared at every step the table
// lands on, until the reference ends or the orbit (Z + z) escapes.
template <class Real>
Comparison Compare(const OrbitCase& orbit, double epsilon)
{
    const BlaTable<Real> table(orbit.reference, orbit.maxDeltaC, epsilon);
    const bool julia = orbit.deltaC == ComplexExp();
    const std::int64_t n = static_cast<std::int64_t>(orbit.reference.size()) - 1;

    std::vector<ComplexExp> stepped = {orbit.start};
    for (std::int64_t m = 0; m < n; ++m) {
        stepped.push_back(PerturbationStep(orbit.reference[m], stepped.back(), orbit.deltaC));
        if (Norm(ComplexExp(orbit.reference[m + 1]) + stepped.back()) > FloatExp(4.0))
            break;
    }

    Comparison result;
    const auto deltaC = ToReal(orbit.deltaC, Real());
    auto z = ToReal(orbit.start, Real());
    std::int64_t m = 0;
    while (m + 1 < static_cast<std::int64_t>(stepped.size())) {
        const BlaSkip<Real> skip = table.Lookup(m, Abs(z));
        if (skip) {
            z = julia ? BlaTable<Real>::Apply(*skip.step, z) : BlaTable<Real>::Apply(*skip.step, z, deltaC);
            m += skip.length;
            if (skip.length >= 2)
                result.skippedSteps += skip.length;
        } else {
            z = ToReal(PerturbationStep(orbit.reference[m], ToExp(z), orbit.deltaC), Real());
            m += 1;
        }
        if (m >= static_cast<std::int64_t>(stepped.size()))
            break;  // past the escape: the table does not know of it
        const ComplexExp exact = stepped[m];
        const double error = (Abs(ToExp(z) - exact) / Abs(exact)).ToDouble();
        if (error > result.worstRelativeError)
            result.worstRelativeError = error;
    }
    result.reachedStep = m;
    return result;
}

// Skipping with the table gives the delta stepping gives, within 1e-8
// relative at every step it lands on (with BLA_EPSILON; the worst seen is
// near 1.3e-9), at the depths of FloatExp (1e-1000, 1e-300) and of doubles
// (1e-30, 1e-200), and the table skips most of the steps.
TEST(BlaTest, SkippingGivesTheDeltaThatSteppingGives)
{
    struct Depth {
        const char* name;
        double scale;
        std::int64_t exponent;
        bool doubles;
    };
    const Depth depths[] = {
        {"1e-1000 in FloatExp", 1.0, -3322, false},
        {"1e-300 in FloatExp", 1e-300, 0, false},
        {"1e-30 in FloatExp", 1e-30, 0, false},
        {"1e-30 in doubles", 1e-30, 0, true},
        {"1e-200 in doubles", 1e-200, 0, true},
    };
    for (const Depth& depth : depths) {
        for (const OrbitCase& orbit : OrbitCases(depth.scale, depth.exponent)) {
            SCOPED_TRACE(testing::Message() << orbit.name << " at " << depth.name << ", " << orbit.reference.size() - 1
                                            << " reference steps");
            const Comparison c = depth.doubles ? Compare<double>(orbit, BLA_EPSILON) : Compare<FloatExp>(orbit, BLA_EPSILON);
            EXPECT_LE(c.worstRelativeError, 1e-8);
            EXPECT_GT(c.skippedSteps, c.reachedStep / 2) << "reached step " << c.reachedStep;
        }
    }
}

// The levels halve, an entry's A and B are those of its steps one after
// the other and its radius the tighter of its two halves' conditions, and
// a lookup finds the longest entry whose radius takes r, never past Z_n.
TEST(BlaTest, TheTableIsTheLevelsOfMergedSteps)
{
    const Reference full = Orbit(-0.7436438870371587047521915L, 0.1318259042053119704931321L, 0.0L, 0.0L, 40);
    ASSERT_EQ(full.size(), 41u);
    const FloatExp maxDeltaC(1e-12);
    for (std::size_t size : {0u, 1u, 2u, 3u, 4u, 5u, 9u, 10u, 17u, 41u}) {
        const std::span<const std::complex<double>> reference(full.data(), size);
        const BlaTable<FloatExp> table(reference, maxDeltaC);
        SCOPED_TRACE(size);
        // Single steps from 1 to n - 1, then each level half the one below.
        std::size_t expected = size >= 3 ? size - 2 : 0;
        int levels = 0;
        for (std::size_t s = expected; s > 0; s /= 2) {
            ASSERT_LT(levels, table.Levels());
            EXPECT_EQ(table.LevelSize(levels), s);
            ++levels;
        }
        EXPECT_EQ(table.Levels(), levels);
        EXPECT_EQ(table.ReferenceSteps(), size == 0 || size < 3 ? 0 : static_cast<std::int64_t>(size) - 1);

        for (int level = 0; level < table.Levels(); ++level) {
            for (std::size_t j = 0; j < table.LevelSize(level); ++j) {
                const std::size_t first = 1 + (j << level);
                const std::size_t length = std::size_t{1} << level;
                ASSERT_LE(first + length, size - 1 + 1);
                // A = Π 2·Z_m, B = Σ over m of the A of the steps after m.
                ComplexExp a(1.0), b(0.0);
                for (std::size_t m = first; m < first + length; ++m) {
                    a = ComplexExp(2.0 * full[m]) * a;
                    b = ComplexExp(2.0 * full[m]) * b + ComplexExp(1.0);
                }
                const BlaStep<FloatExp>& step = table.At(level, j);
                SCOPED_TRACE(testing::Message() << "level " << level << " entry " << j);
                EXPECT_LE((Abs(step.a - a) / Abs(a)).ToDouble(), 1e-13);
                EXPECT_LE((Abs(step.b - b) / Abs(b)).ToDouble(), 1e-13);
                // The radius's meaning: from any z inside it, with any δc up
                // to the largest, the linear steps keep every delta inside
                // its own single step's radius.
                for (int turn = 0; turn < 16 && step.radius > FloatExp(0.0); ++turn) {
                    const std::complex<double> zTurn = std::polar(0.999, turn * 0.39);
                    const std::complex<double> cTurn = std::polar(1.0, turn * 1.7);
                    ComplexExp z = ComplexExp(zTurn) * step.radius;
                    const ComplexExp deltaC = ComplexExp(cTurn) * maxDeltaC;
                    for (std::size_t m = first; m < first + length; ++m) {
                        const FloatExp twiceModulus(2.0 * std::abs(full[m]));
                        const FloatExp single = FloatExp(BLA_EPSILON) * twiceModulus - maxDeltaC / twiceModulus;
                        EXPECT_LT(Abs(z), single) << "step " << m;
                        z = ComplexExp(2.0 * full[m]) * z + deltaC;
                    }
                }
                if (level > 0) {
                    EXPECT_LE(step.radius, table.At(level - 1, 2 * j).radius);
                }
            }
        }

        // Every m, at radii around each entry's: the longest whose radius
        // takes r, aligned on its level, within the reference.
        for (std::int64_t m = -1; m <= static_cast<std::int64_t>(size) + 1; ++m) {
            for (int level = 0; level < table.Levels(); ++level) {
                for (std::size_t j = 0; j < table.LevelSize(level); ++j) {
                    for (double factor : {0.5, 0.999, 1.0, 1.001}) {
                        const FloatExp r = table.At(level, j).radius * FloatExp(factor);
                        const BlaSkip<FloatExp> skip = table.Lookup(m, r);
                        std::int64_t longest = 0;
                        for (int l = 0; l < table.Levels(); ++l) {
                            const std::int64_t offset = m - 1;
                            if (offset < 0 || offset % (std::int64_t{1} << l) != 0)
                                break;
                            const std::size_t index = static_cast<std::size_t>(offset >> l);
                            if (index >= table.LevelSize(l) || !(r < table.At(l, index).radius))
                                break;
                            longest = std::int64_t{1} << l;
                        }
                        EXPECT_EQ(skip.length, longest) << "m " << m << " r " << r.ToDouble();
                        EXPECT_EQ(static_cast<bool>(skip), longest > 0);
                        if (skip) {
                            EXPECT_LE(m + skip.length, table.ReferenceSteps());
                            EXPECT_TRUE(r < skip.step->radius);
                        }
                    }
                }
            }
        }
    }
}

// A reference with NaN or infinity in it, or passing through 0, leaves the
// entries over those steps invalid, and the rest as they would be.
TEST(BlaTest, BadOrZeroReferenceStepsAreNeverSkipped)
{
    const double nan = std::nan("");
    const double inf = INFINITY;
    const Reference reference = {{0.0, 0.0}, {0.5, 0.5}, {nan, 0.0}, {0.5, -0.5}, {inf, 1.0}, {0.7, 0.1}, {0.0, 0.0},
        {0.3, 0.3}, {0.4, 0.2}, {0.6, 0.1}};
    for (FloatExp maxDeltaC : {FloatExp(0.0), FloatExp(1e-20)}) {
        const BlaTable<FloatExp> table(reference, maxDeltaC);
        const BlaTable<double> doubles(reference, maxDeltaC);
        for (std::size_t j = 0; j < table.LevelSize(0); ++j) {
            const std::complex<double> z = reference[j + 1];
            const bool bad = !std::isfinite(z.real()) || !std::isfinite(z.imag()) || (z.real() == 0.0 && z.imag() == 0.0);
            SCOPED_TRACE(j);
            EXPECT_EQ(table.At(0, j).radius.IsZero(), bad);
            EXPECT_EQ(doubles.At(0, j).radius == 0.0, bad);
        }
        for (int level = 1; level < table.Levels(); ++level)
            for (std::size_t j = 0; j < table.LevelSize(level); ++j) {
                EXPECT_FALSE(table.At(level, j).radius.IsNan());
                EXPECT_FALSE(std::isnan(doubles.At(level, j).radius));
            }
        EXPECT_FALSE(table.Lookup(2, FloatExp(0.0)));
        EXPECT_FALSE(table.Lookup(6, FloatExp(0.0)));
        EXPECT_TRUE(table.Lookup(7, FloatExp(0.0)));
    }
}

// The double table is the FloatExp one rounded, except where A or B leaves
// the double's range: there it never skips.
TEST(BlaTest, TheDoubleTableSkipsOnlyWhereDoublesHoldTheStep)
{
    const Reference reference = Orbit(-0.5L, 0.5L, 0.0L, 0.0L, 5000);
    const Reference boundary = Orbit(0.0L, 1.0L, 0.0L, 0.0L, 5000);
    for (const auto& [orbit, maxDeltaC] : {std::pair{&reference, 1e-300}, std::pair{&boundary, 1e-300}, std::pair{&boundary, 0.0}}) {
        const BlaTable<FloatExp> wide(*orbit, FloatExp(maxDeltaC));
        const BlaTable<double> doubles(*orbit, FloatExp(maxDeltaC));
        ASSERT_EQ(wide.Levels(), doubles.Levels());
        int outside = 0;
        for (int level = 0; level < wide.Levels(); ++level) {
            for (std::size_t j = 0; j < wide.LevelSize(level); ++j) {
                const BlaStep<FloatExp>& w = wide.At(level, j);
                const BlaStep<double>& d = doubles.At(level, j);
                const auto normal = [](FloatExp x) {
                    return x.IsZero() || (Abs(x) >= FloatExp(DBL_MIN) && Abs(x) <= FloatExp(DBL_MAX));
                };
                const bool fits = normal(w.a.re) && normal(w.a.im) && normal(w.b.re) && normal(w.b.im) && normal(w.radius);
                if (!fits) {
                    ++outside;
                    EXPECT_EQ(d.radius, 0.0);
                    continue;
                }
                EXPECT_EQ(d.a, w.a.ToComplexDouble());
                EXPECT_EQ(d.b, w.b.ToComplexDouble());
                EXPECT_EQ(d.radius, w.radius.ToDouble());
            }
        }
        if (orbit == &boundary) {
            EXPECT_GT(outside, 0);  // its long steps grow past the double's range
        }
    }
}

// The long double table, made from the orbit in long double, is the
// FloatExp one in more bits: the same levels, each entry's A, B and R
// within a few of the double's units of the FloatExp entry's (which
// rounds at every operation to 53 bits), and valid where it is, at the
// depth of x86's long double (1e-1000) as at a double's.
TEST(BlaTest, TheLongDoubleTableIsTheFloatExpOneInMoreBits)
{
    if (std::numeric_limits<long double>::max_exponent < 16000)
        GTEST_SKIP() << "long double is a double here";
    const auto wideOrbit = [](const Reference& narrow) {
        std::vector<std::complex<long double>> wide;
        for (const std::complex<double>& z : narrow)
            wide.emplace_back(z.real(), z.imag());
        return wide;
    };
    const auto asExp = [](long double x) {
        int exponent = 0;
        const long double mantissa = std::frexp(x, &exponent);
        return FromMantissaExponent(static_cast<double>(mantissa), exponent);
    };
    const auto close = [&](long double got, FloatExp want) {
        const FloatExp difference = Abs(asExp(got) - want);
        return difference <= Abs(want) * FloatExp(1e-12) || (want.IsZero() && got == 0.0L);
    };
    const Reference boundary = Orbit(0.0L, 1.0L, 0.0L, 0.0L, 3000);
    const Reference bench = Orbit(-0.0494700290631040937516922L, -0.6747875758446753640113921L, 0.0L, 0.0L, 3000);
    for (const Reference* orbit : {&boundary, &bench}) {
        for (const FloatExp maxDeltaC : {FloatExp(3e-50), Ldexp(FloatExp(1.5), -3322)}) {
            const std::vector<std::complex<long double>> wide = wideOrbit(*orbit);
            const BlaTable<FloatExp> exp(*orbit, maxDeltaC, 0x1p-53);
            const BlaTable<long double> table(std::span<const std::complex<long double>>(wide), maxDeltaC, 0x1p-53);
            ASSERT_EQ(table.Levels(), exp.Levels());
            int valid = 0;
            for (int level = 0; level < exp.Levels(); ++level) {
                ASSERT_EQ(table.LevelSize(level), exp.LevelSize(level));
                for (std::size_t j = 0; j < exp.LevelSize(level); ++j) {
                    const BlaStep<FloatExp>& e = exp.At(level, j);
                    const BlaStep<long double>& l = table.At(level, j);
                    if (e.radius.IsZero()) {
                        // A radius just above 0 in one rounding may be
                        // just below it in the other.
                        EXPECT_LE(asExp(l.radius), maxDeltaC) << level << " " << j;
                        continue;
                    }
                    ++valid;
                    EXPECT_TRUE(close(l.a.real(), e.a.re) && close(l.a.imag(), e.a.im)) << level << " " << j;
                    EXPECT_TRUE(close(l.b.real(), e.b.re) && close(l.b.imag(), e.b.im)) << level << " " << j;
                    EXPECT_TRUE(close(l.radius, e.radius)) << level << " " << j;
                }
            }
            EXPECT_GT(valid, static_cast<int>(exp.LevelSize(0)));
            // And a lookup climbs it as the FloatExp one's (at a delta a
            // double holds).
            if (maxDeltaC < FloatExp(1e-300))
                continue;
            for (std::int64_t m = 1; m < exp.ReferenceSteps(); m += 7) {
                const FloatExp r = exp.At(0, static_cast<std::size_t>(m - 1)).radius * FloatExp(0.25);
                EXPECT_EQ(table.Lookup(m, r.ToDouble()).length, exp.Lookup(m, r).length) << m;
            }
        }
    }
}

} // namespace
