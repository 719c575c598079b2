// A poster of the current view written into a file of the user's choosing,
// as the window's Export Poster makes it: the same file, byte for byte, as
// zentavo-render's for the same settings, size, pixel shape and format.
#pragma once

#include <string>

#include "fractal/FractalSettings.h"
#include "picture/PictureFormat.h"
#include "render/PictureRequest.h"
#include "render/RowSink.h"
#include "render/ViewText.h"

struct PosterExport {
    // The settings the poster is drawn with; its centre and size are
    // `viewport`'s and the exact view's, which may be ahead of the
    // settings' own.
    FractalSettings settings;
    Viewport viewport;
    ExactView exact;
    PosterSize size;
    // The screen the view is shown on, which a PNG image's view text
    // carries beside the poster's own size.
    ScreenMetrics screen;
    PictureFormat format = PictureFormat::Png;
    std::string path;
    int threads = 0;  // 0: one per CPU the process may use
};

enum class PosterExportOutcome {
    Written,
    Stopped,  // the observer asked; nothing was written
    Failed,   // the reason in the text; nothing was written
};

struct PosterExportResult {
    PosterExportOutcome outcome = PosterExportOutcome::Failed;
    std::string failure;  // one line, for Failed
};

// Draws the poster into job.path, whole or not at all: a stopped or failed
// export leaves the file that was there, or none. The observer is that of
// the renderer, called from this thread and, for ShouldStop and BlockBegun,
// from the renderer's.
PosterExportResult ExportPoster(const PosterExport& job, IRenderObserver& observer);
