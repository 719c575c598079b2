/*
 * Draws a poster straight into its destination file and turns every way that can end into one
 * outcome with a one-line reason. The formula, the grid and the bitmap size are checked before a
 * file is begun. Rows then go from the renderer through the sink to the picture stream and on to
 * the whole-file writer. The stream must be finished before the file is committed; a return before
 * the commit leaves the destination as it was.
 */
#include "poster/PosterExport.h"

#include <memory>
#include <new>

#include "deep/DeepRender.h"
#include "expr/ExpressionEngine.h"
#include "fractal/Fractal.h"
#include "picture/BitmapFormat.h"
#include "picture/PictureStream.h"
#include "picture/PngFile.h"
#include "picture/WholeFile.h"
#include "poster/PictureSink.h"
#include "render/Cpus.h"

namespace {

PosterExportResult Failed(const std::string& text)
{
    return {PosterExportOutcome::Failed, text};
}

PosterExportResult Draw(const PosterExport& job, IRenderObserver& observer)
{
    auto fractal = std::make_unique<CFractal>();
    DefineIteratorVariables(fractal->m_Engine);
    const int compiled = ConfigureFractal(*fractal, job.settings);
    if (compiled != ERR_NONE)
        return Failed("The formula \"" + job.settings.Function + "\" does not compile: " + ErrorMessage(compiled));
    const PictureGrid grid = PosterPictureGrid(job.viewport, job.size.columns, job.size.rows, job.size.pixels);
    if (!GridIsDrawable(grid))
        return Failed("The view gives no picture of " + std::to_string(job.size.columns) + "x"
                      + std::to_string(job.size.rows) + " pixels (every point must be a finite number).");
    // The bitmap's 32-bit size fields, as zentavo-render refuses it.
    constexpr unsigned BITS = 32;
    // At 32 bits, 40000x30000 pixels take 4.8 billion bytes, more than a 32-bit size can count.
    if (job.format == PictureFormat::Bitmap
        && BitmapFileBytes(grid.columns, grid.rows, BITS) > MAX_BITMAP_FILE_BYTES)
        return Failed("A bitmap of " + std::to_string(grid.columns) + "x" + std::to_string(grid.rows)
                      + " pixels would be more than a bitmap file can hold; a PNG image can be that large.");

    PictureRequest request{*fractal, job.viewport, grid, ColorRule{job.settings.Color}};
    request.options.threads = job.threads;
    request.iterationLimit = job.settings.Iterations;
    request.deepZoom = job.settings.DeepZoom;
    request.exact = job.exact;

    std::string failure;
    // Keeps only the first failure, the one nearest the cause. The lambda holds a reference to
    // `failure`, which is declared before the file and the stream and so outlives both.
    const BitmapReport report = [&failure](const BitmapFailure& what) {
        if (failure.empty()) {
            failure = "Cannot write " + (what.path.empty() ? std::string("the picture") : what.path);
            if (!what.reason.empty())
                failure += ": " + what.reason;
            failure += ".";
        }
    };
    CWholeFile file;
    if (!file.Begin(job.path, ExistingFile::Replace, report))
        return Failed(failure);
    CPictureStream stream(file, report);
    // The view text must describe the view that is drawn, so the exact texts replace the settings'
    // own in a copy.
    FractalSettings drawn = job.settings;
    drawn.ExactX = job.exact.x;
    drawn.ExactY = job.exact.y;
    drawn.ExactSize = job.exact.size;
    const std::vector<PngText> texts =
        job.format == PictureFormat::Png ? PictureTexts(FormatViewText(drawn, job.viewport, job.screen, job.size))
                                         : std::vector<PngText>();
    PngChoices png;
    png.bPieces = true;
    png.threads = job.threads > 0 ? job.threads : UsableCpuCount();
    if (!stream.Begin(job.format, grid.columns, grid.rows, BITS, texts, png))
        return Failed(failure);
    // The sink asks the stream for its bytes per pixel when constructed, so the stream must have
    // begun by now.
    CStreamingPictureSink sink(request.color, grid.columns, stream);
    switch (RenderAnyDepth(request, sink, observer)) {
    case RenderOutcome::Stopped:
        return {PosterExportOutcome::Stopped, {}};
    case RenderOutcome::Refused:
        return Failed("The renderer cannot draw this view (its iteration limit or its exact texts).");
    case RenderOutcome::Complete:
        break;
    }
    // A failed finish skips the commit, so an incomplete picture never takes the name. The general
    // text covers a failure that reported nothing.
    if (!stream.Finish() || !file.Commit())
        return Failed(failure.empty() ? "The picture could not be written to " + job.path + "." : failure);
    return {PosterExportOutcome::Written, {}};
}

} // namespace

PosterExportResult ExportPoster(const PosterExport& job, IRenderObserver& observer)
{
    try {
        // Unwinding destroys Draw's locals before the handler runs, which gives up the uncommitted
        // file. Other exceptions pass to the caller.
        return Draw(job, observer);
    } catch (const std::bad_alloc&) {
        return Failed("There is not enough memory for the poster; nothing was written.");
    }
}
