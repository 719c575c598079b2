/*
 * Supplies the double instantiations of the viewport templates, which the header declares extern
 * so that other files link to these copies.
 */
#include "viewport/Viewport.h"

template struct BasicViewport<double>;
// A function declared extern there but dropped here can fail at link time.
template BasicPlanePoint<double> PixelToPlane(const Viewport&, GridHalves, int, int);
template double PixelSpacing(const Viewport&, GridHalves);
template Viewport ZoomAtClick(const Viewport&, GridHalves, int, int, int, ZoomWay);
template Viewport ZoomAtWheelNotch(const Viewport&, GridHalves, int, int, double, ZoomWay);
template Viewport ZoomByWheel(const Viewport&, GridHalves, int, int, double, int);
template Viewport PanByPixels(const Viewport&, GridHalves, int, int);
template bool ShowsPicture(const Viewport&);
template bool SameViewport(const Viewport&, const Viewport&);
