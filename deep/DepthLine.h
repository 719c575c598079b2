// The line between the double renderer and the deep one: whether a view's
// pixel step is one a double still resolves.
//
// The line is a step of at least 2^-52 of max(|x|, |y|, 1), one ulp of a
// number of the centre's magnitude or of 1, whichever is larger. The 1 is
// there because an orbit's values reach the escape bound's magnitude
// whatever the point: below one ulp of 1 neighbouring pixels' orbits
// merge into blocks however small their own coordinates are. Above the
// line the view stays with the double renderer, so that deep zoom on keeps
// every picture a user reaches with it off, pixel for pixel: on a
// 1920 x 1080 screen (a step of size / 960) the default view and every
// size above about 2.1e-13 at a centre inside the unit square. A margin
// above the ulp would send such views, which today draw with doubles, to
// the deep renderer; the pictures just above the line show the double's
// first blocks as they do today.
//
// The decision is taken on the view's doubles, even for an exact view: a
// view near the line is far above the doubles' range, so its doubles are
// within 2^-53 of it, and the window with deep zoom off, the window with
// it on and zentavo-render draw the same renderer for the same view. A
// size that underflows to 0 is below the line. A view that pictures
// nothing (a size 0 or negative from the doubles themselves, NaN or
// infinite) stays with the double renderer, which draws it as today.
#pragma once

#include "render/PictureRequest.h"
#include "viewport/Viewport.h"

// The exponent of the line: the step must be at least 2^DOUBLE_LINE_EXPONENT
// of max(|x|, |y|, 1).
inline constexpr int DOUBLE_LINE_EXPONENT = -52;

// Whether the double resolves a pixel step of `step` at centre (x, y).
// True for a step or centre that is not finite, false for a step of 0.
bool DoubleResolvesStep(double x, double y, double step);

// The view's own step on a grid of these halves (PixelSpacing).
bool DoubleResolves(const Viewport& view, GridHalves grid);

// A request's view at its grid's steps (the smaller of dx and dy); an
// exact size above 0 whose double is 0 (1e-1000) is below the line.
bool DoubleResolves(const PictureRequest& request);

#ifdef ZENTAVO_HAVE_MPFR
#include "deep/Precise.h"

// A precise view, at its doubles; a positive size below the doubles'
// range is below the line.
bool DoubleResolves(const PreciseViewport& view, GridHalves grid);
#endif
