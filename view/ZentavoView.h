// CZentavoView: the main frame's single view. It owns the CFractal, keeps
// its own viewport, draws the picture through the core renderer when a
// Draw, Redraw or zoom request is pending, serves the Fractal menu's
// navigation commands and the click, and saves the picture as a bitmap
// file or a PNG image.
//
// The picture lives in an image that backs the widget: a repaint without a
// pending request shows that image again, so covering, uncovering and
// resizing the window never lose it. The grid is derived from the screen
// (or from fixed metrics), never from the widget's size, and counts device
// pixels: on a scaled screen one grid pixel is one device pixel, and clicks
// are mapped through the same scale.
#pragma once

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "deep/Precise.h"
#include "expr/Complex.h"
#include "fractal/Fractal.h"
#include "fractal/FractalSettings.h"
#include "render/PictureGrid.h"
#include "render/PictureRequest.h"
#include "view/PictureDrawing.h"
#include "view/PointerGesture.h"
#include "viewport/ViewportHistory.h"

class CPosterExportRun;
class QDialog;
class IProfile;
class QMouseEvent;
class QKeyEvent;
class QPaintEvent;
class QWheelEvent;

inline constexpr const char* STATUS_SAVING = "Please wait while saving the fractal";

class CZentavoView : public QWidget {
    Q_OBJECT

public:
    // The profile is the one the Settings and Saving Mode commands write;
    // it must outlive the view.
    explicit CZentavoView(IProfile& profile, QWidget* parent = nullptr);
    ~CZentavoView() override;

    // Where the status texts go (the frame's message pane). Without one,
    // the texts are only remembered (StatusText()). The wait texts come at
    // the start of work that gives no control back to the event loop, and
    // outside any paint event: a handler that wants them seen repaints its
    // pane at once.
    using StatusTextHandler = std::function<void(const QString& text)>;
    void SetStatusTextHandler(StatusTextHandler handler);
    const QString& StatusText() const { return m_strStatusText; }

    // Fixed screen metrics in device pixels (a command line's --screen, and
    // tests); std::nullopt goes back to the primary screen.
    void SetFixedScreenMetrics(std::optional<ScreenMetrics> metrics);
    // The metrics the grid is derived from, in device pixels: the fixed
    // ones, or the primary screen's available area less the title bar.
    ScreenMetrics GetScreenMetrics() const;

    // The picture as it stands (grid-sized; may be null before any draw).
    const QImage& Picture() const { return m_Picture; }
    // Its samples' counts (empty before any draw).
    const CPictureSamples& Samples() const { return m_Samples; }
    // Colours the picture shown again from its counts with the settings'
    // colours, and repaints it: no iteration.
    void RecolourPicture();
    // Whether a picture is being drawn off the user-interface thread
    // (PictureDrawing.h's DrawsInBackground), or waits for the one being
    // stopped to give the threads back. The picture shown stays until it is
    // ready; a new move, Redraw, Draw, a Settings OK or Escape stops it.
    bool IsDrawing() const { return m_Drawing.picture != nullptr; }
    // Sees every block and row of the pictures drawn off the user-interface
    // thread from the drawing's threads (tests); null for none. It must
    // outlive those pictures.
    void SetDrawingWatch(IRenderObserver* watch) { m_pDrawingWatch = watch; }

    // A picture with more pixels than this is not drawn: the previous one
    // stays, with its viewport, and a message says why. MAX_PICTURE_PIXELS
    // unless changed (tests use small pictures).
    void SetMaxPicturePixels(long long pixels) { m_nMaxPicturePixels = pixels; }
    // How a new picture's image is made; a null image means there was no
    // memory for it, which is handled as above. Empty: a QImage of that size
    // (tests stand in for a full memory).
    using PictureAllocator = ::PictureAllocator;
    void SetPictureAllocator(PictureAllocator allocator) { m_PictureAllocator = std::move(allocator); }

    // Where the text of the pointer's pane goes: the plane point under the
    // pointer and the size, or an empty text when the pointer is off the
    // picture. It follows the pointer and every change of the viewport.
    using PointerTextHandler = std::function<void(const QString& text)>;
    void SetPointerTextHandler(PointerTextHandler handler);
    const QString& PointerText() const { return m_strPointerText; }

    // The clock that tells the notches of one wheel run apart from the next
    // (seconds); an empty one is the steady clock.
    void SetHistoryClock(CViewportHistory::Clock clock);
    // The view as exact numbers. With deep zoom on, a view below the line
    // where the double still resolves the pixel step (deep/DepthLine.h) is
    // moved in these, at its own precision, and m_Viewport holds their
    // nearest doubles; above the line the moves are the doubles' own, and
    // this is m_Viewport exactly. Exact numbers left behind by a change of
    // m_Viewport that did not go through them no longer stand for the view.
    PreciseViewport ExactViewport() const;
    // The exact view as the picture request takes it: with deep zoom on,
    // each part's shortest text, which reads back as the same number at the
    // view's precision; empty texts (the doubles) with it off.
    ExactView ExactViewTexts() const;
    // The view text of the picture shown (render/ViewText.h), as Copy View
    // and a saved PNG image carry it: while another picture is drawn off
    // the user-interface thread, still the one on the screen, with the
    // settings it was drawn with.
    std::string ShownViewText() const;
    bool CanGoBack() const { return m_History.CanGoBack(); }
    bool CanGoForward() const { return m_History.CanGoForward(); }

