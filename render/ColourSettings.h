// The colour rule of the settings' colour fields, as the window and
// zentavo-render colour a picture with them.
#pragma once

#include <memory>

#include "colour/Palette.h"
#include "fractal/FractalSettings.h"
#include "render/ColorRule.h"

// The palette rule of the settings: the palette of the Palette text (the
// default palette for a text that names none), density, offset, log scale,
// interior colour and smooth colouring.
PaletteRule PaletteRuleOfSettings(const FractalSettings& settings);

// The multiplier's rule (Color) for COLOR_RULE_PARTS, else the palette's.
ColorRule ColorRuleOfSettings(const FractalSettings& settings);
