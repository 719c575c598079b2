// The progress of a long render on the terminal, in place of the window's
// status bar: zentavo-render's observer of the picture.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "render/RowSink.h"

// Shows "Please wait while drawing the fractal: 42%" on one terminal line
// once a render has taken more than a second, and ends the line at the
// picture's end. Does nothing when disabled (stderr is no terminal). A
// long render (a poster) shows a bar, its rate and the time left beside:
// "...: 42% [########            ] 12.5 Mpixel/s, 1:23 left". A deep
// picture shows its stages before its rows, in the same place and after
// the same second: "...: reference orbit 42%", "...: approximation table
// 42%"; its last line tells the pixels the glitch test drew again.
class CRenderProgress : public IRenderObserver {
public:
    // clock: seconds from any fixed point; empty means the steady clock.
    CRenderProgress(std::ostream& err, bool bEnabled, std::function<double()> clock = {});

    void Start(const char* text, int rowCount);
    // The bar, rate and time left, for rows of `columns` pixels.
    void ShowBar(long long columns) { m_nColumns = columns; }
    void Row(int row);
    void Finish();

    void BeginPicture(int rows) override { Start(STATUS_DRAWING, rows); }
    void RowDone(int row) override { Row(row); }
    void EndPicture() override { Finish(); }
    void Stage(RenderStage stage, long long done, long long total) override;

private:
    double Now() const;
    std::string Bar(int row, double now) const;
    // Shows `line` in place of the last one, covering a longer stage line.
    void Show(const std::string& line);

    std::ostream& m_Err;
    bool m_bEnabled;
    std::function<double()> m_Clock;
    const char* m_Text = "";
    int m_nRowCount = 0;
    long long m_nColumns = 0;  // 0: no bar
    double m_dStart = 0.0;
    double m_dLastShown = 0.0;
    bool m_bShown = false;
    std::size_t m_nStageLength = 0;  // of the stage line last shown, 0 after a row's
    long long m_nGlitches = 0;
};
