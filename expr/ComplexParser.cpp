#include "expr/ComplexParser.h"

#include <cstring>

#include "expr/CharClasses.h"
#include "expr/NumberText.h"
#include "expr/TokenClasses.h"

void CComplexParser::Step()
{
    if (m_Pos < m_Length)
        m_Char = m_Text[m_Pos];
    ++m_Pos;
}

// One token of the constant language. Once the text is used up the previous
// token is left exactly as it was: a number that ran to the very end is then
// seen again by every later read, which is what makes "0.5" read as 0.5 + 0i.
void CComplexParser::NextToken()
{
    Step();
    for (;;) {
        if (m_Pos > m_Length)
            return;
        if (!IsBlank(m_Char))
            break;
        Step();
    }

    if (m_Char == '+' || m_Char == '-') {
        m_TokenClass = m_Char == '+' ? CL_OP_PLUS : CL_OP_MINUS;
        return;
    }
    if (IsDigit(m_Char)) {
        int whole = 0;
        int fraction = 0;
        int digits = 0;
        while (IsDigit(m_Char) && m_Pos <= m_Length) {
            whole = AccumulateDigit(whole, m_Char);
            Step();
        }
        if (m_Char == '.' && m_Pos <= m_Length) {
            Step();
            while (IsDigit(m_Char) && m_Pos <= m_Length) {
                if (digits < MAX_FRACTION_DIGITS) {
                    fraction = AccumulateDigit(fraction, m_Char);
                    ++digits;
                }
                Step();
            }
        }
        // The end marker is consumed with the number; anything else is read
        // again by the next token.
        if (m_Char != '$')
            --m_Pos;
        m_TokenClass = CL_REAL;
        m_TokenValue = fraction / PowerOfTen(digits) + whole;
        return;
    }
    if (IsLetter(m_Char)) {
        m_TokenClass = CL_CHAR;
        m_TokenValue = static_cast<unsigned char>(m_Char);
        return;
    }
    m_TokenClass = CL_EROARE;
}

bool CComplexParser::TokenIsSign() const
{
    return m_TokenClass == CL_OP_PLUS || m_TokenClass == CL_OP_MINUS;
}

bool CComplexParser::TokenIsImagUnit() const
{
    return m_TokenClass == CL_CHAR && IsImagUnit(static_cast<char>(m_TokenValue));
}

CComplex CComplexParser::Parse(const char* text)
{
    bool bFoundNumber = false;
    return Parse(text, &bFoundNumber);
}

CComplex CComplexParser::Parse(const char* text, bool* pbFoundNumber)
{
    *pbFoundNumber = false;
    size_t len = text ? std::strlen(text) : 0;
    if (len > static_cast<size_t>(MAX_TEXT))
        len = MAX_TEXT;
    if (len > 0)
        std::memcpy(m_Text, text, len);
    m_Text[len] = '$';
    m_Text[len + 1] = '\0';
    m_Length = static_cast<int>(len) + 1;
    m_Pos = 0;
    m_Char = 0;
    m_TokenClass = CL_EROARE;
    m_TokenValue = 0.0;

    double realSign = 1.0;
    NextToken();
    if (TokenIsSign()) {
        realSign = m_TokenClass == CL_OP_MINUS ? -1.0 : 1.0;
        NextToken();
    }
    if (m_TokenClass != CL_REAL)
        return CComplex(0.0, 0.0);
    *pbFoundNumber = true;

    const double first = m_TokenValue;
    double imagSign = 1.0;
    NextToken();
    if (TokenIsSign()) {
        imagSign = m_TokenClass == CL_OP_MINUS ? -1.0 : 1.0;
        NextToken();
    }
    if (m_TokenClass == CL_REAL) {
        const double second = m_TokenValue;
        NextToken();
        if (TokenIsImagUnit())
            return CComplex(realSign * first, imagSign * second);
        return CComplex(realSign * first, 0.0);
    }
    if (TokenIsImagUnit())
        return CComplex(realSign * first, imagSign * 1.0);
    // A lone number that did not reach the end of the text is the imaginary part.
    return CComplex(0.0, realSign * first);
}

std::string CComplexParser::Format(const CComplex& value) const
{
    // An imaginary part that shows as zero is written "+ 0.000000": its
    // negative form "+ -0.000000i" (negative zero) would read back with the
    // real part as the imaginary one, and "-0.000000i" (a tiny negative part)
    // would turn into that negative zero and change its text on the next round.
    // NaN fails the test below and takes the second form, as the C library does.
    std::string im = FormatFixed(value.im, 6, 4);
    const bool showsZero = im == "-0.000000";
    if (showsZero)
        im.erase(0, 1);
    const char* joint = value.im >= 0.0 || showsZero ? " + " : " ";
    return FormatFixed(value.re, 6, 4) + joint + im + "i";
}
