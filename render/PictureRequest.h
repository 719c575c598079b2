// One picture, asked for whole: what to draw (the configured iterator, the
// viewport and the grid), how to colour it, and with what. RenderPicture
// counts the grid's points and hands the sink rows of counts; colouring
// them is the sink's step (ColorRule.h).
#pragma once

#include "fractal/Fractal.h"
#include "render/ColorRule.h"
#include "render/PictureGrid.h"
#include "render/RowSink.h"
#include "viewport/Viewport.h"

#include <string>

struct RenderOptions {
    // Threads that compute rows; 0 means one per CPU the process may use.
    int threads = 0;
    // false draws with the plain per-pixel loop.
    bool fast = true;
    // true hands the rows over with their smooth fractions
    // (IRowSink::TakeSmoothRow); false, the counts alone, and nothing of
    // the fractions is computed.
    bool smooth = false;
};

// The view as decimal texts of any length, for a renderer that needs more
// digits than the double viewport holds; an empty text stands for the
// viewport's own double.
struct ExactView {
    std::string x;
    std::string y;
    std::string size;
};

struct PictureRequest {
    PictureRequest(CFractal& fractal, const Viewport& viewport, const PictureGrid& grid, const ColorRule& color)
        : fractal(fractal), viewport(viewport), grid(grid), color(color),
          iterationLimit(fractal.GetIterationLimit())
    {
    }

    // The kind, bound, constant and formula (ConfigureFractal). The
    // renderer leaves its engine as the plain loop's last pixel leaves it.
    CFractal& fractal;
    Viewport viewport;
    PictureGrid grid;
    // The rule the sink colours the counts with.
    ColorRule color;
    // Steps before a point counts as not escaping, the iterator's own
    // unless the caller sets another; the renderers draw with this one.
    // One outside CFractal::IsIterationLimit is refused.
    int iterationLimit;
    RenderOptions options;
    // Deep zoom on lets a view below the double's resolution go to the
    // deep renderer (deep/DeepRender.h), which reads the exact view.
    bool deepZoom = false;
    ExactView exact;
};

enum class RenderOutcome {
    Complete,  // every row of the grid went to the sink
    Stopped,   // the observer asked to stop
    Refused,   // the request cannot be drawn (an iteration limit out of range)
};

// Draws the picture: the observer's BeginPicture, every row of the grid in
// order (each to the sink, then RowDone), EndPicture. With options.fast
// the fast renderer on every core, otherwise the plain loop; the counts
// are those of RenderPicturePlain either way.
RenderOutcome RenderPicture(const PictureRequest& request, IRowSink& sink, IRenderObserver& observer);
