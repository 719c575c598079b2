// One pixel iterated as a small difference from a reference orbit: with
// the full orbit z = Z_m + d, a step z <- z * z + c is, in the difference,
// d <- 2 * Z_m * d + d * d + dc, and only d and dc (the pixel's offset
// from the reference's c) need the pixel's own number type; the reference
// holds the digits. The escape test and the count are the plain loop's,
// on Z_m + d.
//
// Rebasing keeps one reference good for every pixel: once |Z_m + d| <
// |d|, or the reference has no further step, the pixel goes on from the
// start of a reference that begins at the critical point 0 with the full
// value as its difference (d <- Z_m + d, m <- 0), so that d never has to
// stand for a difference larger than the orbit itself.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>

// A reference orbit as the pixels read it: Z_0 .. Z_{length - 1}, each
// rounded once from the arbitrary-precision orbit. length >= 1.
struct OrbitView {
    const std::complex<double>* z = nullptr;
    int length = 0;
};

// What one pixel needs beside its number type's values.
struct PerturbedOrbits {
    // The reference the pixel starts against: for the Mandelbrot kinds the
    // orbit of the centre from 0, for the Julia kinds the orbit of the
    // centre as the starting point.
    OrbitView start;
    // The reference a rebase goes to; its Z_0 is 0. For the Mandelbrot
    // kinds the same orbit as `start`.
    OrbitView rebase;
    int limit = 0;
    double bound = 2.0;
};

// How a pixel ended.
struct PerturbedCount {
    // The plain loop's count: the steps completed before the escaping one,
    // -1 when none of the limit's steps escaped.
    int count = -1;
    // The difference became a number the type cannot go on with (an
    // infinity or a NaN) before the orbit escaped: the pixel must be
    // computed again in a wider type.
    bool glitched = false;
};

namespace perturbation_detail {

template <class Real>
inline bool IsFiniteReal(const Real& x)
{
    using std::isfinite;
    return isfinite(x);
}

template <class Real>
inline double ToDoubleReal(const Real& x)
{
    return static_cast<double>(x);
}

}  // namespace perturbation_detail

// The count of the pixel whose starting difference is (dr, di) and whose
// c differs from the reference's by (cr, ci) (0 for the Julia kinds).
// Real is double, long double or an extended-exponent type with the
// arithmetic operators, conversion from double and to double.
template <class Real>
PerturbedCount PerturbPixel(const PerturbedOrbits& orbits, Real dr, Real di, Real cr, Real ci)
{
    using perturbation_detail::IsFiniteReal;
    using perturbation_detail::ToDoubleReal;
    const std::complex<double>* z = orbits.start.z;
    int last = orbits.start.length - 1;
    int m = 0;
    for (int n = 0; n < orbits.limit; ++n) {
        if (m >= last) {
            // No further step on this reference: go on from the start of
            // the rebase reference with the full value.
            const Real fr = Real(z[m].real()) + dr;
            const Real fi = Real(z[m].imag()) + di;
            dr = fr;
            di = fi;
            z = orbits.rebase.z;
            last = orbits.rebase.length - 1;
            m = 0;
        }
        const Real zr = Real(z[m].real());
        const Real zi = Real(z[m].imag());
        const Real nr = Real(2.0) * (zr * dr - zi * di) + (dr * dr - di * di) + cr;
        const Real ni = Real(2.0) * (zr * di + zi * dr) + Real(2.0) * dr * di + ci;
        dr = nr;
        di = ni;
        ++m;
        const Real fr = Real(z[m].real()) + dr;
        const Real fi = Real(z[m].imag()) + di;
        const double re = ToDoubleReal(fr);
        const double im = ToDoubleReal(fi);
        if (std::sqrt(re * re + im * im) > orbits.bound)
            return PerturbedCount{n, false};
        if (!IsFiniteReal(dr) || !IsFiniteReal(di))
            return PerturbedCount{-1, true};
        // |Z_m + d| < |d|: the full value is the smaller difference.
        if (fr * fr + fi * fi < dr * dr + di * di) {
            dr = fr;
            di = fi;
            z = orbits.rebase.z;
            last = orbits.rebase.length - 1;
            m = 0;
        }
    }
    return PerturbedCount{-1, false};
}
