// The platform-free half of drawing a picture: the pixel grid derived from
// the screen, the mapping of pixels to points of the plane, the colour rule,
// and the drawing loop, written against a small pixel-sink interface so a
// picture can be computed without any window.
#pragma once

#include <cstdint>

#include "fractal/Fractal.h"

inline constexpr const char* STATUS_DRAWING = "Please wait while drawing the fractal";
inline constexpr const char* STATUS_READY = "Ready";

// Width and height of the client area a full-screen window has on the
// primary display; the grid is derived from these, not from the window.
struct ScreenMetrics {
    int width = 0;
    int height = 0;
};

// Centre and half extent of the pictured square of the plane.
struct Viewport {
    double x = 0.0;
    double y = 0.0;
    double size = 0.0;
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
uint32_t ColorForCount(int count, int color);

// What the drawing loop needs of its surroundings.
class IPixelSink {
public:
    virtual ~IPixelSink() = default;
    virtual ScreenMetrics GetScreenMetrics() = 0;
    virtual void SetStatusText(const char* text) = 0;
    virtual void ShowCursor(bool show) = 0;
    // colorref is 0x00BBGGRR (red in the lowest byte) and may exceed 0xFFFFFF.
    virtual void SetPixel(int column, int row, uint32_t colorref) = 0;
};

// One picture: status text, hidden cursor, every pixel of the grid, cursor
// back, "Ready".
void RenderPicture(CFractal& fractal, const Viewport& viewport, int color, IPixelSink& sink);
