// FloatExp against MPFR at 53 bits with MPFR's widest exponent range: there
// every operation is rounded once, to nearest, at any exponent, which is
// what FloatExp promises for +, -, *, / and Sqrt.
#include <gtest/gtest.h>

#include <mpfr.h>

#include <cmath>
#include <random>
#include <vector>

#include "deep/FloatExp.h"

namespace {

// One MPFR number of a given precision, freed at the end of its scope.
class Mpfr {
public:
    explicit Mpfr(mpfr_prec_t precision) { mpfr_init2(m_Value, precision); }
    ~Mpfr() { mpfr_clear(m_Value); }
    Mpfr(const Mpfr&) = delete;
    Mpfr& operator=(const Mpfr&) = delete;
    mpfr_ptr get() { return m_Value; }

private:
    mpfr_t m_Value;
};

class FloatExpMpfrTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_Emin = mpfr_get_emin();
        m_Emax = mpfr_get_emax();
        mpfr_set_emin(mpfr_get_emin_min());
        mpfr_set_emax(mpfr_get_emax_max());
    }
    void TearDown() override
    {
        mpfr_set_emin(m_Emin);
        mpfr_set_emax(m_Emax);
    }

private:
    mpfr_exp_t m_Emin = 0;
    mpfr_exp_t m_Emax = 0;
};

// Exact: a 53-bit mantissa times a power of two.
void ToMpfr(FloatExp x, mpfr_ptr out)
{
    mpfr_set_d(out, x.Mantissa(), MPFR_RNDN);
    if (x.IsFinite() && !x.IsZero())
        mpfr_mul_2si(out, out, static_cast<long>(x.Exponent()), MPFR_RNDN);
}

// Rounded to 53 bits, to nearest, as the library's users convert.
FloatExp FromMpfr(mpfr_ptr x)
{
    long exponent = 0;
    const double mantissa = mpfr_get_d_2exp(&exponent, x, MPFR_RNDN);
    return FromMantissaExponent(mantissa, exponent);
}

bool Same(FloatExp a, FloatExp b)
{
    return a.Mantissa() == b.Mantissa() && a.Exponent() == b.Exponent() &&
           std::signbit(a.Mantissa()) == std::signbit(b.Mantissa());
}

// Operand pairs: exponents of ±10,000 and more, pairs whose exponents part
// by around 53 (where a sum stops changing), ties and near-ties of the last
// place, and random mantissas over random and neighbouring exponents.
std::vector<std::pair<FloatExp, FloatExp>> OperandPairs()
{
    std::vector<std::pair<FloatExp, FloatExp>> pairs;
    const double edgeMantissas[] = {1.0, 1.5, 1.0 + 0x1p-52, 2.0 - 0x1p-52, 1.25 + 0x1p-51};
    for (long base : {0L, 10000L, -10000L, 1000000L, -1000000L}) {
        for (double ma : edgeMantissas) {
            for (double mb : edgeMantissas) {
                for (long shift = 0; shift <= 58; ++shift) {
                    for (double sign : {1.0, -1.0}) {
                        pairs.emplace_back(FromMantissaExponent(ma, base), FromMantissaExponent(sign * mb, base - shift));
                    }
                }
            }
        }
    }
    std::mt19937_64 random(10000);
    std::uniform_int_distribution<long> anyExponent(-10000, 10000);
    std::uniform_int_distribution<long> nearby(-60, 60);
    for (int i = 0; i < 20000; ++i) {
        const auto mantissa = [&] {
            const double m = std::bit_cast<double>((random() >> 12) | (std::uint64_t{1023} << 52));
            return (random() & 1) != 0 ? -m : m;
        };
        const long ea = anyExponent(random);
        const long eb = i % 2 == 0 ? ea + nearby(random) : anyExponent(random);
        pairs.emplace_back(FromMantissaExponent(mantissa(), ea), FromMantissaExponent(mantissa(), eb));
    }
    pairs.emplace_back(FloatExp(), FromMantissaExponent(1.0, -10000));
    pairs.emplace_back(FromMantissaExponent(-1.0, 10000), FloatExp());
    return pairs;
}

