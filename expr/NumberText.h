// Locale-proof versions of the printf/scanf forms the program stores and
// shows: "%lf" (profile numbers), "%4.6lf" (the constant's text) and "%x"
// (the colour). Qt sets the C locale from the environment, so the standard
// functions would write "0,500000" under a comma locale; these never do.
#pragma once

#include <string>
#include <string_view>

// "%.*lf": fixed notation with `decimals` digits, at least `width` wide
// (padded with blanks on the left). NaN and infinities are written as
// "nan", "-nan", "inf" and "-inf", as glibc writes them, on every system.
std::string FormatFixed(double value, int decimals = 6, int width = 0);

// scanf("%lf") as glibc reads it in the C locale: leading blanks, an
// optional sign, then a decimal or hexadecimal floating number, "inf",
// "infinity" or "nan". Text after the number is ignored. Like scanf it fails
// on a started form that does not end as a number ("0x", "0xg", "infin"),
// and it reads "nan(...)" as a plain "nan". The same reading on every
// platform, whatever the local C library's scanf does. Returns false,
// leaving *out alone, when no number can be read.
bool ScanDouble(const char* text, double* out);

// A text that is one number and nothing else, as the Settings dialog's
// number fields and zentavo-render's number options take it: blanks
// around it, an optional sign, then a decimal number with an optional
// exponent ("2", "-.5", "5.", "1e-300"), a hexadecimal one with an optional
// binary exponent ("0x1p-2", "0x.8"), "inf", "infinity" or "nan" (any
// case). The value is ScanDouble's. No thousands separators, no comma for
// the point, no "nan(...)". Returns false, leaving *out alone, for
// anything else.
bool ReadStrictNumber(std::string_view text, double* out);

// printf("%x") of the value's 32 bits: lower-case digits, no prefix.
std::string FormatHex(unsigned value);

// scanf("%x") as glibc reads it on a 64-bit system, on every platform:
// leading blanks, an optional sign, an optional 0x or 0X, then hexadecimal
// digits up to the first other character. The result is the low 32 bits of
// the 64-bit value (a "-" negates it); a run too long for 64 bits reads as
// all ones, with either sign. Returns false, leaving *out alone, when no
// digit can be read.
bool ScanHex(const char* text, unsigned* out);
