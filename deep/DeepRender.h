// The one entry for drawing a picture at any depth: a request goes to the
// double renderer (RenderPicture) while its pixel step is one a double
// resolves, and to the deep renderer below that line when deep zoom is on.
#pragma once

#include "render/PictureRequest.h"

enum class RendererChoice {
    Doubles,              // today's renderer draws it: deep zoom off, or above the line
    Deep,                 // the deep renderer draws it
    DoublesNotCovered,    // below the line, but deep zoom does not cover the formula
};

RendererChoice ChooseRenderer(const PictureRequest& request);

// Draws the request with the renderer ChooseRenderer names; the counts are
// Part-exact for Doubles and the deep renderer's otherwise.
RenderOutcome RenderAnyDepth(const PictureRequest& request, IRowSink& sink, IRenderObserver& observer);
