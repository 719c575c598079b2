// The renderer of views deeper than a double resolves: one reference orbit
// at the view's centre in arbitrary precision, every pixel perturbed
// against it (Perturbation.h) in the narrowest number type that holds the
// view's differences.
#pragma once

#include "render/PictureRequest.h"

// The number types a pixel's differences can be held in.
enum class DeltaType {
    Double,
    LongDouble,  // where it has more bits and exponent than a double
    FloatExp,    // a double's mantissa with an exponent of its own
};

struct DeepOptions {
    // The differences' type; unset, the narrowest that holds the view's.
    bool chooseType = true;
    DeltaType type = DeltaType::Double;
    // Steps skipped by the bilinear approximation table (Bla.h); off,
    // every step is taken one by one.
    bool approximation = true;
};

// The differences' type of a view whose pixel step is 2^stepExponent
// (and whose pixels lie within a few units of 0).
DeltaType DeltaTypeForStep(long stepExponent);

// Whether the deep renderer draws this kind with this formula: the
// Mandelbrot and Julia kinds, and the generic ones whose formula is
// z = z * z + c (blanks aside), compiled without fault.
bool DeepCoversFractal(const CFractal& fractal);

// Draws the request against one reference orbit: the observer's
// BeginPicture, the rows in order (each to the sink, then RowDone),
// EndPicture; Refused for a kind DeepCoversFractal refuses, a view texts
// that are not numbers, or a grid without pixels' steps.
//
// Pixel (k, r) lies at (X - S + k * (2S / columns), Y - S + r * (2S /
// rows)), X, Y and S the exact view (or the viewport's doubles where a
// text is empty), computed in the reference's precision, and its offset
// from the centre rounded once into the differences' type.
RenderOutcome RenderDeep(const PictureRequest& request, IRowSink& sink, IRenderObserver& observer,
    const DeepOptions& options = DeepOptions());

// Empties the kept reference orbits: the next picture computes its own
// (a benchmark's timing of a whole first picture).
void ForgetDeepReferences();

// Pixels whose differences could not go on in their type and were drawn
// again in a wider one, since the program began: the glitch test's count.
long long DeepGlitchCount();
