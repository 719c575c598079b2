// The text of the status pane that follows the pointer: the point of the
// plane under it and the viewport's size, as
//   "-0.743644 + 0.131826i  size 0.0015"
// The point is in fixed notation with at least POINTER_MIN_DECIMALS
// decimals, and more when neighbouring pixels lie closer together than
// that shows, so that two neighbouring pixels never read alike; but never
// more than the seventeen significant digits that tell two doubles apart
// (nor more than POINTER_MAX_DECIMALS). The size has six significant
// digits. Nothing depends on the locale.
#pragma once

#include <string>

#include "deep/Precise.h"

inline constexpr int POINTER_MIN_DECIMALS = 6;
inline constexpr int POINTER_MAX_DECIMALS = 40;

// The decimals that tell apart two points `step` apart (the smaller of the
// grid's dx and dy).
int PointerDecimals(double step);

std::string FormatPointerText(double re, double im, double step, double size);

// The same text for a view deeper than doubles go, from its exact numbers:
// each part with the digits that tell points `step` apart
// (PreciseTextForSpacing), however many that is; the size with about six
// significant digits.
std::string FormatPrecisePointerText(const CPrecise& re, const CPrecise& im, const CPrecise& step,
                                     const CPrecise& size);
