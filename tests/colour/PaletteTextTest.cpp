// A palette as a setting's text: every palette comes back with its stops,
// and a text that is neither a name nor stops gives nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour/BuiltinPalettes.h"
#include "colour/PaletteText.h"

namespace {

TEST(PaletteTextTest, StopsAreWrittenRedFirstInLowerCase)
{
    const Palette palette("mine", {{0, 7, 100}, {255, 171, 16}});
    EXPECT_EQ(PaletteStopsText(palette), "#000764 #ffab10");
    EXPECT_EQ(PaletteSettingText(palette), "#000764 #ffab10");
}

TEST(PaletteTextTest, EveryPaletteComesBackWithItsStops)
{
    std::vector<Palette> palettes = BuiltinPalettes();
    std::vector<Rgb8> many;
    for (int k = 0; k < 1000; ++k)
        many.push_back(Rgb8{static_cast<uint8_t>(k), static_cast<uint8_t>(k * 7), static_cast<uint8_t>(255 - k)});
    palettes.emplace_back("many", many);
    palettes.emplace_back("one", std::vector<Rgb8>{{1, 2, 3}});
    // A file's palette named like a built-in one keeps its own stops.
    palettes.emplace_back("classic", std::vector<Rgb8>{{9, 9, 9}, {200, 0, 0}});
    for (const Palette& palette : palettes) {
        SCOPED_TRACE(palette.Name());
        const std::string text = PaletteSettingText(palette);
        const std::optional<Palette> back = PaletteOfSettingText(text);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->Stops(), palette.Stops());
        const bool bBuiltin = FindBuiltinPalette(palette.Name()) != nullptr
                              && FindBuiltinPalette(palette.Name())->Stops() == palette.Stops();
        EXPECT_EQ(text == palette.Name(), bBuiltin);
    }
}

TEST(PaletteTextTest, NamesAndTheEmptyText)
{
    ASSERT_TRUE(PaletteOfSettingText("").has_value());
    EXPECT_EQ(PaletteOfSettingText("")->Stops(), DefaultPalette().Stops());
    ASSERT_TRUE(PaletteOfSettingText("Fire").has_value());
    EXPECT_EQ(PaletteOfSettingText("Fire")->Stops(), FindBuiltinPalette("fire")->Stops());
    ASSERT_TRUE(PaletteOfSettingText("#ABCDEF").has_value());
    EXPECT_EQ(PaletteOfSettingText("#ABCDEF")->Stops(), (std::vector<Rgb8>{{0xab, 0xcd, 0xef}}));
}

TEST(PaletteTextTest, TextsThatAreNoPaletteGiveNothing)
{
    std::string tooMany;
    for (std::size_t k = 0; k <= MAX_PALETTE_STOPS; ++k)
        tooMany += k == 0 ? "#000000" : " #000000";
    const char* const texts[] = {
        "no such palette", "classic ", " classic", "#12345", "#1234567", "#12345g", "#000000  #111111",
        "#000000 ", " #000000", "#000000,#111111", "000000", "#", "#000000 #", "# 00000",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(PaletteOfSettingText(text).has_value());
    }
    EXPECT_FALSE(PaletteOfSettingText(tooMany).has_value());
    tooMany.resize(tooMany.size() - 8);
    EXPECT_TRUE(PaletteOfSettingText(tooMany).has_value());
}

} // namespace
