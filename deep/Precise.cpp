/*
 * Gives MPFR numbers the value semantics and operators the viewport formulas need, and works out
 * how many bits a view calls for. Each constructor initialises m_Value before anything else, so
 * the destructor can clear it unconditionally. An arithmetic operator makes a placeholder zero at
 * the result's precision and lets MPFR write into it; as MPFR rounds to its destination's
 * precision, that choice alone fixes the single rounding. The compound forms build on the binary
 * ones, and the mixed forms hand the int or double straight to MPFR.
 */
#include "deep/Precise.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// mpfr_init2 accepts only precisions in this range, so a request of 0 bits becomes the least
// precision instead of breaking MPFR's precondition.
mpfr_prec_t ClampBits(mpfr_prec_t bits)
{
    return std::clamp<mpfr_prec_t>(bits, MPFR_PREC_MIN, MPFR_PREC_MAX);
}

}  // namespace

CPrecise::CPrecise()
{
    mpfr_init2(m_Value, DEFAULT_BITS);
    // mpfr_init2 leaves a NaN, so the zero has to be set; the 1 makes it +0.
    mpfr_set_zero(m_Value, 1);
}

// An int too wide for `bits` is rounded, ties to even: 5 (binary 101) at 2 bits becomes 4.
CPrecise::CPrecise(int value, mpfr_prec_t bits)
{
    mpfr_init2(m_Value, ClampBits(bits));
    mpfr_set_si(m_Value, value, MPFR_RNDN);
}

// More bits don't recover decimal digits: 0.1 at 200 bits is still the double nearest 0.1.
// Infinities and NaN carry over.
CPrecise::CPrecise(double value, mpfr_prec_t bits)
{
    mpfr_init2(m_Value, ClampBits(bits));
    mpfr_set_d(m_Value, value, MPFR_RNDN);
}

CPrecise::CPrecise(const CPrecise& other)
{
    mpfr_init2(m_Value, other.Bits());
    mpfr_set(m_Value, other.m_Value, MPFR_RNDN);
}

// A moved-from number is 0 at the least precision, still a number.
CPrecise::CPrecise(CPrecise&& other) noexcept
{
    // The swap exchanges precisions and digits together, so this number must be valid first:
    // `other` receives it and will clear it.
    mpfr_init2(m_Value, MPFR_PREC_MIN);
    mpfr_set_zero(m_Value, 1);
    mpfr_swap(m_Value, other.m_Value);
}

CPrecise& CPrecise::operator=(const CPrecise& other)
{
    if (this != &other) {
        // mpfr_set_prec discards the value held, which is why self-assignment must be kept out.
        mpfr_set_prec(m_Value, other.Bits());
        mpfr_set(m_Value, other.m_Value, MPFR_RNDN);
    }
    return *this;
}

// The source is left with this number's old value and precision, not with 0 as after move
// construction. Moving onto itself changes nothing.
CPrecise& CPrecise::operator=(CPrecise&& other) noexcept
{
    mpfr_swap(m_Value, other.m_Value);
    return *this;
}

CPrecise::~CPrecise()
{
    mpfr_clear(m_Value);
}

// Raising the precision is exact but adds no information; only lowering it rounds.
CPrecise CPrecise::Rounded(mpfr_prec_t bits) const
{
    CPrecise rounded(0, bits);
    mpfr_set(rounded.m_Value, m_Value, MPFR_RNDN);
    return rounded;
}

// The result is complete before the target changes, so a += a works. The target can gain
// precision: 53 bits += 200 bits leaves 200.
CPrecise& CPrecise::operator+=(const CPrecise& b)
{
    return *this = *this + b;
}

CPrecise& CPrecise::operator-=(const CPrecise& b)
{
    return *this = *this - b;
}

CPrecise& CPrecise::operator*=(const CPrecise& b)
{
    return *this = *this * b;
}

CPrecise& CPrecise::operator/=(const CPrecise& b)
{
    return *this = *this / b;
}

CPrecise operator-(const CPrecise& a)
{
    CPrecise r(0, a.Bits());
    mpfr_neg(r.Get(), a.Get(), MPFR_RNDN);
    return r;
}

CPrecise operator+(const CPrecise& a, const CPrecise& b)
{
    CPrecise r(0, ResultBits(a, b));
    mpfr_add(r.Get(), a.Get(), b.Get(), MPFR_RNDN);
    return r;
}

CPrecise operator-(const CPrecise& a, const CPrecise& b)
{
    CPrecise r(0, ResultBits(a, b));
    mpfr_sub(r.Get(), a.Get(), b.Get(), MPFR_RNDN);
    return r;
}

CPrecise operator*(const CPrecise& a, const CPrecise& b)
{
    CPrecise r(0, ResultBits(a, b));
    mpfr_mul(r.Get(), a.Get(), b.Get(), MPFR_RNDN);
    return r;
}

// Dividing a nonzero number by zero gives an infinity and 0 / 0 a NaN, without trapping; isfinite
// tells them from numbers.
CPrecise operator/(const CPrecise& a, const CPrecise& b)
{
    CPrecise r(0, ResultBits(a, b));
    mpfr_div(r.Get(), a.Get(), b.Get(), MPFR_RNDN);
    return r;
}

CPrecise operator+(const CPrecise& a, int b)
{
    CPrecise r(0, a.Bits());
    mpfr_add_si(r.Get(), a.Get(), b, MPFR_RNDN);
    return r;
}

CPrecise operator+(int a, const CPrecise& b)
{
    return b + a;
}

CPrecise operator-(const CPrecise& a, int b)
{
    CPrecise r(0, a.Bits());
    mpfr_sub_si(r.Get(), a.Get(), b, MPFR_RNDN);
    return r;
}

