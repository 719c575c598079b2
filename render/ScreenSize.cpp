/*
 * Reads a WIDTHxHEIGHT text by splitting it at the first x and checking each side digit by digit,
 * and words the rule for texts it refuses.
 */
#include "render/ScreenSize.h"

namespace {

// Digits only; false past MAX_SCREEN_SIDE, however many digits follow.
bool ParseSide(std::string_view text, int* side)
{
    if (text.empty())
        return false;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        // Tested after every digit, so value never passes 163849 and cannot overflow.
        if (value > MAX_SCREEN_SIDE)
            return false;
    }
    if (value < 1)
        return false;
    *side = static_cast<int>(value);
    return true;
}

}  // namespace

std::string ScreenSizeRule()
{
    return "--screen takes WIDTHxHEIGHT, two whole numbers from 1 to " + std::to_string(MAX_SCREEN_SIDE);
}

bool ParseScreenSize(std::string_view text, ScreenMetrics* out)
{
    // A second x, as in 800x600x2, falls into the height and fails there as a non-digit.
    const std::size_t cross = text.find_first_of("xX");
    if (cross == std::string_view::npos)
        return false;
    ScreenMetrics result;
    if (!ParseSide(text.substr(0, cross), &result.width) || !ParseSide(text.substr(cross + 1), &result.height))
        return false;
    *out = result;
    return true;
}
