#include "view/ZentavoView.h"

#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialogs/DialogPaths.h"
#include "dialogs/DialogCommands.h"
#include "dialogs/MessageBox.h"
#include "expr/ExpressionEngine.h"
#include "fractal/FractalSettings.h"
#include "picture/AutoSavePath.h"
#include "picture/SavePicture.h"
#include "render/PictureRequest.h"
#include "view/PointerText.h"

namespace {

// What an erased view shows: the window colour of a plain view.
constexpr QRgb BACKGROUND = 0xFFFFFFFF;

// One notch of a mouse wheel in angle delta units (eighths of a degree).
constexpr int WHEEL_NOTCH = 120;
// How far, in device pixels along either axis, a left press must move
// before it pans instead of being a click.
constexpr int PAN_THRESHOLD = 3;

// Hides the mouse cursor for the length of a long operation; whatever way
// the operation ends, the cursor comes back exactly once.
class CHiddenCursor {
public:
    void Hide()
    {
        if (!m_bHidden) {
            QGuiApplication::setOverrideCursor(Qt::BlankCursor);
            m_bHidden = true;
        }
    }
    void Show()
    {
        if (m_bHidden) {
            QGuiApplication::restoreOverrideCursor();
            m_bHidden = false;
        }
    }
    ~CHiddenCursor() { Show(); }

private:
    bool m_bHidden = false;
};

// The renderer's sink over the view's backing image. The image is the
// size of the grid; pixels outside it are clipped, as a window clips.
class CImageSink : public CColoringRowSink {
public:
    CImageSink(QImage& image, const ColorRule& rule) : CColoringRowSink(rule, image.width()), m_Image(image) {}

    void TakeColors(int row, const uint32_t* colorrefs, int count) override
    {
        if (row < 0 || row >= m_Image.height())
            return;
        QRgb* line = reinterpret_cast<QRgb*>(m_Image.scanLine(row));
        const int columns = std::min(count, m_Image.width());
        for (int column = 0; column < columns; ++column)
            line[column] = 0xFF000000u | ColorrefToRgb(colorrefs[column]);  // opaque
    }

private:
    QImage& m_Image;
};

// What the window shows while a picture is drawn: the wait text with the
// cursor hidden, then the cursor back and "Ready".
class CDrawingObserver : public IRenderObserver {
public:
    explicit CDrawingObserver(std::function<void(const char*)> status) : m_Status(std::move(status)) {}

    void BeginPicture(int) override
    {
        m_Status(STATUS_DRAWING);
        m_Cursor.Hide();
    }
    void EndPicture() override
    {
        m_Cursor.Show();
        m_Status(STATUS_READY);
    }

private:
    std::function<void(const char*)> m_Status;
    CHiddenCursor m_Cursor;
};

// The depths the bitmap writer takes; a display of another depth is saved
// at the nearest of them that loses nothing.
int FileDepthForScreen(int screenDepth)
{
    return screenDepth > 24 ? 32 : 24;
}


}  // namespace

CZentavoView::CZentavoView(IProfile& profile, QWidget* parent)
    : QWidget(parent),
      m_bAcquirePoint(0),
      m_AcquiredPoint(0.0, 0.0),
      m_Fractal(),
      m_Viewport(SettingsViewport(g_Settings)),
      m_bDrawPending(0),
      m_bZoomPending(0),
      m_nZoomMode(0),
      m_Profile(profile)
{
    // A click on the picture gives the view the keyboard (Escape disarms).
    setFocusPolicy(Qt::ClickFocus);
    m_Fractal.SetType(g_Settings.Type);
    m_Fractal.SetBound(g_Settings.Bound);
    // Iterate relies on z being variable 0 and c variable 1.
    DefineIteratorVariables(m_Fractal.m_Engine);

    // paintEvent covers every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // The pointer's pane follows the pointer with no button held.
    setMouseTracking(true);
}

