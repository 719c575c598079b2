// What the pointer does over the view, in device pixels of the grid: where
// it is, a left press with nothing armed that a move turns into a pan, and
// the wheel's turn short of a whole notch. The view turns what this tells
// into moves of its viewport.
#pragma once

#include <QPoint>

#include <optional>

class QSinglePointEvent;
class QWidget;

// One notch of a mouse wheel in angle delta units (eighths of a degree).
inline constexpr int WHEEL_NOTCH = 120;
// How far, in device pixels along either axis, a left press must move
// before it pans instead of being a click.
inline constexpr int PAN_THRESHOLD = 3;

// The device pixel of `widget` that a pointer event is at. The grid counts
// device pixels; so does the pointer. Qt hands a widget its position
// rounded to whole logical pixels, which on a scaled screen can be the
// next device pixel. Of a press, a move or a release the position in the
// window is exact (the widget lies whole logical pixels into its window);
// of a wheel turn the global position is. An event made for the widget
// alone carries neither of its own (it repeats the widget's position), and
// then the widget's position is all there is.
QPoint DevicePixel(const QWidget& widget, const QSinglePointEvent& event);

class CPointerGesture {
public:
    // A left press at `at` that a move may turn into a pan.
    void Press(QPoint at);
    bool IsPressed() const { return m_bPressed; }
    bool IsPanning() const { return m_bPanning; }
    // A move to `at` with the left button still held: true when the shift
    // the last picture is shown with changed.
    bool DragTo(QPoint at);
    // The press ended without its release (a window took the pointer):
    // true when a shifted picture goes back in place.
    bool Abandon();
    // The left release at `at`: the pan's shift, which the last picture
    // keeps until the panned one replaces it; nothing when the press
    // stayed a click.
    std::optional<QPoint> Release(QPoint at);
    // The shift the last picture is shown with while a pan moves it.
    QPoint Shift() const { return m_Shift; }
    // The picture is in place again; a pan in progress keeps its shift.
    void PictureReplaced();
    void DropShift() { m_Shift = QPoint(); }

    // The pointer's place, nothing while it is off the view.
    void PointerAt(QPoint at) { m_PointerAt = at; }
    void PointerLeft() { m_PointerAt.reset(); }
    const std::optional<QPoint>& Pointer() const { return m_PointerAt; }
    // The pixel of the picture under the pointer: while a pan moves the
    // picture, the one the pointer grabbed.
    QPoint PixelUnderPointer() const;

    // Adds a wheel turn (touchpads send fractions of a notch) and takes
    // the whole notches it completes, forward positive.
    int TakeWheelNotches(int angleDelta);

private:
    bool m_bPressed = false;
    bool m_bPanning = false;
    QPoint m_PressAt;
    QPoint m_Shift;
    std::optional<QPoint> m_PointerAt;
    long long m_nWheelRemainder = 0;
};
