// Character classes of the formula and constant languages. They are fixed
// ASCII sets on purpose: <cctype> follows the locale and is undefined for
// the negative char values that bytes above 127 have here.
#pragma once

inline bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
inline bool IsLetter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
inline bool IsImagUnit(char ch) { return ch == 'i' || ch == 'j' || ch == 'I' || ch == 'J'; }
inline bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// The value of a hexadecimal digit in either case, -1 for any other
// character. Wide enough for the profile's UTF-16 units as well as bytes.
inline int HexDigitValue(char32_t ch)
{
    if (ch >= '0' && ch <= '9')
        return static_cast<int>(ch - '0');
    if (ch >= 'a' && ch <= 'f')
        return static_cast<int>(ch - 'a') + 10;
    if (ch >= 'A' && ch <= 'F')
        return static_cast<int>(ch - 'A') + 10;
    return -1;
}

// Digit runs are kept in 32-bit signed integers. A run that does not fit
// stays at INT32_MAX instead of overflowing, so such a number reads as
// 2147483647 (sanitizer-clean and easy to recognise).
inline int AccumulateDigit(int value, char digit)
{
    const int d = digit - '0';
    if (value > (2147483647 - d) / 10)
        return 2147483647;
    return value * 10 + d;
}

// Fraction digits are exact up to nine of them; later digits are dropped,
// which keeps the value correct to nine decimals instead of overflowing.
constexpr int MAX_FRACTION_DIGITS = 9;

// Exact powers of ten for the fraction divisor (all exactly representable).
inline double PowerOfTen(int k)
{
    static constexpr double kPowers[MAX_FRACTION_DIGITS + 1] = {
        1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    return kPowers[k < 0 ? 0 : (k > MAX_FRACTION_DIGITS ? MAX_FRACTION_DIGITS : k)];
}
