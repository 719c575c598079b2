#include "render/Renderer.h"

#include <new>
#include <vector>

RenderOutcome RenderPicturePlainFrom(const PictureRequest& request, int firstRow, IRowSink& sink,
    IRenderObserver& observer)
{
    const PictureGrid& grid = request.grid;
    const int limit = request.iterationLimit;
    std::vector<int> counts;
    try {
        counts.resize(static_cast<std::size_t>(grid.columns > 0 ? grid.columns : 0));
    } catch (const std::bad_alloc&) {
        return RenderOutcome::Refused;
    }
    GridWalk y(grid.top, grid.dy, grid.steps, grid.firstRow);
    for (int row = 0; row < grid.rows; ++row, y.Next()) {
        if (row < firstRow)
            continue;
        if (observer.ShouldStop())
            return RenderOutcome::Stopped;
        observer.BlockBegun(row);
        GridWalk x(grid.left, grid.dx, grid.steps);
        for (int column = 0; column < grid.columns; ++column, x.Next())
            counts[static_cast<std::size_t>(column)] = request.fractal.Iterate(CComplex(x.Value(), y.Value()), limit);
        sink.TakeRow(row, counts.data(), grid.columns);
        observer.RowDone(row);
    }
    return RenderOutcome::Complete;
}

RenderOutcome RenderPicturePlain(const PictureRequest& request, IRowSink& sink, IRenderObserver& observer)
{
    if (!CFractal::IsIterationLimit(request.iterationLimit))
        return RenderOutcome::Refused;
    observer.BeginPicture(request.grid.rows);
    const RenderOutcome outcome = RenderPicturePlainFrom(request, 0, sink, observer);
    observer.EndPicture();
    return outcome;
}
