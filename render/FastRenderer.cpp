// The grid's coordinates are those of the plain loop, computed once for
// all rows (x) and, for the repeated additions, all columns (y). Where the additions
// stop moving, the remaining columns (rows) repeat the last point, so they
// are copied, not computed again.
#include "render/FastRenderer.h"

#include <algorithm>
#include <memory>
#include <new>

#include "render/Cpus.h"
#include "render/EscapeThreshold.h"
#include "render/FastKernels.h"
#include "render/FormulaJit.h"
#include "render/Renderer.h"
#include "render/RowPipeline.h"
#include "render/SmoothFraction.h"
#include "render/WorkerPool.h"

namespace {

// The rows by the kernels; the rows the sink has taken go to `delivered`.
RowsDrawn DrawWithKernels(const PictureRequest& request, IRowSink& sink, IRenderObserver& observer, int* delivered)
{
    *delivered = 0;
    CFractal& fractal = request.fractal;
    KernelPicture picture;
    try {
        const PictureGrid& grid = request.grid;
        picture.xs = GridAxis(grid.left, grid.dx, grid.columns, grid.steps);
        // A Multiplied row's y is computed when the row is, so that the
        // memory stays that of the rows in flight however tall the picture.
        if (grid.steps == GridSteps::Added)
            picture.ys = GridAxis(grid.top, grid.dy, grid.rows, grid.steps);
    } catch (const std::bad_alloc&) {
        return RowsDrawn::NoMemory;
    }
    picture.top = request.grid.top;
    picture.dy = request.grid.dy;
    picture.firstRow = request.grid.firstRow;
    picture.columns = static_cast<int>(picture.xs.size());
    picture.rows = request.grid.rows > 0 ? request.grid.rows : 0;
    if (picture.columns == 0 || picture.rows == 0) {
        // Rows without columns are still rows of the grid.
        for (int row = 0; row < picture.rows; ++row) {
            if (observer.ShouldStop())
                return RowsDrawn::Stopped;
            if (request.options.smooth)
                sink.TakeSmoothRow(row, nullptr, nullptr, 0);
            else
                sink.TakeRow(row, nullptr, 0);
            *delivered = row + 1;
            observer.RowDone(row);
        }
        return RowsDrawn::All;
    }
    // Only additions stay stuck once they repeat a value.
    const bool added = request.grid.steps == GridSteps::Added;
    picture.distinctColumns = added ? DistinctPrefix(picture.xs) : picture.columns;
    picture.distinctRows = added ? DistinctPrefix(picture.ys) : picture.rows;
    picture.kernel = SelectRowKernel();
    picture.blockColumns = BlockColumns(request.iterationLimit);
    std::unique_ptr<BatchProgram> program;
    FormulaCodePtr code;
    RowTask& task = picture.base;
    task.type = fractal.GetType();
    task.xs = picture.xs.data();
    task.n = picture.distinctColumns;
    task.constant = fractal.m_Constant;
    task.threshold = EscapeThreshold(fractal.m_Bound);
    task.limit = request.iterationLimit;
    picture.smooth = request.options.smooth;
    picture.fractions = picture.smooth && NoSmoothFractionReason(fractal) == nullptr;
    picture.pointIsC = !IsJuliaKind(task.type);
    picture.bound = fractal.m_Bound;
    if (IsGenericKind(task.type)) {
        program.reset(new (std::nothrow) BatchProgram);
        if (!program)
            return RowsDrawn::NoMemory;
        BuildBatchProgram(fractal.m_Engine, *program);
        task.program = program.get();
        // Once per picture; without code the kernels run the program.
        code = CompileFormula(*program);
        task.code = code.get();
        if (code)
            picture.kernel = IterateFormulaRow;
    }
    int threads = request.options.threads;
    if (threads <= 0)
        threads = UsableCpuCount();
    threads = std::min(threads, MAX_RENDER_THREADS);
    const RowsDrawn drawn = DrawKernelRows(picture, sink, observer, threads, delivered);
    if (drawn == RowsDrawn::All) {
        // Leave the engine as the plain loop leaves it: its variables
        // and run state are those of the last pixel's iteration.
        fractal.Iterate(CComplex(picture.xs.back(), RowY(picture, picture.rows - 1)), task.limit);
    }
    return drawn;
}

} // namespace

RenderOutcome RenderPictureFast(const PictureRequest& request, IRowSink& sink, IRenderObserver& observer)
{
    if (!CFractal::IsIterationLimit(request.iterationLimit))
        return RenderOutcome::Refused;
    observer.BeginPicture(request.grid.rows);
    int delivered = 0;
    RenderOutcome outcome = RenderOutcome::Complete;
    switch (DrawWithKernels(request, sink, observer, &delivered)) {
    case RowsDrawn::All:
        break;
    case RowsDrawn::Stopped:
        outcome = RenderOutcome::Stopped;
        break;
    case RowsDrawn::NoMemory:
        // The plain loop, which needs only a row, draws the rest.
        outcome = RenderPicturePlainFrom(request, delivered, sink, observer);
        break;
    }
    observer.EndPicture();
    return outcome;
}
