// The palettes that come with the program, by name.
#pragma once

#include <string_view>
#include <vector>

#include "colour/Palette.h"

// In the order they are listed; the names are lower-case words.
const std::vector<Palette>& BuiltinPalettes();

// The palette of a palette rule chosen without one: the first, "classic".
const Palette& DefaultPalette();

// The built-in palette of that name, in any case of ASCII letters; null
// when there is none.
const Palette* FindBuiltinPalette(std::string_view name);
