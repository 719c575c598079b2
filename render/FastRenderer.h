// The fast drawing loop behind RenderPicture: every core, several points
// per instruction, the same pixels as RenderPicturePlain.
#pragma once

#include "render/Renderer.h"

// threads: 0 for one per CPU the process may use (UsableCpuCount).
void RenderPictureFast(CFractal& fractal, const Viewport& viewport, int color, IPixelSink& sink, int threads);

// More threads than this would only cost memory and start-up.
inline constexpr int MAX_RENDER_THREADS = 256;

struct RenderOptions {
    // Threads that compute rows; 0 means one per CPU the process may use.
    int threads = 0;
    // false draws with the plain per-pixel loop.
    bool fast = true;
};

// One picture: status text, hidden cursor, every pixel of the grid, cursor
// back, "Ready". Uses the fast renderer on every core; the pixels are those
// of RenderPicturePlain.
void RenderPicture(CFractal& fractal, const Viewport& viewport, int color, IPixelSink& sink);
void RenderPicture(CFractal& fractal, const Viewport& viewport, int color, IPixelSink& sink,
    const RenderOptions& options);
