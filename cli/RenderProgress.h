// The progress of a long render on the terminal, in place of the window's
// status bar: zentavo-render's observer of the picture.
#pragma once

#include <functional>
#include <ostream>

#include "render/RowSink.h"

// Shows "Please wait while drawing the fractal: 42%" on one terminal line
// once a render has taken more than a second, and ends the line at the
// picture's end. Does nothing when disabled (stderr is no terminal).
class CRenderProgress : public IRenderObserver {
public:
    // clock: seconds from any fixed point; empty means the steady clock.
    CRenderProgress(std::ostream& err, bool bEnabled, std::function<double()> clock = {});

    void Start(const char* text, int rowCount);
    void Row(int row);
    void Finish();

    void BeginPicture(int rows) override { Start(STATUS_DRAWING, rows); }
    void RowDone(int row) override { Row(row); }
    void EndPicture() override { Finish(); }

private:
    double Now() const;

    std::ostream& m_Err;
    bool m_bEnabled;
    std::function<double()> m_Clock;
    const char* m_Text = "";
    int m_nRowCount = 0;
    double m_dStart = 0.0;
    double m_dLastShown = 0.0;
    bool m_bShown = false;
};
