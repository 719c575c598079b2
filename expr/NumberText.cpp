#include "expr/NumberText.h"

#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <locale.h>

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

// A "C" locale object of our own: strtod then reads a point as the decimal
// separator whatever the process locale says, and it accepts exactly what
// scanf's %lf accepts (including hexadecimal floats, inf and nan).
#if defined(_WIN32)
_locale_t CLocale()
{
    static _locale_t loc = _create_locale(LC_NUMERIC, "C");
    return loc;
}
double StrtodC(const char* s, char** end) { return _strtod_l(s, end, CLocale()); }
#else
locale_t CLocale()
{
    static locale_t loc = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}
double StrtodC(const char* s, char** end) { return strtod_l(s, end, CLocale()); }
#endif

int HexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

} // namespace

bool ScanDouble(const char* text, double* out)
{
    if (text == nullptr)
        return false;
    char* end = nullptr;
    const double value = StrtodC(text, &end);
    if (end == text)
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
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigit(p[2]) >= 0)
        p += 2;
    if (HexDigit(*p) < 0)
        return false;
    uint64_t value = 0;
    bool saturated = false;
    for (int d; (d = HexDigit(*p)) >= 0; ++p) {
        if (value > (UINT64_MAX >> 4))
            saturated = true;
        else
            value = (value << 4) | static_cast<uint64_t>(d);
    }
    if (saturated)
        value = UINT64_MAX;
    unsigned low = static_cast<unsigned>(value & 0xFFFFFFFFu);
    *out = negative ? 0u - low : low;
    return true;
}
