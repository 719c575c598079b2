// Where a picture's rows go, and who watches it being drawn. A renderer
// asks nothing of its sink but to take rows; the progress, the stop and
// whatever a caller shows meanwhile (status texts, a hidden cursor, a
// percentage) go through the observer. Both are called only from the
// thread that asked for the picture, so neither needs locking.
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
};

class IRenderObserver {
public:
    virtual ~IRenderObserver() = default;
    // Before anything else, also for a picture without pixels.
    virtual void BeginPicture(int rows) { (void)rows; }
    // After the sink has taken the row.
    virtual void RowDone(int row) { (void)row; }
    // Asked before each row; true ends the picture there.
    virtual bool ShouldStop() { return false; }
    // Once the last row is done or the picture stopped; not when the sink
    // threw.
    virtual void EndPicture() {}
};
