/*
 * Maps pointer events to device pixels and follows a left press until it proves a click or a pan.
 * Press records the anchor, DragTo measures the shift from it and starts the pan at the threshold,
 * and Release or Abandon ends it. The shift outlives Release until PictureReplaced or DropShift
 * clears it or another pan overwrites it.
 */
#include "view/PointerGesture.h"

#include <QSinglePointEvent>
#include <QWidget>

#include <cmath>
#include <cstdlib>

QPoint DevicePixel(const QWidget& widget, const QSinglePointEvent& event)
{
    const QPointF given = event.position();
    const QPointF exact = event.type() == QEvent::Wheel
                              ? widget.mapFromGlobal(event.globalPosition())
                              : event.scenePosition() - QPointF(widget.mapTo(widget.window(), QPoint(0, 0)));
    const bool bExact = std::abs(exact.x() - given.x()) <= 0.5 && std::abs(exact.y() - given.y()) <= 0.5;
    const QPointF logical = bExact ? exact : given;
    const double scale = widget.devicePixelRatioF();
    // At a scale of 1.5, 10.5 gives 15.75 and so pixel 15, while the rounded 11 would give 16.
    // Left of or above the widget, floor takes -0.4 to -1, where a cast alone would make it 0.
    return QPoint(static_cast<int>(std::floor(logical.x() * scale)), static_cast<int>(std::floor(logical.y() * scale)));
}

void CPointerGesture::Press(QPoint at)
{
    m_bPressed = true;
    m_bPanning = false;
    m_PressAt = at;
}

bool CPointerGesture::DragTo(QPoint at)
{
    const QPoint shift = at - m_PressAt;
    if (!m_bPanning && (std::abs(shift.x()) >= PAN_THRESHOLD || std::abs(shift.y()) >= PAN_THRESHOLD))
        m_bPanning = true;
    if (!m_bPanning || shift == m_Shift)
        return false;
    m_Shift = shift;
    return true;
}

bool CPointerGesture::Abandon()
{
    m_bPressed = false;
    if (!m_bPanning)
        return false;
    m_bPanning = false;
    m_Shift = QPoint();
    return true;
}

std::optional<QPoint> CPointerGesture::Release(QPoint at)
{
    const bool bPanned = m_bPanning;
    m_bPressed = false;
    m_bPanning = false;
    if (!bPanned)
        return std::nullopt;
    m_Shift = at - m_PressAt;
    return m_Shift;
}

void CPointerGesture::PictureReplaced()
{
    if (!m_bPanning)
        m_Shift = QPoint();
}

QPoint CPointerGesture::PixelUnderPointer() const
{
    return m_PointerAt ? *m_PointerAt - (m_bPanning ? m_Shift : QPoint()) : QPoint();
}

int CPointerGesture::TakeWheelNotches(int angleDelta)
{
    m_nWheelRemainder += angleDelta;
    const long long notches = m_nWheelRemainder / WHEEL_NOTCH;
    // The remainder keeps its sign: 50 three times over gives 0, 0, then 1 with 30 left.
    m_nWheelRemainder -= notches * WHEEL_NOTCH;
    return static_cast<int>(notches);
}
