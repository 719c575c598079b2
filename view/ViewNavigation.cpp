// The view's navigation: the zoom and Acquire Point modes and the click
// that serves them, the wheel, the pan of a drag, Back and Forward, and the
// pointer's pane. The moves themselves are the viewport's (viewport/); this
// file only says which move a command or the pointer makes, and what is
// shown after it.
#include "view/ZentavoView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "deep/DecimalText.h"
#include "deep/DeepRender.h"
#include "deep/DeepRenderer.h"
#include "deep/DepthLine.h"
#include "fractal/FractalSettings.h"
#include "view/PointerText.h"

namespace {

// A view at the precision its own depth needs on `grid`: more bits only
// add zeros, fewer round once. A view that pictures nothing keeps a
// double's bits, which hold its doubles exactly.
PreciseViewport AtItsPrecision(const PreciseViewport& view, GridHalves grid)
{
    mpfr_prec_t bits = PreciseBitsForView(view, grid);
    if (bits == 0)
        bits = CPrecise::DEFAULT_BITS;
    return PreciseViewport{view.x.Rounded(bits), view.y.Rounded(bits), view.size.Rounded(bits)};
}

PreciseViewport ExactlyTheDoubles(const Viewport& view, GridHalves grid)
{
    return AtItsPrecision(PreciseViewport{CPrecise(view.x), CPrecise(view.y), CPrecise(view.size)}, grid);
}

Viewport NearestDoubles(const PreciseViewport& view)
{
    return Viewport{view.x.ToDouble(), view.y.ToDouble(), view.size.ToDouble()};
}

// The text that takes the point's place in the pane while the view lies
// deeper than doubles go, with deep zoom off.
constexpr const char* PANE_DEEPER = "Deeper than doubles resolve: Fractal > Deep Zoom goes further";
// And with deep zoom on, for a formula the deep renderer does not draw.
constexpr const char* PANE_NOT_COVERED = "Deep Zoom does not cover this formula: drawn with doubles";

} // namespace

GridHalves CZentavoView::Grid() const
{
    const ViewGrid grid = ComputeGrid(m_Viewport.size, GetScreenMetrics());
    return GridHalves{grid.halfW, grid.halfH};
}

void CZentavoView::SetHistoryClock(CViewportHistory::Clock clock)
{
    m_History.SetClock(std::move(clock));
}

PreciseViewport CZentavoView::ExactViewport() const
{
    if (m_ExactViewport && SameViewport(NearestDoubles(*m_ExactViewport), m_Viewport))
        return *m_ExactViewport;
    return ExactlyTheDoubles(m_Viewport, Grid());
}

ExactView CZentavoView::ExactViewTexts() const
{
    if (!g_Settings.DeepZoom)
        return ExactView{};
    const PreciseViewport view = ExactViewport();
    return ExactView{PreciseShortestText(view.x), PreciseShortestText(view.y), PreciseShortestText(view.size)};
}

void CZentavoView::SetExactViewport(const PreciseViewport& view)
{
    m_ExactViewport = view;
    m_Viewport = NearestDoubles(view);
}

bool CZentavoView::MovesExactly() const
{
    return g_Settings.DeepZoom && !DoubleResolves(ExactViewport(), Grid());
}

void CZentavoView::UpdatePaneNotice()
{
    // Below the line: without deep zoom, where to go further; with it, a
    // formula it leaves to the doubles.
    m_strPaneNotice.clear();
    const GridHalves grid = Grid();
    if (!CanMapPixels(grid))
        return;
    if (!g_Settings.DeepZoom) {
        if (ShowsPicture(m_Viewport) && !DoubleResolves(m_Viewport, grid))
            m_strPaneNotice = QString::fromLatin1(PANE_DEEPER);
    } else if (!DoubleResolves(ExactViewport(), grid)) {
        if (!DeepRendererBuilt())
            m_strPaneNotice = QString::fromLatin1(DEEP_ZOOM_NOT_BUILT) + QStringLiteral(": drawn with doubles");
        else if (!DeepCoversFractal(m_Fractal))
            m_strPaneNotice = QString::fromLatin1(PANE_NOT_COVERED);
    }
}