CZentavoView::~CZentavoView() = default;

void CZentavoView::SetStatusTextHandler(StatusTextHandler handler)
{
    m_StatusTextHandler = std::move(handler);
}

void CZentavoView::SetStatusText(const QString& text)
{
    m_strStatusText = text;
    if (m_StatusTextHandler)
        m_StatusTextHandler(text);
}

void CZentavoView::SetFixedScreenMetrics(std::optional<ScreenMetrics> metrics)
{
    m_FixedMetrics = metrics;
}

ScreenMetrics CZentavoView::GetScreenMetrics() const
{
    if (m_FixedMetrics)
        return *m_FixedMetrics;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return ScreenMetrics{};
    const double scale = screen->devicePixelRatio();
    QRect area = screen->availableGeometry();
    // A full-screen window's client area lacks the title bar; the frame
    // tells its height once the window has been shown.
    int titleBar = 0;
    if (const QWidget* top = window(); top && top->isWindow() && top->isVisible())
        titleBar = std::max(0, top->geometry().top() - top->frameGeometry().top());
    ScreenMetrics metrics;
    metrics.width = static_cast<int>(std::floor(area.width() * scale));
    metrics.height = static_cast<int>(std::floor((area.height() - titleBar) * scale));
    return metrics;
}

double CZentavoView::DeviceScale() const
{
    return devicePixelRatioF();
}

void CZentavoView::TakeOverSettings()
{
    m_Viewport = SettingsViewport(g_Settings);
    // A formula that does not compile leaves the engine as the last
    // compile of that same text left it, and nothing is shown.
    ConfigureFractal(m_Fractal, g_Settings);
}

void CZentavoView::RequestRepaint()
{
    // The picture is computed by the next OnDraw, queued here and run
    // outside any paint event, so that the wait text can be painted at once;
    // the repaint it asks for afterwards only shows the new picture. A
    // repaint that comes first (a window being uncovered) serves the
    // request instead, and the queued call then finds nothing to do.
    QMetaObject::invokeMethod(
        this,
        [this] {
            OnDraw();
            update();
        },
        Qt::QueuedConnection);
}

GridHalves CZentavoView::Grid() const
{
    const ViewGrid grid = ComputeGrid(m_Viewport.size, GetScreenMetrics());
    return GridHalves{grid.halfW, grid.halfH};
}

void CZentavoView::SetHistoryClock(CViewportHistory::Clock clock)
{
    m_History.SetClock(std::move(clock));
}

void CZentavoView::MovedFrom(const Viewport& before, ViewportMove move)
{
    m_History.Record(before, m_Viewport, move);
    emit HistoryChanged();
    UpdatePointerText();
}

void CZentavoView::OnFractalDraw()
{
    const Viewport before = m_Viewport;
    TakeOverSettings();
    m_bDrawPending = 1;
    MovedFrom(before, ViewportMove::Jump);
    RequestRepaint();
}

void CZentavoView::OnFractalRedraw()
{
    m_bDrawPending = 1;
    RequestRepaint();
}

void CZentavoView::OnFractalZoomin()
{
    m_nZoomMode = 1;
    ShowArmedCursor();
}

void CZentavoView::OnFractalZoomout()
{
    m_nZoomMode = 2;
    ShowArmedCursor();
}

void CZentavoView::ShowArmedCursor()
{
    // A cross-hair while a click is awaited, so the user sees that the
    // next click on the picture picks a point.
    if (m_bAcquirePoint || m_nZoomMode != 0)
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
}

void CZentavoView::OnCancelMode()
{
    m_bAcquirePoint = 0;
    m_nZoomMode = 0;
    ShowArmedCursor();
}

