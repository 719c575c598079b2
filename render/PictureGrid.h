// The pixel grid a picture is drawn on, and the grid the window draws for a
// screen: its spacing comes from the screen's size, its columns and rows
// from repeated additions across the viewport. A picture of another shape
// (a poster) is another grid; the renderers only take one.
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

// The grid of one picture: `columns` x `rows` pixels. Column k lies at the
// viewport's left edge (x - size) with dx added k times, one addition after
// the other, and row k at its top edge (y - size) with dy added k times:
// the coordinates the plain drawing loop makes, bit for bit.
struct PictureGrid {
    int columns = 0;
    int rows = 0;
    double dx = 0.0;
    double dy = 0.0;
};

// The grid the window draws for a viewport on a screen: the spacing of
// ComputeGrid, and as many columns (rows) as the additions from the left
// (top) edge stay short of the right (bottom) one, at most MaxGridSteps.
// A picture without columns has no rows either.
PictureGrid ScreenPictureGrid(const Viewport& viewport, const ScreenMetrics& metrics);

// The most pixels a picture may have, in the window and in zentavo-render.
// A deep zoom can give a picture up to twice as wide and high as the screen
// (the screen's grid stops such rows and columns at a cap); past this many
// the picture alone takes more than a gigabyte, and its file as much.
inline constexpr long long MAX_PICTURE_PIXELS = 1LL << 28;

// The coordinates of one axis of a grid: start, then count - 1 additions
// of step, one after the other.
std::vector<double> GridAxis(double start, double step, int count);

// Leading values that differ from their predecessor: after the first
// repeat, the additions are stuck and every later value is the same. The
// bits are compared, so that 0 and -0 would count as different points.
int DistinctPrefix(const std::vector<double>& values);
