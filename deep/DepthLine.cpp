#include "deep/DepthLine.h"

#include <algorithm>
#include <cmath>

#include "fractal/ExactView.h"

bool DoubleResolvesStep(double x, double y, double step)
{
    if (!std::isfinite(step) || !std::isfinite(x) || !std::isfinite(y))
        return true;
    const double magnitude = std::max({std::fabs(x), std::fabs(y), 1.0});
    return std::fabs(step) >= std::ldexp(magnitude, DOUBLE_LINE_EXPONENT);
}

bool DoubleResolves(const Viewport& view, GridHalves grid)
{
    if (!ShowsPicture(view) || !CanMapPixels(grid))
        return true;
    return DoubleResolvesStep(view.x, view.y, PixelSpacing(view, grid));
}

bool DoubleResolves(const PictureRequest& request)
{
    // An exact text always rounds to the viewport's double beside it, so
    // the doubles are the view's; only a positive exact size below the
    // doubles' range leaves a size of 0 there.
    const Viewport& view = request.viewport;
    const std::string& exactSize = request.exact.size;
    if (view.size == 0.0 && IsDecimalText(exactSize) && exactSize[0] != '-' && ExactSaysMore(exactSize, 0.0))
        return false;
    if (!ShowsPicture(view))
        return true;
    return DoubleResolvesStep(view.x, view.y, std::min(std::fabs(request.grid.dx), std::fabs(request.grid.dy)));
}

#ifdef ZENTAVO_HAVE_MPFR
bool DoubleResolves(const PreciseViewport& view, GridHalves grid)
{
    const Viewport doubles{view.x.ToDouble(), view.y.ToDouble(), view.size.ToDouble()};
    if (doubles.size == 0.0 && view.size > CPrecise(0))
        return false;
    return DoubleResolves(doubles, grid);
}
#endif
