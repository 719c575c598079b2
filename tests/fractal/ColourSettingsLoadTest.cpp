// The colour keys beside the Parts' keys: read after them with their
// defaults, never written by a load, written by a command only when the
// value changed, and any stored text that is no value read as the default.
#include <gtest/gtest.h>

#include <string>

#include "fractal/FractalSettings.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/MemoryProfile.h"

namespace {

// The order matters: the restart test compares these names one by one with the order in which a
// save writes them.
const char* const COLOUR_KEYS[] = {"ColorRule", "Palette", "Density", "Offset",
                                   "LogScale",  "Smooth",  "Interior", "Supersample"};

// The first load into an empty profile writes the Parts' keys. Clearing the record afterwards
// means that m_Writes holds only what the test itself causes, while the stored keys stay in place.
CMemoryProfile StartedProfile()
{
    CMemoryProfile profile;
    FractalSettings settings;
    LoadSettings(settings, profile);
    profile.m_Writes.clear();
    return profile;
}

// Each of the eight fields differs from its default. The restart test relies on this when it
// expects eight writes, and the load tests rely on it to notice a field that a load left alone.
FractalSettings ChangedColours()
{
    FractalSettings settings;
    settings.ColorRule = COLOR_RULE_PALETTE;
    settings.Palette = "#102030 #ffeedd";
    settings.Density = 0.1;  // no short binary fraction: the text must keep every bit
    settings.Offset = -2.5e-7;
    settings.LogScale = true;
    settings.Smooth = true;
    settings.Interior = 0xABCDEF;
    settings.Supersample = 3;
    return settings;
}

// A load writes the eleven back, and nothing else.
void ExpectNoColourKeyWritten(const CMemoryProfile& profile)
{
    for (const auto& write : profile.m_Writes)
        for (const char* key : COLOUR_KEYS)
            EXPECT_NE(write.strKey, key);
}

// The doubles are compared exactly, so Density and Offset must survive the trip through text
// without losing a bit.
void ExpectSameColours(const FractalSettings& a, const FractalSettings& b)
{
    EXPECT_EQ(a.ColorRule, b.ColorRule);
    EXPECT_EQ(a.Palette, b.Palette);
    EXPECT_EQ(a.Density, b.Density);
    EXPECT_EQ(a.Offset, b.Offset);
    EXPECT_EQ(a.LogScale, b.LogScale);
    EXPECT_EQ(a.Smooth, b.Smooth);
    EXPECT_EQ(a.Interior, b.Interior);
    EXPECT_EQ(a.Supersample, b.Supersample);
}

TEST(ColourSettingsLoadTest, MissingKeysReadAsTheirDefaultsAndNoneIsWritten)
{
    CMemoryProfile profile;
    // Starting from changed values proves that a missing key sets its field to the default, not
    // merely that the field was left as it was.
    FractalSettings settings = ChangedColours();
    LoadSettings(settings, profile);
    ExpectSameColours(settings, FractalSettings{});
    EXPECT_EQ(settings.Palette, DEFAULT_PALETTE);
    // The eleven keys are the Parts' own, written by this first load. The loop below confirms that
    // no colour key joined them.
    EXPECT_EQ(profile.KeyCount(), 11u);
    for (const char* key : COLOUR_KEYS)
        EXPECT_EQ(profile.Find("Zentavo", key), nullptr) << key;
}

TEST(ColourSettingsLoadTest, ChangedColoursComeBackAfterARestartWhateverTheLocale)
{
    CMemoryProfile profile = StartedProfile();
    // The defaults stand for the settings before the command, so all eight fields count as
    // changed.
    const FractalSettings previous;
    const FractalSettings settings = ChangedColours();
    {
        // The comma locale is in force only inside this block, and the stored text must still use
        // a point.
        CCommaLocale comma;
        SaveChangedSettings(previous, settings, profile);
    }
    // One write for each colour key, in the order of COLOUR_KEYS.
    ASSERT_EQ(profile.m_Writes.size(), 8u);
    for (std::size_t k = 0; k < profile.m_Writes.size(); ++k)
        EXPECT_EQ(profile.m_Writes[k].strKey, COLOUR_KEYS[k]);
    // The text is short but complete: 0.1 reads back as the very same double.
    EXPECT_EQ(profile.Find("Zentavo", "Density")->strValue, "0.1");
    EXPECT_EQ(profile.Find("Zentavo", "Offset")->strValue, "-2.5e-07");
    FractalSettings restarted;
    {
        // The load runs under the comma locale too, so neither direction may depend on the decimal
        // separator.
        CCommaLocale comma;
        LoadSettings(restarted, profile);
    }
    ExpectSameColours(restarted, settings);
}

TEST(ColourSettingsLoadTest, OnlyTheChangedKeyIsWritten)
{
    const FractalSettings previous = ChangedColours();
    // Each function changes one field away from its value in ChangedColours. The lambdas capture
    // nothing, so they convert to plain function pointers.
    const struct {
        const char* key;
        void (*change)(FractalSettings&);
    } cases[] = {
        {"ColorRule", [](FractalSettings& s) { s.ColorRule = COLOR_RULE_PARTS; }},
        {"Palette", [](FractalSettings& s) { s.Palette = "fire"; }},
        {"Density", [](FractalSettings& s) { s.Density = 2.0; }},
        {"Offset", [](FractalSettings& s) { s.Offset = 0.5; }},
        {"LogScale", [](FractalSettings& s) { s.LogScale = false; }},
        {"Smooth", [](FractalSettings& s) { s.Smooth = false; }},
        {"Interior", [](FractalSettings& s) { s.Interior = 0; }},
        {"Supersample", [](FractalSettings& s) { s.Supersample = 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        CMemoryProfile profile = StartedProfile();
        // Every case starts again from the same settings and a fresh profile, so changes do not
        // pile up from row to row.
        FractalSettings settings = previous;
        c.change(settings);
        SaveChangedSettings(previous, settings, profile);
        ASSERT_EQ(profile.m_Writes.size(), 1u);
        EXPECT_EQ(profile.m_Writes[0].strKey, c.key);
    }
    // With no difference at all, a save writes nothing.
    CMemoryProfile profile = StartedProfile();
    SaveChangedSettings(previous, previous, profile);
    EXPECT_TRUE(profile.m_Writes.empty());
}

TEST(ColourSettingsLoadTest, StoredValuesThatAreNoneReadAsTheDefaults)
{
    // bInt picks which of number and text is stored, and the other one is ignored. The rows cover
    // both a value of the right kind but out of range, such as five samples, and a value of the
    // wrong kind, such as a word where a number belongs.
    const struct {
        const char* name;
        const char* key;
        bool bInt;
        int number;
        const char* text;
    } cases[] = {
        {"a rule of 2", "ColorRule", true, 2, nullptr},
        {"a rule of -1", "ColorRule", true, -1, nullptr},
        {"a rule as a word", "ColorRule", false, 0, "palette"},
        {"a density that is no number", "Density", false, 0, "fast"},
        {"a density with a comma", "Density", false, 0, "0,5"},
        {"an infinite density", "Density", false, 0, "inf"},
        {"a density past the doubles", "Density", false, 0, "1e400"},
        {"a density of nan", "Density", false, 0, "nan"},
        {"an offset with words after it", "Offset", false, 0, "1.5abc"},
        {"an empty offset", "Offset", false, 0, ""},
        {"a negative interior", "Interior", true, -1, nullptr},
        {"an interior past 0xFFFFFF", "Interior", true, 0x1000000, nullptr},
        {"an interior as text", "Interior", false, 0, "0x00ff00"},
        {"no samples", "Supersample", true, 0, nullptr},
        {"five samples a side", "Supersample", true, 5, nullptr},
        {"log scale as a word", "LogScale", false, 0, "on"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryProfile profile = StartedProfile();
        if (c.bInt)
            profile.SetInt("Zentavo", c.key, c.number);
        else
            profile.SetString("Zentavo", c.key, c.text);
        // The fields start away from their defaults, so a load that skipped a bad value without
        // resetting the field would fail the comparison.
        FractalSettings settings = ChangedColours();
        LoadSettings(settings, profile);
        ExpectSameColours(settings, FractalSettings{});
        // The bad value is replaced only in memory; the load does not correct it in the profile.
        ExpectNoColourKeyWritten(profile);
    }
}

TEST(ColourSettingsLoadTest, StoredValuesAtTheEdgesAreKept)
{
    CMemoryProfile profile = StartedProfile();
    profile.SetInt("Zentavo", "ColorRule", 1);
    profile.SetString("Zentavo", "Palette", "no such palette");  // the rule says what it gives
    // Density has no limit on sign or size as long as it is finite: -1e300 is kept, while 1e400 in
    // the test above falls back to the default.
    profile.SetString("Zentavo", "Density", "-1e300");
    profile.SetString("Zentavo", "Offset", "7");
    // Any number other than zero turns a switch on, so 5 and -1 both read as true.
    profile.SetInt("Zentavo", "LogScale", 5);
    profile.SetInt("Zentavo", "Smooth", -1);
    // This is the largest colour accepted; one more, 0x1000000, is refused in the test above.
    profile.SetInt("Zentavo", "Interior", 0xFFFFFF);
    // Four is the upper end for Supersample, since five reads as the default.
    profile.SetInt("Zentavo", "Supersample", 4);
    FractalSettings settings;
    LoadSettings(settings, profile);
    EXPECT_EQ(settings.ColorRule, COLOR_RULE_PALETTE);
    EXPECT_EQ(settings.Palette, "no such palette");
    EXPECT_EQ(settings.Density, -1e300);
    EXPECT_EQ(settings.Offset, 7.0);
    EXPECT_TRUE(settings.LogScale);
    EXPECT_TRUE(settings.Smooth);
    EXPECT_EQ(settings.Interior, 0xFFFFFF);
    EXPECT_EQ(settings.Supersample, 4);
    ExpectNoColourKeyWritten(profile);
}

} // namespace
