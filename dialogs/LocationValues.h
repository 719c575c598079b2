// The values the Location dialog edits, apart from its controls: the
// centre, the size and the iteration limit as the texts the user typed or
// pasted, of any length. The checks and the taking over work on these
// alone, so that they run the same without the dialog.
#pragma once

#include <string>

struct FractalSettings;
class IProfile;

struct CLocationValues {
    std::string m_strX;
    std::string m_strY;
    std::string m_strSize;
    std::string m_strIterations;
};

// The fields in the order their faults are found.
enum class LocationField { None, X, Y, Size, Iterations };

// The first field whose text is not what it must be, with the message that
// says why; LocationField::None and an empty message when all are good.
// Blanks and line breaks around a text do not count. X and Y are decimal
// texts (fractal/ExactView.h) within the doubles' range; the size one above
// 0 within it, which without deep zoom must not fall below the smallest
// double either; the iteration limit one ReadIterationLimit takes.
struct LocationFault {
    LocationField field = LocationField::None;
    std::string message;
};
LocationFault CheckLocationValues(const CLocationValues& values, bool bDeepZoom);

// The texts of the settings: each exact text where there is one, and
// otherwise the shortest text of the double.
void FillLocationValues(CLocationValues& values, const FractalSettings& settings);

// Takes good values (CheckLocationValues) over as a Settings OK takes its
// fields: XPos, YPos and Size become the nearest doubles and go out in the
// Settings OK's writes; with deep zoom on each text that says more than its
// double is kept as the exact one, otherwise the exact text follows the
// Settings OK's rule; the limit goes to Iterations. The new keys are
// written as far as they changed.
void TakeOverLocation(const CLocationValues& values, FractalSettings& settings, IProfile& profile);
