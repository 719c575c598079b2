// A floating type for the deltas and coefficients of a deep zoom, whose
// values go far below (and, for the approximation's coefficients, far
// above) what a double's exponent reaches: a double's 53-bit mantissa with
// a 64-bit exponent of its own, value = Mantissa() * 2^Exponent().
//
// Every operation works on the mantissas with one double operation and
// adds or subtracts the exponents, so +, -, *, / and Sqrt round exactly as
// the same double operation would, to nearest, with no range limit in
// between; the exponents stay in [-2^60, 2^60], beyond which a value
// becomes zero or infinity (about 10^(3.5e17): no picture gets there).
// NaN and infinity pass through as in doubles (NaN compares unordered, a
// NaN or infinite result stays so), with two differences: a value too small
// for even this exponent is zero, not subnormal, and the sign of a zero
// result of a subtraction follows the double subtraction of the mantissas.
// Nothing allocates, nothing depends on the rounding mode's being other
// than to nearest, and no input (zero, NaN, infinity, any exponent) is
// undefined behaviour.
#pragma once

#include <bit>
#include <cmath>
#include <compare>
#include <complex>
#include <cstdint>
#include <limits>
#include <utility>

class FloatExp {
public:
    // The exponents a finite nonzero value may have.
    static constexpr std::int64_t MAX_EXPONENT = std::int64_t{1} << 60;
    static constexpr std::int64_t MIN_EXPONENT = -MAX_EXPONENT;

    // Zero.
    constexpr FloatExp() = default;

    // Exactly the double's value, subnormals included. Implicit, so that a
    // double goes wherever a FloatExp does (2.0 * z, z + 1e-5).
    FloatExp(double x)
    {
        *this = Normalised(x, 0);
    }

    // mantissa * 2^exponent, for any double and any exponent (the output
    // of mpfr_get_d_2exp, whose long converts, of frexp or of an earlier
    // Mantissa() / Exponent()):
    // exact while the result's exponent is within the range, zero or
    // infinity beyond it.
    friend FloatExp FromMantissaExponent(double mantissa, std::int64_t exponent);

    // 0 (signed as the value), a finite value with 1 <= |m| < 2, or the
    // value itself when it is an infinity or a NaN.
    double Mantissa() const { return m_Mantissa; }
    // The power of two of a finite nonzero value; ZERO_EXPONENT for a zero,
    // SPECIAL_EXPONENT for an infinity or a NaN.
    std::int64_t Exponent() const { return m_Exponent; }

    // The nearest double (subnormals rounded once, to nearest), ±infinity
    // above the double's range, ±0 below its smallest subnormal.
    double ToDouble() const
    {
        if (m_Exponent >= -1022 && m_Exponent <= 1023)
            return m_Mantissa * PowerOfTwo(m_Exponent);
        if (m_Exponent > 1023)
            return m_Exponent == SPECIAL_EXPONENT ? m_Mantissa : std::copysign(INFINITY_, m_Mantissa);
        if (m_Exponent < -1100)
            return std::copysign(0.0, m_Mantissa);
        // Into the subnormals: a scaling in two steps, the second rounding
        // once (the first is exact, the result still normal).
        return (m_Mantissa * PowerOfTwo(m_Exponent + 1022)) * PowerOfTwo(-1022);
    }
    explicit operator double() const { return ToDouble(); }

    // The same test under the standard name, found by argument-dependent
    // lookup, for a loop written once over doubles and FloatExp
    // (`using std::isfinite; isfinite(x)`).
    friend bool isfinite(FloatExp x) { return x.IsFinite(); }

    bool IsZero() const { return m_Mantissa == 0.0; }
    bool IsFinite() const { return m_Exponent != SPECIAL_EXPONENT; }
    bool IsNan() const { return m_Mantissa != m_Mantissa; }

    FloatExp operator-() const { return Raw(-m_Mantissa, m_Exponent); }

