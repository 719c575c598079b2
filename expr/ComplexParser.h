// CComplexParser: the text form of a complex constant, as the profile, the
// Settings dialog and the automatic file names use it.
//
// Format writes "re + imi" or "re -imi" with six decimals; an imaginary part
// that shows as zero is always "+ 0.000000i", so every text reads back to its
// value. Parse reads the forms a user types (0.5, -0.5 - 0.3i, 12 + 3j, 0.5 + i, ...) by a small
// token rule and never fails: text that is no constant reads as 0 + 0i or as
// the partial value the rule yields. Both are independent of the locale.
#pragma once

#include <string>

#include "expr/Complex.h"
#include "expr/TextLimit.h"

class CComplexParser {
public:
    // Text beyond this many characters is cut off before reading.
    static constexpr int MAX_TEXT = MAX_TEXT_LENGTH;

    CComplexParser() = default;
    virtual ~CComplexParser() = default;

    CComplex Parse(const char* text);
    // The same reading; *pbFoundNumber tells whether it found a number at
    // all: false exactly where the text is no constant and reads as 0 + 0i
    // for that reason (abc, i, .5), true for a zero that is written (0, -0).
    CComplex Parse(const char* text, bool* pbFoundNumber);
    std::string Format(const CComplex& value) const;

    double m_TokenValue = 0.0;  // the number, or the letter's code for CL_CHAR
    int m_TokenClass = 0;
    int m_Length = 0;           // text length plus one for the end marker
    int m_Pos = 0;              // may run past m_Length: then the text is used up
    char m_Char = 0;
    char m_Text[MAX_TEXT + 2] = {};

private:
    void Step();
    void NextToken();
    bool TokenIsSign() const;
    bool TokenIsImagUnit() const;
};
