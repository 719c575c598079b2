// The exact view: the centre and the size as decimal texts of any length,
// kept beside the doubles XPos, YPos and Size for a picture deeper than a
// double resolves. A text is only ever the exact form of its double: it
// rounds to it. An empty text stands for the double itself.
//
// The rules live here once, for the profile, the Settings command, the
// Location dialog, the view text and zentavo-render. None depends on the
// locale.
#pragma once

#include <string>
#include <string_view>

// A decimal text: an optional sign, digits with at most one point among
// them (at least one digit), then optionally "e" or "E", an optional sign
// and at least one digit. Any number of digits, in the exponent too
// ("1e-1000"); nothing else, no blanks.
bool IsDecimalText(std::string_view text);

// A decimal text in the form the exact view holds it: no "+" signs, a
// lower-case "e", a "0" before a leading point and no trailing point
// ("+.5E+3" gives "0.5e3"); the same value, every digit kept. *value is
// the nearest double, as the Parts' number reading gives it (an infinity
// beyond the doubles, zero below them). False, leaving both alone, for a
// text that is not a decimal text.
bool ReadDecimalText(std::string_view text, std::string* exact, double* value);

// The shortest text that reads back as `value` (std::to_chars).
std::string ShortestDoubleText(double value);

// The same double, bit for bit (so 0 and -0 differ, and a NaN is itself).
bool SameDouble(double a, double b);

// Whether two decimal texts have the same value ("0.50" and "5e-1" do).
// False when either is not a decimal text.
bool SameDecimalValue(std::string_view a, std::string_view b);

// Whether `exact` says more than the shortest text of `value` does, that
// is, is not empty and its value is not that text's.
bool ExactSaysMore(std::string_view exact, double value);

// A Settings OK (or any change of the double from `before` to `after`):
// while the exact text (or, empty, `before` itself) rounds to `after`, it
// stays; otherwise it becomes `after`'s shortest text with deep zoom on,
// and empty with it off, where the Parts' keys rule. Empty for a double
// that is not finite, which no decimal text gives.
std::string ExactAfterChange(const std::string& exact, double before, double after, bool bDeepZoom);

// At load: an exact key counts only while it is a decimal text whose
// double's "%lf" form is the text the Parts' key holds, so that a hand
// edit of the Parts' key wins.
bool ExactKeyCounts(std::string_view exact, std::string_view partsText);
