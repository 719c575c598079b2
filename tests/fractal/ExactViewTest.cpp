/*
 * Checks the functions that keep a number as decimal text beside the double it rounds to, so that
 * digits beyond a double's precision are not lost. A text is first accepted or refused as a
 * decimal, then read into a plain spelling and its nearest double. The later tests build on that
 * pair: they compare texts by value, decide whether a text says more than its double, and decide
 * when it survives a change or still matches the Parts' key. The functions are called directly and
 * share no state between tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "fractal/ExactView.h"
#include "tests/support/CommaLocale.h"

namespace {

// A centre of `digits` decimals after "-0.7436438870371587", the digits
// cycling so that no tail of them is zeros.
std::string LongText(std::size_t digits)
{
    // With digits = 0 the text is just the base number. The tail runs 1 to 9 and starts again, so
    // each added digit changes the value.
    std::string text = "-0.7436438870371587";
    for (std::size_t i = 0; i < digits; ++i)
        text += static_cast<char>('1' + i % 9);
    return text;
}

TEST(ExactViewTest, DecimalTextsAreTakenStrictly)
{
    // A decimal needs at least one digit before or after a single optional point, and an exponent
    // needs digits of its own. Spaces, commas, hexadecimal and words are refused. The last row
    // holds a zero byte inside its length of 2, so the text must be judged by its length and not
    // up to the first zero.
    const struct {
        std::string text;
        bool bDecimal;
    } cases[] = {
        {"0", true},
        {"-2", true},
        {"+2", true},
        {".5", true},
        {"5.", true},
        {"-.5e-3", true},
        {"1E+7", true},
        {"1e-1000", true},
        {"1e-" + std::string(400, '9'), true},
        {LongText(500), true},
        {"", false},
        {"-", false},
        {".", false},
        {"-.e5", false},
        {"1e", false},
        {"1e+", false},
        {"e5", false},
        {"1..2", false},
        {"1.2.3", false},
        {" 1", false},
        {"1 ", false},
        {"1,5", false},
        {"0x1p-2", false},
        {"inf", false},
        {"nan", false},
        {"1e5.0", false},
        {"--1", false},
        {"1f", false},
        {std::string("1\0", 2), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsDecimalText(c.text), c.bDecimal);
        // These markers show that a refused text leaves both outputs untouched.
        std::string exact = "left";
        double value = 7.0;
        EXPECT_EQ(ReadDecimalText(c.text, &exact, &value), c.bDecimal);
        if (!c.bDecimal) {
            EXPECT_EQ(exact, "left");
            EXPECT_EQ(value, 7.0);
        }
    }
}

TEST(ExactViewTest, ReadingGivesThePlainFormAndTheNearestDouble)
{
    // The plain form drops a plus sign and a bare trailing point, puts a zero before a leading
    // point and writes a small e: +.5E+3 becomes 0.5e3. Digits and exponent otherwise stay as
    // written. A value too small for a double gives a zero of its own sign, and one too large
    // gives infinity, yet both still count as read.
    const struct {
        const char* text;
        const char* plain;
        double value;
    } cases[] = {
        {"+.5E+3", "0.5e3", 500.0},
        {"-5.", "-5", -5.0},
        {"0.1", "0.1", 0.1},
        {"1e-1000", "1e-1000", 0.0},
        {"-1e-1000", "-1e-1000", -0.0},
        {"1e400", "1e400", std::numeric_limits<double>::infinity()},
        {"4.9406564584124654e-324", "4.9406564584124654e-324", 4.9406564584124654e-324},
        // Halfway between 1 and the next double, then just above it: the
        // nearest, ties to even, whatever the count of digits.
        {"1.00000000000000011102230246251565404236316680908203125", "1.00000000000000011102230246251565404236316680908203125",
         1.0},
        {"1.000000000000000111022302462515654042363166809082031250000000000000000000000000000000000000001",
         "1.000000000000000111022302462515654042363166809082031250000000000000000000000000000000000000001",
         1.0000000000000002},
        {"0.0000000000000000000000000000000000000000000000000000000001e58", "0.0000000000000000000000000000000000000000000000000000000001e58", 1.0},
        {"1e-99999999999999999999999999", "1e-99999999999999999999999999", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string exact;
        double value = 7.0;
        ASSERT_TRUE(ReadDecimalText(c.text, &exact, &value));
        EXPECT_EQ(exact, c.plain);
        // A plain == would not do here, since it takes 0.0 and -0.0 as equal and would hide a lost
        // sign.
        EXPECT_TRUE(SameDouble(value, c.value)) << value;
    }
}

TEST(ExactViewTest, HundredsOfDigitsRoundToTheDoubleOfTheirFirstSeventeen)
{
    // At 1000 digits the text is far longer than a double can hold, yet all of it must come back
    // in exact.
    for (const std::size_t digits : {0u, 50u, 300u, 1000u}) {
        SCOPED_TRACE(digits);
        const std::string text = LongText(digits);
        std::string exact;
        double value = 0.0;
        ASSERT_TRUE(ReadDecimalText(text, &exact, &value));
        EXPECT_EQ(exact, text);
        // -0.74364388703715871234... lies between the same two doubles
        // however many digits follow.
        EXPECT_TRUE(SameDouble(value, -0.7436438870371587)) << ShortestDoubleText(value);
    }
}

TEST(ExactViewTest, TheReadingIgnoresTheLocale)
{
    CCommaLocale locale;
    // Without the locale the test would pass without proving anything, so it is skipped.
    if (!locale.Ok())
        GTEST_SKIP() << "no German locale installed";
    std::string exact;
    double value = 0.0;
    EXPECT_TRUE(ReadDecimalText("-0.25e1", &exact, &value));
    EXPECT_FALSE(IsDecimalText("0,25"));
    // The text is made while the comma locale is active, then compared after the locale is
    // restored.
    const std::string shortest = ShortestDoubleText(0.125);
    locale.Restore();
    EXPECT_EQ(value, -2.5);
    EXPECT_EQ(shortest, "0.125");
}

TEST(ExactViewTest, DecimalValuesCompareByValueNotBySpelling)
{
    // Leading and trailing zeros and the place of the point do not count: 000123.4500 and 1.2345e2
    // are the same number. Comparing doubles would not be enough, as 1e-1000 and 0 both round to
    // zero but differ here. The 26-digit exponents do not fit a 64-bit integer and must still be
    // told apart. A text that is no decimal equals nothing, not even itself.
    const struct {
        std::string a;
        std::string b;
        bool bSame;
    } cases[] = {
        {"0.5", "0.50", true},
        {"0.5", "5e-1", true},
        {"500", "5e2", true},
        {"000123.4500", "1.2345e2", true},
        {"-0", "0", true},
        {"0e99999999999999999999999999", "0", true},
        {"0.5", "-0.5", false},
        {"0.5", "0.51", false},
        {"1e-1000", "0", false},
        {"1e-99999999999999999999999999", "1e-99999999999999999999999998", false},
        {"1", "10", false},
        {"0.001", "1e-3", true},
        {"0.001", "1e-2", false},
        {"abc", "abc", false},
        {LongText(300), LongText(300) + "000", true},
        {LongText(300), LongText(301), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(SameDecimalValue(c.a, c.b), c.bSame);
        // The answer must not depend on which text comes first.
        EXPECT_EQ(SameDecimalValue(c.b, c.a), c.bSame);
    }
}

TEST(ExactViewTest, AnExactTextSaysMoreOnlyWhenItsValueIsNotTheShortestTextsOfItsDouble)
{
    EXPECT_FALSE(ExactSaysMore("", 0.1));
    EXPECT_FALSE(ExactSaysMore("0.1", 0.1));
    EXPECT_FALSE(ExactSaysMore("0.10", 0.1));
    EXPECT_FALSE(ExactSaysMore("-7.5e-1", -0.75));
    // This text rounds to the same double as 0.1, but its value is not that of the shortest text,
    // so it has something to add. 0.10 above only spells the same value differently.
    EXPECT_TRUE(ExactSaysMore("0.10000000000000001", 0.1));
    EXPECT_TRUE(ExactSaysMore("1e-1000", 0.0));
    EXPECT_TRUE(ExactSaysMore(LongText(200), -0.7436438870371587));
    // The text is a finite number although its double is infinite.
    EXPECT_TRUE(ExactSaysMore("1e400", std::numeric_limits<double>::infinity()));
}

TEST(ExactViewTest, AChangeKeepsTheExactTextOnlyWhileItRoundsToTheNewDouble)
{
    const std::string deep = LongText(300);
    const double deepDouble = -0.7436438870371587;
    // A text is kept when the double it reads as equals after, whatever before was: 1e-1000 reads
    // as 0.0, so it stays although before is 5.0. With no text, before is compared with after
    // instead, and an unchanged double stays without one. When the double did change, its shortest
    // text is given with deep zoom on and an empty one with it off. Infinity never gets a text.
    const struct {
        const char* name;
        std::string exact;
        double before;
        double after;
        bool bDeepZoom;
        std::string expected;
    } cases[] = {
        {"the same double keeps every digit", deep, deepDouble, deepDouble, true, deep},
        {"kept with deep zoom off too", deep, deepDouble, deepDouble, false, deep},
        {"a new double gives its shortest text", deep, deepDouble, 0.3, true, "0.3"},
        {"off, the Parts' key rules", deep, deepDouble, 0.3, false, ""},
        {"no text and the same double stays without", "", 0.25, 0.25, true, ""},
        {"no text and a new double", "", 0.25, 0.1234567, true, "0.1234567"},
        {"no text, a new double, off", "", 0.25, 0.1234567, false, ""},
        {"the text's double, not the one before, counts", "1e-1000", 5.0, 0.0, true, "1e-1000"},
        {"zero of the other sign is another double", "1e-1000", 0.0, -0.0, true, "-0"},
        {"no text for a double that is not finite", deep, deepDouble, std::numeric_limits<double>::infinity(), true,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExactAfterChange(c.exact, c.before, c.after, c.bDeepZoom), c.expected);
    }
}

TEST(ExactViewTest, AnExactKeyCountsWhileItsFixedFormIsThePartsKey)
{
    // The exact text counts when its double, written with six decimals, is the parts text
    // character for character. The long text gives -0.743644, so a shorter spelling or a leading
    // space does not match. The sign of a zero counts too: -1e-1000 gives -0.000000. Rounding
    // decides the small values, as 0.0000006 becomes 0.000001 and no longer matches 0.000000.
    const struct {
        std::string exact;
        const char* parts;
        bool bCounts;
    } cases[] = {
        {LongText(300), "-0.743644", true},
        {LongText(300), "-0.743643", false},
        {LongText(300), "-0.7436", false},
        {LongText(300), " -0.743644", false},
        {"1e-1000", "0.000000", true},
        {"-1e-1000", "-0.000000", true},
        {"-1e-1000", "0.000000", false},
        {"0.0000004", "0.000000", true},
        {"0.0000006", "0.000000", false},
        {"2", "2.000000", true},
        {"", "0.000000", false},
        {"abc", "abc", false},
        {"0x1p1", "2.000000", false},
    };
    for (const auto& c : cases) {
        // Only the label is cut to 30 characters; the check below gets the whole text.
        SCOPED_TRACE(c.exact.substr(0, 30) + " / " + c.parts);
        EXPECT_EQ(ExactKeyCounts(c.exact, c.parts), c.bCounts);
    }
}

} // namespace
