// CZentavoView: the main frame's single view. It owns the CFractal, keeps
// its own viewport, draws the picture through the core renderer when a
// Draw, Redraw or zoom request is pending, serves the Fractal menu's
// navigation commands and the click, and saves the picture as a bitmap.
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
#include <QWidget>

#include <functional>
#include <optional>

#include "expr/Complex.h"
#include "fractal/Fractal.h"
#include "view/Renderer.h"

class IProfile;
class QMouseEvent;
class QPaintEvent;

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

    // Compiles g_Settings.Function into m_Fractal.m_Engine and returns the
    // engine's error code (0 when it compiled). The frame calls it right
    // after loading the settings; on an error the engine stays as the
    // compile left it and nothing is shown.
    int CompileStoredFunction();

    // The picture as it stands (grid-sized; may be null before any draw).
    const QImage& Picture() const { return m_Picture; }

    // The view's commands, named after their menu paths.
    void OnFractalDraw();          // ID_FRACTAL_DRAW, Ctrl+F1
    void OnFractalRedraw();        // ID_FRACTAL_REDRAW, Ctrl+F2
    void OnFractalZoomin();        // ID_FRACTAL_ZOOMIN, Ctrl + keypad plus
    void OnFractalZoomout();       // ID_FRACTAL_ZOOMOUT, Ctrl + keypad minus
    void OnFractalResetzoom();     // ID_FRACTAL_RESETZOOM, Ctrl+Z
    void OnFractalAcquirepoint();  // ID_FRACTAL_ACQUIREPOINT, Ctrl+A
    void OnFractalSettings();      // ID_FRACTAL_SETTINGS, Ctrl+G
    void OnSettingsSavingmode();   // ID_SETTINGS_SAVINGMODE
    void OnFileSave();             // ID_FILE_SAVE, Ctrl+S

    // The paint handler: draws the picture into the backing image when a
    // request is pending, then clears both requests.
    void OnDraw();
    // A left click at device pixel (x, y) of the client area.
    void OnLButtonDown(int x, int y);

    int m_bAcquirePoint;
    CComplex m_AcquiredPoint;
    CFractal m_Fractal;
    double m_XPos;
    double m_YPos;
    double m_Size;
    int m_bDrawPending;
    int m_bZoomPending;
    int m_nZoomMode;  // 0 none, 1 zoom in, 2 zoom out

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void TakeOverSettings();
    // The repaint request of Draw, Redraw and a zoom click.
    void RequestRepaint();
    void SetStatusText(const QString& text);
    double DeviceScale() const;
    // The client area as the view shows it, in device pixels.
    QImage CaptureClientArea() const;

    IProfile& m_Profile;
    StatusTextHandler m_StatusTextHandler;
    QString m_strStatusText;
    std::optional<ScreenMetrics> m_FixedMetrics;
    QImage m_Picture;
    bool m_bInOnDraw = false;
};
