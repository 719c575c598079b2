// The platform-free half of drawing a picture: the pixel grid derived from
// the screen, the mapping of pixels to points of the plane, the colour rule,
// and the plain drawing loop, written against a small pixel-sink interface
// so a picture can be computed without any window. The fast renderer
// (FastRenderer.h) is held against these definitions and builds on them.
#pragma once

#include <cstdint>

#include "fractal/Fractal.h"
#include "viewport/Viewport.h"

inline constexpr const char* STATUS_DRAWING = "Please wait while drawing the fractal";
inline constexpr const char* STATUS_READY = "Ready";

// Width and height of the client area a full-screen window has on the
// primary display; the grid is derived from these, not from the window.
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

// The colour of an escape count: black for -1 and 0, otherwise the colour
// multiplier times the count as a 32-bit product that wraps around.
inline uint32_t ColorForCount(int count, int color)
{
    if (count == -1 || count == 0)
        return 0;
    // Unsigned arithmetic wraps where the signed product would overflow.
    return static_cast<uint32_t>(color) * static_cast<uint32_t>(count);
}

// A colour 0x00BBGGRR (red in the lowest byte), as the colour rule gives
// it, as 0x00RRGGBB. Only the low 24 bits are a colour, as on a screen: a
// product past 0xFFFFFF shows those.
inline constexpr uint32_t ColorrefToRgb(uint32_t colorref)
{
    return ((colorref & 0xFFu) << 16) | (colorref & 0xFF00u) | ((colorref >> 16) & 0xFFu);
}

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

// Columns and rows of the picture the drawing loop draws for a viewport on
// a screen: what a sink that keeps the picture needs to hold.
struct GridExtent {
    int columns = 0;
    int rows = 0;
};
GridExtent MeasurePicture(const Viewport& viewport, const ScreenMetrics& metrics);

// The most pixels a picture may have, in the window and in zentavo-render.
// A deep zoom can give a picture up to twice as wide and high as the screen
// (the drawing loop stops such rows and columns at a cap); past this many
// the picture alone takes more than a gigabyte, and its file as much.
inline constexpr long long MAX_PICTURE_PIXELS = 1LL << 28;

// What the drawing loop needs of its surroundings. The loop calls it only
// from the thread that called it, so a sink needs no locking.
class IPixelSink {
public:
    virtual ~IPixelSink() = default;
    virtual ScreenMetrics GetScreenMetrics() = 0;
    virtual void SetStatusText(const char* text) = 0;
    virtual void ShowCursor(bool show) = 0;
    // colorref is 0x00BBGGRR (red in the lowest byte) and may exceed 0xFFFFFF.
    virtual void SetPixel(int column, int row, uint32_t colorref) = 0;
    // One whole row, columns 0 to count - 1; rows arrive from the top down.
    // A sink that can take a row at once overrides this.
    virtual void SetRow(int row, const uint32_t* colorrefs, int count)
    {
        for (int column = 0; column < count; ++column)
            SetPixel(column, row, colorrefs[column]);
    }
};

// The same picture one pixel at a time through CFractal::Iterate: the
// definition the fast renderer is held against.
void RenderPicturePlain(CFractal& fractal, const Viewport& viewport, int color, IPixelSink& sink);