// Subtraction and division don't commute, so an int on the left needs MPFR's reversed call, unlike
// + and *, which swap their operands.
CPrecise operator-(int a, const CPrecise& b)
{
    CPrecise r(0, b.Bits());
    mpfr_si_sub(r.Get(), a, b.Get(), MPFR_RNDN);
    return r;
}

CPrecise operator*(const CPrecise& a, int b)
{
    CPrecise r(0, a.Bits());
    mpfr_mul_si(r.Get(), a.Get(), b, MPFR_RNDN);
    return r;
}

CPrecise operator*(int a, const CPrecise& b)
{
    return b * a;
}

CPrecise operator/(const CPrecise& a, int b)
{
    CPrecise r(0, a.Bits());
    mpfr_div_si(r.Get(), a.Get(), b, MPFR_RNDN);
    return r;
}

CPrecise operator/(int a, const CPrecise& b)
{
    CPrecise r(0, b.Bits());
    mpfr_si_div(r.Get(), a, b.Get(), MPFR_RNDN);
    return r;
}

CPrecise operator+(const CPrecise& a, double b)
{
    CPrecise r(0, a.Bits());
    mpfr_add_d(r.Get(), a.Get(), b, MPFR_RNDN);
    return r;
}

CPrecise operator+(double a, const CPrecise& b)
{
    return b + a;
}

CPrecise operator-(const CPrecise& a, double b)
{
    CPrecise r(0, a.Bits());
    mpfr_sub_d(r.Get(), a.Get(), b, MPFR_RNDN);
    return r;
}

CPrecise operator-(double a, const CPrecise& b)
{
    CPrecise r(0, b.Bits());
    mpfr_d_sub(r.Get(), a, b.Get(), MPFR_RNDN);
    return r;
}

CPrecise operator*(const CPrecise& a, double b)
{
    CPrecise r(0, a.Bits());
    mpfr_mul_d(r.Get(), a.Get(), b, MPFR_RNDN);
    return r;
}

CPrecise operator*(double a, const CPrecise& b)
{
    return b * a;
}

CPrecise operator/(const CPrecise& a, double b)
{
    CPrecise r(0, a.Bits());
    mpfr_div_d(r.Get(), a.Get(), b, MPFR_RNDN);
    return r;
}

CPrecise operator/(double a, const CPrecise& b)
{
    CPrecise r(0, b.Bits());
    mpfr_d_div(r.Get(), a, b.Get(), MPFR_RNDN);
    return r;
}

bool operator==(const CPrecise& a, const CPrecise& b)
{
    return mpfr_equal_p(a.Get(), b.Get()) != 0;
}

// Being the negation of ==, this is true when either side is a NaN.
bool operator!=(const CPrecise& a, const CPrecise& b)
{
    return !(a == b);
}

bool operator<(const CPrecise& a, const CPrecise& b)
{
    return mpfr_less_p(a.Get(), b.Get()) != 0;
}

// Asked of MPFR directly, since !(b < a) would be true for a NaN.
bool operator<=(const CPrecise& a, const CPrecise& b)
{
    return mpfr_lessequal_p(a.Get(), b.Get()) != 0;
}

bool operator>(const CPrecise& a, const CPrecise& b)
{
    return mpfr_greater_p(a.Get(), b.Get()) != 0;
}

bool operator>=(const CPrecise& a, const CPrecise& b)
{
    return mpfr_greaterequal_p(a.Get(), b.Get()) != 0;
}

bool isfinite(const CPrecise& a)
{
    return mpfr_number_p(a.Get()) != 0;
}

bool isnan(const CPrecise& a)
{
    return mpfr_nan_p(a.Get()) != 0;
}

CPrecise abs(const CPrecise& a)
{
    CPrecise r(0, a.Bits());
    mpfr_abs(r.Get(), a.Get(), MPFR_RNDN);
    return r;
}

mpfr_prec_t PreciseBitsForView(const PreciseViewport& view, GridHalves grid)
{
    // These tests come before any exponent is read, because mpfr_get_exp has a meaning only for
    // finite nonzero numbers.
    if (!CanMapPixels(grid) || !ShowsPicture(view) || !isfinite(view.x) || !isfinite(view.y))
        return 0;
    // Exponents e with 2^(e-1) <= |v| < 2^e; a zero centre counts as 1.
    auto exponentOf = [](const CPrecise& v) -> long {
        return mpfr_zero_p(v.Get()) ? 1 : static_cast<long>(mpfr_get_exp(v.Get()));
    };
    // A centre nearer 0 than 1 is treated as of magnitude 1: 0.25 has exponent -1 and is raised to
    // 1.
    const long centre = std::max({exponentOf(view.x), exponentOf(view.y), 1L});
    // The larger half is below 2^half: 540 gives 10, as 512 <= 540 < 1024.
    const long half = std::bit_width(static_cast<unsigned>(std::max(grid.halfW, grid.halfH)));
    // size >= 2^(exp(size) - 1), so the step is at least
    // 2^(exp(size) - 1 - half).
    const long stepExponent = static_cast<long>(mpfr_get_exp(view.size.Get())) - 1 - half;
    // With a centre of 0, a larger half of 540 and a size of 2^-100 (exponent -99), stepExponent
    // is -99 - 1 - 10 = -110 and bits is 1 + 110 + 64 = 175.
    const long bits = centre - stepExponent + PRECISE_MARGIN_BITS;
    // A shallow view meets the floor: size 4 with the same grid gives 1 + 8 + 64 = 73, raised to
    // 117.
    return std::clamp<long>(bits, 53 + PRECISE_MARGIN_BITS, MPFR_PREC_MAX);
}
