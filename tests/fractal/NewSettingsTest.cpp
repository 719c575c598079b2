/*
 * Checks how the iteration limit, deep zoom, the exact view texts and the pixel shape travel
 * between a FractalSettings and an in-memory profile, beside the eleven keys of the Parts. The
 * usual round is LoadSettings into a previous record, an edit on a copy, KeepExactView to bring
 * the exact texts in line with the doubles, SaveDrawingSettings for the Parts' keys and
 * SaveChangedSettings for the new keys that differ. The profile logs writes in m_Writes, so tests
 * clear the log before the part they measure, then count or search it.
 */
#include <gtest/gtest.h>

#include <string>

#include "expr/NumberText.h"
#include "fractal/ExactView.h"
#include "fractal/FractalSettings.h"
#include "tests/support/MemoryProfile.h"

namespace {

std::string LongText(const char* head, std::size_t digits)
{
    std::string text = head;
    // Cycles through 1, 8, 6, 4, 2, 9, 7, 5, 3. No digit is 0, so the text has no trailing zeros,
    // and far more digits than a double can hold.
    for (std::size_t i = 0; i < digits; ++i)
        text += static_cast<char>('1' + (i * 7) % 9);
    return text;
}

// The eleven keys as a first start leaves them.
CMemoryProfile StartedProfile()
{
    CMemoryProfile profile;
    FractalSettings settings;
    // Loading from an empty profile creates the Parts' keys. Clearing the log afterwards leaves a
    // caller with only its own writes to count.
    LoadSettings(settings, profile);
    profile.m_Writes.clear();
    return profile;
}

TEST(NewSettingsTest, MissingKeysReadAsTheirDefaultsAndNoneIsWritten)
{
    CMemoryProfile profile;
    FractalSettings settings;
    // Values other than the defaults, so the load has to overwrite them and cannot pass by leaving
    // the record alone.
    settings.Iterations = 5;
    settings.DeepZoom = true;
    settings.ExactX = "1";
    settings.SquarePixels = true;
    LoadSettings(settings, profile);
    EXPECT_EQ(settings.Iterations, 200);
    EXPECT_FALSE(settings.DeepZoom);
    EXPECT_EQ(settings.ExactX, "");
    EXPECT_EQ(settings.ExactY, "");
    EXPECT_EQ(settings.ExactSize, "");
    EXPECT_FALSE(settings.SquarePixels);
    EXPECT_EQ(profile.KeyCount(), 11u);
    for (const char* key : {"Iterations", "DeepZoom", "ExactX", "ExactY", "ExactSize", "SquarePixels"})
        EXPECT_EQ(profile.Find("Zentavo", key), nullptr) << key;
}

TEST(NewSettingsTest, StoredValuesAreReadAndNeverWrittenBack)
{
    const struct {
        const char* name;
        int iterations;
        int deep;
        int expectedIterations;
        bool bExpectedDeep;
        // Rows that end after bExpectedDeep take these defaults: the key holds 0 and the pixels
        // stay stretched.
        int square = 0;
        bool bExpectedSquare = false;
    } cases[] = {
        {"a limit and deep zoom", 5000, 1, 5000, true},
        {"the smallest limit", 1, 0, 1, false, 1, true},
        {"the largest limit", 100000000, 0, 100000000, false},
        {"a limit of 0 is none", 0, 0, 200, false},
        {"a negative limit", -5, 0, 200, false, -1, true},
        {"a limit above the largest", 100000001, 0, 200, false},
        {"any other number is on", 1000, 7, 1000, true, 7, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryProfile profile = StartedProfile();
        profile.SetInt("Zentavo", "Iterations", c.iterations);
        profile.SetInt("Zentavo", "DeepZoom", c.deep);
        profile.SetInt("Zentavo", "SquarePixels", c.square);
        FractalSettings settings;
        LoadSettings(settings, profile);
        EXPECT_EQ(settings.Iterations, c.expectedIterations);
        EXPECT_EQ(settings.DeepZoom, c.bExpectedDeep);
        EXPECT_EQ(settings.SquarePixels, c.bExpectedSquare);
        // A limit out of range is replaced in the record only. With -5 stored, the load gives 200
        // and the profile still holds -5.
        for (const auto& write : profile.m_Writes) {
            EXPECT_NE(write.strKey, "Iterations");
            EXPECT_NE(write.strKey, "DeepZoom");
            EXPECT_NE(write.strKey, "SquarePixels");
        }
        EXPECT_EQ(profile.Find("Zentavo", "Iterations")->nValue, c.iterations);
    }
}

// The "%lf" rule at load: an exact key counts while its double's fixed
// text is what the Parts' key holds, and only with deep zoom on.
TEST(NewSettingsTest, AnExactKeyCountsOnlyBesideItsPartsKeyAndWithDeepZoom)
{
    // In fixed text with six decimals x is -0.743644 and y is 0.131826. The size 1e-1000 is too
    // small for a double, becomes 0.0 and so matches "0.000000". Those are the texts the Parts'
    // keys get below, which lets the exact keys count.
    const std::string x = LongText("-0.7436438870371587", 300);
    const std::string y = LongText("0.1318259042053119", 300);
    const std::string size = "1e-1000";
    const struct {
        const char* name;
        const char* xPos;
        int deep;
        bool bCounts;
    } cases[] = {
        {"as written together", "-0.743644", 1, true},
        {"the Parts' key edited by hand wins", "0.5", 1, false},
        {"edited to another spelling of the same value", "-0.7436440", 1, false},
        {"deep zoom off: the Parts' keys rule", "-0.743644", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryProfile profile;
        profile.SetString("Zentavo", "XPos", c.xPos);
        profile.SetString("Zentavo", "YPos", "0.131826");
        profile.SetString("Zentavo", "Size", "0.000000");
        profile.SetInt("Zentavo", "DeepZoom", c.deep);
        profile.SetString("Zentavo", "ExactX", x.c_str());
        profile.SetString("Zentavo", "ExactY", y.c_str());
        profile.SetString("Zentavo", "ExactSize", size.c_str());
        FractalSettings settings;
        LoadSettings(settings, profile);
        if (c.bCounts) {
            EXPECT_EQ(settings.ExactX, x);
            EXPECT_EQ(settings.XPos, -0.7436438870371587);
        } else {
            EXPECT_EQ(settings.ExactX, "");
            std::string plain;
            double parts = 0.0;
            // When the exact key does not count, XPos is the double of the Parts' text, here read
            // afresh for the comparison.
            ASSERT_TRUE(ReadDecimalText(c.xPos, &plain, &parts));
            EXPECT_EQ(settings.XPos, parts);
        }
        // The other two keys were not edited: they count whenever deep zoom is on.
        EXPECT_EQ(settings.ExactY, c.deep ? y : "");
        EXPECT_EQ(settings.YPos, c.deep ? 0.13182590420531193 : 0.131826);
        EXPECT_EQ(settings.ExactSize, c.deep ? size : "");
        // Zero either way: 1e-1000 underflows to it and "0.000000" spells it.
        EXPECT_EQ(settings.Size, 0.0);
        // Nothing of it is written back, the hand-edited text included.
        EXPECT_EQ(profile.Find("Zentavo", "XPos")->strValue, c.xPos);
        EXPECT_EQ(profile.Find("Zentavo", "ExactX")->strValue, x);
    }
}

TEST(NewSettingsTest, AnExactKeyThatIsNoDecimalTextNeverCounts)
{
    // The two texts with a space have the value 0.5, whose fixed text matches the XPos key, so
    // only a strict reading of the text itself keeps them out.
    for (const char* text : {"0x1p-2", " 0.5", "0.5 ", "nan", "1e", "0,5"}) {
        SCOPED_TRACE(text);
        CMemoryProfile profile;
        profile.SetString("Zentavo", "XPos", "0.500000");
        profile.SetInt("Zentavo", "DeepZoom", 1);
        profile.SetString("Zentavo", "ExactX", text);
        FractalSettings settings;
        LoadSettings(settings, profile);
        EXPECT_EQ(settings.ExactX, "");
        EXPECT_EQ(settings.XPos, 0.5);
    }
}

TEST(NewSettingsTest, ACommandThatChangesNoNewSettingWritesNoNewKey)
{
    CMemoryProfile profile = StartedProfile();
    FractalSettings previous;
    LoadSettings(previous, profile);
    profile.m_Writes.clear();
    for (const bool bDeep : {false, true}) {
        FractalSettings before = previous;
        // Deep zoom is set in both records, so it is no change in either round and its key must
        // not be written.
        before.DeepZoom = bDeep;
        FractalSettings settings = before;
        settings.Color = 0x123456;
        settings.Bound = 4.0;
        KeepExactView(before, settings);
        SaveDrawingSettings(settings, profile);
        SaveChangedSettings(before, settings, profile);
    }
    // Two rounds of the Parts' seven writes; SaveChangedSettings adds none.
    ASSERT_EQ(profile.m_Writes.size(), 14u);
    EXPECT_EQ(profile.KeyCount(), 11u);
}

// The pixel shape changed either way writes its key alone, after the
// Parts' writes; back to stretched it stays in the profile as 0.
TEST(NewSettingsTest, AChangedPixelShapeWritesItsKeyAlone)
{
    CMemoryProfile profile = StartedProfile();
    FractalSettings previous;
    LoadSettings(previous, profile);
    for (const bool bSquare : {true, false}) {
        SCOPED_TRACE(bSquare);
        profile.m_Writes.clear();
        FractalSettings settings = previous;
        settings.SquarePixels = bSquare;
        SaveDrawingSettings(settings, profile);
        SaveChangedSettings(previous, settings, profile);
        // Seven writes of the Parts and one for the changed key, which comes last.
        ASSERT_EQ(profile.m_Writes.size(), 8u);
        EXPECT_EQ(profile.m_Writes.back().strKey, "SquarePixels");
        ASSERT_NE(profile.Find("Zentavo", "SquarePixels"), nullptr);
        EXPECT_EQ(profile.Find("Zentavo", "SquarePixels")->nValue, bSquare ? 1 : 0);
        FractalSettings again;
        LoadSettings(again, profile);
        EXPECT_EQ(again.SquarePixels, bSquare);
        // Makes the second round a change from square back to stretched; otherwise both rounds
        // would start from the same record.
        previous = settings;
    }
    EXPECT_EQ(profile.KeyCount(), 12u);
}

// A Settings OK with deep zoom off that moves the view, the Parts' writes
// and nothing else: the profile holds the keys it always held.
TEST(NewSettingsTest, DeepZoomOffMovesTheViewAsThePartsDo)
{
    CMemoryProfile profile = StartedProfile();
    FractalSettings previous;
    LoadSettings(previous, profile);
    profile.m_Writes.clear();
    FractalSettings settings = previous;
    // Six decimals lose digits of both values: 0.1234567 becomes 0.123457 and 1e-20 becomes
    // 0.000000. With deep zoom off no exact text is made to keep them.
    settings.XPos = 0.1234567;
    settings.Size = 1e-20;
    KeepExactView(previous, settings);
    SaveDrawingSettings(settings, profile);
    SaveChangedSettings(previous, settings, profile);
    EXPECT_EQ(settings.ExactX, "");
    EXPECT_EQ(settings.ExactSize, "");
    EXPECT_EQ(profile.m_Writes.size(), 7u);
    EXPECT_EQ(profile.KeyCount(), 11u);
}

struct Step {
    const char* name;
    bool bNewX;
    double x;          // the double a Settings OK brings back, when new
    int iterations;
    bool bDeep;
    // Null stands for the long text set before the steps, an empty string for no exact text.
    const char* exactX;  // what the record then holds
    bool bWritesExactX;
};

// With deep zoom on, a view survives a restart and a Settings OK to its
// last digit; a new double replaces the digits.
TEST(NewSettingsTest, SettingsOksAndRestartsKeepTheExactView)
{
    const std::string x = LongText("-1.74999", 400);
    CMemoryProfile profile = StartedProfile();
    // Stored before the load, so deep zoom is already on in the previous record and is not itself
    // a change.
    profile.SetInt("Zentavo", "DeepZoom", 1);
    FractalSettings settings;
    LoadSettings(settings, profile);

    // As the Location dialog takes a text.
    FractalSettings previous = settings;
    // The text and its double are set together here, so KeepExactView is not needed; the steps
    // below bring only a double and do call it.
    ASSERT_TRUE(ReadDecimalText(x, &settings.ExactX, &settings.XPos));
    ASSERT_TRUE(ReadDecimalText("1e-300", &settings.ExactSize, &settings.Size));
    settings.Iterations = 5000;
    SaveDrawingSettings(settings, profile);
    SaveChangedSettings(previous, settings, profile);
    EXPECT_EQ(profile.Find("Zentavo", "ExactX")->strValue, x);
    EXPECT_EQ(profile.Find("Zentavo", "Iterations")->nValue, 5000);

    // Each step starts from the profile the one before left, so their order matters. The third
    // replaces the 400 digits by "-1.5"; the fourth turns deep zoom off, and its new centre
    // empties the exact text.
    const Step steps[] = {
        {"a Settings OK that keeps the double", false, 0.0, 5000, true, nullptr, false},
        {"a new limit", false, 0.0, 100, true, nullptr, false},
        {"a new centre", true, -1.5, 100, true, "-1.5", true},
        {"deep zoom off, then a new centre", true, 0.25, 100, false, "", true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Stands for a restart: a new record read from the profile must equal the one last saved.
        FractalSettings restarted;
        LoadSettings(restarted, profile);
        EXPECT_EQ(restarted.ExactX, settings.ExactX);
        EXPECT_EQ(restarted.ExactSize, settings.ExactSize);
        EXPECT_TRUE(SameDouble(restarted.XPos, settings.XPos));
        EXPECT_EQ(restarted.Iterations, settings.Iterations);

        previous = restarted;
        settings = restarted;
        if (step.bNewX)
            settings.XPos = step.x;
        settings.Iterations = step.iterations;
        settings.DeepZoom = step.bDeep;
        KeepExactView(previous, settings);
        // Limits the search for an ExactX write to this step.
        profile.m_Writes.clear();
        SaveDrawingSettings(settings, profile);
        SaveChangedSettings(previous, settings, profile);
        EXPECT_EQ(settings.ExactX, step.exactX ? std::string(step.exactX) : x);
        // No step changes the Size double, so its exact text stays through all four, even the one
        // that turns deep zoom off.
        EXPECT_EQ(settings.ExactSize, "1e-300");
        bool bWroteExactX = false;
        for (const auto& write : profile.m_Writes)
            bWroteExactX = bWroteExactX || write.strKey == "ExactX";
        EXPECT_EQ(bWroteExactX, step.bWritesExactX);
    }
    FractalSettings last;
    LoadSettings(last, profile);
    EXPECT_FALSE(last.DeepZoom);
    EXPECT_EQ(last.XPos, 0.25);
    // With deep zoom off the Parts' key rules, and 1e-300 in six decimals reads back as 0.
    EXPECT_EQ(last.Size, 0.0);
    EXPECT_EQ(last.Iterations, 100);
}

// A key from a deep session stays in the profile while deep zoom is off;
// a move to a double of the same "%lf" text clears it, or it would count
// for the new double at the next start with deep zoom on.
TEST(NewSettingsTest, AMoveWithDeepZoomOffClearsAKeyThatWouldCountForTheNewDouble)
{
    const struct {
        const char* name;
        // 0.3000000001 is written as "0.300000", which the left-over "0.30000000001" also gives,
        // so that key would count again. 0.7 is written as "0.700000", which it does not match.
        double newX;
        bool bCleared;
    } cases[] = {
        {"same fixed text", 0.3000000001, true},
        {"another fixed text leaves it, as it no longer counts", 0.7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryProfile profile = StartedProfile();
        profile.SetString("Zentavo", "XPos", "0.300000");
        profile.SetString("Zentavo", "ExactX", "0.30000000001");
        FractalSettings previous;
        LoadSettings(previous, profile);
        // Deep zoom is off, so the key is not loaded. Both records then hold an empty ExactX and
        // comparing them shows no change; the save has to look at the key in the profile to know
        // whether to clear it.
        ASSERT_EQ(previous.ExactX, "");
        FractalSettings settings = previous;
        settings.XPos = c.newX;
        KeepExactView(previous, settings);
        SaveDrawingSettings(settings, profile);
        SaveChangedSettings(previous, settings, profile);
        EXPECT_EQ(profile.Find("Zentavo", "ExactX")->strValue, c.bCleared ? "" : "0.30000000001");

        // Turning deep zoom on again shows whether the old digits come back; in both cases the
        // view must stay at the new double.
        profile.SetInt("Zentavo", "DeepZoom", 1);
        FractalSettings restarted;
        LoadSettings(restarted, profile);
        EXPECT_EQ(FormatFixed(restarted.XPos), FormatFixed(c.newX));
        EXPECT_EQ(restarted.ExactX, "");
    }
}

TEST(NewSettingsTest, IterationLimitTexts)
{
    // Digits alone are taken, leading zeros included, and the value must lie from 1 to 100000000.
    // Signs, spaces, exponents, decimal points and hexadecimal are refused.
    const struct {
        const char* text;
        bool bTaken;
        int value;
    } cases[] = {
        {"1", true, 1},
        {"200", true, 200},
        {"0005000", true, 5000},
        {"100000000", true, 100000000},
        {"100000001", false, 0},
        {"999999999", false, 0},
        {"1000000000", false, 0},
        {"0", false, 0},
        {"", false, 0},
        {"-5", false, 0},
        {"+5", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"5e3", false, 0},
        {"5.0", false, 0},
        {"0x10", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A refused text must leave the caller's value as it was, which -1 makes visible since no
        // accepted limit is negative.
        int value = -1;
        EXPECT_EQ(ReadIterationLimit(c.text, &value), c.bTaken);
        EXPECT_EQ(value, c.bTaken ? c.value : -1);
    }
}

} // namespace