    friend FloatExp operator+(FloatExp a, FloatExp b)
    {
        if (a.m_Exponent < b.m_Exponent)
            std::swap(a, b);
        const std::int64_t shift = a.m_Exponent - b.m_Exponent;
        // b below a quarter of a's last place (or b zero, or a infinite):
        // the sum rounds to a.
        if (shift > 54)
            return a;
        // b's mantissa scaled by a power of two no smaller than 2^-54 stays
        // normal and exact: the one rounding is the double addition's.
        return Normalised(a.m_Mantissa + b.m_Mantissa * PowerOfTwo(-shift), a.m_Exponent);
    }
    friend FloatExp operator-(FloatExp a, FloatExp b) { return a + (-b); }
    friend FloatExp operator*(FloatExp a, FloatExp b)
    {
        return Normalised(a.m_Mantissa * b.m_Mantissa, a.m_Exponent + b.m_Exponent);
    }
    friend FloatExp operator/(FloatExp a, FloatExp b)
    {
        return Normalised(a.m_Mantissa / b.m_Mantissa, a.m_Exponent - b.m_Exponent);
    }
    FloatExp& operator+=(FloatExp b) { return *this = *this + b; }
    FloatExp& operator-=(FloatExp b) { return *this = *this - b; }
    FloatExp& operator*=(FloatExp b) { return *this = *this * b; }
    FloatExp& operator/=(FloatExp b) { return *this = *this / b; }

    // As doubles compare: NaN unordered with everything, +0 == -0.
    friend std::partial_ordering operator<=>(FloatExp a, FloatExp b)
    {
        if (a.IsNan() || b.IsNan())
            return std::partial_ordering::unordered;
        const int signA = (a.m_Mantissa > 0.0) - (a.m_Mantissa < 0.0);
        const int signB = (b.m_Mantissa > 0.0) - (b.m_Mantissa < 0.0);
        if (signA != signB || signA == 0)
            return signA <=> signB;
        // Zeros have the least exponent and infinities the greatest, so the
        // exponent orders every pair of one sign.
        if (a.m_Exponent != b.m_Exponent)
            return signA > 0 ? a.m_Exponent <=> b.m_Exponent : b.m_Exponent <=> a.m_Exponent;
        return a.m_Mantissa <=> b.m_Mantissa;
    }
    friend bool operator==(FloatExp a, FloatExp b) { return (a <=> b) == 0; }

    // |x|, exact.
    friend FloatExp Abs(FloatExp x) { return Raw(std::fabs(x.m_Mantissa), x.m_Exponent); }
    // The square root, rounded once (NaN for a negative value, as doubles).
    friend FloatExp Sqrt(FloatExp x)
    {
        if (!x.IsFinite() || x.IsZero())
            return Raw(std::sqrt(x.m_Mantissa), x.m_Exponent);
        // An even exponent halves exactly; an odd one gives the mantissa a
        // factor 2, exactly.
        const std::int64_t odd = x.m_Exponent & 1;
        return Normalised(std::sqrt(x.m_Mantissa * (odd != 0 ? 2.0 : 1.0)), (x.m_Exponent - odd) / 2);
    }
    // x * 2^k, exact within the range.
    friend FloatExp Ldexp(FloatExp x, std::int64_t k)
    {
        if (!x.IsFinite() || x.IsZero())
            return x;
        return Normalised(x.m_Mantissa, x.m_Exponent + ClampExponent(k));
    }

    // The exponent of a zero, below every finite value's, and of an
    // infinity or NaN, above every finite value's: the ordering and the
    // sum's shift then need no test for either.
    static constexpr std::int64_t ZERO_EXPONENT = -(std::int64_t{1} << 61);
    static constexpr std::int64_t SPECIAL_EXPONENT = std::int64_t{1} << 61;

private:
    static constexpr double INFINITY_ = std::numeric_limits<double>::infinity();

    static FloatExp Raw(double mantissa, std::int64_t exponent)
    {
        FloatExp x;
        x.m_Mantissa = mantissa;
        x.m_Exponent = exponent;
        return x;
    }