    // The view's commands, named after their menu paths; the main window's
    // command table gives their identifiers, menu items and keys.
    void OnFractalDraw();
    void OnFractalRedraw();
    void OnFractalZoomin();
    void OnFractalZoomout();
    void OnFractalResetzoom();
    void OnFractalAcquirepoint();
    void OnFractalSettings();
    void OnSettingsSavingmode();
    void OnFileSave();
    // The viewport before the last move, and back again; each draws the
    // viewport it goes to and changes nothing else.
    void OnFractalBack();          // also the mouse's back button
    void OnFractalForward();       // also the mouse's forward button
    // Deep zoom on or off, in the settings and the profile; nothing is
    // drawn until the next Draw, Redraw or move.
    void OnFractalDeepzoom();
    // The Location dialog; on OK its view is drawn, as Draw draws the
    // settings' view.
    void OnFractalLocation();
    // The view text of the picture shown (render/ViewText.h) to the
    // clipboard; and the centre and size of one from the clipboard, taken
    // as a zoom takes its view: one Back step, the settings and the
    // profile left alone. A text that is no view is told and changes
    // nothing.
    void OnFractalCopyview();
    void OnFractalPasteview();
    // The Colours dialog: its changes show on the picture at once, coloured
    // again from the counts; OK stores them in the profile and draws the
    // picture again for a new anti-aliasing factor; Cancel puts the
    // picture's colours back.
    void OnSettingsColours();
    // Palette cycling on or off: the offset moves one stop a second,
    // smoothly, until the item is chosen again or the view moves or draws.
    void OnSettingsCyclecolours();
    bool IsCycling() const { return m_CycleTimer.isActive(); }
    // The clock of the cycling (seconds); an empty one is the steady clock.
    using CycleClock = std::function<double()>;
    void SetCycleClock(CycleClock clock) { m_CycleClock = std::move(clock); }
    // Picks the Colours dialog's palette file in place of the file dialog
    // (tests); empty for the file dialog.
    void SetPaletteFileChooser(std::function<QString(QWidget*)> chooser) { m_PaletteFileChooser = std::move(chooser); }
    // The Export Poster dialog, then the poster of the current view drawn
    // into its file off the user-interface thread, with its progress and a
    // Cancel in a window of its own; the pixel shape chosen is the
    // setting's. One export at a time.
    void OnFileExportposter();
    // The export under way or last ended, none before the first.
    CPosterExportRun* PosterExportRun() const { return m_pPosterExport.get(); }
    // The Export Zoom Video dialog, then the zoom from the current view to
    // the one it names drawn and encoded off the user-interface thread, as
    // the poster is; in a build without the video layer, a message says so.
    void OnFileExportvideo();
    // The video export under way or last ended (view/ExportVideoRun.h), a
    // child of the view; none before the first.
    QDialog* VideoExportRun() const { return m_pVideoExport; }
    // Escape over the view: disarms Zoom In, Zoom Out and Acquire Point.
    void OnCancelMode();
    // Escape over the view while a picture is drawn off the user-interface
    // thread: stops it, and the view goes back to the picture shown; false
    // when none was being drawn.
    bool OnStopDrawing();

    // The paint handler: draws the picture into the backing image when a
    // request is pending, then clears both requests.
    void OnDraw();
    // A left click at device pixel (x, y) of the client area.
    void OnLButtonDown(int x, int y);
    // `notches` turns of the wheel (forward positive) with the pointer at
    // device pixel (x, y): each zooms around the point under the pointer by
    // Percentage / 100 in doubles, which keeps that point where it is.
    void OnMouseWheel(int x, int y, int notches);