TEST_F(FloatExpMpfrTest, EachOperationIsRoundedOnceToNearestAtAnyExponent)
{
    Mpfr a(53), b(53), result(53);
    for (const auto& [x, y] : OperandPairs()) {
        SCOPED_TRACE(testing::Message() << x.Mantissa() << "*2^" << x.Exponent() << " and " << y.Mantissa()
                                        << "*2^" << y.Exponent());
        ToMpfr(x, a.get());
        ToMpfr(y, b.get());
        mpfr_add(result.get(), a.get(), b.get(), MPFR_RNDN);
        EXPECT_TRUE(Same(x + y, FromMpfr(result.get()))) << "+";
        mpfr_sub(result.get(), a.get(), b.get(), MPFR_RNDN);
        EXPECT_TRUE(Same(x - y, FromMpfr(result.get()))) << "-";
        mpfr_mul(result.get(), a.get(), b.get(), MPFR_RNDN);
        EXPECT_TRUE(Same(x * y, FromMpfr(result.get()))) << "*";
        if (!y.IsZero()) {
            mpfr_div(result.get(), a.get(), b.get(), MPFR_RNDN);
            EXPECT_TRUE(Same(x / y, FromMpfr(result.get()))) << "/";
        }
        mpfr_abs(result.get(), a.get(), MPFR_RNDN);
        mpfr_sqrt(result.get(), result.get(), MPFR_RNDN);
        EXPECT_TRUE(Same(Sqrt(Abs(x)), FromMpfr(result.get()))) << "sqrt";
        EXPECT_EQ(x < y, mpfr_less_p(a.get(), b.get()) != 0);
        EXPECT_EQ(x == y, mpfr_equal_p(a.get(), b.get()) != 0);
        EXPECT_EQ(x > y, mpfr_greater_p(a.get(), b.get()) != 0);
    }
}

// An MPFR value of many more bits, taken through mpfr_get_d_2exp, is the
// nearest FloatExp; its double is MPFR's nearest double.
TEST_F(FloatExpMpfrTest, ConversionsRoundAsMpfrDoes)
{
    Mpfr wide(300), back(53);
    std::mt19937_64 random(300);
    std::uniform_int_distribution<long> exponent(-12000, 12000);
    std::uniform_int_distribution<long> nearDoubleEnds(-1100, -1000);
    for (int i = 0; i < 5000; ++i) {
        mpfr_set_ui(wide.get(), 1, MPFR_RNDN);
        for (int word = 0; word < 5; ++word) {
            mpfr_mul_2ui(wide.get(), wide.get(), 60, MPFR_RNDN);
            mpfr_add_ui(wide.get(), wide.get(), static_cast<unsigned long>(random() >> 4), MPFR_RNDN);
        }
        const long e = i % 3 == 0 ? nearDoubleEnds(random) : exponent(random);
        mpfr_mul_2si(wide.get(), wide.get(), e - static_cast<long>(mpfr_get_exp(wide.get())), MPFR_RNDN);
        if (i % 2 != 0)
            mpfr_neg(wide.get(), wide.get(), MPFR_RNDN);
        SCOPED_TRACE(testing::Message() << "exponent " << e);

        const FloatExp f = FromMpfr(wide.get());
        mpfr_set(back.get(), wide.get(), MPFR_RNDN);
        Mpfr exact(53);
        ToMpfr(f, exact.get());
        EXPECT_TRUE(mpfr_equal_p(exact.get(), back.get()));
        EXPECT_EQ(f.ToDouble(), mpfr_get_d(back.get(), MPFR_RNDN));
    }
}

// Norm and Abs of a complex: each of Norm's three operations rounds once
// (a relative error of at most u = 2^-53 each), so it is within 2u of the
// exact value; Abs within 2u too (its square root halves Norm's error and
// adds its own). The bounds here leave a half u for the products' terms.
TEST_F(FloatExpMpfrTest, NormAndAbsOfAComplexStayWithinTheirErrorBounds)
{
    Mpfr re(200), im(200), norm(200), abs(200), got(200), error(200);
    std::mt19937_64 random(1000);
    std::uniform_real_distribution<double> mantissa(-2.0, 2.0);
    std::uniform_int_distribution<long> exponent(-10000, 10000);
    std::uniform_int_distribution<long> nearby(-30, 30);
    for (int i = 0; i < 5000; ++i) {
        const long e = exponent(random);
        const ComplexExp z(FromMantissaExponent(mantissa(random), e), FromMantissaExponent(mantissa(random), e + nearby(random)));
        ToMpfr(z.re, re.get());
        ToMpfr(z.im, im.get());
        mpfr_sqr(norm.get(), re.get(), MPFR_RNDN);
        mpfr_fma(norm.get(), im.get(), im.get(), norm.get(), MPFR_RNDN);
        mpfr_sqrt(abs.get(), norm.get(), MPFR_RNDN);
        const auto ulpsOff = [&](FloatExp value, mpfr_ptr exact) {
            ToMpfr(value, got.get());
            mpfr_sub(error.get(), got.get(), exact, MPFR_RNDN);
            mpfr_div(error.get(), error.get(), exact, MPFR_RNDN);
            return std::fabs(mpfr_get_d(error.get(), MPFR_RNDN)) / 0x1p-53;
        };
        SCOPED_TRACE(i);
        EXPECT_LE(ulpsOff(Norm(z), norm.get()), 2.5);
        EXPECT_LE(ulpsOff(Abs(z), abs.get()), 2.5);
    }
}

} // namespace
