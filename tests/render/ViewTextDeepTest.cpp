// The view text's keys after the grid: the iteration limit, deep zoom and
// the exact view, written only where they say something, read back whole.
#include <gtest/gtest.h>

#include <string>

#include "fractal/ExactView.h"
#include "render/ViewText.h"

namespace {

// Checks that a deep view's iteration limit, zoom switch and exact coordinates survive the view
// text without losing a digit. SampleDeepPicture builds settings whose exact texts and doubles
// agree, and the writing tests format it whole or with one change. The reading tests pass text
// through ReadViewText into ViewFields and, where the effect on settings matters, on through
// ApplyViewFields. An exact key is accepted only beside the double it rounds to, which many of the
// cases turn on.
std::string Digits(const char* head, std::size_t count, int step)
{
    std::string text = head;
    // Step 7 gives 1, 8, 5, 2, 9, 6, 3, 0, 7, 4 and then repeats; step 3 also runs through all ten
    // digits. The pattern makes a lost or shifted digit visible.
    for (std::size_t i = 0; i < count; ++i)
        text += static_cast<char>('0' + (static_cast<int>(i) * step + 1) % 10);
    return text;
}

// More digits than a double holds, or the size's shortest text says it all.
const char* const DEEP_SIZE = "1.50000000000000000000000001e-300";

struct DeepPicture {
    FractalSettings settings;
    Viewport viewport;
};

// A view of 300 digits a coordinate at 1e-300, its doubles from its texts.
DeepPicture SampleDeepPicture()
{
    DeepPicture picture;
    FractalSettings& s = picture.settings;
    s.Type = 0;
    s.Bound = 2.0;
    s.Function = "z = z * z + c";
    s.Color = 0x1F0000;
    s.Iterations = 5000;
    s.DeepZoom = true;
    // One call fills both the exact text and its double, which keeps the two in agreement. EXPECT,
    // because googletest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_TRUE(ReadDecimalText(Digits("-1.", 300, 7), &s.ExactX, &s.XPos));
    EXPECT_TRUE(ReadDecimalText(Digits("0.", 300, 3), &s.ExactY, &s.YPos));
    EXPECT_TRUE(ReadDecimalText(DEEP_SIZE, &s.ExactSize, &s.Size));
    // Must come after the three reads, as it takes the view from the settings they fill.
    picture.viewport = SettingsViewport(s);
    return picture;
}

const ScreenMetrics SCREEN{64, 36};

TEST(ViewTextDeep, ADeepViewWritesItsKeysAfterTheGridAndReadsBackToItsLastDigit)
{
    const DeepPicture picture = SampleDeepPicture();
    const std::string text = FormatViewText(picture.settings, picture.viewport, SCREEN);
    const std::string expectedTail = "Screen=64x36\nIterations=5000\nDeepZoom=on\nExactX=" + picture.settings.ExactX
                                   + "\nExactY=" + picture.settings.ExactY + "\nExactSize=" + std::string(DEEP_SIZE) + "\n";
    // Guards the subtraction below, which would wrap around on a shorter text.
    ASSERT_GE(text.size(), expectedTail.size());
    EXPECT_EQ(text.substr(text.size() - expectedTail.size()), expectedTail);

    ViewFields fields;
    ViewTextError error;
    ASSERT_TRUE(ReadViewText(text, &fields, &error)) << error.Message();
    // Starts from default settings, so the digits compared below can only have come from the text.
    FractalSettings read;
    ScreenMetrics screen;
    ApplyViewFields(fields, read, screen);
    EXPECT_EQ(read.Iterations, 5000);
    EXPECT_TRUE(read.DeepZoom);
    EXPECT_EQ(read.ExactX, picture.settings.ExactX);
    EXPECT_EQ(read.ExactY, picture.settings.ExactY);
    EXPECT_EQ(read.ExactSize, DEEP_SIZE);
    EXPECT_TRUE(SameDouble(read.XPos, picture.settings.XPos));
    EXPECT_TRUE(SameDouble(read.Size, 1.5e-300));
    // And the same text again.
    EXPECT_EQ(FormatViewText(read, SettingsViewport(read), screen), text);
}

// Each key only where it says what the keys before it do not: a picture
// drawn without the new settings has the text it always had.
TEST(ViewTextDeep, KeysThatSayNothingMoreAreLeftOut)
{
    // Each change breaks one reason for writing a key. Halving the viewport's size, for instance,
    // gives about 7.5e-301, which the settings' ExactSize no longer rounds to.
    const struct {
        const char* name;
        void (*change)(DeepPicture& picture);
        const char* absent;
    } cases[] = {
        {"the default limit", [](DeepPicture& p) { p.settings.Iterations = 200; }, "Iterations="},
        {"deep zoom off", [](DeepPicture& p) { p.settings.DeepZoom = false; }, "DeepZoom="},
        {"deep zoom off: the doubles drew it", [](DeepPicture& p) { p.settings.DeepZoom = false; }, "Exact"},
        {"an exact text that is its double's shortest",
         [](DeepPicture& p) {
             // Equal to -0.75, so XPos already says it all. The viewport has to move along, or
             // ExactX would be missing merely because text and view disagree.
             p.settings.ExactX = "-0.750";
             p.viewport.x = -0.75;
         },
         "ExactX="},
        {"no exact text", [](DeepPicture& p) { p.settings.ExactY.clear(); }, "ExactY="},
        {"a view zoomed away from the settings' exact text",
         [](DeepPicture& p) { p.viewport.size = p.viewport.size / 2; }, "ExactSize="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeepPicture picture = SampleDeepPicture();
        c.change(picture);
        const std::string text = FormatViewText(picture.settings, picture.viewport, SCREEN);
        EXPECT_EQ(text.find(c.absent), std::string::npos) << text;
        // The others stay.
        EXPECT_NE(text.find("Screen=64x36\n"), std::string::npos);
        ViewFields fields;
        ViewTextError error;
        // What remains must still be a valid text, with no exact key left without its double.
        EXPECT_TRUE(ReadViewText(text, &fields, &error)) << error.Message();
    }
}

TEST(ViewTextDeep, ADoubleWithoutItsExactTextReplacesTheSettingsOne)
{
    FractalSettings settings = SampleDeepPicture().settings;
    ViewFields fields;
    ViewTextError error;
    // XPos and Size come without exact texts, so the old ones must be cleared; kept, their digits
    // would contradict the new doubles.
    ASSERT_TRUE(ReadViewText("XPos=0.5\nSize=1e-5\n", &fields, &error)) << error.Message();
    ScreenMetrics screen;
    ApplyViewFields(fields, settings, screen);
    EXPECT_EQ(settings.XPos, 0.5);
    EXPECT_EQ(settings.ExactX, "");
    EXPECT_EQ(settings.ExactSize, "");
    EXPECT_FALSE(settings.ExactY.empty());  // no YPos given: kept
    EXPECT_EQ(settings.Iterations, 5000);
    EXPECT_TRUE(settings.DeepZoom);
}

TEST(ViewTextDeep, RefusesBadValuesNamingTheLine)
{
    // Long enough that the message must cut it: only the first 40 characters are quoted, followed
    // by "...".
    const std::string longX = Digits("0.", 400, 7);
    const struct {
        std::string text;
        int line;
        std::string reason;
    } cases[] = {
        {"Iterations=0\n", 1, "Iterations takes a whole number from 1 to 100000000, not \"0\""},
        {"Type=0\nIterations=100000001\n", 2, "Iterations takes a whole number from 1 to 100000000, not \"100000001\""},
        {"Iterations=+5\n", 1, "Iterations takes a whole number from 1 to 100000000, not \"+5\""},
        {"Iterations= 5\n", 1, "Iterations takes a whole number from 1 to 100000000, not \" 5\""},
        {"DeepZoom=1\n", 1, "DeepZoom takes on or off, not \"1\""},
        {"DeepZoom=On\n", 1, "DeepZoom takes on or off, not \"On\""},
        {"XPos=0.5\nExactX=0x1p-1\n", 2,
         "ExactX takes a decimal number of any length (digits with one point, an optional sign and exponent), not "
         "\"0x1p-1\""},
        {"XPos=0\nExactX=" + longX + "z\n", 2,
         "ExactX takes a decimal number of any length (digits with one point, an optional sign and exponent), not \""
             + longX.substr(0, 40) + "\"..."},
        {"ExactY=0.5\n", 1, "ExactY comes with YPos, the double it rounds to"},
        {"ExactSize=1e-1000\nType=0\nSize=2\n", 1,
         "ExactSize does not round to Size's 2 (it rounds to 0); one of them was changed without the other"},
        {"XPos=0.3\nExactX=0.30000000000000004\n", 2,
         "ExactX does not round to XPos's 0.3 (it rounds to 0.30000000000000004); one of them was changed without "
         "the other"},
        {"XPos=0\nExactX=1e-1000\nExactX=1e-1000\n", 3, "the key \"ExactX\" is given twice (first on line 2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        ViewFields fields;
        // A marker that none of the texts sets: a refused read must neither clear the caller's
        // fields nor fill them in part.
        fields.iterations = 7;
        ViewTextError error;
        ASSERT_FALSE(ReadViewText(c.text, &fields, &error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.reason, c.reason);
        EXPECT_EQ(fields.iterations, 7);
    }
}

TEST(ViewTextDeep, TakesEveryFormOfADecimalTextInItsPlainForm)
{
    ViewFields fields;
    ViewTextError error;
    // Each exact text must still round to its double: +.5E+3 is 500, and the tiny negative size
    // underflows to -0.
    ASSERT_TRUE(ReadViewText("XPos=500\nExactX=+.5E+3\nSize=-0\nExactSize=-1e-99999999999999999999\n", &fields,
                             &error))
        << error.Message();
    EXPECT_EQ(fields.exactX, "0.5e3");
    // The exponent is too large for a signed 64-bit integer, yet its digits must be kept as they
    // are.
    EXPECT_EQ(fields.exactSize, "-1e-99999999999999999999");
}

} // namespace