void CZentavoView::MovedFrom(const PreciseViewport& before, ViewportMove move)
{
    StopCycling();
    m_History.Record(before, ExactViewport(), move);
    UpdatePaneNotice();
    emit HistoryChanged();
    UpdatePointerText();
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
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        const bool bArmed = m_bAcquirePoint || m_nZoomMode != 0;
        const bool bStopped = OnStopDrawing();
        if (bArmed)
            OnCancelMode();
        if (bArmed || bStopped) {
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void CZentavoView::OnFractalResetzoom()
{
    const PreciseViewport before = ExactViewport();
    TakeOverSettings();
    MovedFrom(before, ViewportMove::Jump);
}

void CZentavoView::OnFractalBack()
{
    GoToHistoryStep(m_History.Back(ExactViewport()));
}

void CZentavoView::OnFractalForward()
{
    GoToHistoryStep(m_History.Forward(ExactViewport()));
}

void CZentavoView::GoToHistoryStep(const std::optional<PreciseViewport>& target)
{
    if (!target)
        return;
    SetExactViewport(*target);
    UpdatePaneNotice();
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
            PlanePoint point = PixelToPlane(m_Viewport, grid, x, y);
            if (MovesExactly()) {
                const PrecisePlanePoint exact = PixelToPlane(ExactViewport(), grid, x, y);
                point = PlanePoint{exact.re.ToDouble(), exact.im.ToDouble()};
            }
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
        const PreciseViewport before = ExactViewport();
        const int factor = ClickZoomFactor(g_Settings.Percentage);
        const ZoomWay way = m_nZoomMode == 1 ? ZoomWay::In : ZoomWay::Out;
        if (MovesExactly())
            SetExactViewport(AtItsPrecision(ZoomAtClick(before, grid, x, y, factor, way), grid));
        else
            m_Viewport = ZoomAtClick(m_Viewport, grid, x, y, factor, way);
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
    const PreciseViewport before = ExactViewport();
    if (MovesExactly()) {
        // Notch by notch, each at the precision of the view it starts
        // from, as one notch at a time would go.
        const ZoomWay way = notches > 0 ? ZoomWay::In : ZoomWay::Out;
        PreciseViewport moved = before;
        for (long long notch = notches > 0 ? notches : -static_cast<long long>(notches); notch > 0; --notch)
            moved = AtItsPrecision(ZoomAtWheelNotch(moved, grid, x, y, rate, way), grid);
        SetExactViewport(moved);
    } else {
        m_Viewport = ZoomByWheel(m_Viewport, grid, x, y, rate, notches);
    }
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
    const PreciseViewport before = ExactViewport();
    if (MovesExactly())
        SetExactViewport(AtItsPrecision(PanByPixels(before, grid, shift.x(), shift.y()), grid));
    else
        m_Viewport = PanByPixels(m_Viewport, grid, shift.x(), shift.y());
    m_bZoomPending = 1;
    MovedFrom(before, ViewportMove::Jump);
    RequestRepaint();
    return true;
}

void CZentavoView::mousePressEvent(QMouseEvent* event)
{
    switch (event->button()) {
    case Qt::LeftButton: {
        const QPoint at = DevicePixel(*this, *event);
        // An armed mode takes the press as its click; with nothing armed
        // the click does nothing, and moving on from it pans.
        const bool bArmed = m_bAcquirePoint || m_nZoomMode != 0;
        OnLButtonDown(at.x(), at.y());
        if (!bArmed && IsOnPicture(Grid(), at.x(), at.y()))
            m_Pointer.Press(at);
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
    const QPoint at = DevicePixel(*this, *event);
    if (m_Pointer.IsPressed()) {
        // Without the button the release went elsewhere (a window took the
        // pointer).
        const bool bMoved = event->buttons() & Qt::LeftButton ? m_Pointer.DragTo(at) : m_Pointer.Abandon();
        if (bMoved)
            update();
    }
    m_Pointer.PointerAt(at);
    UpdatePointerText();
    QWidget::mouseMoveEvent(event);
}

void CZentavoView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_Pointer.IsPressed()) {
        // The shifted picture stays until the panned one replaces it.
        const std::optional<QPoint> shift = m_Pointer.Release(DevicePixel(*this, *event));
        if (shift && !PanBy(*shift)) {
            m_Pointer.DropShift();
            update();
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void CZentavoView::wheelEvent(QWheelEvent* event)
{
    const QPoint at = DevicePixel(*this, *event);
    if (m_Pointer.IsPanning() || !IsOnPicture(Grid(), at.x(), at.y())) {
        event->ignore();
        return;
    }
    const int notches = m_Pointer.TakeWheelNotches(event->angleDelta().y());
    if (notches != 0)
        OnMouseWheel(at.x(), at.y(), notches);
    event->accept();
}

void CZentavoView::leaveEvent(QEvent* event)
{
    m_Pointer.PointerLeft();
    UpdatePointerText();
    QWidget::leaveEvent(event);
}

void CZentavoView::SetPointerTextHandler(PointerTextHandler handler)
{
    m_PointerTextHandler = std::move(handler);
}

void CZentavoView::UpdatePointerText()
{
    QString text = m_strPaneNotice;
    const std::optional<QPoint>& pointer = m_Pointer.Pointer();
    const bool bExact = MovesExactly();
    if (text.isEmpty() && pointer && (bExact || ShowsPicture(m_Viewport))) {
        const GridHalves grid = Grid();
        const QPoint at = m_Pointer.PixelUnderPointer();
        if (CanMapPixels(grid) && IsOnPicture(grid, pointer->x(), pointer->y())) {
            // The mapping of a click (Acquire Point), in exact numbers below
            // the line, with the digits neighbouring pixels need.
            if (bExact) {
                const PreciseViewport view = ExactViewport();
                const PrecisePlanePoint point = PixelToPlane(view, grid, at.x(), at.y());
                text = QString::fromStdString(FormatPrecisePointerText(point.re, point.im,
                                                                       PixelSpacing(view, grid), view.size));
            } else {
                const PlanePoint point = PixelToPlane(m_Viewport, grid, at.x(), at.y());
                text = QString::fromStdString(
                    FormatPointerText(point.re, point.im, PixelSpacing(m_Viewport, grid), m_Viewport.size));
            }
        }
    }
    if (text == m_strPointerText)
        return;
    m_strPointerText = text;
    if (m_PointerTextHandler)
        m_PointerTextHandler(text);
}

