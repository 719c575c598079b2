#include "view/ZentavoView.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "deep/DecimalText.h"
#include "deep/DeepRender.h"
#include "dialogs/DialogCommands.h"
#include "dialogs/MessageBox.h"
#include "expr/ExpressionEngine.h"
#include "fractal/FractalSettings.h"
#include "picture/AutoSavePath.h"
#include "picture/SavePicture.h"
#include "render/PictureRequest.h"
#include "render/ColourSettings.h"
#include "render/ViewText.h"
#include "view/ExportPosterRun.h"
#include "view/HiddenCursor.h"
#include "view/SaveDialog.h"

namespace {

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
    m_Fractal.SetType(g_Settings.Type);
    m_Fractal.SetBound(g_Settings.Bound);
    // Iterate relies on z being variable 0 and c variable 1.
    DefineIteratorVariables(m_Fractal.m_Engine);

    // paintEvent covers every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A click on the picture (or Tab) gives the view the keyboard: Escape
    // disarms.
    setFocusPolicy(Qt::StrongFocus);
    // The pointer's pane follows the pointer with no button held.
    setMouseTracking(true);
    // A few updates a second are enough to see a drawing move.
    m_ProgressTimer.setInterval(250);
    connect(&m_ProgressTimer, &QTimer::timeout, this, &CZentavoView::ShowDrawingProgress);
    // Often enough for the colours to flow rather than step.
    m_CycleTimer.setInterval(40);
    connect(&m_CycleTimer, &QTimer::timeout, this, &CZentavoView::CycleStep);
}

CZentavoView::~CZentavoView()
{
    StopBackgroundDrawing();
}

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
    m_ExactViewport.reset();
    // With deep zoom on, the settings' view to its last digit.
    const ExactView texts{g_Settings.ExactX, g_Settings.ExactY, g_Settings.ExactSize};
    if (g_Settings.DeepZoom && (!texts.x.empty() || !texts.y.empty() || !texts.size.empty())) {
        PreciseViewport exact;
        std::string error;
        if (ReadPreciseView(texts, m_Viewport, Grid(), &exact, &error))
            SetExactViewport(exact);
        else
            AfxMessageBox(QStringLiteral("Deep Zoom cannot go to the settings' view (%1); its nearest doubles are "
                                         "drawn instead.")
                              .arg(QString::fromStdString(error)));
    }
    // A formula that does not compile leaves the engine as the last
    // compile of that same text left it, and nothing is shown.
    ConfigureFractal(m_Fractal, g_Settings);
}

