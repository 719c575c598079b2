// Where zentavo-render draws: a pixel buffer in place of the window, with
// the progress of a long render on the terminal in place of the status bar.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "picture/RowStream.h"
#include "render/Renderer.h"

// Shows "Please wait while drawing the fractal: 42%" on one terminal line
// once a render has taken more than a second, and ends the line at
// "Ready". Does nothing when disabled (stderr is no terminal).
class CRenderProgress {
public:
    // clock: seconds from any fixed point; empty means the steady clock.
    CRenderProgress(std::ostream& err, bool bEnabled, std::function<double()> clock = {});

    void Start(const char* text, int rowCount);
    void Row(int row);
    void Finish();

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

class CPictureSink : public IPixelSink {
public:
    // extent: the picture the drawing loop will draw (MeasurePicture).
    CPictureSink(const ScreenMetrics& metrics, const GridExtent& extent, CRenderProgress& progress);

    ScreenMetrics GetScreenMetrics() override { return m_Metrics; }
    void SetStatusText(const char* text) override;
    void ShowCursor(bool) override {}
    void SetPixel(int column, int row, uint32_t colorref) override;
    void SetRow(int row, const uint32_t* colorrefs, int count) override;

    // The picture: as many columns and rows as the grid had, top row first,
    // each pixel a word 0x00RRGGBB. Both sizes are 0 when nothing was drawn.
    int Width() const { return m_nUsedColumns; }
    int Height() const { return m_nUsedRows; }
    const uint32_t* Pixels() const { return m_Pixels.data(); }
    std::size_t Stride() const { return static_cast<std::size_t>(m_nColumns); }

private:
    ScreenMetrics m_Metrics;
    CRenderProgress& m_Progress;
    void NoteRow(int row);

    int m_nColumns = 0;
    int m_nRows = 0;
    int m_nUsedColumns = 0;
    int m_nUsedRows = 0;
    int m_nLastRow = -1;
    std::vector<uint32_t> m_Pixels;
};

// The same picture written into its file as the rows come, so that the
// process holds a band of rows, never the picture (BitmapStream.h,
// PngStream.h).
class CStreamingPictureSink : public IPixelSink {
public:
    CStreamingPictureSink(const ScreenMetrics& metrics, const GridExtent& extent, CRenderProgress& progress,
                          IRowStream& stream);

    ScreenMetrics GetScreenMetrics() override { return m_Metrics; }
    void SetStatusText(const char* text) override;
    void ShowCursor(bool) override {}
    void SetPixel(int column, int row, uint32_t colorref) override;
    void SetRow(int row, const uint32_t* colorrefs, int count) override;

private:
    ScreenMetrics m_Metrics;
    CRenderProgress& m_Progress;
    IRowStream& m_Stream;
    int m_nColumns = 0;
    int m_nRows = 0;
    int m_nBytesPerPixel = 4;
    int m_nLastRow = -1;
};
