// The colour in the view text: the palette's keys after the others, its
// palette by name when built in and as its stops otherwise, anti-aliasing
// when not 1, every value read back into the settings, a picture's text
// saying its colour whole, and the texts no writer wrote refused with
// their line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour/BuiltinPalettes.h"
#include "colour/PaletteText.h"
#include "render/ViewText.h"
#include "tests/support/CommaLocale.h"

namespace {

// Checks the colour keys of a view text in both directions. A ColourCase pairs settings with the
// exact lines they should add after HEAD; its test formats them, reads the text into ViewFields,
// applies those over settings of another colour rule and formats again. A second test applies a
// full and a partial text to the same settings to see which colour values give way. The
// ColourRefusal cases stop at ReadViewText, which must name line and reason and set no field.
const Viewport VIEWPORT{-0.75, 0.25, 1.5};
const ScreenMetrics SCREEN{320, 200};
// Spells out what Base(), VIEWPORT and SCREEN hold, so a change to one needs the other: Color
// 0x1F0000 is 31 * 65536 = 2031616.
const char* const HEAD = "Type=0\nXPos=-0.75\nYPos=0.25\nSize=1.5\nBound=2\nConstant=0.000000 + 0.000000i\n"
                         "Function=z = z * z + c\nColor=2031616\nScreen=320x200\n";

// Leaves the colour rule and anti-aliasing at their defaults; the case that expects no line after
// HEAD relies on that.
FractalSettings Base()
{
    FractalSettings settings;
    settings.Bound = 2.0;
    settings.Function = "z = z * z + c";
    settings.Color = 0x1F0000;
    return settings;
}

struct ColourCase {
    // Becomes part of the googletest test name, so it must be unique and hold only letters and
    // digits.
    const char* name;
    FractalSettings settings;
    std::string lines;  // after the head
};

// Builds on Base() so that HEAD stays true for each case and only the colour lines differ.
FractalSettings With(int rule, std::string palette, double density, double offset, bool log, bool smooth,
    int interior, int supersample)
{
    FractalSettings settings = Base();
    settings.ColorRule = rule;
    settings.Palette = std::move(palette);
    settings.Density = density;
    settings.Offset = offset;
    settings.LogScale = log;
    settings.Smooth = smooth;
    settings.Interior = interior;
    settings.Supersample = supersample;
    return settings;
}

class ViewTextColour : public ::testing::TestWithParam<ColourCase> {};

void ExpectSameColour(const FractalSettings& a, const FractalSettings& b)
{
    EXPECT_EQ(a.ColorRule, b.ColorRule);
    EXPECT_EQ(a.Supersample, b.Supersample);
    // Under the other rule the text carries no palette keys, so the values read over keep their
    // own palette, density and the rest, and comparing them would fail.
    if (a.ColorRule != COLOR_RULE_PALETTE)
        return;
    // Compared by stops, not by text, since the spelling may change on the way: "FIRE" comes back
    // as "fire" and "" as "classic".
    EXPECT_EQ(PaletteOfSettingText(a.Palette)->Stops(), PaletteOfSettingText(b.Palette)->Stops());
    EXPECT_EQ(a.Density, b.Density);
    EXPECT_EQ(a.Offset, b.Offset);
    EXPECT_EQ(a.LogScale, b.LogScale);
    EXPECT_EQ(a.Smooth, b.Smooth);
    EXPECT_EQ(a.Interior, b.Interior);
}

} // namespace

// Written out by hand, then read back over settings of other colours to
// the same colour and the same text, whatever the locale.
TEST_P(ViewTextColour, WritesTheColourAfterTheOtherKeysAndReadsItBack)
{
    const ColourCase& c = GetParam();
    // Has to live to the end of the test, so that writing and reading both happen under it.
    CCommaLocale comma;
    const std::string text = FormatViewText(c.settings, VIEWPORT, SCREEN);
    EXPECT_EQ(text, HEAD + c.lines);
    ViewFields fields;
    ViewTextError error;
    ASSERT_TRUE(ReadViewText(text, &fields, &error)) << error.Message();
    // Starts from the opposite rule, with a density, offset and interior that no palette case
    // uses, so a key that was not applied shows up. Where the text has no Supersample line, the 4
    // must fall back to 1.
    FractalSettings back = With(c.settings.ColorRule == COLOR_RULE_PALETTE ? COLOR_RULE_PARTS : COLOR_RULE_PALETTE,
        "ice", 3, 4, true, true, 5, 4);
    ScreenMetrics screen;
    ApplyViewFields(fields, back, screen);
    ExpectSameColour(back, c.settings);
    // Uses the screen that was read, not SCREEN, so the Screen line has to survive the round trip
    // too.
    EXPECT_EQ(FormatViewText(back, VIEWPORT, screen), text);
}