void CZentavoView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier
        && (m_bAcquirePoint || m_nZoomMode != 0)) {
        OnCancelMode();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CZentavoView::OnFractalResetzoom()
{
    const Viewport before = m_Viewport;
    TakeOverSettings();
    MovedFrom(before, ViewportMove::Jump);
}

void CZentavoView::OnFractalBack()
{
    GoToHistoryStep(m_History.Back(m_Viewport));
}

void CZentavoView::OnFractalForward()
{
    GoToHistoryStep(m_History.Forward(m_Viewport));
}

void CZentavoView::GoToHistoryStep(const std::optional<Viewport>& target)
{
    if (!target)
        return;
    m_Viewport = *target;
    emit HistoryChanged();
    UpdatePointerText();
    m_bZoomPending = 1;
    RequestRepaint();
}

void CZentavoView::OnFractalAcquirepoint()
{
    if (AcquirePointArms(m_Fractal.GetType()))
        m_bAcquirePoint = 1;
    ShowArmedCursor();
}

void CZentavoView::OnFractalSettings()
{
    OnFractalSettingsCommand(this, m_Fractal, m_Profile);
}

void CZentavoView::OnSettingsSavingmode()
{
    OnSettingsSavingmodeCommand(this, m_Profile);
}

QPoint CZentavoView::DevicePixel(const QSinglePointEvent& event) const
{
    // The grid counts device pixels; so does the pointer. Qt hands a widget
    // its position rounded to whole logical pixels, which on a scaled screen
    // can be the next device pixel; the position in the window is exact,
    // and the view lies whole logical pixels into its window. An event made
    // for the view alone carries no window position of its own (it repeats
    // the view's), and then the view's position is all there is.
    const QPointF given = event.position();
    const QPointF exact = event.scenePosition() - QPointF(mapTo(window(), QPoint(0, 0)));
    const bool bExact = std::abs(exact.x() - given.x()) <= 0.5 && std::abs(exact.y() - given.y()) <= 0.5;
    const QPointF logical = bExact ? exact : given;
    const double scale = DeviceScale();
    return QPoint(static_cast<int>(std::floor(logical.x() * scale)), static_cast<int>(std::floor(logical.y() * scale)));
}

void CZentavoView::OnLButtonDown(int x, int y)
{
    // Whichever way the click goes, the cursor then tells what is armed.
    const struct CArmedCursor {
        CZentavoView* view;
        ~CArmedCursor() { view->ShowArmedCursor(); }
    } cursor{this};
    const GridHalves grid = Grid();
    const bool onPicture = IsOnPicture(grid, x, y);

    if (m_bAcquirePoint) {
        if (onPicture) {
            const PlanePoint point = PixelToPlane(m_Viewport, grid, x, y);
            m_AcquiredPoint = CComplex(point.re, point.im);
            g_Settings.Constant = m_AcquiredPoint;
            m_Fractal.SetConstant(m_AcquiredPoint);
        }
        m_bAcquirePoint = 0;
        return;
    }

    if (m_nZoomMode != 0) {
        if (!onPicture)
            return;
        const Viewport before = m_Viewport;
        m_Viewport = ZoomAtClick(m_Viewport, grid, x, y, ClickZoomFactor(g_Settings.Percentage),
                                 m_nZoomMode == 1 ? ZoomWay::In : ZoomWay::Out);
        m_bZoomPending = 1;
        m_nZoomMode = 0;
        MovedFrom(before, ViewportMove::Jump);
        RequestRepaint();
    }
}

void CZentavoView::OnMouseWheel(int x, int y, int notches)
{
    // The user's zoom rate in doubles: 150 zooms by 1.5 here, although the
    // zoom click's integer factor makes it 1.
    const double rate = WheelZoomRate(g_Settings.Percentage);
    if (!WheelZooms(rate) || notches == 0)
        return;
    const GridHalves grid = Grid();
    if (!CanMapPixels(grid) || !IsOnPicture(grid, x, y))
        return;
    const Viewport before = m_Viewport;
    m_Viewport = ZoomByWheel(m_Viewport, grid, x, y, rate, notches);
    // Drawn as a zoom click draws; an armed mode stays armed.
    m_bZoomPending = 1;
    MovedFrom(before, ViewportMove::WheelNotch);
    RequestRepaint();
}

bool CZentavoView::PanBy(QPoint shift)
{
    const GridHalves grid = Grid();
    if (!CanMapPixels(grid))
        return false;
    const Viewport before = m_Viewport;
    m_Viewport = PanByPixels(m_Viewport, grid, shift.x(), shift.y());
    m_bZoomPending = 1;
    MovedFrom(before, ViewportMove::Jump);
    RequestRepaint();
    return true;
}

void CZentavoView::EndDrag()
{
    m_bPressed = false;
    if (m_bPanning) {
        m_bPanning = false;
        m_PanShift = QPoint();
        update();
    }
}

void CZentavoView::mousePressEvent(QMouseEvent* event)
{
    switch (event->button()) {
    case Qt::LeftButton: {
        const QPoint at = DevicePixel(*event);
        // An armed mode takes the press as its click; with nothing armed
        // the click does nothing, and moving on from it pans.
        const bool bArmed = m_bAcquirePoint || m_nZoomMode != 0;
        OnLButtonDown(at.x(), at.y());
        if (!bArmed && IsOnPicture(Grid(), at.x(), at.y())) {
            m_bPressed = true;
            m_bPanning = false;
            m_PressAt = at;
        }
        break;
    }
    case Qt::BackButton:
        OnFractalBack();
        event->accept();
        return;
    case Qt::ForwardButton:
        OnFractalForward();
        event->accept();
        return;
    default:
        break;
    }
    QWidget::mousePressEvent(event);
}

void CZentavoView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = DevicePixel(*event);
    if (m_bPressed) {
        if (!(event->buttons() & Qt::LeftButton)) {
            // The release went elsewhere (a window took the pointer).
            EndDrag();
        } else {
            const QPoint shift = at - m_PressAt;
            if (!m_bPanning && (std::abs(shift.x()) >= PAN_THRESHOLD || std::abs(shift.y()) >= PAN_THRESHOLD))
                m_bPanning = true;
            if (m_bPanning && shift != m_PanShift) {
                m_PanShift = shift;
                update();
            }
        }
    }
    m_PointerAt = at;
    UpdatePointerText();
    QWidget::mouseMoveEvent(event);
}

