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
#include <cstdint>
#include <type_traits>

#include "deep/FloatExp.h"

// A reference orbit as the pixels read it: Z_0 .. Z_{length - 1}, each
// rounded once from the arbitrary-precision orbit. length >= 1.
struct OrbitView {
    const std::complex<double>* z = nullptr;
    // The same orbit rounded to long double, for differences in long
    // double; null where it was not kept.
    const std::complex<long double>* wide = nullptr;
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

inline bool IsFiniteReal(const FloatExp& x)
{
    return x.IsFinite();
}

template <class Real>
inline double ToDoubleReal(const Real& x)
{
    return static_cast<double>(x);
}

}  // namespace perturbation_detail

// The table of skipped steps a pixel goes without.
struct NoSkipTable {};

namespace perturbation_detail {

inline double Modulus(double re, double im)
{
    return std::sqrt(re * re + im * im);
}

inline long double Modulus(long double re, long double im)
{
    return std::sqrt(re * re + im * im);
}

inline FloatExp Modulus(const FloatExp& re, const FloatExp& im)
{
    return Sqrt(re * re + im * im);
}

template <class Complex>
inline auto RealPart(const Complex& z)
{
    if constexpr (requires { z.re; })
        return z.re;
    else
        return z.real();
}

template <class Complex>
inline auto ImagPart(const Complex& z)
{
    if constexpr (requires { z.im; })
        return z.im;
    else
        return z.imag();
}

}  // namespace perturbation_detail

// The count of the pixel whose starting difference is (dr, di) and whose
// c differs from the reference's by (cr, ci) (0 for the Julia kinds).
// Real is double, long double or FloatExp. With tables (a BlaTable over
// Real for each reference, Bla.h), a pixel skips the steps a table entry
// valid for its difference covers, within the limit.
template <class Real, class Table = NoSkipTable>
PerturbedCount PerturbPixel(const PerturbedOrbits& orbits, Real dr, Real di, Real cr, Real ci,
    const Table* startTable = nullptr, const Table* rebaseTable = nullptr)
{
    using perturbation_detail::IsFiniteReal;
    using perturbation_detail::ToDoubleReal;
    constexpr bool SKIPS = !std::is_same_v<Table, NoSkipTable>;
    const OrbitView* view = &orbits.start;
    int last = view->length - 1;
    const Table* table = startTable;
    const auto Re = [&view](int k) -> Real {
        if constexpr (std::is_same_v<Real, long double>)
            if (view->wide != nullptr)
                return view->wide[k].real();
        return Real(view->z[k].real());
    };
    const auto Im = [&view](int k) -> Real {
        if constexpr (std::is_same_v<Real, long double>)
            if (view->wide != nullptr)
                return view->wide[k].imag();
        return Real(view->z[k].imag());
    };
    const bool julia = cr == Real(0.0) && ci == Real(0.0);
    int m = 0;
    for (int n = 0; n < orbits.limit; ++n) {
        if (m >= last) {
            // No further step on this reference: go on from the start of
            // the rebase reference with the full value.
            const Real fr = Re(m) + dr;
            const Real fi = Im(m) + di;
            dr = fr;
            di = fi;
            view = &orbits.rebase;
            last = view->length - 1;
            table = rebaseTable;
            m = 0;
        }
        bool skipped = false;
        if constexpr (SKIPS) {
            if (table != nullptr) {
                const auto skip = table->Lookup(m, perturbation_detail::Modulus(dr, di));
                // Within the limit: the count of a pixel that did not
                // escape is the limit's.
                if (skip && skip.length <= static_cast<std::int64_t>(orbits.limit - n)) {
                    using Complex = typename Table::Complex;
                    const Complex delta{dr, di};
                    const Complex moved = julia ? Table::Apply(*skip.step, delta)
                                                : Table::Apply(*skip.step, delta, Complex{cr, ci});
                    dr = perturbation_detail::RealPart(moved);
                    di = perturbation_detail::ImagPart(moved);
                    m += static_cast<int>(skip.length);
                    // n names the last step taken, as after a single one.
                    n += static_cast<int>(skip.length) - 1;
                    skipped = true;
                }
            }
        }
        if (!skipped) {
            const Real zr = Re(m);
            const Real zi = Im(m);
            const Real nr = Real(2.0) * (zr * dr - zi * di) + (dr * dr - di * di) + cr;
            const Real ni = Real(2.0) * (zr * di + zi * dr) + Real(2.0) * dr * di + ci;
            dr = nr;
            di = ni;
            ++m;
        }
        const Real fr = Re(m) + dr;
        const Real fi = Im(m) + di;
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
            view = &orbits.rebase;
            last = view->length - 1;
            table = rebaseTable;
            m = 0;
        }
    }
    return PerturbedCount{-1, false};
}
