// The formula scanner: one token per call, straight from m_Text.
//
// Blanks are skipped after every character, inside numbers and names as
// well, so "3 + 4 i" is one literal and "z z" the name "zz". Literal values
// go into the constants table the moment they are read; the token keeps
// only the operand cell that holds the value.
#include "expr/CharClasses.h"
#include "expr/ExpressionEngine.h"
#include "expr/TokenClasses.h"

void CExpressionEngine::Advance()
{
    // The end marker is the last readable character, so once it is current
    // it stays current.
    if (m_Pos >= m_Length)
        return;
    m_Char = m_Text[m_Pos++];
    while (m_Pos < m_Length && IsBlank(m_Char))
        m_Char = m_Text[m_Pos++];
}

namespace {

enum ScanState { SCAN_START, SCAN_INTEGER, SCAN_FRACTION, SCAN_IMAG_INTEGER, SCAN_IMAG_FRACTION, SCAN_NAME };

} // namespace

void CExpressionEngine::NextToken()
{
    int whole = 0;         // I: integer part of the first number
    int fraction = 0;      // F and its digit count k
    int fractionDigits = 0;
    double imagSign = 1.0; // S
    int imagWhole = 0;     // J
    int imagFraction = 0;  // G and its digit count m
    int imagDigits = 0;
    int resume = m_Pos;    // R: just after the last digit of the first number
    int nameLength = 0;

    // Literal tokens store their value first; a full table leaves index -1,
    // which the compiler refuses before it can be pushed.
    auto literal = [this](int tokenClass, int type, CComplex value) {
        m_TokenClass = tokenClass;
        m_TokenIndex = AddConstant(type, value) ? MAX_VARIABLES + m_ConstCount - 1 : -1;
    };
    auto realPart = [&] { return whole + fraction / PowerOfTen(fractionDigits); };
    auto imagPart = [&] { return imagSign * (imagWhole + imagFraction / PowerOfTen(imagDigits)); };
    // The sign after a number did not start an imaginary part: it is an
    // operator. Go back to just after the number's last digit (the point is
    // not part of R) so the sign, or the point of "1.", is read again.
    auto backOff = [&] {
        literal(CL_REAL, VAL_REAL, CComplex(realPart(), 0.0));
        m_Pos = resume;
        Advance();
    };

    ScanState state = SCAN_START;
    for (;;) {
        const char ch = m_Char;
        switch (state) {
        case SCAN_START:
            if (IsDigit(ch)) {
                state = SCAN_INTEGER;
                continue;
            }
            if (IsImagUnit(ch)) {
                literal(CL_COMPLEX, VAL_COMPLEX, CComplex(0.0, 1.0));
                Advance();
                return;
            }
            if (IsLetter(ch)) {
                m_TokenName[0] = ch;
                nameLength = 1;
                Advance();
                state = SCAN_NAME;
                continue;
            }
            switch (ch) {
            case ';': m_TokenClass = CL_DEL_PVIRGULA; break;
            case '+': m_TokenClass = CL_OP_PLUS; break;
            case '-': m_TokenClass = CL_OP_MINUS; break;
            case '*': m_TokenClass = CL_OP_MUL; break;
            case '/': m_TokenClass = CL_OP_DIV; break;
            case '(': m_TokenClass = CL_DEL_PAR_DES; break;
            case ')': m_TokenClass = CL_DEL_PAR_INC; break;
            case '=': m_TokenClass = CL_OP_ATRIBUIRE; break;
            case '$': m_TokenClass = CL_EOT; return;
            default: m_TokenClass = CL_EROARE; return;
            }
            Advance();
            return;

        case SCAN_INTEGER:
            if (IsDigit(ch)) {
                whole = AccumulateDigit(whole, ch);
                resume = m_Pos;
                Advance();
            } else if (ch == '.') {
                Advance();
                state = SCAN_FRACTION;
            } else if (ch == '+' || ch == '-') {
                if (ch == '-')
                    imagSign = -1.0;
                Advance();
                state = SCAN_IMAG_INTEGER;
            } else if (IsImagUnit(ch)) {
                // "0i" is the imaginary unit, not zero.
                if (whole == 0)
                    whole = 1;
                literal(CL_COMPLEX, VAL_COMPLEX, CComplex(0.0, whole));
                Advance();
                return;
            } else {
                literal(CL_INTREG, VAL_INTEGER, CComplex(whole, 0.0));
                return;
            }
            break;

        case SCAN_FRACTION:
            if (IsDigit(ch)) {
                if (fractionDigits < MAX_FRACTION_DIGITS) {
                    fraction = AccumulateDigit(fraction, ch);
                    ++fractionDigits;
                }
                resume = m_Pos;
                Advance();
            } else if (ch == '+' || ch == '-') {
                if (ch == '-')
                    imagSign = -1.0;
                Advance();
                state = SCAN_IMAG_INTEGER;
            } else if (IsImagUnit(ch)) {
                literal(CL_COMPLEX, VAL_COMPLEX, CComplex(0.0, realPart()));
                Advance();
                return;
            } else if (fractionDigits > 0) {
                literal(CL_REAL, VAL_REAL, CComplex(realPart(), 0.0));
                return;
            } else {
                // "1." needs a digit, a sign or an imaginary unit after the point.
                m_TokenClass = CL_EROARE;
                return;
            }
            break;

        case SCAN_IMAG_INTEGER:
            if (IsDigit(ch)) {
                imagWhole = AccumulateDigit(imagWhole, ch);
                Advance();
            } else if (IsImagUnit(ch)) {
                // "1+0i" and "1+i" both mean a coefficient of one.
                if (imagWhole == 0)
                    imagWhole = 1;
                literal(CL_COMPLEX, VAL_COMPLEX, CComplex(realPart(), imagPart()));
                Advance();
                return;
            } else if (ch == '.') {
                Advance();
                state = SCAN_IMAG_FRACTION;
            } else {
                backOff();
                return;
            }
            break;

        case SCAN_IMAG_FRACTION:
            if (IsDigit(ch)) {
                if (imagDigits < MAX_FRACTION_DIGITS) {
                    imagFraction = AccumulateDigit(imagFraction, ch);
                    ++imagDigits;
                }
                Advance();
            } else if (IsImagUnit(ch)) {
                literal(CL_COMPLEX, VAL_COMPLEX, CComplex(realPart(), imagPart()));
                Advance();
                return;
            } else {
                backOff();
                return;
            }
            break;

        case SCAN_NAME:
            if (IsLetter(ch)) {
                if (nameLength == TOKEN_NAME_SIZE - 1) {
                    m_TokenClass = CL_EROARE;
                    return;
                }
                m_TokenName[nameLength++] = ch;
                Advance();
            } else {
                m_TokenName[nameLength] = '\0';
                m_TokenClass = CL_IDENTIF;
                return;
            }
            break;
        }
    }
}