// Interior is written in decimal: 0x102030 is 16 * 65536 + 32 * 256 + 48 = 1056816. The parts case
// sets a palette, density and interior as well, yet only its Supersample line may appear.
INSTANTIATE_TEST_SUITE_P(Colours, ViewTextColour,
    ::testing::Values(ColourCase{"TheMultiplierAddsNothing", Base(), ""},
        ColourCase{"AntiAliasingAlone", With(COLOR_RULE_PARTS, "fire", 2, 1, true, true, 5, 3), "Supersample=3\n"},
        ColourCase{"ABuiltInPaletteByItsName", With(COLOR_RULE_PALETTE, "FIRE", 0.25, -1.5, true, true, 0x102030, 1),
            "ColorRule=palette\nPalette=fire\nDensity=0.25\nOffset=-1.5\nLogScale=on\nSmooth=on\nInterior=1056816\n"},
        ColourCase{"TheDefaultPaletteByItsName", With(COLOR_RULE_PALETTE, "", 1, 0, false, false, 0, 2),
            "ColorRule=palette\nPalette=classic\nDensity=1\nOffset=0\nLogScale=off\nSmooth=off\nInterior=0\n"
            "Supersample=2\n"},
        ColourCase{"APaletteOfItsOwnAsItsStops",
            With(COLOR_RULE_PALETTE, "#ff0000 #008000 #1020ff", 1e-3, 7, false, true, 0xFFFFFF, 4),
            "ColorRule=palette\nPalette=#ff0000 #008000 #1020ff\nDensity=0.001\nOffset=7\nLogScale=off\nSmooth=on\n"
            "Interior=16777215\nSupersample=4\n"}),
    [](const ::testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

// A picture's text without colour keys was drawn with the multiplier and
// without anti-aliasing: read over settings of a palette, it says so; a
// text of a few keys only leaves the colour to the settings.
TEST(ViewTextColourTest, APicturesTextSaysItsColourWhole)
{
    ViewFields fields;
    ViewTextError error;
    ASSERT_TRUE(ReadViewText(HEAD, &fields, &error)) << error.Message();
    FractalSettings settings = With(COLOR_RULE_PALETTE, "ice", 2, 0, false, true, 0, 3);
    ScreenMetrics screen;
    ApplyViewFields(fields, settings, screen);
    EXPECT_EQ(settings.ColorRule, COLOR_RULE_PARTS);
    EXPECT_EQ(settings.Supersample, 1);

    // Reads into the same fields as before: if anything of HEAD lingered there, the palette rule
    // and the 3 would be lost again. Of the colour, only the density given here may change.
    ASSERT_TRUE(ReadViewText("Size=0.5\nDensity=0.125\n", &fields, &error)) << error.Message();
    settings = With(COLOR_RULE_PALETTE, "ice", 2, 0, false, true, 0, 3);
    ApplyViewFields(fields, settings, screen);
    EXPECT_EQ(settings.ColorRule, COLOR_RULE_PALETTE);
    EXPECT_EQ(settings.Supersample, 3);
    EXPECT_EQ(settings.Density, 0.125);
    EXPECT_EQ(settings.Palette, "ice");
}

struct ColourRefusal {
    const char* name;
    const char* text;
    int line;
    const char* reason;
};

class ViewTextColourRefusal : public ::testing::TestWithParam<ColourRefusal> {};

TEST_P(ViewTextColourRefusal, NamesTheLineAndWhy)
{
    ViewFields fields;
    ViewTextError error;
    EXPECT_FALSE(ReadViewText(GetParam().text, &fields, &error));
    EXPECT_EQ(error.line, GetParam().line);
    EXPECT_EQ(error.reason, GetParam().reason);
    EXPECT_FALSE(fields.palette || fields.supersample || fields.paletteRule);
}

// The numeric cases sit just outside the ranges: 16777216 is 0xFFFFFF + 1, and 0 and 5 enclose 1
// to 4. For a key given twice, the line reported is the second one.
INSTANTIATE_TEST_SUITE_P(Texts, ViewTextColourRefusal,
    ::testing::Values(
        ColourRefusal{"UnknownBuiltIn", "Size=1\nPalette=nowhere\n", 2,
            "Palette takes a built-in palette's name or the stops #rrggbb with one blank between, not \"nowhere\""},
        ColourRefusal{"EmptyPalette", "Palette=\n", 1,
            "Palette takes a built-in palette's name or the stops #rrggbb with one blank between, not \"\""},
        ColourRefusal{"StopsShort", "Palette=#ff00\n", 1,
            "Palette takes a built-in palette's name or the stops #rrggbb with one blank between, not \"#ff00\""},
        ColourRefusal{"StopsTwoBlanks", "Palette=#ff0000  #00ff00\n", 1,
            "Palette takes a built-in palette's name or the stops #rrggbb with one blank between, not \"#ff0000  "
            "#00ff00\""},
        ColourRefusal{"RuleWord", "ColorRule=1\n", 1, "ColorRule takes palette or parts, not \"1\""},
        ColourRefusal{"SmoothWord", "Palette=ice\nSmooth=yes\n", 2, "Smooth takes on or off, not \"yes\""},
        ColourRefusal{"LogCapitals", "LogScale=On\n", 1, "LogScale takes on or off, not \"On\""},
        ColourRefusal{"OffsetNoNumber", "Offset=half\n", 1, "Offset takes a number, not \"half\""},
        ColourRefusal{"DensityWithComma", "Density=0,5\n", 1, "Density takes a number, not \"0,5\""},
        ColourRefusal{"InteriorPastAColour", "Interior=16777216\n", 1,
            "Interior takes a colour 0xBBGGRR as a whole decimal number from 0 to 16777215, not \"16777216\""},
        ColourRefusal{"InteriorNegative", "Interior=-1\n", 1,
            "Interior takes a colour 0xBBGGRR as a whole decimal number from 0 to 16777215, not \"-1\""},
        ColourRefusal{"SupersampleFive", "Supersample=5\n", 1, "Supersample takes a whole number from 1 to 4, not \"5\""},
        ColourRefusal{"SupersampleZero", "Supersample=0\n", 1, "Supersample takes a whole number from 1 to 4, not \"0\""},
        ColourRefusal{"PaletteTwice", "Palette=ice\nPalette=fire\n", 2, "the key \"Palette\" is given twice (first on line 1)"}),
    [](const ::testing::TestParamInfo<ColourRefusal>& info) { return std::string(info.param.name); });
