/*
 * Works out where a picture's points lie. A screen grid takes its spacing from the halves of the
 * screen and counts its columns and rows by the same repeated additions that GridWalk makes for an
 * Added axis, so counts and coordinates agree. A poster grid goes the other way: its counts are
 * given and its steps follow from them. GridAxis lists an axis's coordinates, and DistinctPrefix
 * finds where such a list gets stuck.
 */
#include "render/PictureGrid.h"

#include <climits>
#include <cmath>
#include <cstring>

ViewGrid ComputeGrid(double size, const ScreenMetrics& metrics)
{
    ViewGrid grid;
    grid.halfW = metrics.width / 2;
    grid.halfH = metrics.height / 2;
    // A zero half gives an infinite or NaN step; the additions end on it
    // after at most one column or row.
    grid.dx = size / grid.halfW;
    grid.dy = size / grid.halfH;
    return grid;
}

int MaxGridSteps(int half)
{
    // A negative half counts as 0, and long long keeps the product from overflowing: 960 gives a
    // cap of 3856, a half of 600 million gives INT_MAX.
    const long long h = half > 0 ? half : 0;
    const long long cap = 4 * h + 16;
    return cap < INT_MAX ? static_cast<int>(cap) : INT_MAX;
}

int CountGridSteps(double start, double end, double step, int cap)
{
    int count = 0;
    // From -2 to 2 by 0.5 this counts the 8 values -2 to 1.5; the end itself is left out. A NaN
    // makes the comparison false and ends the loop.
    for (double v = start; end > v && count < cap; v += step)
        ++count;
    return count;
}

PictureGrid ScreenPictureGrid(const Viewport& viewport, const ScreenMetrics& metrics)
{
    const ViewGrid spacing = ComputeGrid(viewport.size, metrics);
    PictureGrid grid;
    grid.dx = spacing.dx;
    grid.dy = spacing.dy;
    grid.left = viewport.x - viewport.size;
    grid.top = viewport.y - viewport.size;
    grid.columns = CountGridSteps(viewport.x - viewport.size, viewport.x + viewport.size, spacing.dx,
        MaxGridSteps(spacing.halfW));
    grid.rows = CountGridSteps(viewport.y - viewport.size, viewport.y + viewport.size, spacing.dy,
        MaxGridSteps(spacing.halfH));
    if (grid.columns == 0 || grid.rows == 0) {
        grid.columns = 0;
        grid.rows = 0;
    }
    return grid;
}

PictureGrid PosterPictureGrid(const Viewport& viewport, int columns, int rows, PixelShape shape)
{
    PictureGrid grid;
    grid.columns = columns;
    grid.rows = rows;
    grid.steps = GridSteps::Multiplied;
    grid.dy = 2.0 * viewport.size / rows;
    grid.top = viewport.y - viewport.size;
    // With size 2 and 400 x 200 pixels, dy is 0.02. Square takes dx 0.02 and starts at x - 4;
    // Stretched takes dx 0.01 and starts at x - 2.
    if (shape == PixelShape::Square) {
        grid.dx = grid.dy;
        grid.left = viewport.x - viewport.size * (static_cast<double>(columns) / rows);
    } else {
        grid.dx = 2.0 * viewport.size / columns;
        grid.left = viewport.x - viewport.size;
    }
    return grid;
}

bool GridIsDrawable(const PictureGrid& grid)
{
    // Written as !(step > 0) so that a NaN step fails as well; step <= 0 would let it through.
    if (grid.columns < 1 || grid.rows < 1 || !(grid.dx > 0.0) || !(grid.dy > 0.0))
        return false;
    // Along an axis the coordinates run from the first to the last, so
    // these are finite when every point is.
    const double corners[] = {grid.left, GridCoordinate(grid.top, grid.dy, grid.firstRow),
                              GridCoordinate(grid.left, grid.dx, grid.columns - 1),
                              GridCoordinate(grid.top, grid.dy, grid.firstRow + grid.rows - 1), grid.dx, grid.dy};
    for (const double value : corners)
        if (!std::isfinite(value))
            return false;
    return true;
}

std::vector<double> GridAxis(double start, double step, int count, GridSteps steps)
{
    std::vector<double> values(static_cast<std::size_t>(count > 0 ? count : 0));
    GridWalk walk(start, step, steps);
    for (double& value : values) {
        value = walk.Value();
        walk.Next();
    }
    return values;
}

int DistinctPrefix(const std::vector<double>& values)
{
    // The values 1, 2, 2, 2 give 2. Without a repeat the result is the whole length, and 0 for an
    // empty list.
    for (std::size_t k = 1; k < values.size(); ++k)
        if (std::memcmp(&values[k], &values[k - 1], sizeof(double)) == 0)
            return static_cast<int>(k);
    return static_cast<int>(values.size());
}

PictureGrid GridRows(const PictureGrid& grid, int first, int count)
{
    PictureGrid band = grid;
    // Added to the grid's own firstRow so that a band can be cut again: row 10 of a band starting
    // at 100 is row 110 of the whole. top must stay the whole grid's.
    band.firstRow = grid.firstRow + first;
    band.wholeRows = grid.wholeRows > 0 ? grid.wholeRows : grid.rows;
    band.rows = count;
    return band;
}
