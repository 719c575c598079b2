/*
 * Handles decimal numbers that are kept as text beside a double, so that digits the double can't
 * hold aren't lost. IsDecimalText is the gate: ReadDecimalText and SameDecimalValue take a text
 * apart only after it has passed. Comparison works on the decimal digits themselves, while the
 * double is read through ScanDouble and printed through FormatFixed. On top of these, the last
 * three functions decide whether a text adds anything to its double, whether it survives a change
 * of the value, and whether it still belongs to a stored six-decimal text.
 */
#include "fractal/ExactView.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "expr/NumberText.h"

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A decimal text's value as sign, significant digits (no leading or
// trailing zeros; none for zero) and the place of the first of them: the
// value is 0.d1d2... x 10^place. An exponent too long for the place to be
// held is marked, and such a value equals nothing: no double comes near it.
struct DecimalValue {
    bool bNegative = false;
    std::string digits;
    long long place = 0;
    bool bHuge = false;
};

// Expects a text that IsDecimalText accepts: it reads the first character unchecked and takes
// whatever ends the mantissa for the exponent's mark. "0.00120e2" collects "120" at place -2; the
// exponent lifts the place to 0 and the last zero goes, leaving 0.12 x 10^0.
DecimalValue ValueOf(std::string_view text)
{
    constexpr long long LIMIT = 1'000'000'000'000'000LL;
    DecimalValue value;
    std::size_t i = 0;
    if (text[i] == '+' || text[i] == '-')
        value.bNegative = text[i++] == '-';
    long long place = 0;
    bool bAfterPoint = false;
    for (; i < text.size() && (IsDigit(text[i]) || text[i] == '.'); ++i) {
        if (text[i] == '.') {
            bAfterPoint = true;
            continue;
        }
        if (value.digits.empty() && text[i] == '0') {
            if (bAfterPoint)
                --place;
            continue;
        }
        value.digits += text[i];
        if (!bAfterPoint)
            ++place;
    }
    // Digits before the point count up from the first significant one, so
    // a leading run of zeros has added nothing.
    long long exponent = 0;
    if (i < text.size()) {
        ++i;
        const bool bNegative = text[i] == '-';
        if (text[i] == '+' || text[i] == '-')
            ++i;
        for (; i < text.size(); ++i) {
            // Testing before the multiplication keeps the exponent below ten times LIMIT, which a
            // long long holds however many digits follow.
            if (exponent >= LIMIT) {
                value.bHuge = true;
                continue;
            }
            exponent = exponent * 10 + (text[i] - '0');
        }
        if (bNegative)
            exponent = -exponent;
    }
    while (!value.digits.empty() && value.digits.back() == '0')
        value.digits.pop_back();
    value.place = place + exponent;
    // Zero gets one form whatever its exponent, so "0e5" and "0.00" compare equal and an enormous
    // exponent on zero doesn't count as huge.
    if (value.digits.empty()) {
        value.place = 0;
        value.bHuge = false;
    }
    return value;
}

} // namespace

// Stricter than ScanDouble: blanks, hexadecimal forms, "inf" and "nan" are refused, and so is an
// exponent mark without digits.
bool IsDecimalText(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    bool bDigit = false;
    bool bPoint = false;
    for (; i < text.size(); ++i) {
        if (IsDigit(text[i]))
            bDigit = true;
        else if (text[i] == '.' && !bPoint)
            bPoint = true;
        else
            break;
    }
    if (!bDigit)
        return false;
    if (i == text.size())
        return true;
    if (text[i] != 'e' && text[i] != 'E')
        return false;
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i]))
            return false;
    }
    return true;
}

// Rewrites only the form, never the digits: "+.5E+3" becomes "0.5e3" and "-5.e2" becomes "-5e2".
// Both outputs stay untouched on failure. A number too large for a double still succeeds, with an
// infinity in *value.
bool ReadDecimalText(std::string_view text, std::string* exact, double* value)
{
    if (!IsDecimalText(text))
        return false;
    std::string plain;
    plain.reserve(text.size() + 1);
    std::size_t i = 0;
    if (text[i] == '+' || text[i] == '-') {
        if (text[i] == '-')
            plain += '-';
        ++i;
    }
    if (text[i] == '.')
        plain += '0';
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        const bool bTrailingPoint = text[i] == '.' && (i + 1 == text.size() || text[i + 1] == 'e' || text[i + 1] == 'E');
        if (!bTrailingPoint)
            plain += text[i];
    }
    if (i < text.size()) {
        plain += 'e';
        ++i;
        if (text[i] == '+')
            ++i;
        plain.append(text.substr(i));
    }
    // The Parts' reading, so that a text gives the double it always gave.
    double number = 0.0;
    if (!ScanDouble(plain.c_str(), &number))
        return false;
    *exact = std::move(plain);
    *value = number;
    return true;
}

// Without a precision, to_chars writes the fewest digits that read back as the same double. It
// adds no zero byte, so the length comes from result.ptr.
std::string ShortestDoubleText(double value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), value);
    return std::string(text, result.ptr);
}

// Compares bits, so 0.0 and -0.0 differ and a NaN equals itself, unlike with ==.
bool SameDouble(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// "1.50" and "15e-1" both reduce to digits "15" at place 1 and are equal, with no rounding to a
// double involved.
bool SameDecimalValue(std::string_view a, std::string_view b)
{
    if (!IsDecimalText(a) || !IsDecimalText(b))
        return false;
    const DecimalValue x = ValueOf(a);
    const DecimalValue y = ValueOf(b);
    if (x.bHuge || y.bHuge)
        return false;
    // Zero has no sign here: "-0" and "0" are the same value.
    if (x.digits.empty() || y.digits.empty())
        return x.digits.empty() && y.digits.empty();
    return x.bNegative == y.bNegative && x.digits == y.digits && x.place == y.place;
}

// For the double 0.1, "0.10" says nothing more, but "0.10000000000000000001" does, although it
// reads as the same double.
bool ExactSaysMore(std::string_view exact, double value)
{
    if (exact.empty())
        return false;
    return !std::isfinite(value) || !SameDecimalValue(exact, ShortestDoubleText(value));
}

std::string ExactAfterChange(const std::string& exact, double before, double after, bool bDeepZoom)
{
    if (!std::isfinite(after))
        return {};
    double rounded = before;
    std::string plain;
    if (!exact.empty() && !ReadDecimalText(exact, &plain, &rounded))
        rounded = before;
    // The text's own double, not `before`, is the reference whenever the text can be read. An
    // unchanged value thus keeps all its extra digits, and an empty text stays empty even in deep
    // zoom.
    if (SameDouble(rounded, after))
        return exact;
    return bDeepZoom ? ShortestDoubleText(after) : std::string();
}

// The match is by character at six decimals: "0.12345678" counts beside "0.123457" but not beside
// "0.1234570".
bool ExactKeyCounts(std::string_view exact, std::string_view partsText)
{
    std::string plain;
    double value = 0.0;
    if (!ReadDecimalText(exact, &plain, &value))
        return false;
    return FormatFixed(value) == partsText;
}