void CZentavoView::RequestRepaint()
{
    StopCycling();
    // A picture drawn off the user-interface thread stops at once; the
    // next OnDraw replaces it.
    if (m_Drawing.picture)
        m_Drawing.picture->Cancel();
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

void CZentavoView::OnFractalDraw()
{
    const PreciseViewport before = ExactViewport();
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

void CZentavoView::OnFractalSettings()
{
    if (OnFractalSettingsCommand(this, m_Fractal, m_Profile))
        OnStopDrawing();
}

void CZentavoView::OnSettingsSavingmode()
{
    OnSettingsSavingmodeCommand(this, m_Profile);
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
        // A deep picture has the grid's 2 * halfW columns and 2 * halfH
        // rows, each point computed from its number, as zentavo-render
        // draws it: the doubles' additions no longer walk across a view
        // that deep.
        // With anti-aliasing, the grid of the samples: that of a screen
        // `factor` times as wide and high, whose f x f samples from the top
        // left make a pixel.
        const int factor = std::clamp(g_Settings.Supersample, 1, MAX_SUPERSAMPLE);
        const ScreenMetrics sampled{metrics.width * factor, metrics.height * factor};
        PictureGrid extent = PosterPictureGrid(viewport, 2 * (metrics.width / 2) * factor,
                                               2 * (metrics.height / 2) * factor, PixelShape::Stretched);
        const ColorRule colours = ColorRuleOfSettings(g_Settings);
        const PictureRequestFor requestFor = [&](CFractal& fractal) {
            PictureRequest request{fractal, viewport, extent, colours};
            request.iterationLimit = g_Settings.Iterations;
            request.deepZoom = g_Settings.DeepZoom;
            request.exact = ExactViewTexts();
            // Kept for a later change to smooth colouring, which then
            // needs no new picture.
            request.options.smooth = true;
            return request;
        };
        if (ChooseRenderer(requestFor(m_Fractal)) != RendererChoice::Deep)
            extent = ScreenPictureGrid(viewport, sampled);
        if (DrawsInBackground(requestFor(m_Fractal))) {
            DrawInBackground(requestFor, metrics, factor);
        } else {
            // The renderer's threads are this picture's.
            StopBackgroundDrawing();
            CPictureSamples samples;
            QString refusal = PrepareSamples(samples, extent, factor);
            if (refusal.isEmpty())
                refusal = PrepareViewImage(m_Picture, PixelGrid(samples), m_nMaxPicturePixels, m_PictureAllocator);
            if (refusal.isEmpty()) {
                DrawViewPicture(requestFor(m_Fractal), m_Picture, samples,
                                [this](const char* text) { SetStatusText(QString::fromUtf8(text)); });
                m_Samples = std::move(samples);
                m_DrawnViewport = viewport;
                m_DrawnExactViewport = ExactViewport();
                m_DrawnScreen = metrics;
                m_DrawnSettings = g_Settings;
            } else {
                KeepShownView();
                // The message waits for the event loop: this may be inside a
                // paint.
                QMetaObject::invokeMethod(this, [refusal] { AfxMessageBox(refusal); }, Qt::QueuedConnection);
            }
            // A pan in progress keeps moving whatever picture is there.
            m_Pointer.PictureReplaced();
        }
    }
    m_bDrawPending = 0;
    m_bZoomPending = 0;
    m_bInOnDraw = false;
}

void CZentavoView::KeepShownView()
{
    if (m_DrawnViewport) {
        m_Viewport = *m_DrawnViewport;
        if (m_DrawnExactViewport)
            SetExactViewport(*m_DrawnExactViewport);
        m_History.DropStepsTo(ExactViewport());
        emit HistoryChanged();
        UpdatePointerText();
    }
}

QString CZentavoView::PrepareSamples(CPictureSamples& samples, const PictureGrid& grid, int factor) const
{
    const long long count = static_cast<long long>(grid.columns) * grid.rows;
    if (factor > 1 && count > m_nMaxPicturePixels)
        return QStringLiteral("The picture would have %1x%2 samples, more than %3; the previous picture stays.")
            .arg(grid.columns)
            .arg(grid.rows)
            .arg(m_nMaxPicturePixels);
    if (!samples.Reset(grid.columns, grid.rows, factor))
        return QStringLiteral("There is not enough memory for a picture of %1x%2 samples; the previous "
                              "picture stays.")
            .arg(grid.columns)
            .arg(grid.rows);
    return QString();
}

PictureGrid CZentavoView::PixelGrid(const CPictureSamples& samples)
{
    PictureGrid pixels;
    pixels.columns = samples.PixelColumns();
    pixels.rows = samples.PixelRows();
    return pixels;
}

void CZentavoView::DrawInBackground(const PictureRequestFor& request, const ScreenMetrics& metrics, int factor)
{
    QImage image;
    CPictureSamples samples;
    QString refusal = PrepareSamples(samples, request(m_Fractal).grid, factor);
    if (refusal.isEmpty())
        refusal = PrepareViewImage(image, PixelGrid(samples), m_nMaxPicturePixels, m_PictureAllocator);
    if (!refusal.isEmpty()) {
        // Nor does the picture on its way come, whose view is left.
        StopBackgroundDrawing();
        KeepShownView();
        m_Pointer.PictureReplaced();
        QMetaObject::invokeMethod(this, [refusal] { AfxMessageBox(refusal); }, Qt::QueuedConnection);
        return;
    }
    BackgroundDrawing& next = m_Drawing.picture ? m_NextDrawing : m_Drawing;
    next.picture = std::make_unique<CBackgroundPicture>(m_Fractal, request, std::move(image), std::move(samples),
                                                        m_pDrawingWatch);
    next.screen = metrics;
    next.exact = ExactViewport();
    next.settings = g_Settings;
    next.number = ++m_nDrawings;
    SetStatusText(QString::fromUtf8(STATUS_DRAWING));
    m_ProgressTimer.start();
    if (&next == &m_Drawing)
        StartDrawing();
    else
        m_Drawing.picture->Cancel();
}

void CZentavoView::StartDrawing()
{
    const unsigned number = m_Drawing.number;
    m_Drawing.picture->Start(this, [this, number] { DrawingEnded(number); });
}

void CZentavoView::DrawingEnded(unsigned drawing)
{
    if (!m_Drawing.picture || m_Drawing.number != drawing)
        return;  // stopped and dropped already
    const std::unique_ptr<CBackgroundPicture> ended = std::move(m_Drawing.picture);
    ended->Wait();
    const bool bShown = !ended->Cancelled() && ended->Outcome() == RenderOutcome::Complete;
    if (bShown) {
        m_Picture = ended->TakeImage();
        m_Samples = ended->TakeSamples();
        m_DrawnViewport = ended->Request().viewport;
        m_DrawnExactViewport = m_Drawing.exact;
        m_DrawnScreen = m_Drawing.screen;
        m_DrawnSettings = m_Drawing.settings;
        // Colours changed while it was drawn show on it too.
        if (!SameLiveColours(m_Drawing.settings, g_Settings))
            RecolourPicture();
        m_Pointer.PictureReplaced();
        update();
    }
    if (m_NextDrawing.picture) {
        m_Drawing = std::move(m_NextDrawing);
        m_NextDrawing = BackgroundDrawing{};
        StartDrawing();
        return;
    }
    m_Drawing = BackgroundDrawing{};
    m_ProgressTimer.stop();
    if (bShown)
        SetStatusText(QString::fromUtf8(STATUS_READY));
    else if (!ended->Cancelled())
        SetStatusText(QString::fromUtf8(STATUS_STOPPED));
}

bool CZentavoView::OnStopDrawing()
{
    if (!m_Drawing.picture)
        return false;
    m_Drawing.picture->Cancel();
    m_NextDrawing = BackgroundDrawing{};
    m_ProgressTimer.stop();
    KeepShownView();
    m_Pointer.PictureReplaced();
    update();
    SetStatusText(QString::fromUtf8(STATUS_STOPPED));
    return true;
}

void CZentavoView::StopBackgroundDrawing()
{
    // The picture's destructor stops it and waits for its thread; its end,
    // queued already, then finds nothing.
    m_NextDrawing = BackgroundDrawing{};
    m_Drawing = BackgroundDrawing{};
    m_ProgressTimer.stop();
}

void CZentavoView::ShowDrawingProgress()
{
    if (m_Drawing.picture && !m_Drawing.picture->Cancelled())
        SetStatusText(m_Drawing.picture->ProgressText());
}

void CZentavoView::paintEvent(QPaintEvent* event)
{
    OnDraw();
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor::fromRgb(VIEW_BACKGROUND));
    if (!m_Picture.isNull()) {
        // One picture pixel per device pixel, sharp on a scaled screen.
        const double scale = DeviceScale();
        m_Picture.setDevicePixelRatio(scale);
        const QPoint shift = m_Pointer.Shift();
        painter.drawImage(QPointF(shift.x() / scale, shift.y() / scale), m_Picture);
    }
}

void CZentavoView::OnFileSave()
{
    SavePlan plan;
    if (g_Settings.SavingMode == 0) {
        const std::optional<ChosenFile> chosen = AskFileToSave(window(), m_strLastSaveFolder);
        if (!chosen)
            return;
        const PictureFormat format = chosen->format;
        plan = PlanChosenSave(chosen->path, format);
        if (format == PictureFormat::Png) {
            // The view as shown: the settings at the viewport, for the
            // screen the picture was drawn for.
            plan.texts = PictureTexts(ShownViewText());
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
        held.fill = VIEW_BACKGROUND & 0xFFFFFFu;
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
