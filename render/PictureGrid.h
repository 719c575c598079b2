// The pixel grid a picture is drawn on, and the two ways of making one:
// the grid the window draws for a screen, whose spacing comes from the
// screen's size and its columns and rows from repeated additions across
// the viewport; and a grid of exactly the columns and rows asked for (a
// poster), each point computed from its number. The renderers only take
// a grid.
#pragma once

#include <vector>

#include "viewport/Viewport.h"

// Width and height of the client area a full-screen window has on the
// primary display; the screen's grid is derived from these, not from the
// window.
struct ScreenMetrics {
    int width = 0;
    int height = 0;
};

struct ViewGrid {
    int halfW = 0;   // width / 2, remainder dropped
    int halfH = 0;   // height / 2
    double dx = 0.0; // size / halfW: plane distance between columns
    double dy = 0.0; // size / halfH: plane distance between rows
};

ViewGrid ComputeGrid(double size, const ScreenMetrics& metrics);

// The most columns (from halfW) or rows (from halfH) a picture may have.
// Coordinates advance by repeated addition, and in a deep zoom the step can
// fall below the spacing of doubles, so that x + dx == x and the edge is
// never reached. Wherever the additions do reach the edge they take at
// least dx / 2 per step, so a picture that ends by itself has fewer than
// 4 * half + 8 columns; the cap, 4 * half + 16, only ever cuts a loop
// that would not end.
int MaxGridSteps(int half);

// How many columns (rows) the repeated additions give: start, start + step,
// ... while end > the value, at most `cap`.
int CountGridSteps(double start, double end, double step, int cap);

// How a grid's coordinates follow from its first one along an axis.
enum class GridSteps {
    // The k-th is the first with the step added k times, one addition
    // after the other: the coordinates the plain drawing loop has always
    // made, bit for bit. In a deep zoom the additions can get stuck.
    Added,
    // The k-th is first + k * step (GridCoordinate): no error builds up
    // across a wide picture, and no two points need be equal.
    Multiplied,
};

// The grid of one picture: `columns` x `rows` pixels. Column 0 lies at
// `left`, row 0 (the top row of the picture) at `top`; the columns go
// right by dx each, the rows down by dy each (towards larger imaginary
// parts), as `steps` says.
struct PictureGrid {
    int columns = 0;
    int rows = 0;
    double dx = 0.0;
    double dy = 0.0;
    double left = 0.0;
    double top = 0.0;
    GridSteps steps = GridSteps::Added;
    // Of a Multiplied grid cut from a taller one (GridRows): row r lies at
    // GridCoordinate(top, dy, firstRow + r), as it does in the whole grid,
    // so that a band of rows drawn alone has the same points. 0 otherwise.
    long long firstRow = 0;
    // Of such a grid, the rows of the whole, which the deep renderer spreads
    // its exact view over; 0 otherwise (the grid's own).
    long long wholeRows = 0;
};

// The k-th coordinate of a Multiplied axis.
inline double GridCoordinate(double first, double step, long long k)
{
    return first + static_cast<double>(k) * step;
}

// One axis of a grid walked from its first coordinate, as `steps` says.
class GridWalk {
public:
    // `start`: the index of the first coordinate, for a Multiplied axis.
    GridWalk(double first, double step, GridSteps steps, long long start = 0)
        : m_First(first),
          m_Step(step),
          m_Value(start == 0 || steps == GridSteps::Added ? first : GridCoordinate(first, step, start)),
          m_K(start),
          m_Steps(steps)
    {
    }
    double Value() const { return m_Value; }
    void Next()
    {
        ++m_K;
        m_Value = m_Steps == GridSteps::Added ? m_Value + m_Step : GridCoordinate(m_First, m_Step, m_K);
    }

private:
    double m_First;
    double m_Step;
    double m_Value;
    long long m_K;
    GridSteps m_Steps;
};

// The grid the window draws for a viewport on a screen: from the
// viewport's left (top) edge, x - size (y - size), the spacing of
// ComputeGrid added, and as many columns (rows) as the additions stay
// short of the right (bottom) edge, at most MaxGridSteps. A picture
// without columns has no rows either.
PictureGrid ScreenPictureGrid(const Viewport& viewport, const ScreenMetrics& metrics);

// The most columns or rows a grid of its own size may have: a PNG image's
// limit, 2^31 - 1 a side.
inline constexpr int MAX_POSTER_SIDE = 2147483647;

// The shape of a poster's pixels.
enum class PixelShape {
    // The viewport's square stretched over the whole picture, as the
    // screen's grid does: 2 * size across and down, whatever the shape.
    Stretched,
    // As far apart across as down: the size is half the picture's height,
    // and its width follows from the columns.
    Square,
};

// A grid of exactly `columns` x `rows` (Multiplied). Stretched: pixel
// (k, r) at x - size + k * (2 * size / columns), y - size + r * (2 * size /
// rows). Square: both steps 2 * size / rows, and the picture's half width
// size * (columns / rows) instead of size.
PictureGrid PosterPictureGrid(const Viewport& viewport, int columns, int rows, PixelShape shape);

// Whether every point of the grid is a finite number, its steps above 0
// and its columns and rows at least one: what a poster needs to be a
// picture of the plane.
bool GridIsDrawable(const PictureGrid& grid);

// Rows `first` to `first + count - 1` of a Multiplied grid, as a grid of
// their own whose points are those rows' points of the whole.
PictureGrid GridRows(const PictureGrid& grid, int first, int count);

// The most pixels a picture may have, in the window and in zentavo-render.
// A deep zoom can give a picture up to twice as wide and high as the screen
// (the screen's grid stops such rows and columns at a cap); past this many
// the picture alone takes more than a gigabyte, and its file as much.
inline constexpr long long MAX_PICTURE_PIXELS = 1LL << 28;

// The coordinates of one axis of a grid: `count` of them from `start`, as
// `steps` says.
std::vector<double> GridAxis(double start, double step, int count, GridSteps steps);

// Leading values that differ from their predecessor: after the first
// repeat, the additions are stuck and every later value is the same (an
// Added axis only: a Multiplied one can repeat a value and move on). The
// bits are compared, so that 0 and -0 would count as different points.
int DistinctPrefix(const std::vector<double>& values);
