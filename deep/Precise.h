// CPrecise: a real number of a chosen precision in bits, one MPFR number
// it owns, for the view of a picture deeper than a double resolves.
//
// It is the Number of viewport/Viewport.h's moves (BasicViewport<CPrecise>,
// PixelToPlane, ZoomAtClick, ZoomAtWheelNotch, PanByPixels): every
// operation those formulas write is here, each one correctly rounded to
// nearest, so that a move in CPrecise is the move in doubles with more
// bits and nothing else.
//
// The precision of a result: an operation of two CPrecise numbers gives
// the larger of their precisions; an operation with an int or a double
// gives the CPrecise operand's precision (the int or double enters
// exactly, never rounded to a precision of its own first). Assignment
// takes the source's precision along with its value, as a copy does.
//
// Never in a hot loop: each result allocates its digits. The reference
// orbit works on MPFR's numbers directly.
#pragma once

#include <mpfr.h>

#include "viewport/Viewport.h"

class CPrecise {
public:
    // The precision of a number made without one: a double's.
    static constexpr mpfr_prec_t DEFAULT_BITS = 53;

    // 0 at the default precision.
    CPrecise();
    // `value` rounded to `bits` bits (clamped to MPFR's range of
    // precisions).
    explicit CPrecise(int value, mpfr_prec_t bits = DEFAULT_BITS);
    explicit CPrecise(double value, mpfr_prec_t bits = DEFAULT_BITS);
    CPrecise(const CPrecise& other);
    CPrecise(CPrecise&& other) noexcept;
    CPrecise& operator=(const CPrecise& other);
    CPrecise& operator=(CPrecise&& other) noexcept;
    ~CPrecise();

    mpfr_prec_t Bits() const { return mpfr_get_prec(m_Value); }
    // The same value rounded to `bits` bits.
    CPrecise Rounded(mpfr_prec_t bits) const;
    // The nearest double (an infinity beyond the doubles, a signed zero
    // below them).
    double ToDouble() const { return mpfr_get_d(m_Value, MPFR_RNDN); }

    mpfr_srcptr Get() const { return m_Value; }
    mpfr_ptr Get() { return m_Value; }

    CPrecise& operator+=(const CPrecise& b);
    CPrecise& operator-=(const CPrecise& b);
    CPrecise& operator*=(const CPrecise& b);
    CPrecise& operator/=(const CPrecise& b);

private:
    mpfr_t m_Value;
};

// The precision a binary operation of a and b gives.
inline mpfr_prec_t ResultBits(const CPrecise& a, const CPrecise& b)
{
    return a.Bits() > b.Bits() ? a.Bits() : b.Bits();
}

CPrecise operator-(const CPrecise& a);

CPrecise operator+(const CPrecise& a, const CPrecise& b);
CPrecise operator-(const CPrecise& a, const CPrecise& b);
CPrecise operator*(const CPrecise& a, const CPrecise& b);
CPrecise operator/(const CPrecise& a, const CPrecise& b);

CPrecise operator+(const CPrecise& a, int b);
CPrecise operator+(int a, const CPrecise& b);
CPrecise operator-(const CPrecise& a, int b);
CPrecise operator-(int a, const CPrecise& b);
CPrecise operator*(const CPrecise& a, int b);
CPrecise operator*(int a, const CPrecise& b);
CPrecise operator/(const CPrecise& a, int b);
CPrecise operator/(int a, const CPrecise& b);

CPrecise operator+(const CPrecise& a, double b);
CPrecise operator+(double a, const CPrecise& b);
CPrecise operator-(const CPrecise& a, double b);
CPrecise operator-(double a, const CPrecise& b);
CPrecise operator*(const CPrecise& a, double b);
CPrecise operator*(double a, const CPrecise& b);
CPrecise operator/(const CPrecise& a, double b);
CPrecise operator/(double a, const CPrecise& b);

// Exact comparisons, whatever the precisions; a NaN is unordered and
// equals nothing, itself included.
bool operator==(const CPrecise& a, const CPrecise& b);
bool operator!=(const CPrecise& a, const CPrecise& b);
bool operator<(const CPrecise& a, const CPrecise& b);
bool operator<=(const CPrecise& a, const CPrecise& b);
bool operator>(const CPrecise& a, const CPrecise& b);
bool operator>=(const CPrecise& a, const CPrecise& b);

// Found by argument-dependent lookup beside std::isfinite, as the
// viewport's templates call it.
bool isfinite(const CPrecise& a);
bool isnan(const CPrecise& a);
CPrecise abs(const CPrecise& a);

using PreciseViewport = BasicViewport<CPrecise>;
using PrecisePlanePoint = BasicPlanePoint<CPrecise>;

// The margin of bits a view's precision keeps beyond the pixel step; see
// PreciseBitsForView.
inline constexpr mpfr_prec_t PRECISE_MARGIN_BITS = 64;
// The most bits a view may ask for (about 1.26 million decimal digits, a
// size near 1e-1262000 at the origin): a number of these is 512 KiB, and
// a reference orbit step at it takes milliseconds. A view that needs more
// is refused.
inline constexpr mpfr_prec_t PRECISE_MOST_BITS = mpfr_prec_t(1) << 22;

// The precision a view is computed at: the bits that tell the pixel step
// apart at the centre's magnitude, log2(max(|x|, |y|, 1) * max(halfW,
// halfH) / size) rounded up, plus PRECISE_MARGIN_BITS, and never fewer than
// a double's 53 plus the margin.
//
// Why 64 bits of margin: a pixel's offset from the centre, which the
// perturbation takes in a double, is the difference of two numbers of this
// precision, so its error is about 2^-margin of a pixel step, far below
// the double's own 2^-53 rounding of it; and the reference orbit's
// rounding errors, taken as a shift of the point the orbit belongs to,
// add up about once a step, so they stay near 2^-64 * 10^8 < 2^-37 of a
// pixel step even at the largest iteration limit. A margin of 32 would
// show at a few million steps.
//
// 0 for a view that pictures nothing (a size not positive, or not finite,
// a centre not finite) or a grid without halves; more than
// PRECISE_MOST_BITS is the caller's to refuse.
mpfr_prec_t PreciseBitsForView(const PreciseViewport& view, GridHalves grid);
