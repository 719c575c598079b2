// The colour rule the settings give: the multiplier's with the Parts' rule,
// whatever the palette fields hold; a palette's otherwise, a palette text
// that names none giving the default palette.
#include <gtest/gtest.h>

#include "colour/BuiltinPalettes.h"
#include "render/ColourSettings.h"

namespace {

// Fills a FractalSettings by hand, converts it with ColorRuleOfSettings and checks the ColorRule
// that comes back: a null palette pointer marks the multiplier's rule, a set one carries the stops
// and the other palette fields.
TEST(ColourSettingsTest, ThePartsRuleIsTheMultipliersWhateverThePaletteFields)
{
    // ColorRule stays at its default here, so the test also relies on that default being the
    // multiplier's rule.
    FractalSettings settings;
    settings.Color = 0x123456;
    settings.Palette = "fire";
    settings.Density = 3.0;
    const ColorRule rule = ColorRuleOfSettings(settings);
    EXPECT_EQ(rule.color, 0x123456);
    EXPECT_EQ(rule.palette, nullptr);
}

TEST(ColourSettingsTest, ThePaletteRuleTakesEveryField)
{
    // "#12345" has one hex digit too few for a colour, so it falls back like an unknown name.
    const struct {
        const char* text;
        const Palette& palette;
    } cases[] = {
        {"", DefaultPalette()},
        {"ocean", *FindBuiltinPalette("ocean")},
        {"no such palette", DefaultPalette()},
        {"#12345", DefaultPalette()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FractalSettings settings;
        settings.ColorRule = COLOR_RULE_PALETTE;
        settings.Palette = c.text;
        // 0.25 and 3.5 are exact in binary, so the checks below can compare with plain equality.
        settings.Density = 0.25;
        settings.Offset = 3.5;
        settings.LogScale = true;
        settings.Interior = 0x00FF00;
        settings.Smooth = true;
        const ColorRule rule = ColorRuleOfSettings(settings);
        // A null palette ends the whole test here, before the lines below dereference it.
        ASSERT_NE(rule.palette, nullptr);
        EXPECT_EQ(rule.palette->palette.Stops(), c.palette.Stops());
        EXPECT_EQ(rule.palette->density, 0.25);
        EXPECT_EQ(rule.palette->offset, 3.5);
        EXPECT_TRUE(rule.palette->logScale);
        EXPECT_EQ(rule.palette->interior, 0x00FF00u);
        EXPECT_TRUE(rule.palette->smooth);
    }
    FractalSettings stops;
    stops.ColorRule = COLOR_RULE_PALETTE;
    stops.Palette = "#ff0000 #0000ff";
    EXPECT_EQ(ColorRuleOfSettings(stops).palette->palette.Stops(), (std::vector<Rgb8>{{255, 0, 0}, {0, 0, 255}}));
}

} // namespace
