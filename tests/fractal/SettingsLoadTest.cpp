/*
 * Checks what LoadSettings leaves in a FractalSettings and in the profile it reads from. Each test
 * seeds a CMemoryProfile or leaves it empty, runs a load, and then looks at the settings' fields,
 * the stored values or the writes recorded in m_Writes. FIRST_START is the shared reference for
 * the keys, their order and their defaults, and ExpectStored compares one such row with the
 * profile. Seeding has to come before the load, which both reads the keys and writes them back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "fractal/FractalSettings.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/MemoryProfile.h"

namespace {

// One expected profile entry. bInt picks which of the two values counts: nValue when true, text
// when false; the other is filler and is not compared.
struct StoredKey {
    const char* key;
    bool bInt;
    int nValue;
    const char* text;
};

// What a first start leaves in the profile, in the order the load writes it.
const StoredKey FIRST_START[] = {
    {"Type", true, 0, ""},
    {"Percentage", true, 200, ""},
    {"XPos", false, 0, "0.000000"},
    {"YPos", false, 0, "0.000000"},
    {"Size", false, 0, "2.000000"},
    {"Bound", false, 0, "2.000000"},
    {"Function", false, 0, "z = z * z + c"},
    {"Constant", false, 0, "0.000000 + 0.000000i"},
    {"Color", true, 2031616, ""},
    {"SavingMode", true, 0, ""},
    {"SavingFolder", false, 0, ""},
};

void ExpectStored(const CMemoryProfile& profile, const StoredKey& expected)
{
    SCOPED_TRACE(expected.key);
    const CMemoryProfile::Value* value = profile.Find("Zentavo", expected.key);
    // A fatal failure leaves only this function, so the null pointer is not read below, while the
    // calling test goes on with its next row.
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->bInt, expected.bInt);
    if (expected.bInt)
        EXPECT_EQ(value->nValue, expected.nValue);
    else
        EXPECT_EQ(value->strValue, expected.text);
}

TEST(SettingsLoadTest, FirstStartWritesEveryKeyWithItsDefaultInStepOrder)
{
    CMemoryProfile profile;
    FractalSettings settings;
    LoadSettings(settings, profile);

    ASSERT_EQ(profile.m_Writes.size(), std::size(FIRST_START));
    for (size_t i = 0; i < std::size(FIRST_START); ++i) {
        EXPECT_EQ(profile.m_Writes[i].strSection, "Zentavo");
        EXPECT_EQ(profile.m_Writes[i].strKey, FIRST_START[i].key);
        ExpectStored(profile, FIRST_START[i]);
    }
    // As many keys as writes: together with the loop above, no key was written twice and none lies
    // outside the list.
    EXPECT_EQ(profile.KeyCount(), std::size(FIRST_START));

    EXPECT_EQ(settings.Type, 0);
    EXPECT_EQ(settings.Percentage, 200);
    EXPECT_EQ(settings.XPos, 0.0);
    EXPECT_EQ(settings.YPos, 0.0);
    EXPECT_EQ(settings.Size, 2.0);
    EXPECT_EQ(settings.Bound, 2.0);
    EXPECT_EQ(settings.Function, "z = z * z + c");
    EXPECT_EQ(settings.Constant.re, 0.0);
    EXPECT_EQ(settings.Constant.im, 0.0);
    // The same number as the 2031616 in FIRST_START: 0x1F is 31, and 31 * 65536 = 2031616.
    EXPECT_EQ(settings.Color, 0x1F0000);
    EXPECT_EQ(settings.SavingMode, 0);
    EXPECT_EQ(settings.SavingFolder, "");
}

TEST(SettingsLoadTest, HandEditedValuesAreUsedAsReadAndTheirTextsKept)
{
    CMemoryProfile profile;
    profile.SetInt("Zentavo", "Type", 3);
    profile.SetInt("Zentavo", "Percentage", 50);
    profile.SetString("Zentavo", "XPos", "abc");
    profile.SetString("Zentavo", "YPos", "-0.75");
    profile.SetString("Zentavo", "Size", "1.5abc");
    profile.SetString("Zentavo", "Bound", "-1");
    profile.SetString("Zentavo", "Function", "z = z / c");
    profile.SetString("Zentavo", "Constant", "0.5 - 0.3i");
    profile.SetInt("Zentavo", "Color", 0x0000FF);
    profile.SetInt("Zentavo", "SavingMode", 7);
    profile.SetString("Zentavo", "SavingFolder", "/tmp/pictures");

    FractalSettings settings;
    // 4.25 differs from the default of 0, so a load that fell back to the default would fail the
    // check below.
    settings.XPos = 4.25; // a text that does not scan leaves the field alone
    LoadSettings(settings, profile);

    EXPECT_EQ(settings.Type, 3);
    EXPECT_EQ(settings.Percentage, 50);
    EXPECT_EQ(settings.XPos, 4.25);
    EXPECT_EQ(settings.YPos, -0.75);
    // The scan takes the leading number of "1.5abc" and ignores the rest; the stored text still
    // keeps its tail, as the kept rows show.
    EXPECT_EQ(settings.Size, 1.5);
    EXPECT_EQ(settings.Bound, -1.0);
    EXPECT_EQ(settings.Function, "z = z / c");
    EXPECT_EQ(settings.Constant.re, 0.5);
    EXPECT_EQ(settings.Constant.im, -0.3);
    EXPECT_EQ(settings.Color, 0x0000FF);
    EXPECT_EQ(settings.SavingMode, 7);
    EXPECT_EQ(settings.SavingFolder, "/tmp/pictures");

    // Written back unchanged, not reformatted.
    const StoredKey kept[] = {
        {"XPos", false, 0, "abc"},        {"YPos", false, 0, "-0.75"},
        {"Size", false, 0, "1.5abc"},     {"Constant", false, 0, "0.5 - 0.3i"},
        {"Percentage", true, 50, ""},     {"SavingFolder", false, 0, "/tmp/pictures"},
    };
    for (const StoredKey& key : kept)
        ExpectStored(profile, key);
    EXPECT_EQ(profile.m_Writes.size(), std::size(FIRST_START));
}

// Texts where scanf's "%lf" has begun a number and found none: the fields
// keep their values, as with any other text that holds no number.
TEST(SettingsLoadTest, StartedFormsThatAreNoNumberLeaveTheFieldsAlone)
{
    CMemoryProfile profile;
    // strtod would accept part of such texts, 0 from "0x" and infinity from "infin", whereas scanf
    // takes in the whole started form and then fails. A load built on plain strtod would therefore
    // change the fields here.
    profile.SetString("Zentavo", "XPos", "0x");
    profile.SetString("Zentavo", "YPos", "-0xg");
    profile.SetString("Zentavo", "Size", "infin");
    profile.SetString("Zentavo", "Bound", "infinit");
    FractalSettings settings;
    // None of the four equals its default (0, 0, 2, 2), so keeping a field and resetting it can be
    // told apart.
    settings.XPos = 0.25;
    settings.YPos = -0.5;
    settings.Size = 1.5;
    settings.Bound = 3.0;
    LoadSettings(settings, profile);
    EXPECT_EQ(settings.XPos, 0.25);
    EXPECT_EQ(settings.YPos, -0.5);
    EXPECT_EQ(settings.Size, 1.5);
    EXPECT_EQ(settings.Bound, 3.0);
    ExpectStored(profile, {"Size", false, 0, "infin"});
}

TEST(SettingsLoadTest, TextThatIsNoConstantReadsAsParseGivesIt)
{
    struct Case {
        const char* text;
        double re;
        double im;
    } cases[] = {
        {"hello", 0.0, 0.0},
        {"", 0.0, 0.0},
        {"-0.7 + 0.27015i", -0.7, 0.27015},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CMemoryProfile profile;
        profile.SetString("Zentavo", "Constant", c.text);
        FractalSettings settings;
        LoadSettings(settings, profile);
        EXPECT_EQ(settings.Constant.re, c.re);
        EXPECT_EQ(settings.Constant.im, c.im);
    }
}

TEST(SettingsLoadTest, ValueOfTheWrongTypeReadsAsTheDefault)
{
    CMemoryProfile profile;
    profile.SetString("Zentavo", "Type", "2");
    profile.SetInt("Zentavo", "Size", 5);
    FractalSettings settings;
    LoadSettings(settings, profile);
    // The text "2" is not converted to 2, nor the integer 5 to 5.0: a value of the other type
    // counts as if it were missing.
    EXPECT_EQ(settings.Type, 0);
    EXPECT_EQ(settings.Size, 2.0);
}

TEST(SettingsLoadTest, ProfileThatRefusesWritesStillLoadsTheValues)
{
    CMemoryProfile profile;
    profile.SetString("Zentavo", "Bound", "10.5");
    // Switched on only after Bound is stored, since the seeding goes through the profile's own
    // setter.
    profile.SetRejectWrites(true);
    FractalSettings settings;
    LoadSettings(settings, profile);
    EXPECT_EQ(settings.Bound, 10.5);
    EXPECT_EQ(settings.Size, 2.0);
    EXPECT_TRUE(profile.m_Writes.empty());
}

TEST(SettingsLoadTest, CommaDecimalLocaleChangesNeitherTheTextsNorTheValues)
{
    CCommaLocale locale;
    if (!locale.Ok())
        GTEST_SKIP() << "no German locale installed";
    CMemoryProfile profile;
    profile.SetString("Zentavo", "XPos", "-0.5");
    FractalSettings settings;
    // Under a decimal comma, plain printf would give "2,000000", and scanf would stop at the dot
    // of "-0.5" and read -0. The load must come before Restore, or it would not meet that locale.
    LoadSettings(settings, profile);
    locale.Restore();

    EXPECT_EQ(settings.XPos, -0.5);
    EXPECT_EQ(settings.Size, 2.0);
    ExpectStored(profile, {"Size", false, 0, "2.000000"});
    ExpectStored(profile, {"Constant", false, 0, "0.000000 + 0.000000i"});
}

} // namespace
