/*
 * Draws a picture with one call of Iterate for each point and hands every finished row to the
 * sink. RenderPicturePlain checks the limit and puts BeginPicture and EndPicture around the rows;
 * RenderPicturePlainFrom sends neither, so a caller that uses it directly sees to them. For smooth
 * rows PlainFraction runs an escaped point's orbit again to get its last z.
 */
#include "render/Renderer.h"

#include <new>
#include <vector>

#include "render/SmoothFraction.h"

namespace {

// The fraction of a point of `count` (0 and above) from the plain
// definition: the orbit's steps again up to the escaping one, then on.
float PlainFraction(const CFractal& fractal, CComplex point, int count)
{
    const bool julia = IsJuliaKind(fractal.m_Type);
    CComplex z = julia ? point : CComplex(0.0, 0.0);
    const CComplex c = julia ? fractal.m_Constant : point;
    // Takes count + 1 steps, so a count of 0 still makes the one step that escapes.
    for (int n = 0; n <= count; ++n)
        z = z * z + c;
    return SmoothFraction(z.re, z.im, c, fractal.m_Bound);
}

} // namespace

RenderOutcome RenderPicturePlainFrom(const PictureRequest& request, int firstRow, IRowSink& sink,
    IRenderObserver& observer)
{
    const PictureGrid& grid = request.grid;
    const int limit = request.iterationLimit;
    std::vector<int> counts;
    std::vector<float> fractions;
    const bool smooth = request.options.smooth;
    // A fractal without smooth fractions still gets smooth rows when they were asked for, filled
    // with 0.
    const bool withFractions = smooth && NoSmoothFractionReason(request.fractal) == nullptr;
    try {
        counts.resize(static_cast<std::size_t>(grid.columns > 0 ? grid.columns : 0));
        if (smooth)
            fractions.resize(counts.size());
    } catch (const std::bad_alloc&) {
        return RenderOutcome::Refused;
    }
    GridWalk y(grid.top, grid.dy, grid.steps, grid.firstRow);
    for (int row = 0; row < grid.rows; ++row, y.Next()) {
        // Skipped rows still advance y: on an Added axis a row's coordinate is reached only
        // through all the additions before it.
        if (row < firstRow)
            continue;
        if (observer.ShouldStop())
            return RenderOutcome::Stopped;
        observer.BlockBegun(row);
        GridWalk x(grid.left, grid.dx, grid.steps);
        for (int column = 0; column < grid.columns; ++column, x.Next()) {
            const CComplex point(x.Value(), y.Value());
            const int count = request.fractal.Iterate(point, limit);
            counts[static_cast<std::size_t>(column)] = count;
            if (smooth)
                fractions[static_cast<std::size_t>(column)] = withFractions && count >= 0 ? PlainFraction(request.fractal, point, count) : 0.0f;
        }
        if (smooth)
            sink.TakeSmoothRow(row, counts.data(), fractions.data(), grid.columns);
        else
            sink.TakeRow(row, counts.data(), grid.columns);
        observer.RowDone(row);
    }
    return RenderOutcome::Complete;
}

RenderOutcome RenderPicturePlain(const PictureRequest& request, IRowSink& sink, IRenderObserver& observer)
{
    if (!CFractal::IsIterationLimit(request.iterationLimit))
        return RenderOutcome::Refused;
    // A limit out of range is refused before this, unseen by the observer; from here on EndPicture
    // follows a stop or a refusal too.
    observer.BeginPicture(request.grid.rows);
    const RenderOutcome outcome = RenderPicturePlainFrom(request, 0, sink, observer);
    observer.EndPicture();
    return outcome;
}
