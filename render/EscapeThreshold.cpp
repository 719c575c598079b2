#include "render/EscapeThreshold.h"

#include <cmath>
#include <limits>

double EscapeThreshold(double bound)
{
    const double inf = std::numeric_limits<double>::infinity();
    if (std::isnan(bound) || bound == inf)
        return std::numeric_limits<double>::quiet_NaN();
    if (bound < 0.0)
        return 0.0;
    // Start near bound squared and walk by single ulps to the exact edge;
    // the rounding of bound * bound puts the start within a few ulps of it.
    double t = bound * bound;
    if (t == inf) {
        if (!(std::sqrt(std::numeric_limits<double>::max()) > bound))
            return inf;
        t = std::numeric_limits<double>::max();
    }
    while (t > 0.0 && std::sqrt(std::nextafter(t, 0.0)) > bound)
        t = std::nextafter(t, 0.0);
    while (!(std::sqrt(t) > bound))
        t = std::nextafter(t, inf);
    return t;
}
