#include "view/PointerText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "deep/DecimalText.h"
#include "expr/NumberText.h"

int PointerDecimals(double step)
{
    if (!(step > 0.0) || !std::isfinite(step))
        return POINTER_MIN_DECIMALS;
    // 10^-d <= step: two values a step apart then round to different texts.
    const double needed = std::ceil(-std::log10(step));
    return static_cast<int>(std::clamp(needed, double{POINTER_MIN_DECIMALS}, double{POINTER_MAX_DECIMALS}));
}

namespace {

// Seventeen significant digits tell every two doubles apart; decimals past
// them would only show the binary expansion's noise.
int MeaningfulDecimals(double value, int wanted)
{
    if (value == 0.0 || !std::isfinite(value))
        return wanted;
    const int leading = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    return std::clamp(std::min(wanted, 16 - leading), POINTER_MIN_DECIMALS, wanted);
}

bool ShowsAsZero(const std::string& text)
{
    return text.find_first_not_of("-0.") == std::string::npos;
}

} // namespace

std::string FormatPointerText(double re, double im, double step, double size)
{
    const int decimals = PointerDecimals(step);
    std::string text = FormatFixed(re, MeaningfulDecimals(re, decimals));
    const std::string imaginary = FormatFixed(std::fabs(im), MeaningfulDecimals(im, decimals));
    // A part that shows as zero shows no sign, as the constant's text does.
    if (ShowsAsZero(text))
        text.erase(0, text.find_first_not_of('-'));
    text += std::signbit(im) && !ShowsAsZero(imaginary) ? " - " : " + ";
    text += imaginary;
    text += "i  size ";
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, size, std::chars_format::general, 6);
    text.append(buf, res.ec == std::errc() ? res.ptr : buf);
    return text;
}

namespace {

// Twenty bits tell about six significant digits apart.
constexpr mpfr_prec_t SIZE_TEXT_BITS = 20;

} // namespace

std::string FormatPrecisePointerText(const CPrecise& re, const CPrecise& im, const CPrecise& step,
                                     const CPrecise& size)
{
    std::string text = PreciseTextForSpacing(re, step);
    const std::string imaginary = PreciseTextForSpacing(abs(im), step);
    if (ShowsAsZero(text))
        text.erase(0, text.find_first_not_of('-'));
    text += im < CPrecise(0) && !ShowsAsZero(imaginary) ? " - " : " + ";
    text += imaginary;
    text += "i  size ";
    text += PreciseShortestText(size.Rounded(SIZE_TEXT_BITS));
    return text;
}
