#include "deep/DeepRender.h"

#include <algorithm>
#include <cmath>

#include "deep/DeepRenderer.h"

namespace {

// The line: a double places every point of the grid to within 2^-10 of
// its pixel step, so that rounding a pixel's point to a double moves it
// by less than a thousandth of a pixel.
constexpr int LINE_BITS = 42;

bool DoubleResolves(const PictureRequest& request)
{
    const Viewport& view = request.viewport;
    const PictureGrid& grid = request.grid;
    // A size that is no number, or none the deep renderer could take, is
    // the double renderer's to refuse or draw as it always has.
    if (!std::isfinite(view.size) || view.size < 0.0 || (view.size == 0.0 && request.exact.size.empty()))
        return true;
    const double step = std::min(grid.dx, grid.dy);
    if (!(step >= 0x1p-1000) || !std::isfinite(step))
        return false;
    const double magnitude = std::max(std::fabs(view.x), std::fabs(view.y)) + view.size;
    return step >= std::ldexp(magnitude, -LINE_BITS);
}

} // namespace

RendererChoice ChooseRenderer(const PictureRequest& request)
{
    if (!request.deepZoom || DoubleResolves(request))
        return RendererChoice::Doubles;
    return DeepCoversFractal(request.fractal) ? RendererChoice::Deep : RendererChoice::DoublesNotCovered;
}

RenderOutcome RenderAnyDepth(const PictureRequest& request, IRowSink& sink, IRenderObserver& observer)
{
    if (ChooseRenderer(request) == RendererChoice::Deep)
        return RenderDeep(request, sink, observer);
    return RenderPicture(request, sink, observer);
}
