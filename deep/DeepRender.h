// The one entry for drawing a picture at any depth: a request goes to the
// double renderer (RenderPicture) while its pixel step is one a double
// resolves, and to the deep renderer below that line when deep zoom is on.
#pragma once

#include "render/PictureRequest.h"

enum class RendererChoice {
    Doubles,              // today's renderer draws it: deep zoom off, or above the line
    Deep,                 // the deep renderer draws it
    DoublesNotCovered,    // below the line, but deep zoom does not cover the formula
    DoublesNotBuilt,      // below the line, but this build has no deep renderer (no MPFR)
};

// What the window and zentavo-render say, until the next move or once,
// when deep zoom is on and this build has no deep renderer to go below the
// line with.
inline constexpr const char* DEEP_ZOOM_NOT_BUILT = "Deep zoom is not available in this build";

RendererChoice ChooseRenderer(const PictureRequest& request);

// Whether this build has the deep renderer: false where MPFR is missing
// (the MinGW-w64 build), which draws every picture with doubles.
bool DeepRendererBuilt();

// Draws the request with the renderer ChooseRenderer names; the counts are
// Part-exact for Doubles and the deep renderer's otherwise. With smooth on,
// every row goes to the sink's TakeSmoothRow, from the deep renderer with
// the fractions all 0.
RenderOutcome RenderAnyDepth(const PictureRequest& request, IRowSink& sink, IRenderObserver& observer);

// Why the request's picture gets the fraction 0 at every pixel with smooth
// on, as a line for a pane or stderr: the fractal's reason
// (render/SmoothFraction.h), or that the deep renderer draws it, which
// hands out whole counts; null when the picture gets fractions.
const char* NoSmoothFractionReason(const PictureRequest& request);
