// A palette as one line of text, as a setting holds it: a built-in
// palette's name, or the palette's stops, each "#rrggbb" (lower-case
// hexadecimal, red first) and one blank between them. A name never starts
// with "#", so the two cannot be taken for each other.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "colour/Palette.h"

// The stops' text: "#00076e #206bcb".
std::string PaletteStopsText(const Palette& palette);

// The stops of a stops text, named `name`; nothing for a text that is not
// one (an empty text, a stop that is not "#" and six hexadecimal digits,
// blanks other than one between the stops, more than MAX_PALETTE_STOPS).
std::optional<Palette> ReadPaletteStopsText(std::string_view text, std::string name);

// The setting's text of a palette: its name when it is a built-in one (the
// same name and stops), otherwise its stops.
std::string PaletteSettingText(const Palette& palette);

// The palette of a setting's text: the default palette for an empty text, a
// built-in one by its name (any case), or the stops, without a name (the
// file's name is not kept); nothing for any other text.
std::optional<Palette> PaletteOfSettingText(std::string_view text);
