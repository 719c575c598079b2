// The view text: its lines in their order and forms, the escapes that keep
// every value one line of plain ASCII and every byte readable back, and the
// reader, which takes back all the writer writes and refuses, naming the
// line, what no writer wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "render/ViewText.h"
#include "tests/support/CommaLocale.h"

namespace {

// Gives the raw bits of a double, so that a comparison tells -0.0 from 0.0, which == calls equal.
// The copy goes through memcpy because reading a double through a uint64_t pointer is undefined
// behaviour.
uint64_t Bits(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Settings in which each field has a value that would show if it went to the wrong place. XPos,
// YPos and Size differ from SAMPLE_VIEWPORT, so a writer that took them from here would print 99.
// Percentage, SavingMode and SavingFolder have no line in SAMPLE_TEXT, and the exact comparison
// with that text proves that they stay out.
FractalSettings SampleSettings()
{
    FractalSettings settings;
    settings.Type = 3;
    settings.Percentage = 150;
    settings.XPos = 99.0;  // the viewport's centre and size stand for these
    settings.YPos = 99.0;
    settings.Size = 99.0;
    settings.Bound = 4.0;
    settings.Constant = CComplex(0.3, -0.5);
    settings.Function = "z = z * z * z + c";
    settings.Color = 0x123456;
    settings.SavingMode = 1;
    settings.SavingFolder = "/not/in/the/text";
    return settings;
}

// The two literals for the size, this one ending in 567e-7 and the one in SAMPLE_TEXT ending in
// 566e-07, are the same double. That is why the tests can compare bits although the digits differ.
const Viewport SAMPLE_VIEWPORT{-0.75, 0.1234567, 1.2345678901234567e-7};
const ScreenMetrics SAMPLE_SCREEN{1024, 740};

// Written out by hand: the profile's keys in their order, the numbers of
// the viewport and the bound in their shortest forms, the constant in the
// profile's six decimals, the colour 0x123456 in decimal. The size needs
// 17 digits; of the two 17-digit forms that read back as it, ...567e-7 and
// ...566e-7, the second is nearer its exact value 1.23456789012345657957...e-7.
// The exponent has two digits, as std::to_chars writes it.
const char* const SAMPLE_TEXT = "Type=3\nXPos=-0.75\nYPos=0.1234567\nSize=1.2345678901234566e-07\nBound=4\n"
                                "Constant=0.300000 -0.500000i\nFunction=z = z * z * z + c\nColor=1193046\n"
                                "Screen=1024x740\n";

// Formats the same view twice, first in the locale the test program runs in and then under a
// comma-decimal one. A writer that followed the C locale would give -0,75 for the centre the
// second time.
TEST(ViewTextFormat, WritesTheKeysInOrderInTheirFormsWhateverTheLocale)
{
    EXPECT_EQ(FormatViewText(SampleSettings(), SAMPLE_VIEWPORT, SAMPLE_SCREEN), SAMPLE_TEXT);
    CCommaLocale locale;
    // The comparison above has already run by now, so a system without the locale skips only the
    // second half.
    if (!locale.Ok())
        GTEST_SKIP() << "no German locale installed";
    // Only the formatting runs under the comma locale. The text is kept and compared after
    // Restore(), so that the check and its failure message are back in the usual locale.
    const std::string underComma = FormatViewText(SampleSettings(), SAMPLE_VIEWPORT, SAMPLE_SCREEN);
    locale.Restore();
    EXPECT_EQ(underComma, SAMPLE_TEXT);
}

// Reads the hand-written text rather than fresh output of the writer, so an error shared by writer
// and reader cannot cancel itself out. The fields go onto default settings, which makes each value
// found afterwards come from the text or from the defaults.
TEST(ViewTextFormat, ReadsBackToWhatWasWritten)
{
    ViewFields fields;
    ViewTextError error;
    ASSERT_TRUE(ReadViewText(SAMPLE_TEXT, &fields, &error)) << error.Message();
    FractalSettings settings;
    ScreenMetrics screen;
    ApplyViewFields(fields, settings, screen);
    EXPECT_EQ(settings.Type, 3);
    EXPECT_EQ(Bits(settings.XPos), Bits(SAMPLE_VIEWPORT.x));
    EXPECT_EQ(Bits(settings.YPos), Bits(SAMPLE_VIEWPORT.y));
    EXPECT_EQ(Bits(settings.Size), Bits(SAMPLE_VIEWPORT.size));
    EXPECT_EQ(settings.Bound, 4.0);
    // Exact equality holds although the text has six decimals: 0.300000 and the literal 0.3 name
    // the same number and so give the same double. A constant with more decimals would not come
    // back exactly.
    EXPECT_EQ(settings.Constant.re, 0.3);
    EXPECT_EQ(settings.Constant.im, -0.5);
    EXPECT_EQ(settings.Function, "z = z * z * z + c");
    EXPECT_EQ(settings.Color, 0x123456);
    EXPECT_EQ(screen.width, 1024);
    EXPECT_EQ(screen.height, 740);
    // What is not a view's stays as it was.
    EXPECT_EQ(settings.Percentage, FractalSettings{}.Percentage);
    EXPECT_EQ(settings.SavingFolder, "");
}

// One value in both forms: the raw bytes and the text that stands for them. The name becomes the
// end of the test's name, so it must be unique in the table and made of letters and digits. The
// bytes are a std::string because a value may hold a zero byte.
struct EscapeCase {
    const char* name;
    std::string bytes;
    std::string escaped;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EscapeCase. Without it a failure would print the struct as a dump of its bytes.
void PrintTo(const EscapeCase& c, std::ostream* out)
{
    *out << c.name;
}

class ViewTextEscape : public ::testing::TestWithParam<EscapeCase> {};

// Backslash, line feed and carriage return have short escapes; other bytes outside 0x20 to 0x7E
// become \x and two capital hexadecimal digits. Escaping the backslash itself keeps the form
// unambiguous: a line feed is written as backslash and n, while the two characters backslash and n
// are written with two backslashes before the n. The zero byte case passes its length, 3, because
// a plain literal would end at the zero. UTF-8 is not kept together: its two bytes give two
// escapes.
const EscapeCase ESCAPE_CASES[] = {
    {"PlainTextStays", "z = z * (z + c) - 1.5i", "z = z * (z + c) - 1.5i"},
    {"EqualsSignStays", "a=b", "a=b"},
    {"Backslash", "a\\b", "a\\\\b"},
    {"BackslashAndN", "\\n", "\\\\n"},
    {"LineFeed", "x\nType=3", "x\\nType=3"},
    {"CarriageReturn", "x\ry", "x\\ry"},
    {"Nul", std::string("a\0b", 3), "a\\x00b"},
    {"Tab", "\t", "\\x09"},
    {"Escape", "\x1b[2J", "\\x1B[2J"},
    {"Delete", "\x7f", "\\x7F"},
    {"FirstHighByte", "\x80", "\\x80"},
    {"Latin1", "\xe9", "\\xE9"},
    {"Utf8", "\xc3\xa4", "\\xC3\\xA4"},
    {"LastByte", "\xff", "\\xFF"},
    {"BlankAndTilde", " ~", " ~"},
    {"Empty", "", ""},
};

TEST_P(ViewTextEscape, EscapesAndReadsBack)
{
    EXPECT_EQ(EscapeViewValue(GetParam().bytes), GetParam().escaped);
    // Filled beforehand so that the Empty case means something: the result must be overwritten
    // with nothing, not merely left alone.
    std::string back = "unchanged";
    std::string reason;
    ASSERT_TRUE(UnescapeViewValue(GetParam().escaped, &back, &reason)) << reason;
    EXPECT_EQ(back, GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Bytes, ViewTextEscape, ::testing::ValuesIn(ESCAPE_CASES),
                         [](const ::testing::TestParamInfo<EscapeCase>& info) { return info.param.name; });

// Puts every byte value into the one free-text field and then adds text that looks like further
// lines. If a line feed got through unescaped, the tail would start new Type and Screen lines, and
// the reader would refuse the repeated keys.
TEST(ViewTextRoundTrip, EveryByteOfTheFormulaReadsBackAndAddsNoLine)
{
    FractalSettings settings = SampleSettings();
    settings.Function.clear();
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // never end.
    for (int byte = 0; byte < 256; ++byte)
        settings.Function += static_cast<char>(byte);
    settings.Function += "\nType=0\nScreen=1x1";
    const std::string text = FormatViewText(settings, SAMPLE_VIEWPORT, SAMPLE_SCREEN);
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative, so the range is checked on the
        // unsigned value.
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(c == '\n' || (byte >= 0x20 && byte <= 0x7E)) << static_cast<int>(byte);
    }
    // Nine keys, nine lines.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 9);

    ViewFields fields;
    ViewTextError error;
    ASSERT_TRUE(ReadViewText(text, &fields, &error)) << error.Message();
    EXPECT_EQ(fields.function, settings.Function);
    EXPECT_EQ(fields.type, 3);
    // An assertion rather than an expectation, since going on with an empty optional would be
    // undefined behaviour in the next line.
    ASSERT_TRUE(fields.screen.has_value());
    EXPECT_EQ(fields.screen->width, 1024);
}

// Sends each value through the four fields written in shortest form: the centre's two coordinates,
// the size and the bound. The constant is left out of the check because its six decimals cannot
// keep every double. Values that make no sense as a size, such as a negative or infinite one, must
// still come back, so the reader may not limit the range here.
TEST(ViewTextRoundTrip, EveryDoubleReadsBackToItsBits)
{
    // The edges of the format: both zeros, the smallest subnormal, the largest subnormal
    // (negated), the smallest normal number, the largest finite one and both infinities.
    // 9007199254740993 is 2^53 + 1, which no double holds; the literal becomes 9007199254740992.
    std::vector<double> values = {0.0, -0.0, 0.1, 1.0 / 3.0, -2.0, 5e-324, -2.2250738585072009e-308,
                                  2.2250738585072014e-308, 1.7976931348623157e308, 1.2345678901234567e-7,
                                  9007199254740993.0, 0.30000000000000004, HUGE_VAL, -HUGE_VAL};
    // The fixed seed gives the same numbers on every run and platform, so a failure can be
    // repeated.
    std::mt19937_64 random(20270102);
    for (int k = 0; k < 20000; ++k) {
        // Random bits rather than random numbers in a range, so that the whole span of exponents
        // is covered, from tiny to huge.
        const uint64_t bits = random();
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof value);
        // NaN has many bit patterns, so comparing bits is no fair test for it. About one pattern
        // in 2048 is dropped here; a NaN bound is checked separately at the end with isnan.
        if (!std::isnan(value))
            values.push_back(value);
    }
    for (const double value : values) {
        FractalSettings settings = SampleSettings();
        settings.Bound = value;
        // The negated y gives every value its opposite sign in the same text, so 0.0 also tests
        // -0.0.
        const std::string text = FormatViewText(settings, Viewport{value, -value, value}, SAMPLE_SCREEN);
        ViewFields fields;
        ViewTextError error;
        ASSERT_TRUE(ReadViewText(text, &fields, &error)) << error.Message() << " in " << text;
        EXPECT_EQ(Bits(*fields.x), Bits(value)) << text;
        EXPECT_EQ(Bits(*fields.y), Bits(-value)) << text;
        EXPECT_EQ(Bits(*fields.size), Bits(value)) << text;
        EXPECT_EQ(Bits(*fields.bound), Bits(value)) << text;
    }
    // A bound that is no number still reads back as one.
    FractalSettings settings = SampleSettings();
    settings.Bound = std::nan("");
    ViewFields fields;
    ViewTextError error;
    ASSERT_TRUE(ReadViewText(FormatViewText(settings, SAMPLE_VIEWPORT, SAMPLE_SCREEN), &fields, &error));
    EXPECT_TRUE(std::isnan(*fields.bound));
}

// Forms the writer does not produce but the reader takes. 0x1p-3 is a hexadecimal float, 1 times 2
// to the power -3, which is 0.125. A carriage return just before the line feed belongs to the
// line's end, while one inside a line is refused, as REFUSAL_CASES shows. The four backslashes in
// the source are two in the text and one in the value.
TEST(ViewTextRead, TakesSomeKeysCrLfLinesAndALastLineWithoutItsEnd)
{
    ViewFields fields;
    ViewTextError error;
    ASSERT_TRUE(ReadViewText("Size=0x1p-3\r\nScreen=64X48\r\nFunction=z = z\\\\c", &fields, &error))
        << error.Message();
    EXPECT_EQ(fields.size, 0.125);
    ASSERT_TRUE(fields.screen.has_value());
    EXPECT_EQ(fields.screen->width, 64);
    EXPECT_EQ(fields.screen->height, 48);
    EXPECT_EQ(fields.function, "z = z\\c");
    // A key that is not given leaves its field empty, which is different from zero or a default.
    EXPECT_FALSE(fields.type || fields.x || fields.y || fields.bound || fields.constant || fields.color);

    // Applying a partial text changes only the fields it gave: the size goes from 99 to 0.125
    // while XPos keeps its 99.
    FractalSettings settings = SampleSettings();
    ScreenMetrics screen{1, 2};
    ApplyViewFields(fields, settings, screen);
    EXPECT_EQ(settings.Size, 0.125);
    EXPECT_EQ(settings.XPos, 99.0);
    EXPECT_EQ(settings.Type, 3);
    EXPECT_EQ(settings.Function, "z = z\\c");
    EXPECT_EQ(screen.width, 64);
}

// The blanks on both sides of the sign are accepted although the writer puts only one before it.
// The colour may be negative: the reader checks that it fits an int, not that it is a usable
// colour.
TEST(ViewTextRead, TakesTheConstantAsTheProfileLoadDoes)
{
    ViewFields fields;
    ViewTextError error;
    ASSERT_TRUE(ReadViewText("Constant=-0.7 + 0.27015i\nColor=-5\n", &fields, &error)) << error.Message();
    ASSERT_TRUE(fields.constant.has_value());
    EXPECT_EQ(fields.constant->re, -0.7);
    EXPECT_EQ(fields.constant->im, 0.27015);
    EXPECT_EQ(fields.color, -5);
}

// A poster's grid follows the screen's line; a screen's text has none of
// it, whatever the settings.
TEST(ViewTextFormat, APosterAddsItsGridAfterTheScreenAndReadsItBack)
{
    // The second case takes both ends of the allowed range, 2147483647 and 1, along with the other
    // pixel shape.
    const struct {
        PosterSize poster;
        const char* lines;
    } cases[] = {{{300, 77, PixelShape::Square}, "Width=300\nHeight=77\nPixels=square\n"},
                 {{MAX_POSTER_SIDE, 1, PixelShape::Stretched}, "Width=2147483647\nHeight=1\nPixels=stretched\n"}};
    for (const auto& c : cases) {
        const std::string text = FormatViewText(SampleSettings(), SAMPLE_VIEWPORT, SAMPLE_SCREEN, c.poster);
        EXPECT_EQ(text, std::string(SAMPLE_TEXT) + c.lines);
        ViewFields fields;
        ViewTextError error;
        ASSERT_TRUE(ReadViewText(text, &fields, &error)) << error.Message();
        ASSERT_TRUE(fields.poster);
        EXPECT_EQ(fields.poster->columns, c.poster.columns);
        EXPECT_EQ(fields.poster->rows, c.poster.rows);
        EXPECT_EQ(fields.poster->pixels, c.poster.pixels);
        ASSERT_TRUE(fields.screen);
        EXPECT_EQ(fields.screen->width, SAMPLE_SCREEN.width);
    }
    ViewFields fields;
    ViewTextError error;
    ASSERT_TRUE(ReadViewText(SAMPLE_TEXT, &fields, &error)) << error.Message();
    EXPECT_FALSE(fields.poster);
    // Without Pixels, stretched, as without --pixels.
    ASSERT_TRUE(ReadViewText("Height=5\nWidth=7\n", &fields, &error)) << error.Message();
    // Height stands before Width in this text, so the result of 7 columns and 5 rows shows that
    // the order of the lines does not matter and that the sides are not swapped.
    ASSERT_TRUE(fields.poster);
    EXPECT_EQ(fields.poster->columns, 7);
    EXPECT_EQ(fields.poster->rows, 5);
    EXPECT_EQ(fields.poster->pixels, PixelShape::Stretched);
}

// A text to refuse with the exact complaint expected. Lines count from 1, and the reason is the
// message without its "line N: " prefix.
struct RefusalCase {
    const char* name;
    std::string text;
    int line;
    std::string reason;
};

void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << c.name;
}

class ViewTextRefusal : public ::testing::TestWithParam<RefusalCase> {};

const RefusalCase REFUSAL_CASES[] = {
    {"EmptyText", "", 1, "there is no Key=value line"},
    {"LineWithoutEquals", "Type=1\nSize 2\n", 2, "no \"=\" in \"Size 2\"; each line is Key=value"},
    {"EmptyLine", "Type=1\n\nSize=2\n", 2, "no \"=\" in \"\"; each line is Key=value"},
    {"RepeatedKey", "Type=1\nSize=2\nType=1\n", 3, "the key \"Type\" is given twice (first on line 1)"},
    {"KeysDifferOnlyInCase", "Size=1\nsize=2\n", 2, "the key \"size\" is not one this program knows"},
    {"UnknownKey", "Type=1\nLaterKey=500\n", 2, "the key \"LaterKey\" is not one this program knows"},
    {"EmptyKey", "=1\n", 1, "\"\" is not a key (letters and digits before the \"=\")"},
    {"KeyWithABlank", "Ty pe=1\n", 1, "\"Ty pe\" is not a key (letters and digits before the \"=\")"},
    {"KeyWithAnEscapedLineFeed", "Type\\n=1\n", 1, "\"Type\\\\n\" is not a key (letters and digits before the \"=\")"},
    {"UnknownEscape", "Function=z\\tz\n", 1, "\"\\\\t\" is not an escape (\\\\, \\n, \\r or \\x and two hexadecimal digits)"},
    {"ShortHexEscape", "Function=z\\x4\n", 1, "\"\\\\x4\" is not an escape (\\\\, \\n, \\r or \\x and two hexadecimal digits)"},
    {"HexEscapeWithoutDigits", "Function=\\xg0\n", 1, "\"\\\\xg0\" is not an escape (\\\\, \\n, \\r or \\x and two hexadecimal digits)"},
    {"BackslashAtTheEnd", "Function=z\\\n", 1, "\"\\\\\" is not an escape (\\\\, \\n, \\r or \\x and two hexadecimal digits)"},
    {"RawTab", "Function=z\tz\n", 1, "the byte 0x09 stands unescaped (write it as \\x09)"},
    {"RawHighByte", "Function=\xe9\n", 1, "the byte 0xE9 stands unescaped (write it as \\xE9)"},
    {"RawCarriageReturnInsideALine", "Function=a\rb\n", 1, "the byte 0x0D stands unescaped (write it as \\x0D)"},
    {"TypeBeyondTheKinds", "Type=4\n", 1, "Type takes a fractal kind, 0 to 3, not \"4\""},
    {"TypeNegative", "Type=-1\n", 1, "Type takes a fractal kind, 0 to 3, not \"-1\""},
    {"TypeWord", "Type=julia\n", 1, "Type takes a fractal kind, 0 to 3, not \"julia\""},
    {"TypeWithPlus", "Type=+1\n", 1, "Type takes a fractal kind, 0 to 3, not \"+1\""},
    {"CentreNoNumber", "XPos=1.5abc\n", 1, "XPos takes a number, not \"1.5abc\""},
    {"CentreWithComma", "YPos=0,5\n", 1, "YPos takes a number, not \"0,5\""},
    {"SizeEmpty", "Size=\n", 1, "Size takes a number, not \"\""},
    {"BoundEscapedNoNumber", "Bound=\\x01\n", 1, "Bound takes a number, not \"\\x01\""},
    {"ColorHexadecimal", "Color=0x1f\n", 1, "Color takes a whole decimal number, not \"0x1f\""},
    {"ColorBeyondInt", "Color=2147483648\n", 1, "Color takes a whole decimal number, not \"2147483648\""},
    {"ScreenZero", "Screen=0x5\n", 1, "Screen takes WIDTHxHEIGHT, two whole numbers from 1 to 16384, not \"0x5\""},
    {"ScreenOneNumber", "Screen=1024\n", 1, "Screen takes WIDTHxHEIGHT, two whole numbers from 1 to 16384, not \"1024\""},
    {"WidthZero", "Width=0\nHeight=5\n", 1, "Width takes a whole number from 1 to 2147483647, not \"0\""},
    {"HeightNegative", "Width=5\nHeight=-5\n", 2, "Height takes a whole number from 1 to 2147483647, not \"-5\""},
    {"HeightBeyondAPng", "Width=5\nHeight=2147483648\n", 2,
     "Height takes a whole number from 1 to 2147483647, not \"2147483648\""},
    {"WidthWithPlus", "Width=+5\nHeight=5\n", 1, "Width takes a whole number from 1 to 2147483647, not \"+5\""},
    {"PixelsUnknown", "Width=5\nHeight=5\nPixels=round\n", 3, "Pixels takes stretched or square, not \"round\""},
    {"PixelsInCapitals", "Width=5\nHeight=5\nPixels=Square\n", 3, "Pixels takes stretched or square, not \"Square\""},
    {"WidthAlone", "Screen=64x48\nWidth=300\nPixels=square\n", 2,
     "Width comes with Height: a picture of its own size gives both"},
    {"HeightAlone", "Height=77\nSize=1\n", 1, "Height comes with Width: a picture of its own size gives both"},
    {"PixelsAlone", "Size=1\nScreen=64x48\nPixels=square\n", 3,
     "Pixels shapes the pixels of a picture of its own size; give Width and Height too"},
    {"WidthTwice", "Width=5\nHeight=5\nWidth=6\n", 3, "the key \"Width\" is given twice (first on line 1)"},
};

TEST_P(ViewTextRefusal, NamesTheLineAndWhy)
{
    ViewFields fields;
    // A value set beforehand shows whether a refusal leaves the caller's fields alone. Several
    // texts have a good Type=1 before the bad line; a reader that stored fields as it went would
    // leave 1 here.
    fields.type = 2;
    ViewTextError error;
    EXPECT_FALSE(ReadViewText(GetParam().text, &fields, &error));
    EXPECT_EQ(error.line, GetParam().line);
    EXPECT_EQ(error.reason, GetParam().reason);
    EXPECT_EQ(error.Message(), "line " + std::to_string(GetParam().line) + ": " + GetParam().reason);
    // Nothing of a refused text is taken.
    EXPECT_EQ(fields.type, 2);
    // Covers good lines before the fault too, such as the Screen line ahead of a lone Width.
    EXPECT_FALSE(fields.size || fields.function || fields.screen || fields.poster);
}

INSTANTIATE_TEST_SUITE_P(Texts, ViewTextRefusal, ::testing::ValuesIn(REFUSAL_CASES),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

}  // namespace
