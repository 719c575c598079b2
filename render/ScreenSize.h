// The screen size both programs take on their command line (--screen), in
// one form: WIDTHxHEIGHT or WIDTHXHEIGHT, two whole numbers from 1 to
// MAX_SCREEN_SIDE in decimal digits, nothing before, between or after.
#pragma once

#include <string>
#include <string_view>

#include "render/PictureGrid.h"

// Larger screens would ask for pictures of gigabytes.
inline constexpr int MAX_SCREEN_SIDE = 16384;

// *out is left alone when the text is not such a size.
bool ParseScreenSize(std::string_view text, ScreenMetrics* out);

// "--screen takes WIDTHxHEIGHT, two whole numbers from 1 to 16384": the
// start of both programs' message for a size they cannot take.
std::string ScreenSizeRule();
