/*
 * Turns a viewport and a screen size into plane steps per pixel, then walks the square from top to
 * bottom and left to right, colouring each point by its escape count. Measuring and plain drawing
 * repeat the same additions under the same caps, so a sink sized from the measured extent fits
 * what the loop draws. The sink supplies the screen size and receives status texts, cursor changes
 * and pixels.
 */
#include "render/Renderer.h"

#include <climits>

ViewGrid ComputeGrid(double size, const ScreenMetrics& metrics)
{
    ViewGrid grid;
    // Integer division: a width of 5 gives a half of 2, so size 2 has step 1 and 4 columns.
    grid.halfW = metrics.width / 2;
    grid.halfH = metrics.height / 2;
    // A zero half gives an infinite or NaN step; the loops end on it after
    // at most one column or row.
    grid.dx = size / grid.halfW;
    grid.dy = size / grid.halfH;
    return grid;
}

int MaxGridSteps(int half)
{
    const long long h = half > 0 ? half : 0;
    // Computed in long long so that 4 * h cannot overflow an int; a half of 960 gives 3856.
    const long long cap = 4 * h + 16;
    return cap < INT_MAX ? static_cast<int>(cap) : INT_MAX;
}

int CountGridSteps(double start, double end, double step, int cap)
{
    int count = 0;
    // Adds instead of dividing, because accumulated rounding can make the drawing loop's count
    // differ from a quotient.
    for (double v = start; end > v && count < cap; v += step)
        ++count;
    return count;
}

GridExtent MeasurePicture(const Viewport& viewport, const ScreenMetrics& metrics)
{
    const ViewGrid grid = ComputeGrid(viewport.size, metrics);
    GridExtent extent;
    extent.columns = CountGridSteps(viewport.x - viewport.size, viewport.x + viewport.size, grid.dx,
        MaxGridSteps(grid.halfW));
    extent.rows = CountGridSteps(viewport.y - viewport.size, viewport.y + viewport.size, grid.dy,
        MaxGridSteps(grid.halfH));
    // A picture without columns has no rows either.
    if (extent.columns == 0 || extent.rows == 0)
        extent = GridExtent{};
    return extent;
}

void RenderPicturePlain(CFractal& fractal, const Viewport& viewport, int color, IPixelSink& sink)
{
    sink.SetStatusText(STATUS_DRAWING);
    sink.ShowCursor(false);

    const ViewGrid grid = ComputeGrid(viewport.size, sink.GetScreenMetrics());
    const double left = viewport.x - viewport.size;
    const double right = viewport.x + viewport.size;
    const double top = viewport.y - viewport.size;
    const double bottom = viewport.y + viewport.size;
    const int maxColumns = MaxGridSteps(grid.halfW);
    const int maxRows = MaxGridSteps(grid.halfH);

    int row = 0;
    for (double y = top; bottom > y && row < maxRows; y += grid.dy, ++row) {
        int column = 0;
        for (double x = left; right > x && column < maxColumns; x += grid.dx, ++column)
            sink.SetPixel(column, row, ColorForCount(fractal.Iterate(CComplex(x, y)), color));
    }

    sink.ShowCursor(true);
    sink.SetStatusText(STATUS_READY);
}