void CZentavoView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_bPressed) {
        const bool bPanned = m_bPanning;
        const QPoint shift = DevicePixel(*event) - m_PressAt;
        m_bPressed = false;
        m_bPanning = false;
        if (bPanned) {
            // The shifted picture stays until the panned one replaces it.
            m_PanShift = shift;
            if (!PanBy(shift)) {
                m_PanShift = QPoint();
                update();
            }
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void CZentavoView::wheelEvent(QWheelEvent* event)
{
    const QPoint at = DevicePixel(*event);
    if (m_bPanning || !IsOnPicture(Grid(), at.x(), at.y())) {
        event->ignore();
        return;
    }
    // Touchpads send fractions of a notch; they add up to whole ones.
    m_nWheelRemainder += event->angleDelta().y();
    const long long notches = m_nWheelRemainder / WHEEL_NOTCH;
    m_nWheelRemainder -= notches * WHEEL_NOTCH;
    if (notches != 0)
        OnMouseWheel(at.x(), at.y(), static_cast<int>(notches));
    event->accept();
}

void CZentavoView::leaveEvent(QEvent* event)
{
    m_PointerAt.reset();
    UpdatePointerText();
    QWidget::leaveEvent(event);
}

void CZentavoView::SetPointerTextHandler(PointerTextHandler handler)
{
    m_PointerTextHandler = std::move(handler);
}

void CZentavoView::UpdatePointerText()
{
    QString text;
    if (m_PointerAt && ShowsPicture(m_Viewport)) {
        const GridHalves grid = Grid();
        // While a pan moves the picture, the point under the pointer is the
        // one it grabbed.
        const QPoint at = *m_PointerAt - (m_bPanning ? m_PanShift : QPoint());
        if (CanMapPixels(grid) && IsOnPicture(grid, m_PointerAt->x(), m_PointerAt->y())) {
            // The mapping of a click (Acquire Point).
            const PlanePoint point = PixelToPlane(m_Viewport, grid, at.x(), at.y());
            text = QString::fromStdString(
                FormatPointerText(point.re, point.im, PixelSpacing(m_Viewport, grid), m_Viewport.size));
        }
    }
    if (text == m_strPointerText)
        return;
    m_strPointerText = text;
    if (m_PointerTextHandler)
        m_PointerTextHandler(text);
}

void CZentavoView::OnDraw()
{
    // Painting the wait text can repaint the whole window, this view
    // included; that inner paint shows the picture as far as it goes and
    // leaves the drawing to the OnDraw already running.
    if (m_bInOnDraw)
        return;
    m_bInOnDraw = true;
    if (m_bDrawPending || m_bZoomPending) {
        const ScreenMetrics metrics = GetScreenMetrics();
        const Viewport viewport = m_Viewport;
        // The new picture replaces the old one whole, as an erased window
        // would; a viewport that draws nothing leaves an empty view.
        const PictureGrid extent = ScreenPictureGrid(viewport, metrics);
        const long long pixels = static_cast<long long>(extent.columns) * extent.rows;
        QString refusal;
        if (pixels > m_nMaxPicturePixels) {
            refusal = QStringLiteral("The picture would have %1x%2 pixels, more than %3; the previous picture stays.")
                          .arg(extent.columns)
                          .arg(extent.rows)
                          .arg(m_nMaxPicturePixels);
        } else if (m_Picture.width() != extent.columns || m_Picture.height() != extent.rows) {
            QImage fresh;
            if (pixels > 0)
                fresh = m_PictureAllocator ? m_PictureAllocator(extent.columns, extent.rows)
                                           : QImage(extent.columns, extent.rows, QImage::Format_RGB32);
            if (pixels > 0 && fresh.isNull())
                refusal = QStringLiteral("There is not enough memory for a picture of %1x%2 pixels; the previous "
                                         "picture stays.")
                              .arg(extent.columns)
                              .arg(extent.rows);
            else
                m_Picture = std::move(fresh);
        }
        if (refusal.isEmpty()) {
            if (!m_Picture.isNull())
                m_Picture.fill(BACKGROUND);
            const PictureRequest request{m_Fractal, viewport, extent, ColorRule{g_Settings.Color}};
            CImageSink sink(m_Picture, request.color);
            CDrawingObserver observer([this](const char* text) { SetStatusText(QString::fromUtf8(text)); });
            RenderPicture(request, sink, observer);
            m_DrawnViewport = viewport;
        } else {
            // The viewport goes back to the picture still shown, so that a
            // click means the point it is on. The message waits for the
            // event loop: this may be inside a paint.
            if (m_DrawnViewport) {
                m_Viewport = *m_DrawnViewport;
                m_History.DropStepsTo(*m_DrawnViewport);
                emit HistoryChanged();
                UpdatePointerText();
            }
            QMetaObject::invokeMethod(this, [refusal] { AfxMessageBox(refusal); }, Qt::QueuedConnection);
        }
        // A pan in progress keeps moving whatever picture is there.
        if (!m_bPanning)
            m_PanShift = QPoint();
    }
    m_bDrawPending = 0;
    m_bZoomPending = 0;
    m_bInOnDraw = false;
}

void CZentavoView::paintEvent(QPaintEvent* event)
{
    OnDraw();
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor::fromRgb(BACKGROUND));
    if (!m_Picture.isNull()) {
        // One picture pixel per device pixel, sharp on a scaled screen.
        const double scale = DeviceScale();
        m_Picture.setDevicePixelRatio(scale);
        painter.drawImage(QPointF(m_PanShift.x() / scale, m_PanShift.y() / scale), m_Picture);
    }
}

void CZentavoView::OnFileSave()
{
    SavePlan plan;
    if (g_Settings.SavingMode == 0) {
        // Qt's own dialog, so that the replace question and the filter
        // behave alike everywhere.
        // It opens where the last picture went. Qt's dialog leaves the
        // process's current folder alone, so a later User Manual still
        // looks for "Help" where the program started. The bitmap filter
        // comes first and is the default; the filter chosen decides the
        // format, whatever the name's extension.
        const QString bitmapFilter = QString::fromLatin1(SAVE_FILTER_BITMAP);
        const QString pngFilter = QString::fromLatin1(SAVE_FILTER_PNG);
        QFileDialog dialog(window(), QString(), m_strLastSaveFolder, bitmapFilter + QStringLiteral(";;") + pngFilter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        const PictureFormat format =
            dialog.selectedNameFilter() == pngFilter ? PictureFormat::Png : PictureFormat::Bitmap;
        QString chosen = dialog.selectedFiles().constFirst();
        if (NameLostItsBytes(chosen)) {
            AfxMessageBox(LostBytesMessage(chosen));
            return;
        }
        if (QFileInfo(chosen).suffix().isEmpty())
            chosen += QString::fromLatin1(PictureExtension(format));
        plan = PlanChosenSave(QFile::encodeName(chosen).toStdString(), format);
        if (format == PictureFormat::Png) {
            // The view as shown: the settings, with the viewport's centre
            // and size in place of theirs.
            FractalSettings shown = g_Settings;
            SetSettingsViewport(shown, m_Viewport);
            plan.texts = PictureTexts(FormatPictureSettings(shown));
        }
    } else {
        plan = PlanAutomaticSave(g_Settings.SavingFolder, g_Settings.Type, g_Settings.Constant,
                                 g_Settings.Function, LocalTimeNow());
        if (!plan.ok) {
            AfxMessageBox(QString::fromStdString(plan.error));
            return;
        }
    }

    SetStatusText(QString::fromUtf8(STATUS_SAVING));
    QString failure;
    {
        CHiddenCursor cursor;
        cursor.Hide();
        const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
        const int depth = FileDepthForScreen(shown ? shown->depth() : 32);
        // The client area straight from the picture shown, the background
        // where the picture does not reach: the picture is the one copy.
        const double scale = DeviceScale();
        const int width = std::max(0, static_cast<int>(std::lround(this->width() * scale)));
        const int height = std::max(0, static_cast<int>(std::lround(this->height() * scale)));
        const bool hasPicture = !m_Picture.isNull() && m_Picture.format() == QImage::Format_RGB32;
        HeldPicture held;
        if (hasPicture) {
            held.pixels = reinterpret_cast<const uint32_t*>(m_Picture.constBits());
            held.width = m_Picture.width();
            held.height = m_Picture.height();
            held.stride = static_cast<std::size_t>(m_Picture.bytesPerLine()) / 4;
        }
        held.areaWidth = width;
        held.areaHeight = height;
        held.fill = BACKGROUND & 0xFFFFFFu;
        const BitmapReport report = [&failure](const BitmapFailure& what) {
            failure = QString::fromStdString(what.Message());
        };
        const std::string written = SaveHeldPicture(plan, held, depth, report);
        if (!written.empty())
            m_strLastSaveFolder = QFileInfo(QFile::decodeName(QByteArray::fromStdString(written))).absolutePath();
    }
    // The box waits for the cursor: a hidden cursor cannot press its OK.
    if (!failure.isEmpty())
        AfxMessageBox(failure);
    SetStatusText(QString::fromUtf8(STATUS_READY));
}