    // 2^k for -1022 <= k <= 1023, from its bits.
    static double PowerOfTwo(std::int64_t k)
    {
        return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52);
    }

    // Any exponent into a range wide enough to take every finite value to zero
    // or to infinity, narrow enough that adding an exponent cannot overflow.
    static std::int64_t ClampExponent(std::int64_t k)
    {
        constexpr std::int64_t limit = std::int64_t{1} << 62;
        return k < -limit ? -limit : k > limit ? limit : k;
    }

    // mantissa * 2^exponent for any double mantissa and an exponent within
    // ±(2^62 + 2^61) (the operations' sums and differences of two exponents,
    // and an exponent plus a clamped one, are), in the canonical form.
    static FloatExp Normalised(double mantissa, std::int64_t exponent)
    {
        std::uint64_t bits = std::bit_cast<std::uint64_t>(mantissa);
        std::int64_t biased = static_cast<std::int64_t>((bits >> 52) & 0x7ff);
        if (biased == 0x7ff)
            return Raw(mantissa, SPECIAL_EXPONENT);
        if (biased == 0) {
            if (mantissa == 0.0)
                return Raw(mantissa, ZERO_EXPONENT);
            // A subnormal (only a double handed in is one): exactly normal
            // after a scaling by 2^64.
            bits = std::bit_cast<std::uint64_t>(mantissa * 0x1p64);
            biased = static_cast<std::int64_t>((bits >> 52) & 0x7ff) - 64;
        }
        exponent += biased - 1023;
        if (exponent > MAX_EXPONENT)
            return Raw(std::copysign(INFINITY_, mantissa), SPECIAL_EXPONENT);
        if (exponent < MIN_EXPONENT)
            return Raw(std::copysign(0.0, mantissa), ZERO_EXPONENT);
        bits = (bits & ~(std::uint64_t{0x7ff} << 52)) | (std::uint64_t{1023} << 52);
        return Raw(std::bit_cast<double>(bits), exponent);
    }

    double m_Mantissa = 0.0;
    std::int64_t m_Exponent = ZERO_EXPONENT;
};

inline FloatExp FromMantissaExponent(double mantissa, std::int64_t exponent)
{
    return FloatExp::Normalised(mantissa, FloatExp::ClampExponent(exponent));
}

// A complex number over FloatExp, with the plain formulas of complex
// arithmetic (no scaling, no recovery of NaNs: none can overflow here).
struct ComplexExp {
    FloatExp re;
    FloatExp im;

    ComplexExp() = default;
    ComplexExp(FloatExp real, FloatExp imag = FloatExp()) : re(real), im(imag) {}
    explicit ComplexExp(double real, double imag = 0.0) : re(real), im(imag) {}
    ComplexExp(std::complex<double> z) : re(z.real()), im(z.imag()) {}

    FloatExp real() const { return re; }
    FloatExp imag() const { return im; }
    // Each part rounded to the nearest double on its own.
    std::complex<double> ToComplexDouble() const { return {re.ToDouble(), im.ToDouble()}; }

    ComplexExp operator-() const { return {-re, -im}; }
    friend ComplexExp operator+(const ComplexExp& a, const ComplexExp& b) { return {a.re + b.re, a.im + b.im}; }
    friend ComplexExp operator-(const ComplexExp& a, const ComplexExp& b) { return {a.re - b.re, a.im - b.im}; }
    friend ComplexExp operator*(const ComplexExp& a, const ComplexExp& b)
    {
        return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
    }
    friend ComplexExp operator*(const ComplexExp& a, FloatExp s) { return {a.re * s, a.im * s}; }
    friend ComplexExp operator*(FloatExp s, const ComplexExp& a) { return {s * a.re, s * a.im}; }
    ComplexExp& operator+=(const ComplexExp& b) { return *this = *this + b; }
    ComplexExp& operator-=(const ComplexExp& b) { return *this = *this - b; }
    ComplexExp& operator*=(const ComplexExp& b) { return *this = *this * b; }
    friend bool operator==(const ComplexExp& a, const ComplexExp& b) { return a.re == b.re && a.im == b.im; }
};

// re² + im², each operation rounded once.
inline FloatExp Norm(const ComplexExp& z)
{
    return z.re * z.re + z.im * z.im;
}
// The modulus: the square root of Norm (within about one unit in the last
// place; it cannot overflow or underflow).
inline FloatExp Abs(const ComplexExp& z)
{
    return Sqrt(Norm(z));
}

// The same two for doubles, so that a loop written once for both types
// calls one name: the plain formulas, without std::norm's or std::abs's
// scaling.
inline double Norm(std::complex<double> z)
{
    return z.real() * z.real() + z.imag() * z.imag();
}
inline double Abs(std::complex<double> z)
{
    return std::sqrt(Norm(z));
}
