// The fast drawing loop behind RenderPicture: every core, several points
// per instruction, the same pixels as RenderPicturePlain.
#pragma once

#include "view/Renderer.h"

// threads: 0 for one per core.
void RenderPictureFast(CFractal& fractal, const Viewport& viewport, int color, IPixelSink& sink, int threads);
