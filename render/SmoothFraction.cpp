#include "render/SmoothFraction.h"

#include <algorithm>
#include <cmath>
#include <limits>

const char* NoSmoothFractionReason(const CFractal& fractal)
{
    if (!StepsSquarePlusC(fractal))
        return "smooth colouring needs the step z = z * z + c; this picture's counts are whole";
    if (!(fractal.m_Bound > 1.0) || !std::isfinite(fractal.m_Bound))
        return "smooth colouring needs a bound above 1; this picture's counts are whole";
    return nullptr;
}

namespace {

// j - log2(log|z_j| / log B) of the orbit from z on, at its first step j
// (0 included) past the radius; NaN when it does not get there.
double PotentialSteps(double re, double im, CComplex c, double radius, double logBound)
{
    double modulus = std::hypot(re, im);
    int steps = 0;
    while (!(modulus > radius)) {
        // NaN too ends here.
        if (steps == SMOOTH_MAX_STEPS || std::isnan(modulus))
            return std::numeric_limits<double>::quiet_NaN();
        const double nextRe = re * re - im * im + c.re;
        im = 2.0 * re * im + c.im;
        re = nextRe;
        modulus = std::hypot(re, im);
        ++steps;
    }
    return steps - std::log2(std::log(modulus) / logBound);
}

} // namespace

float SmoothFraction(double re, double im, CComplex c, double bound)
{
    const double radius = std::max(SMOOTH_RADIUS, bound);
    const double logBound = std::log(bound);
    const double here = PotentialSteps(re, im, c, radius, logBound);
    // The same read on the band's two edges in the point's direction: its
    // z with the escaping modulus exactly the bound (the edge with the next
    // count), and the z that follows a step before on the bound (the edge
    // with the count before), whose square's direction is that of z - c.
    const double modulus = std::hypot(re, im);
    const double upper = PotentialSteps(re / modulus * bound, im / modulus * bound, c, radius, logBound);
    const double beforeRe = re - c.re;
    const double beforeIm = im - c.im;
    const double before = std::hypot(beforeRe, beforeIm);
    const double square = bound * bound;
    const double lower = PotentialSteps(beforeRe / before * square + c.re, beforeIm / before * square + c.im, c,
        radius, logBound);
    double fraction = (here - lower) / (upper - lower);
    // Without the edge before (an orbit from 0: the first count), or with
    // either edge out of reach, the formula alone, 1 on the next edge.
    if (!std::isfinite(fraction))
        fraction = 1.0 + here - upper;
    if (!std::isfinite(fraction))
        fraction = 1.0 + here;
    // NaN (an infinite z) and below 0 alike.
    if (!(fraction > 0.0))
        return 0.0f;
    return std::min(static_cast<float>(fraction), SMOOTH_FRACTION_MAX);
}
