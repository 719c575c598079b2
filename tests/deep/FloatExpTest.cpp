/*
 * Checks FloatExp, a number held as a double mantissa and a 64-bit exponent, and ComplexExp, a
 * pair of them, by using double arithmetic as the reference. Within the double's range a result is
 * converted back and compared with the same double operation. Beyond it, operands and expected
 * result are shifted by a power of two with Ldexp, and mantissa and exponent are compared
 * directly. The edges of both ranges are covered by tables of worked cases. The generators have
 * fixed seeds, so a run can be repeated, and the tests share no changing state.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

#include "deep/FloatExp.h"

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// Same bits, so that -0 and +0 differ and NaN equals NaN.
bool SameDouble(double a, double b)
{
    // The second half is needed because NaNs can differ in sign and payload, so two of them need
    // not have the same bits.
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) || (a != a && b != b);
}

// Compares the stored form, not the value as operator== does: a result left as 2.0 * 2^0 would
// fail against 1.0 * 2^1, and the sign of a zero counts.
bool SameFloatExp(FloatExp a, FloatExp b)
{
    return SameDouble(a.Mantissa(), b.Mantissa()) && a.Exponent() == b.Exponent();
}

// Doubles of every kind: zeros, subnormals, the ends of the normal range,
// ties and near-ties of the mantissa, and the specials.
std::vector<double> SampleDoubles()
{
    // nextafter(DBL_MIN, 0.0) is the largest subnormal, and nextafter(2.0, 0.0) has every mantissa
    // bit set, so the slightest rounding up carries into the exponent.
    std::vector<double> values = {0.0, -0.0, DBL_TRUE_MIN, -DBL_TRUE_MIN, DBL_MIN, std::nextafter(DBL_MIN, 0.0),
        3 * DBL_TRUE_MIN, DBL_MAX, -DBL_MAX, 1.0, -1.0, 1.5, std::nextafter(1.0, 2.0), std::nextafter(2.0, 0.0),
        0.1, -1.0 / 3.0, 1e300, 1e-300, 2.5e-320, INF, -INF, NOT_A_NUMBER};
    std::mt19937_64 random(20);
    for (int i = 0; i < 200; ++i) {
        // Random bits, not a uniform real, spread the exponents over the whole range, so pairs of
        // samples often overflow, underflow or lie too far apart for a sum to change the larger
        // one.
        const double x = std::bit_cast<double>(random());
        if (!std::isnan(x))
            values.push_back(x);
    }
    return values;
}

TEST(FloatExpTest, ADoubleIsHeldExactlyAndComesBackAsItWas)
{
    for (double x : SampleDoubles()) {
        SCOPED_TRACE(x);
        const FloatExp f(x);
        EXPECT_TRUE(SameDouble(f.ToDouble(), x));
        EXPECT_TRUE(SameDouble(static_cast<double>(f), x));
        // Zeros, infinities and NaN are left out because they carry reserved exponents, and frexp
        // leaves the exponent unspecified for the last two.
        if (std::isfinite(x) && x != 0.0) {
            int exponent = 0;
            const double fraction = std::frexp(x, &exponent);
            // frexp gives a fraction in [0.5, 1), while FloatExp keeps its mantissa in [1, 2),
            // hence the doubling and the exponent less one. 1.5 comes from frexp as 0.75 and 1,
            // and is held as 1.5 and 0.
            EXPECT_EQ(f.Mantissa(), 2.0 * fraction);
            EXPECT_EQ(f.Exponent(), exponent - 1);
            EXPECT_TRUE(f.IsFinite());
            EXPECT_FALSE(f.IsZero());
        }
        EXPECT_EQ(f.IsNan(), std::isnan(x));
        EXPECT_EQ(f.IsFinite(), std::isfinite(x));
        using std::isfinite;
        EXPECT_EQ(isfinite(f), isfinite(x));
        EXPECT_EQ(isfinite(Ldexp(f, 5000)), isfinite(x));
    }
}

// Where the value lands outside the double's range the conversion rounds
// as a double rounds: once, to nearest, subnormals included.
TEST(FloatExpTest, ToDoubleRoundsOnceAtBothEndsOfTheRange)
{
    struct Case {
        double mantissa;
        std::int64_t exponent;
        double expected;
    };
    // Scaling in two steps would round twice. Take nextafter(1.0, 2.0) * 2^-1075: brought first to
    // 2^-1074 it loses its last bit, and halving then leaves a tie that goes to 0, where the right
    // answer is DBL_TRUE_MIN.
    const Case cases[] = {
        {1.0, 1023, 0x1p1023},
        {std::nextafter(2.0, 0.0), 1023, DBL_MAX},
        {1.0, 1024, INF},
        {-1.0, 1024, -INF},
        {1.0, 100000, INF},
        {1.0, -1022, DBL_MIN},
        {1.0, -1074, DBL_TRUE_MIN},
        {1.0, -1075, 0.0},                 // a tie between 0 and the least subnormal: even, 0
        {1.5, -1075, DBL_TRUE_MIN},        // above the tie
        {std::nextafter(1.0, 2.0), -1075, DBL_TRUE_MIN},
        {-1.0, -1075, -0.0},
        {1.0, -1076, 0.0},
        {1.5, -1074, 2 * DBL_TRUE_MIN},    // 1.5 least subnormals: a tie, to even
        {1.25, -1073, 2 * DBL_TRUE_MIN},   // 2.5 least subnormals: a tie, to even
        {1.75, -1073, 4 * DBL_TRUE_MIN},   // 3.5: a tie, to even
        {1.0 + 0x1p-52, -1023, 0x1p-1023}, // the mantissa's last bit falls off
        {1.0, -10000, 0.0},
        {-1.0, -10000, -0.0},
        {1.0, LONG_MIN, 0.0},
        {1.0, LONG_MAX, INF},
        {1.0, INT64_MIN, 0.0},
        {1.0, INT64_MAX, INF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mantissa << " * 2^" << c.exponent);
        // EXPECT_EQ would let 0.0 pass for -0.0, and the sign must survive underflow.
        EXPECT_TRUE(SameDouble(FromMantissaExponent(c.mantissa, c.exponent).ToDouble(), c.expected))
            << FromMantissaExponent(c.mantissa, c.exponent).ToDouble();
    }
}

TEST(FloatExpTest, FromMantissaExponentTakesAnyMantissaAndAnyExponent)
{
    struct Case {
        double mantissa;
        std::int64_t exponent;
        double expectedMantissa;
        std::int64_t expectedExponent;
    };
    // Zeros and specials each have one fixed exponent, whatever exponent was passed in. Without
    // that, equal values could be stored in different forms and SameFloatExp would tell them
    // apart.
    const std::int64_t zero = FloatExp::ZERO_EXPONENT;
    const std::int64_t special = FloatExp::SPECIAL_EXPONENT;
    // The range limits apply to the normalised form: 2.0 * 2^MAX_EXPONENT becomes 1.0 *
    // 2^(MAX_EXPONENT + 1) and so is infinite. For DBL_MAX with 10, the mantissa's own exponent
    // 1023 is added, giving 1033.
    const Case cases[] = {
        {0.5, 1, 1.0, 0},                 // mpfr_get_d_2exp's and frexp's form
        {-0.75, -9999, -1.5, -10000},
        {0.5, 10001, 1.0, 10000},
        {3.0, 0, 1.5, 1},
        {DBL_TRUE_MIN, 0, 1.0, -1074},    // a subnormal mantissa
        {DBL_TRUE_MIN, 1074, 1.0, 0},
        {DBL_MAX, 10, std::nextafter(2.0, 0.0), 1033},
        {0.0, 10000, 0.0, zero},
        {-0.0, INT64_MAX, -0.0, zero},
        {0.0, INT64_MIN, 0.0, zero},
        {INF, -5, INF, special},
        {-INF, INT64_MIN, -INF, special},
        {NOT_A_NUMBER, 7, NOT_A_NUMBER, special},
        {1.0, FloatExp::MAX_EXPONENT, 1.0, FloatExp::MAX_EXPONENT},
        {1.0, FloatExp::MIN_EXPONENT, 1.0, FloatExp::MIN_EXPONENT},
        {2.0, FloatExp::MAX_EXPONENT, INF, special},
        {1.0, FloatExp::MIN_EXPONENT - 1, 0.0, zero},
        {-1.0, INT64_MAX, -INF, special},
        {-1.0, INT64_MIN, -0.0, zero},
        {1.0, INT64_MAX, INF, special},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mantissa << " * 2^" << c.exponent);
        const FloatExp f = FromMantissaExponent(c.mantissa, c.exponent);
        EXPECT_TRUE(SameDouble(f.Mantissa(), c.expectedMantissa)) << f.Mantissa();
        EXPECT_EQ(f.Exponent(), c.expectedExponent);
    }
}

// Inside the double's range every operation gives the double operation's
// result bit for bit, because both round the same exact value once.
TEST(FloatExpTest, InsideTheDoublesRangeEachOperationIsTheDoubleOperation)
{
    const std::vector<double> values = SampleDoubles();
    for (double a : values) {
        // Each ordered pair is taken, a value with itself included, which covers a - a, a / a and
        // NaN against NaN.
        for (double b : values) {
            SCOPED_TRACE(testing::Message() << a << " and " << b);
            EXPECT_EQ(a < b, FloatExp(a) < FloatExp(b));
            EXPECT_EQ(a <= b, FloatExp(a) <= FloatExp(b));
            EXPECT_EQ(a == b, FloatExp(a) == FloatExp(b));
            EXPECT_EQ(a != b, FloatExp(a) != FloatExp(b));
            EXPECT_EQ(a > b, FloatExp(a) > FloatExp(b));
            EXPECT_EQ(a >= b, FloatExp(a) >= FloatExp(b));
            const auto subnormal = [](double x) { return x != 0.0 && std::fabs(x) < DBL_MIN; };
            const auto check = [&](double expected, FloatExp got, const char* what) {
                // A double rounds a subnormal result once into the
                // subnormals, FloatExp to 53 bits and ToDouble once more.
                if (subnormal(expected))
                    return;
                EXPECT_TRUE(SameDouble(got.ToDouble(), expected)) << what << " " << got.ToDouble() << " " << expected;
            };
            check(a + b, FloatExp(a) + FloatExp(b), "+");
            check(a - b, FloatExp(a) - FloatExp(b), "-");
            check(a * b, FloatExp(a) * FloatExp(b), "*");
            check(a / b, FloatExp(a) / FloatExp(b), "/");
            check(std::sqrt(a), Sqrt(FloatExp(a)), "sqrt");
        }
    }
}

// Scaling every operand by 2^k scales the result by 2^k (2^2k for a
// product, none for a quotient) and leaves its mantissa as it was: the
// double's arithmetic, carried to exponents no double has.
TEST(FloatExpTest, FarOutsideTheDoublesRangeTheMantissasAreThoseOfTheDoubleOperations)
{
    std::mt19937_64 random(2027);
    std::uniform_real_distribution<double> mantissa(-2.0, 2.0);
    // Exponents up to 140 apart, against 53 mantissa bits, give sums where one operand vanishes as
    // well as sums that overlap or cancel. Products stay below 2^142, so the double reference
    // itself does not overflow.
    std::uniform_int_distribution<int> near(-70, 70);
    // 2^40 does not fit in 32 bits, so an exponent narrowed to int anywhere along the way would
    // show up.
    for (std::int64_t k : {std::int64_t{10000}, std::int64_t{-10000}, std::int64_t{1} << 40, -(std::int64_t{1} << 40)}) {
        for (int i = 0; i < 2000; ++i) {
            const double a = std::ldexp(mantissa(random), near(random));
            const double b = std::ldexp(mantissa(random), near(random));
            const FloatExp sa = Ldexp(FloatExp(a), k);
            const FloatExp sb = Ldexp(FloatExp(b), k);
            SCOPED_TRACE(testing::Message() << a << " and " << b << " times 2^" << k);
            EXPECT_TRUE(SameFloatExp(sa + sb, Ldexp(FloatExp(a + b), k)));
            EXPECT_TRUE(SameFloatExp(sa - sb, Ldexp(FloatExp(a - b), k)));
            EXPECT_TRUE(SameFloatExp(sa * sb, Ldexp(FloatExp(a * b), 2 * k)));
            EXPECT_TRUE(SameFloatExp(sa / sb, FloatExp(a / b)));
            // The shift under the root is 2k because an even power of two leaves the root as an
            // exact 2^k. An odd one would bring in a factor of sqrt(2) and change the mantissa.
            EXPECT_TRUE(SameFloatExp(Sqrt(Ldexp(FloatExp(std::fabs(a)), 2 * k)), Ldexp(FloatExp(std::sqrt(std::fabs(a))), k)));
            EXPECT_EQ(a < b, sa < sb);
            EXPECT_EQ(a == b, sa == sb);
            // Against values of the double's range.
            EXPECT_EQ(a < 0.0, sa < FloatExp(0.0));
            // A zero stays zero under Ldexp, so it would fail the test against DBL_MAX. For
            // nonzero a and negative k, |a| is at most 2^71, and 2^(71 - 10000) is far below
            // DBL_TRUE_MIN.
            if (a != 0.0) {
                EXPECT_TRUE(k > 0 ? Abs(sa) > FloatExp(DBL_MAX) : Abs(sa) < FloatExp(DBL_TRUE_MIN));
            }
        }
    }
}

TEST(FloatExpTest, ZerosInfinitiesAndNansBehaveAsInDoubles)
{
    // As doubles these two would be infinity and zero, so the checks below fail if an operation
    // passes its operands through double.
    const FloatExp huge = FromMantissaExponent(1.0, 50000);
    const FloatExp tiny = FromMantissaExponent(1.0, -50000);
    const FloatExp inf(INF);
    const FloatExp nan(NOT_A_NUMBER);
    const FloatExp zero;

    EXPECT_TRUE(SameFloatExp(zero + zero, zero));
    EXPECT_TRUE(SameFloatExp(tiny + zero, tiny));
    EXPECT_TRUE(SameFloatExp(zero + tiny, tiny));
    EXPECT_TRUE(SameFloatExp(tiny - tiny, zero));
    EXPECT_TRUE((zero * huge).IsZero());
    EXPECT_TRUE((zero / huge).IsZero());
    EXPECT_TRUE((huge / zero) == inf);
    EXPECT_TRUE((-huge / zero) == -inf);
    EXPECT_TRUE((zero / zero).IsNan());
    EXPECT_TRUE((inf * zero).IsNan());
    EXPECT_TRUE((inf - inf).IsNan());
    EXPECT_TRUE((inf + huge) == inf);
    EXPECT_TRUE((tiny - inf) == -inf);
    EXPECT_TRUE((inf * tiny) == inf);
    EXPECT_TRUE((nan + huge).IsNan());
    EXPECT_TRUE((huge + nan).IsNan());
    EXPECT_TRUE((tiny * nan).IsNan());
    // Through a double, -tiny would become -0, whose root is -0 and not NaN.
    EXPECT_TRUE(Sqrt(-tiny).IsNan());
    EXPECT_TRUE(Sqrt(inf) == inf);
    EXPECT_TRUE(SameFloatExp(Sqrt(FloatExp(-0.0)), FloatExp(-0.0)));
    EXPECT_TRUE(Sqrt(zero).IsZero());

    // Beyond the exponent's range: infinity and zero, never a wrapped
    // exponent.
    const FloatExp top = FromMantissaExponent(1.5, FloatExp::MAX_EXPONENT);
    const FloatExp bottom = FromMantissaExponent(1.0, FloatExp::MIN_EXPONENT);
    EXPECT_TRUE(top * top == inf);
    // The nearest miss at the top: 1.5 + 1.5 is 3.0, normalised to 1.5 with an exponent one above
    // MAX_EXPONENT.
    EXPECT_TRUE(top + top == inf);
    EXPECT_TRUE((bottom * bottom).IsZero());
    EXPECT_TRUE((bottom / top).IsZero());
    EXPECT_TRUE(top / bottom == inf);
    // Adding INT64_MAX to a positive exponent overflows a signed 64-bit integer, which is
    // undefined behaviour, so Ldexp has to limit the shift before or while adding it.
    EXPECT_TRUE(Ldexp(top, INT64_MAX) == inf);
    EXPECT_TRUE(Ldexp(top, INT64_MIN).IsZero());
    EXPECT_TRUE(Ldexp(bottom, -1).IsZero());
    EXPECT_TRUE(Ldexp(inf, INT64_MIN) == inf);

    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(nan != nan);
    EXPECT_FALSE(nan < huge);
    EXPECT_FALSE(nan > huge);
    // Ordered comparisons with NaN are false, so <= cannot be written as the negation of >, which
    // would give true here.
    EXPECT_FALSE(huge <= nan);
    EXPECT_TRUE(FloatExp(0.0) == FloatExp(-0.0));
    // Among negative numbers the larger exponent is the smaller value, so the chain fails if
    // exponents are compared without regard to sign.
    EXPECT_TRUE(-inf < -huge && -huge < -tiny && -tiny < zero && zero < tiny && tiny < huge && huge < inf);
    EXPECT_TRUE(tiny < FloatExp(DBL_TRUE_MIN) && FloatExp(DBL_MAX) < huge);
}

// The complex operations are the plain formulas, so inside the double's
// range they give what the same formulas give in doubles, and far outside
// it the same mantissas.
TEST(FloatExpTest, ComplexOperationsAreThePlainFormulas)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> part(-3.0, 3.0);
    for (int i = 0; i < 5000; ++i) {
        const std::complex<double> a(part(random), part(random));
        const std::complex<double> b(part(random), part(random));
        const double s = part(random);
        // Written out by hand because the library's complex product may treat infinities and NaNs
        // specially, and the claim is about the plain formula.
        const std::complex<double> product(a.real() * b.real() - a.imag() * b.imag(),
                                           a.real() * b.imag() + a.imag() * b.real());
        SCOPED_TRACE(testing::Message() << a << " and " << b);
        EXPECT_EQ((ComplexExp(a) * ComplexExp(b)).ToComplexDouble(), product);
        EXPECT_EQ((ComplexExp(a) + ComplexExp(b)).ToComplexDouble(), a + b);
        EXPECT_EQ((ComplexExp(a) - ComplexExp(b)).ToComplexDouble(), a - b);
        EXPECT_EQ((ComplexExp(a) * s).ToComplexDouble(), std::complex<double>(a.real() * s, a.imag() * s));
        EXPECT_EQ((s * ComplexExp(a)).ToComplexDouble(), std::complex<double>(s * a.real(), s * a.imag()));
        EXPECT_EQ((-ComplexExp(a)).ToComplexDouble(), -a);
        EXPECT_EQ(Norm(ComplexExp(a)).ToDouble(), Norm(a));
        EXPECT_EQ(Norm(a), a.real() * a.real() + a.imag() * a.imag());
        EXPECT_EQ(Abs(ComplexExp(a)).ToDouble(), Abs(a));
        // Pins the root of the sum of squares. A hypot would guard against overflow but could
        // differ in the last bit.
        EXPECT_EQ(Abs(a), std::sqrt(a.real() * a.real() + a.imag() * a.imag()));

        const std::int64_t k = -30000;
        const ComplexExp scaledA(Ldexp(FloatExp(a.real()), k), Ldexp(FloatExp(a.imag()), k));
        // Only one factor is scaled, so the product moves by 2^k. Norm squares the scaled parts
        // and moves by 2^2k, and the root in Abs brings that back to 2^k.
        const ComplexExp scaledProduct = scaledA * ComplexExp(b);
        EXPECT_TRUE(SameFloatExp(scaledProduct.re, Ldexp(FloatExp(product.real()), k)));
        EXPECT_TRUE(SameFloatExp(scaledProduct.im, Ldexp(FloatExp(product.imag()), k)));
        EXPECT_TRUE(SameFloatExp(Norm(scaledA), Ldexp(FloatExp(Norm(a)), 2 * k)));
        EXPECT_TRUE(SameFloatExp(Abs(scaledA), Ldexp(FloatExp(Abs(a)), k)));
    }
    ComplexExp z(1.0, 2.0);
    z += ComplexExp(0.5, 0.25);
    z -= ComplexExp(1.0, 1.0);
    // By now z is (0.5, 1.25), and multiplying by i gives (-1.25, 0.5). Both old parts must be
    // read before either is written: with re replaced first, im would come out as -1.25.
    z *= ComplexExp(0.0, 1.0);
    EXPECT_EQ(z.ToComplexDouble(), std::complex<double>(-1.25, 0.5));
    EXPECT_TRUE(z == ComplexExp(std::complex<double>(-1.25, 0.5)));
    EXPECT_TRUE(z.real() == -1.25 && z.imag() == 0.5);
}

} // namespace
