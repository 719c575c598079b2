// Decimal texts of CPrecise numbers, none of them depending on the locale:
// reading a text of any length with an exponent of any size ("1e-1000"),
// the shortest text that reads back as the same number, and a text with
// the digits a pixel spacing needs.
#pragma once

#include <string>
#include <string_view>

#include "deep/Precise.h"
#include "render/PictureRequest.h"

// Reads a decimal text, as fractal/ExactView.h's IsDecimalText takes it:
// an optional sign, digits with at most one point among them, then
// optionally "e" or "E", an optional sign and digits; any number of
// digits. The value is the text's exact value rounded once to nearest at
// `bits` bits. False, with *value left alone and *error saying what is
// wrong (without repeating the text, which may be long), for any other
// text and for a value beyond the range of MPFR's exponents (about
// 10^-323228496 to 10^323228496).
bool ReadPreciseText(std::string_view text, mpfr_prec_t bits, CPrecise* value, std::string* error);

// The shortest decimal text that ReadPreciseText reads back as the same
// value at the value's own precision: "-0.0494700290631", "1e-1000",
// "2.5e-300". Fixed notation when the first digit stands from the 10^-5
// place to the 10^20 place, else one digit, the point, the others and
// "e" with the exponent. A zero is "0" or "-0"; "nan", "inf" and "-inf"
// for what is not a number of the plane (these do not read back).
std::string PreciseShortestText(const CPrecise& value);

// The text of `value` rounded to the decimal place one below the first
// digit of `spacing` (a positive spacing), so that two numbers `spacing`
// apart always differ in their texts: the coordinates pane's. Trailing
// zeros stay, so that neighbouring pixels' texts have the same length; a
// value that rounds to nothing there is "0". The notation is
// PreciseShortestText's. A spacing that is not positive and finite gives
// PreciseShortestText.
std::string PreciseTextForSpacing(const CPrecise& value, const CPrecise& spacing);

// The view of a picture in CPrecise at the precision PreciseBitsForView
// gives it on `grid`: each of centre and size from its exact text where
// there is one, from the double viewport's where the text is empty. False,
// with *error naming the field ("x", "y" or "size") and the fault, for a
// text ReadPreciseText refuses, a view that pictures nothing, and one that
// would need more than PRECISE_MOST_BITS.
bool ReadPreciseView(const ExactView& texts, const Viewport& doubles, GridHalves grid, PreciseViewport* view,
                     std::string* error);
