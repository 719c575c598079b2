// The smooth count: beside a pixel's whole escape count, a fraction from
// 0 up to 1 that grows as the point nears the next count, so that a
// palette indexed by count + fraction shows no band edges.
//
// The orbit is followed past the escape, a few steps of the same z*z + c,
// until |z| passes SMOOTH_RADIUS; there log|z| doubles at each step so
// nearly exactly that k - log2(log|z_k|) hardly depends on which step k
// it is read at. Read with the picture's bound B in place of the radius,
// the fraction of a point whose escaping step was step n + 1 (count n) is
//     (k - n) - log2(log|z_k| / log B),
// the usual count + 1 - log2(log|z| / log B) with the steps past the
// escape counted in: about 1 where |z_{n+1}| only just passed B, about 0
// where the step before only just stayed within it, so count + fraction
// runs on across the edge between two counts. Clamped to [0, 1).
#pragma once

#include "fractal/Fractal.h"

// Far past any bound in use, and small enough that |z|^2 of the step
// after it stays a finite double.
inline constexpr double SMOOTH_RADIUS = 1e10;
// Steps the orbit is followed past the escape at most: from a bound just
// above 1 and a point that only just escaped, |z| can take a while to pass
// the radius; one that has not by then gets the fraction 0.
inline constexpr int SMOOTH_MAX_STEPS = 64;

// The largest fraction, the float just below 1.
inline constexpr float SMOOTH_FRACTION_MAX = 0x1.fffffep-1f;

// Why a picture of this fractal gets the fraction 0 at every pixel, as a
// line for a pane or stderr; null when it gets fractions. Only the step
// z*z + c (StepsSquarePlusC) doubles log|z| past the escape, and only a
// bound above 1 (and finite) makes every point past it run off.
const char* NoSmoothFractionReason(const CFractal& fractal);

// The fraction of a point whose orbit, with c the point's c, escaped
// (its modulus passed `bound`) with z = (re, im). The fractal must have
// fractions (NoSmoothFractionReason null).
float SmoothFraction(double re, double im, CComplex c, double bound);

// The c of the orbit of a point of the row task's grid: the point itself,
// or the Julia constant.
inline CComplex OrbitConstant(bool pointIsC, double x, double y, CComplex constant)
{
    return pointIsC ? CComplex(x, y) : constant;
}