    int m_bAcquirePoint;
    CComplex m_AcquiredPoint;
    CFractal m_Fractal;
    // The viewport; m_XPos, m_YPos and m_Size name its centre and size.
    Viewport m_Viewport;
    double& m_XPos = m_Viewport.x;
    double& m_YPos = m_Viewport.y;
    double& m_Size = m_Viewport.size;
    int m_bDrawPending;
    int m_bZoomPending;
    int m_nZoomMode;  // 0 none, 1 zoom in, 2 zoom out

signals:
    // Back or Forward may have become possible or impossible.
    void HistoryChanged();
    // Palette cycling started or stopped.
    void CyclingChanged(bool bCycling);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void TakeOverSettings();
    // The cross-hair over the picture while a mode waits for its click.
    void ShowArmedCursor();
    // The grid of the screen metrics, as the moves see it.
    GridHalves Grid() const;
    // The view is now `view`: its exact numbers and its nearest doubles.
    void SetExactViewport(const PreciseViewport& view);
    // Whether a move from the view now is made in exact numbers: deep zoom
    // on and the view below the line.
    bool MovesExactly() const;
    // What the pointer's pane says in place of the point after a move.
    void UpdatePaneNotice();
    // After a move from `before`: the history and the pointer's pane.
    void MovedFrom(const PreciseViewport& before, ViewportMove move);
    // Shows the viewport a Back or Forward step gave (nothing when the
    // history had none that way).
    void GoToHistoryStep(const std::optional<PreciseViewport>& target);
    // The move of the viewport by a pan of the pointer; false when the grid
    // has no extent to map it.
    bool PanBy(QPoint shift);
    void UpdatePointerText();
    // The repaint request of Draw, Redraw and a zoom click.
    void RequestRepaint();
    void SetStatusText(const QString& text);
    double DeviceScale() const;
    // A move that cannot be shown: the viewport goes back to the picture
    // still shown, so that a click means the point it is on.
    void KeepShownView();
    // Draws the request off the user-interface thread, once the picture
    // being drawn there has stopped.
    void DrawInBackground(const PictureRequestFor& request, const ScreenMetrics& metrics, int factor);
    // Room in `samples` for the grid's samples of `factor` a side, or the
    // message that says why not.
    QString PrepareSamples(CPictureSamples& samples, const PictureGrid& grid, int factor) const;
    // The grid of the samples' pixels, for the image.
    static PictureGrid PixelGrid(const CPictureSamples& samples);
    void StartDrawing();
    void DrawingEnded(unsigned drawing);
    // Stops the picture being drawn off the user-interface thread and waits
    // for its threads, and drops the one waiting.
    void StopBackgroundDrawing();
    void ShowDrawingProgress();
    void StopCycling();
    void CycleStep();
    double CycleNow() const;

    IProfile& m_Profile;
    std::unique_ptr<CPosterExportRun> m_pPosterExport;
    QDialog* m_pVideoExport = nullptr;
    int m_nLastVideoWidth = 0;
    int m_nLastVideoHeight = 0;
    std::string m_strLastVideoFile;
    // The last poster's choices, offered again by the next.
    int m_nLastPosterWidth = 0;
    int m_nLastPosterHeight = 0;
    int m_nLastPosterFormat = 0;
    std::string m_strLastPosterFile;
    StatusTextHandler m_StatusTextHandler;
    QString m_strStatusText;
    std::optional<ScreenMetrics> m_FixedMetrics;
    QImage m_Picture;
    CPictureSamples m_Samples;  // m_Picture's counts
    long long m_nMaxPicturePixels = MAX_PICTURE_PIXELS;
    PictureAllocator m_PictureAllocator;
    std::optional<Viewport> m_DrawnViewport;  // the viewport m_Picture shows
    std::optional<PreciseViewport> m_DrawnExactViewport;  // to its last digit
    std::optional<ScreenMetrics> m_DrawnScreen;  // and the screen its grid was made for
    std::optional<FractalSettings> m_DrawnSettings;  // and the settings it was drawn with
    // The folder of the last picture saved, where the save dialog opens;
    // empty before the first save (the dialog then opens in the current folder).
    QString m_strLastSaveFolder;
    bool m_bInOnDraw = false;

    // The view's exact numbers, while m_Viewport is their doubles.
    std::optional<PreciseViewport> m_ExactViewport;
    // Every step exact: a deep view comes back to its last digit.
    CBasicViewportHistory<CPrecise> m_History;
    // What the pointer's pane says in place of the point until the next
    // move (that Deep Zoom goes further, or does not cover the formula);
    // empty for nothing.
    QString m_strPaneNotice;
    // A picture drawn off the user-interface thread and the screen its grid
    // is made for.
    struct BackgroundDrawing {
        std::unique_ptr<CBackgroundPicture> picture;
        ScreenMetrics screen;
        std::optional<PreciseViewport> exact;  // its view to the last digit
        FractalSettings settings;  // the settings it is drawn with
        unsigned number = 0;  // tells its end from that of one dropped before
    };
    BackgroundDrawing m_Drawing;      // running, or stopped and ending
    BackgroundDrawing m_NextDrawing;  // asked for while m_Drawing ends
    unsigned m_nDrawings = 0;
    QTimer m_ProgressTimer;
    IRenderObserver* m_pDrawingWatch = nullptr;

    QTimer m_CycleTimer;
    CycleClock m_CycleClock;
    double m_dCycleStart = 0.0;   // the clock when cycling started
    double m_dCycleOffset = 0.0;  // and the offset then
    std::function<QString(QWidget*)> m_PaletteFileChooser;

    CPointerGesture m_Pointer;
    PointerTextHandler m_PointerTextHandler;
    QString m_strPointerText;
};
