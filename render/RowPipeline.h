// The rows of the fast renderer: computed by worker threads, handed to the
// sink in order from the calling thread only (sinks are not thread-safe,
// and the picture still appears from the top down).
#pragma once

#include <vector>

#include "render/FastKernels.h"
#include "render/PictureGrid.h"
#include "render/RowSink.h"

// A picture as the kernels compute it.
struct KernelPicture {
    std::vector<double> xs;
    // Every row's y for an Added grid; empty for a Multiplied one, whose
    // rows lie at GridCoordinate(top, dy, firstRow + row).
    std::vector<double> ys;
    double top = 0.0;
    double dy = 0.0;
    long long firstRow = 0;  // the grid's
    int columns = 0;        // xs.size()
    int rows = 0;
    // The columns (rows) past these repeat the last point: the additions
    // of the grid got stuck there, so they are copied, not computed again.
    int distinctColumns = 0;
    int distinctRows = 0;
    RowTask base;           // everything but the row's y
    RowKernelFn kernel = nullptr;
    // The most columns of a row computed as one block of work, between two
    // looks at the observer's ShouldStop; BlockColumns' for the limit.
    int blockColumns = 1 << 16;
    // Rows go to the sink with their smooth fractions (TakeSmoothRow);
    // worked out from each escaped point's last z where `fractions` says
    // the fractal has them, else all 0. The orbit's c is the point where
    // pointIsC, else base.constant; bound is the fractal's.
    bool smooth = false;
    bool fractions = false;
    bool pointIsC = true;
    double bound = 0.0;
};

// The columns of a block at an iteration limit: few enough that a block of
// points that never escape ends within a few milliseconds, so that a
// picture stops soon after it is asked to.
int BlockColumns(int iterationLimit);

// The y of a row of the picture.
inline double RowY(const KernelPicture& picture, int row)
{
    return picture.ys.empty() ? GridCoordinate(picture.top, picture.dy, picture.firstRow + row) : picture.ys[static_cast<std::size_t>(row)];
}

enum class RowsDrawn {
    All,
    Stopped,   // the observer asked to stop
    NoMemory,  // the memory for the rows was not there
};

// Every row of the picture to the sink, each followed by the observer's
// RowDone, on up to `threads` threads (the caller's included). The
// observer's ShouldStop is asked before each row is handed over and before
// each block begins, on the thread that would compute it; once it has said
// true, no block begins and no row is handed over. `delivered`
// receives the rows the sink has taken, also when the memory ran out
// midway. An exception of the sink leaves once no worker runs any more.
RowsDrawn DrawKernelRows(const KernelPicture& picture, IRowSink& sink, IRenderObserver& observer, int threads,
    int* delivered);
