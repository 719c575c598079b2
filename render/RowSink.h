// Where a picture's rows go, and who watches it being drawn. A renderer
// asks nothing of its sink but to take rows; the progress, the stop and
// whatever a caller shows meanwhile (status texts, a hidden cursor, a
// percentage) go through the observer. The sink and most of the observer
// are called only from the thread that asked for the picture; ShouldStop
// and BlockBegun come from whichever thread computes, so an observer
// answers them from atomics.
#pragma once

// The texts the window's status pane and zentavo-render's progress show
// while a picture is drawn and once it is done.
inline constexpr const char* STATUS_DRAWING = "Please wait while drawing the fractal";
inline constexpr const char* STATUS_READY = "Ready";

class IRowSink {
public:
    virtual ~IRowSink() = default;
    // Row `row` of the grid (0 the top; rows come from the top down, each
    // once): `columns` escape counts, 0 to 199, or -1 for a point that did
    // not escape.
    virtual void TakeRow(int row, const int* counts, int columns) = 0;
    // The same row with each pixel's smooth fraction beside its count
    // (render/SmoothFraction.h): 0 <= fraction < 1, 0 for -1 and for every
    // pixel of a fractal without fractions. A renderer asked for them
    // (RenderOptions::smooth) hands every row over this way; a sink with no
    // use for them takes the counts alone.
    virtual void TakeSmoothRow(int row, const int* counts, const float* fractions, int columns)
    {
        (void)fractions;
        TakeRow(row, counts, columns);
    }
};

// What a renderer does before and between its rows, for a progress line.
enum class RenderStage {
    Reference,  // the reference orbit of a deep picture
    Table,      // the table of approximations that skip steps
    Glitches,   // pixels drawn again in a wider type (done: how many)
};

class IRenderObserver {
public:
    virtual ~IRenderObserver() = default;
    // Before anything else, also for a picture without pixels.
    virtual void BeginPicture(int rows) { (void)rows; }
    // After the sink has taken the row.
    virtual void RowDone(int row) { (void)row; }
    // Asked before each row is handed over and before each block of work
    // (a row, or a piece of a long one) begins, from any of the renderer's
    // threads at once; true ends the picture there, and no block begins
    // after a true answer.
    virtual bool ShouldStop() { return false; }
    // Right after ShouldStop said false and before the block of row `row`
    // is computed, on the thread that computes it; any thread at once.
    virtual void BlockBegun(int row) { (void)row; }
    // Progress of a stage: `done` of `total` (0 when not known).
    virtual void Stage(RenderStage stage, long long done, long long total)
    {
        (void)stage;
        (void)done;
        (void)total;
    }
    // Once the last row is done or the picture stopped; not when the sink
    // threw.
    virtual void EndPicture() {}
};
