/*
 * Builds a colour rule from the settings, with a palette only when they select the palette rule.
 */
#include "render/ColourSettings.h"

#include "colour/BuiltinPalettes.h"
#include "colour/PaletteText.h"

PaletteRule PaletteRuleOfSettings(const FractalSettings& settings)
{
    // A text that gives no palette falls back to the default one.
    std::optional<Palette> palette = PaletteOfSettingText(settings.Palette);
    PaletteRule rule{palette ? std::move(*palette) : DefaultPalette()};
    rule.density = settings.Density;
    rule.offset = settings.Offset;
    rule.logScale = settings.LogScale;
    // Keeps the low 24 bits: 0x12345678 becomes 0x345678.
    rule.interior = static_cast<uint32_t>(settings.Interior) & 0xFFFFFFu;
    rule.smooth = settings.Smooth;
    return rule;
}

ColorRule ColorRuleOfSettings(const FractalSettings& settings)
{
    if (settings.ColorRule != COLOR_RULE_PALETTE)
        return ColorRule{settings.Color};
    return ColorRule{settings.Color, std::make_shared<const PaletteRule>(PaletteRuleOfSettings(settings))};
}
