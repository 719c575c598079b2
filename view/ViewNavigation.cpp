// The view's navigation: the zoom and Acquire Point modes and the click
// that serves them, the wheel, the pan of a drag, Back and Forward, and the
// pointer's pane. The moves themselves are the viewport's (viewport/); this
// file only says which move a command or the pointer makes, and what is
// shown after it.
#include "view/ZentavoView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "fractal/FractalSettings.h"
#include "view/PointerText.h"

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
    QString text;
    const std::optional<QPoint>& pointer = m_Pointer.Pointer();
    if (pointer && ShowsPicture(m_Viewport)) {
        const GridHalves grid = Grid();
        const QPoint at = m_Pointer.PixelUnderPointer();
        if (CanMapPixels(grid) && IsOnPicture(grid, pointer->x(), pointer->y())) {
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

