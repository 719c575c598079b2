// The pictured square of the plane and the moves that change it: the
// mapping of a grid pixel to its point, the zoom of a click and of a wheel
// notch, the pan of a drag, and which pixels lie on the picture.
//
// Every move is written once, over the number type of the viewport, so
// that a centre with more digits than a double can take the same moves;
// Viewport, with doubles, is the one the program draws today. Each formula
// keeps its operations in the order written here: a view moved by them is
// the same to the last bit whoever moves it (the window, a test, a tool
// that makes a zoom sequence), and a change of order would move every
// deep view a little.
#pragma once

#include <algorithm>
#include <cmath>

// Centre and half extent of the pictured square of the plane.
template <class Number>
struct BasicViewport {
    Number x{};     // centre, real part
    Number y{};     // centre, imaginary part
    Number size{};  // half the width and height of the square
};

using Viewport = BasicViewport<double>;

// A point of the plane in the viewport's numbers.
template <class Number>
struct BasicPlanePoint {
    Number re{};
    Number im{};
};

using PlanePoint = BasicPlanePoint<double>;

// The pixel grid as the moves see it: the picture's columns run from 0 to
// 2 * halfW and its rows from 0 to 2 * halfH, one pixel being size / halfW
// (size / halfH) of the plane. A half of 0 maps nothing.
struct GridHalves {
    int halfW = 0;
    int halfH = 0;
};

// Whether the grid has an extent to map pixels with.
inline bool CanMapPixels(GridHalves grid)
{
    return grid.halfW > 0 && grid.halfH > 0;
}

// Whether pixel (x, y) lies on the picture. A pixel beyond the grid (a
// window larger than the screen the grid was made for) does not.
inline bool IsOnPicture(GridHalves grid, int x, int y)
{
    return x >= 0 && y >= 0 && x <= 2 * grid.halfW && y <= 2 * grid.halfH;
}

// Whether a viewport pictures anything: a size that is positive and finite
// (the zero viewport of a view before its first Draw does not).
template <class Number>
bool ShowsPicture(const BasicViewport<Number>& viewport)
{
    using std::isfinite;
    return viewport.size > Number(0) && isfinite(viewport.size);
}

// Same centre and size, bit for bit where it matters: a NaN never equals.
template <class Number>
bool SameViewport(const BasicViewport<Number>& a, const BasicViewport<Number>& b)
{
    return a.x == b.x && a.y == b.y && a.size == b.size;
}

// The point of grid pixel (x, y), as the drawing loop pictures it.
template <class Number>
BasicPlanePoint<Number> PixelToPlane(const BasicViewport<Number>& viewport, GridHalves grid, int x, int y)
{
    return BasicPlanePoint<Number>{(viewport.x - viewport.size) + x * (viewport.size / grid.halfW),
                                   (viewport.y - viewport.size) + y * (viewport.size / grid.halfH)};
}

// The plane distance between neighbouring pixels, the smaller of a
// column's and a row's: what a shown coordinate must tell apart.
template <class Number>
Number PixelSpacing(const BasicViewport<Number>& viewport, GridHalves grid)
{
    return std::min(viewport.size / grid.halfW, viewport.size / grid.halfH);
}

enum class ZoomWay { In, Out };

// The zoom click's factor: the zoom rate (a percentage) divided by 100 in
// whole numbers, the remainder dropped, so 150 gives 1 and 250 gives 2.
inline int ClickZoomFactor(int percentage)
{
    return percentage / 100;
}

// A zoom click at pixel (x, y): the centre goes to the clicked point (with
// the size before the zoom), then the size is divided (In) or multiplied
// (Out) by the factor. A factor of 0 divides by zero in doubles, which
// gives an infinite size: nothing is drawn for it.
template <class Number>
BasicViewport<Number> ZoomAtClick(const BasicViewport<Number>& viewport, GridHalves grid, int x, int y, int factor,
                                  ZoomWay way)
{
    const BasicPlanePoint<Number> centre = PixelToPlane(viewport, grid, x, y);
    return BasicViewport<Number>{centre.re, centre.im,
                                 way == ZoomWay::In ? viewport.size / factor : factor * viewport.size};
}

// The wheel's rate: the same percentage in doubles, so 150 zooms by 1.5.
// A rate of 1 or less does not zoom.
inline double WheelZoomRate(int percentage)
{
    return percentage / 100.0;
}

inline bool WheelZooms(double rate)
{
    return rate > 1.0;
}

// One wheel notch at pixel (x, y): the point under the pointer, the new
// size, then the centre that puts that point under the pointer again, each
// in this order, so the point stays where it is.
template <class Number>
BasicViewport<Number> ZoomAtWheelNotch(const BasicViewport<Number>& viewport, GridHalves grid, int x, int y,
                                       double rate, ZoomWay way)
{
    const BasicPlanePoint<Number> at = PixelToPlane(viewport, grid, x, y);
    const Number size = way == ZoomWay::In ? viewport.size / rate : viewport.size * rate;
    return BasicViewport<Number>{(at.re + size) - x * (size / grid.halfW), (at.im + size) - y * (size / grid.halfH),
                                 size};
}

// `notches` notches at pixel (x, y), forward (positive) zooming in, one
// after the other.
template <class Number>
BasicViewport<Number> ZoomByWheel(const BasicViewport<Number>& viewport, GridHalves grid, int x, int y, double rate,
                                  int notches)
{
    const ZoomWay way = notches > 0 ? ZoomWay::In : ZoomWay::Out;
    BasicViewport<Number> moved = viewport;
    for (long long notch = notches > 0 ? notches : -static_cast<long long>(notches); notch > 0; --notch)
        moved = ZoomAtWheelNotch(moved, grid, x, y, rate, way);
    return moved;
}

// The picture followed the pointer by (dx, dy) pixels: the plane moves the
// other way; the size stays.
template <class Number>
BasicViewport<Number> PanByPixels(const BasicViewport<Number>& viewport, GridHalves grid, int dx, int dy)
{
    return BasicViewport<Number>{viewport.x - dx * (viewport.size / grid.halfW),
                                 viewport.y - dy * (viewport.size / grid.halfH), viewport.size};
}

// The program's own number type is compiled once, here.
extern template struct BasicViewport<double>;
extern template BasicPlanePoint<double> PixelToPlane(const Viewport&, GridHalves, int, int);
extern template double PixelSpacing(const Viewport&, GridHalves);
extern template Viewport ZoomAtClick(const Viewport&, GridHalves, int, int, int, ZoomWay);
extern template Viewport ZoomAtWheelNotch(const Viewport&, GridHalves, int, int, double, ZoomWay);
extern template Viewport ZoomByWheel(const Viewport&, GridHalves, int, int, double, int);
extern template Viewport PanByPixels(const Viewport&, GridHalves, int, int);
extern template bool ShowsPicture(const Viewport&);
extern template bool SameViewport(const Viewport&, const Viewport&);
