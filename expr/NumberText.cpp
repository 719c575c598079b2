#include "expr/NumberText.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <system_error>

#include "expr/CharClasses.h"

std::string FormatFixed(double value, int decimals, int width)
{
    // Fixed notation of the largest double needs 309 integer digits.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string text(buf, res.ec == std::errc() ? res.ptr : buf);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
    return text;
}

namespace {

char LowerAscii(char ch)
{
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// Steps over `word` (lower case) at *p, in either case; false at the first
// character that differs, as scanf fails there without giving anything back.
bool SkipWord(const char*& p, const char* word)
{
    for (; *word != '\0'; ++word, ++p) {
        if (LowerAscii(*p) != *word)
            return false;
    }
    return true;
}

// The value of a magnitude beyond the doubles, as strtod gives it: an
// infinity when the number is too large, zero when it is too small. Only
// the sign of the leading digit's place matters, since a number out of range
// is either above about 1e308 or below about 1e-324: digits before the point
// (their count) or zeros after it, plus the exponent.
double OutOfRange(const char* digits, const char* end, bool hex)
{
    constexpr long long LIMIT = 1000000000;
    long long place = 0;
    bool leading = false;
    bool afterDot = false;
    const char* p = digits;
    for (; p < end; ++p) {
        const char ch = *p;
        if (ch == '.') {
            afterDot = true;
            continue;
        }
        const int d = HexDigitValue(ch);
        if (d < 0 || (!hex && d > 9))
            break;
        if (!leading && d != 0)
            leading = true;
        if (leading && !afterDot)
            place = place < LIMIT ? place + 1 : place;
        else if (!leading && afterDot)
            place = place > -LIMIT ? place - 1 : place;
    }
    long long exponent = 0;
    if (p < end && LowerAscii(*p) == (hex ? 'p' : 'e')) {
        ++p;
        const bool negative = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+'))
            ++p;
        for (; p < end && IsDigit(*p); ++p)
            exponent = exponent < LIMIT ? exponent * 10 + (*p - '0') : exponent;
        if (negative)
            exponent = -exponent;
    }
    // A hexadecimal digit's place counts four binary places.
    return (hex ? 4 * place : place) + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

// The run's value without the C library, whose readers differ between
// systems (one reads no hexadecimal floats at all): from_chars rounds
// exactly as glibc's strtod does. `run` is what ScanDouble collected: a
// sign, then a number form that starts well.
bool ConvertRun(const char* run, const char* end, double* out)
{
    const bool negative = *run == '-';
    if (*run == '+' || *run == '-')
        ++run;
    double value = 0.0;
    bool hex = false;
    const char* digits = run;
    if (run[0] == '0' && end - run >= 2 && LowerAscii(run[1]) == 'x') {
        hex = true;
        digits = run + 2;
    }
    const auto res = std::from_chars(digits, end, value, hex ? std::chars_format::hex : std::chars_format::general);
    if (res.ec == std::errc::invalid_argument) {
        // strtod reads the "0" of a "0x" that no hexadecimal digit follows.
        if (!hex)
            return false;
        value = 0.0;
    } else if (res.ec == std::errc::result_out_of_range) {
        value = OutOfRange(digits, end, hex);
    }
    *out = negative ? -value : value;
    return true;
}

} // namespace

bool ScanDouble(const char* text, double* out)
{
    if (text == nullptr)
        return false;
    const char* start = text;
    while (IsBlank(*start))
        ++start;
    // scanf first takes the longest run of characters that can still begin
    // a number, and fails outright if that run is not one; only then does it
    // convert the run. strtod alone would read "0x" as 0 and "infin" as inf,
    // where scanf has already swallowed the characters and reads nothing.
    const char* p = start;
    const bool sign = *p == '+' || *p == '-';
    if (sign)
        ++p;
    if (*p == '\0')
        return false;
    if (LowerAscii(*p) == 'n') {
        // "nan" alone: scanf never reads a "(...)" payload after it.
        if (!SkipWord(p, "nan"))
            return false;
    } else if (LowerAscii(*p) == 'i') {
        if (!SkipWord(p, "inf"))
            return false;
        // Once an "i" follows "inf", the whole of "infinity" must.
        if (LowerAscii(*p) == 'i' && !SkipWord(p, "inity"))
            return false;
    } else {
        bool hex = false;
        bool gotDigit = false;
        bool gotDot = false;
        bool gotExponent = false;
        char exponent = 'e';
        if (*p == '0') {
            ++p;
            if (LowerAscii(*p) == 'x') {
                hex = true;
                exponent = 'p';
                ++p;
            } else {
                gotDigit = true;
            }
        }
        for (;; ++p) {
            const char ch = *p;
            if (IsDigit(ch) || (hex && !gotExponent && HexDigitValue(ch) >= 0))
                gotDigit = true;
            else if (gotExponent && LowerAscii(p[-1]) == exponent && (ch == '+' || ch == '-'))
                continue;
            else if (gotDigit && !gotExponent && LowerAscii(ch) == exponent)
                gotExponent = gotDot = true;
            else if (!gotDot && ch == '.')
                gotDot = true;
            else
                break;
        }
        const std::ptrdiff_t taken = p - start;
        if (taken == (sign ? 1 : 0) || (hex && taken == (sign ? 3 : 2)))
            return false;
    }
    double value = 0.0;
    if (!ConvertRun(start, p, &value))
        return false;
    *out = value;
    return true;
}

std::string FormatHex(unsigned value)
{
    char buf[16];
    auto res = std::to_chars(buf, buf + sizeof buf, value, 16);
    return std::string(buf, res.ptr);
}

bool ScanHex(const char* text, unsigned* out)
{
    if (text == nullptr)
        return false;
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // "0x" counts as a prefix only when a digit follows; otherwise the 0 is
    // the number and the x is left over.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigitValue(p[2]) >= 0)
        p += 2;
    if (HexDigitValue(*p) < 0)
        return false;
    uint64_t value = 0;
    bool saturated = false;
    for (int d; (d = HexDigitValue(*p)) >= 0; ++p) {
        if (value > (UINT64_MAX >> 4))
            saturated = true;
        else
            value = (value << 4) | static_cast<uint64_t>(d);
    }
    // As strtoul with a 64-bit unsigned long: a run too long for 64 bits is
    // all ones whatever its sign; otherwise a "-" negates the 64-bit value.
    if (saturated)
        value = UINT64_MAX;
    else if (negative)
        value = 0u - value;
    *out = static_cast<unsigned>(value & 0xFFFFFFFFu);
    return true;
}

namespace {

bool IsCBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDecimal(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c)
{
    return HexDigitValue(c) >= 0;
}

bool EqualsNoCase(std::string_view text, std::string_view word)
{
    if (text.size() != word.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != word[i])
            return false;
    }
    return true;
}

// Digits with at most one point among them, at least one digit in all;
// then an exponent of at least one decimal digit after `mark`, or nothing.
bool IsMantissaAndExponent(std::string_view text, bool (*isDigit)(char), char mark)
{
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i == text.size())
        return true;
    if (text[i] != mark && text[i] != mark - 'a' + 'A')
        return false;
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    if (i == text.size())
        return false;
    while (i < text.size() && IsDecimal(text[i]))
        ++i;
    return i == text.size();
}

} // namespace

bool ReadStrictNumber(std::string_view text, double* out)
{
    while (!text.empty() && IsCBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsCBlank(text.back()))
        text.remove_suffix(1);
    std::string_view body = text;
    if (!body.empty() && (body.front() == '+' || body.front() == '-'))
        body.remove_prefix(1);
    bool ok;
    if (EqualsNoCase(body, "inf") || EqualsNoCase(body, "infinity") || EqualsNoCase(body, "nan"))
        ok = true;
    else if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X'))
        ok = IsMantissaAndExponent(body.substr(2), IsHexDigit, 'p');
    else
        ok = IsMantissaAndExponent(body, IsDecimal, 'e');
    if (!ok)
        return false;
    // The form is one ScanDouble reads whole, so its value is the number's.
    const std::string whole(text);
    return ScanDouble(whole.c_str(), out);
}
