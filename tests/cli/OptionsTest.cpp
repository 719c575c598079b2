// The option values zentavo-render accepts, and the ones it refuses.
#include <gtest/gtest.h>

#include <cmath>

#include "cli/CliOptions.h"

namespace {

// Checks how option text becomes values, first through the single parsers for numbers, colors and
// types, then through ParseCliArguments, which fills a CliRequest from a whole command line. Most
// of the tables pair a text with the result it must give, and outputs start at a marker value so
// that a refused text can be seen to leave them alone. Parse wraps the full parser for the later
// tests and folds failure into the request. Options that were not given must stay unset, so that
// the run can tell them from a value equal to the default.
struct NumberCase {
    const char* text;
    bool bOk;
    double value;
};

// The whole text has to be a number, apart from spaces around it. That is stricter than the
// reading of a stored profile value, which stops at the first character that does not fit.
TEST(CliNumber, ReadsWhatScanfReadsAndNothingAfterIt)
{
    // The hexadecimal form counts as a number too: 0x1p-2 is 1 times 2 to the power -2, or 0.25.
    // An exponent needs digits both before it and after it, so "e5" and "1e" are refused.
    const NumberCase cases[] = {
        {"1.5", true, 1.5},
        {"  -0.75 ", true, -0.75},
        {"+2", true, 2.0},
        {".5", true, 0.5},
        {"5.", true, 5.0},
        {"-2e-3", true, -0.002},
        {"1E300", true, 1e300},
        {"0x1p-2", true, 0.25},
        {"1e-300", true, 1e-300},
        {"1.5abc", false, 0.0},
        {"abc", false, 0.0},
        {"", false, 0.0},
        {"1,5", false, 0.0},  // a comma locale's form is not a number here
        {"1.5.2", false, 0.0},
        {"e5", false, 0.0},
        {"- 1", false, 0.0},
        {"1e", false, 0.0},
    };
    for (const NumberCase& c : cases) {
        // 12345.0 stands in none of the cases, so finding it afterwards proves that a refused text
        // wrote nothing.
        double value = 12345.0;
        EXPECT_EQ(ParseCliNumber(QString::fromLatin1(c.text), &value), c.bOk) << c.text;
        EXPECT_EQ(value, c.bOk ? c.value : 12345.0) << c.text;
    }
}

// The words are taken in any case and with a sign. An option that needs a finite value has to
// refuse them itself, as --density does.
TEST(CliNumber, ReadsInfinityAndNan)
{
    double value = 0.0;
    ASSERT_TRUE(ParseCliNumber(QStringLiteral("inf"), &value));
    EXPECT_TRUE(std::isinf(value) && value > 0);
    ASSERT_TRUE(ParseCliNumber(QStringLiteral("-Infinity"), &value));
    EXPECT_TRUE(std::isinf(value) && value < 0);
    ASSERT_TRUE(ParseCliNumber(QStringLiteral("NaN"), &value));
    // A NaN is unequal even to itself, so it cannot go in the table above, which compares with ==.
    EXPECT_TRUE(std::isnan(value));
    EXPECT_FALSE(ParseCliNumber(QStringLiteral("infx"), &value));
}

// Digits are hexadecimal with or without 0x, so "ff" is 255. "-1" wraps round to all bits set
// instead of being refused; --interior is stricter and turns it down.
TEST(CliColor, ReadsTheColorFieldsHexadecimalForm)
{
    const struct {
        const char* text;
        bool bOk;
        unsigned value;
    } cases[] = {
        {"ff", true, 255u},
        {"0x00ff00", true, 65280u},
        {"1F0000", true, 0x1F0000u},
        {" 1f0000 ", true, 0x1F0000u},
        {"-1", true, 0xFFFFFFFFu},
        {"xyz", false, 0u},
        {"ffg", false, 0u},
        {"0x", false, 0u},
        {"", false, 0u},
    };
    for (const auto& c : cases) {
        // 7 is the marker here: after a refused text it must still be there.
        unsigned value = 7u;
        EXPECT_EQ(ParseCliColor(QString::fromLatin1(c.text), &value), c.bOk) << c.text;
        EXPECT_EQ(value, c.bOk ? c.value : 7u) << c.text;
    }
}

// Both spellings of the cross must give the same width and height, and a side over the limit must
// be refused.
TEST(CliScreen, TakesTheSizeInEitherCaseOfTheCross)
{
    for (const char* text : {"800x600", "800X600"}) {
        CliRequest request;
        std::string error;
        std::string help;
        ASSERT_TRUE(ParseCliArguments({QStringLiteral("zentavo-render"), QStringLiteral("--screen"),
                                       QString::fromLatin1(text)},
                                      &request, &error, &help))
            << text << ": " << error;
        ASSERT_TRUE(request.screen.has_value()) << text;
        EXPECT_EQ(request.screen->width, 800) << text;
        EXPECT_EQ(request.screen->height, 600) << text;
    }
    CliRequest request;
    std::string error;
    std::string help;
    // 16385 is one over the limit, and the message must name 16384 so that the user learns the
    // largest side allowed.
    EXPECT_FALSE(ParseCliArguments({QStringLiteral("zentavo-render"), QStringLiteral("--screen"),
                                    QStringLiteral("16385x10")},
                                   &request, &error, &help));
    EXPECT_NE(error.find("16384"), std::string::npos) << error;
}

// A kind can be given as its number from 0 to 3 or as its word, whose case does not matter. A
// number past the last kind, or only a part of a word such as "generic", is refused.
TEST(CliType, TakesTheNumberOrTheKindWord)
{
    const struct {
        const char* text;
        int kind;
    } good[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"mandelbrot", 0}, {"julia", 1},
                {"mandelbrot_generic", 2}, {"julia_generic", 3}, {"Julia", 1}};
    for (const auto& c : good) {
        // Starts at -1 because 0 is a real kind; a parser that returned true without writing would
        // otherwise pass for "0" and "mandelbrot".
        int kind = -1;
        EXPECT_TRUE(ParseCliType(QString::fromLatin1(c.text), &kind)) << c.text;
        EXPECT_EQ(kind, c.kind) << c.text;
    }
    for (const char* text : {"4", "-1", "julia2", "", "generic"}) {
        int kind = -1;
        EXPECT_FALSE(ParseCliType(QString::fromLatin1(text), &kind)) << text;
    }
}

// Returns the request even when parsing fails, with bHelp set as the mark. A real --help sets it
// too, so callers look at error to tell the two apart.
CliRequest Parse(const QStringList& options, std::string* error)
{
    CliRequest request;
    std::string help;
    if (!ParseCliArguments(QStringList{QStringLiteral("zentavo-render")} + options, &request, error, &help))
        request.bHelp = true;  // marks the failure for the callers
    return request;
}

// Negative values are taken both as a separate argument and after an equals sign, even though they
// begin with a dash. --output is left out because it cannot be combined with --folder.
TEST(CliArguments, TakeEveryOverride)
{
    std::string error;
    const CliRequest request = Parse({"--type", "julia_generic", "--x", "-0.5", "--y=0.25", "--size", "1e-3",
                                      "--bound", "4", "--constant", "-0.7 + 0.27015i", "--function",
                                      "z = z * z / c", "--color", "ff", "--screen", "640x480", "--bits", "24",
                                      "--threads", "3", "--folder", "pictures", "--no-profile"},
                                     &error);
    ASSERT_TRUE(error.empty()) << error;
    // Comparing an optional with a plain value is true only if it is set, so these lines also
    // check that each option was noticed.
    EXPECT_EQ(request.type, 3);
    EXPECT_EQ(request.x, -0.5);
    EXPECT_EQ(request.y, 0.25);
    EXPECT_EQ(request.size, 1e-3);
    EXPECT_EQ(request.bound, 4.0);
    EXPECT_EQ(request.constant, std::string("-0.7 + 0.27015i"));
    EXPECT_EQ(request.function, std::string("z = z * z / c"));
    EXPECT_EQ(request.color, 255u);
    ASSERT_TRUE(request.screen.has_value());
    EXPECT_EQ(request.screen->width, 640);
    EXPECT_EQ(request.screen->height, 480);
    EXPECT_EQ(request.bits, 24);
    EXPECT_EQ(request.threads, 3);
    EXPECT_EQ(request.folder, QStringLiteral("pictures"));
    EXPECT_TRUE(request.output.isEmpty());
    EXPECT_TRUE(request.bNoProfile);
    EXPECT_FALSE(request.bCheck);
}

// --color-rule and --log each become an optional bool: "palette" and "ON" give true, "parts" and
// "off" give false. A palette goes with the palette rule, while naming one together with "parts"
// is refused.
TEST(CliArguments, TakeTheColourOptions)
{
    std::string error;
    const CliRequest request = Parse({"--palette", "my palettes/blues.map", "--density", "0.25", "--offset=-3",
                                      "--log", "ON", "--interior", "0x0000ff", "--color-rule", "palette"},
                                     &error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(request.palette, std::string("my palettes/blues.map"));
    EXPECT_EQ(request.paletteRule, true);
    EXPECT_EQ(request.density, 0.25);
    EXPECT_EQ(request.offset, -3.0);
    EXPECT_EQ(request.logScale, true);
    EXPECT_EQ(request.interior, 0xFFu);

    const CliRequest parts = Parse({"--color-rule", "parts", "--log", "off"}, &error);
    ASSERT_TRUE(error.empty()) << error;
    // This holds only for an optional that is set to false; one left unset would not equal false.
    EXPECT_EQ(parts.paletteRule, false);
    EXPECT_EQ(parts.logScale, false);
    // An optional in a condition tells whether it is set, not what it holds, so a density given as
    // 0 would count as set here.
    EXPECT_FALSE(parts.palette || parts.density || parts.offset || parts.interior);
}

TEST(CliArguments, LeaveUnsetSettingsTheScreenAndTheViewFileUnset)
{
    std::string error;
    const CliRequest request = Parse({}, &error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_FALSE(request.type || request.x || request.y || request.size || request.bound || request.constant
                 || request.function || request.color);
    // The default screen is the run's to choose, after the view file.
    EXPECT_FALSE(request.screen.has_value());
    EXPECT_TRUE(request.viewFrom.isEmpty());
    EXPECT_FALSE(request.palette || request.paletteRule || request.density || request.offset || request.logScale
                 || request.interior || request.bListPalettes);
    EXPECT_EQ(request.bits, 32);
    // 0 stands for no --threads option. It cannot be mistaken for a request, because "--threads 0"
    // is refused.
    EXPECT_EQ(request.threads, 0);
}

// Covers malformed values, values out of range and options that do not go together. The message
// must stay on one line, as it is printed after the program's name.
TEST(CliArguments, RefuseABadCommandLineWithOneLine)
{
    // Some rows pass a single parser but fail a stricter rule. "inf" is a number but no density,
    // "0x4" is a number but no thread count, and 1000000 read as hexadecimal is one more than
    // 0xFFFFFF. Bands count from 0, so 1/1 is past the end, and a band needs both a poster size
    // and an output. Loose file names are taken only with --join, which in turn needs names and an
    // output.
    const QStringList bad[] = {
        {"--bogus"},
        {"--x"},
        {"--x", "abc"},
        {"--size", "1.5abc"},
        {"--bound", ""},
        {"--type", "7"},
        {"--color", "xyz"},
        {"--screen", "0x100"},
        {"--bits", "16"},
        {"--format", "gif"},
        {"--format", ""},
        {"--format", "png8"},
        {"--threads", "0"},
        {"--threads", "257"},
        {"--threads", "-2"},
        {"--threads", "2.5"},
        {"--threads", "0x4"},
        {"--threads", "four"},
        {"--threads", ""},
        {"--threads", "99999999999"},
        {"--output", "a.bmp", "--folder", "b"},
        {"--output", ""},
        {"picture.bmp"},
        {"--palette", ""},
        {"--palette", "fire", "--color-rule", "parts"},
        {"--color-rule", "multiplier"},
        {"--density", "inf"},
        {"--density", "nan"},
        {"--offset", "1e400"},
        {"--offset", "two"},
        {"--log", "yes"},
        {"--log", ""},
        {"--interior", "1000000"},
        {"--interior", "-1"},
        {"--interior", "black"},
        {"--compression", "10"},
        {"--compression", "-1"},
        {"--compression", "fast"},
        {"--compression", ""},
        {"--width", "9", "--height", "9", "--output", "b", "--band", "1/1"},
        {"--width", "9", "--height", "9", "--output", "b", "--band", "0/0"},
        {"--width", "9", "--height", "9", "--output", "b", "--band", "-1/2"},
        {"--width", "9", "--height", "9", "--output", "b", "--band", "one/two"},
        {"--width", "9", "--height", "9", "--output", "b", "--band", "2"},
        {"--output", "b", "--band", "0/2"},
        {"--width", "9", "--height", "9", "--band", "0/2"},
        {"--join", "--output", "p.png"},
        {"--join", "b0", "b1"},
        {"--join", "b0", "--band", "0/2", "--output", "p.png"},
        {"b0", "b1", "--output", "p.png"},
    };
    for (const QStringList& options : bad) {
        std::string error;
        const CliRequest request = Parse(options, &error);
        // bHelp is the failure mark set by Parse, since none of these rows asks for help.
        EXPECT_TRUE(request.bHelp) << options.join(' ').toStdString();
        EXPECT_FALSE(error.empty()) << options.join(' ').toStdString();
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(CliArguments, HelpNamesEveryOption)
{
    CliRequest request;
    std::string error;
    std::string help;
    // Asking for help is a success: the parser returns true, sets bHelp and fills in the text,
    // unlike a failure, which returns false and fills in error.
    ASSERT_TRUE(ParseCliArguments({"zentavo-render", "--help"}, &request, &error, &help));
    EXPECT_TRUE(request.bHelp);
    // x and y are looked for without dashes and with the "<" that opens their value, since a lone
    // letter would match almost any word.
    for (const char* name : {"--type", "x <", "y <", "--size", "--bound", "--constant", "--function", "--color",
                             "--palette", "--color-rule", "--density", "--offset", "--log", "--interior",
                             "--list-palettes", "--screen", "--bits", "--format", "--threads", "--output", "--folder", "--no-profile", "--check", "--help", "--version"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
}

// Only the last suffix of the file name counts, in any case: "dir.png/X.PNG" is a PNG because of
// the file, and "x.png.bmp" is a bitmap. A folder's name decides nothing. When --format is
// repeated the last one wins, and spaces around its value are dropped.
TEST(CliFormat, AnExplicitFormatWinsElseTheOutputNameDecides)
{
    const struct {
        QStringList args;
        PictureFormat format;
    } cases[] = {
        {{}, PictureFormat::Bitmap},
        {{"--output", "x.bmp"}, PictureFormat::Bitmap},
        {{"--output", "x"}, PictureFormat::Bitmap},
        {{"--output", "x.png"}, PictureFormat::Png},
        {{"--output", "dir.png/X.PNG"}, PictureFormat::Png},
        {{"--output", "x.png.bmp"}, PictureFormat::Bitmap},
        {{"--output", "x.png", "--format", "bmp"}, PictureFormat::Bitmap},
        {{"--output", "x.bmp", "--format", "png"}, PictureFormat::Png},
        {{"--folder", "pictures", "--format", "png"}, PictureFormat::Png},
        {{"--folder", "pictures.png"}, PictureFormat::Bitmap},
        {{"--format", " PNG "}, PictureFormat::Png},
        {{"--format", "png", "--format", "Bmp"}, PictureFormat::Bitmap},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.args.join(' ').toStdString());
        std::string error;
        const CliRequest request = Parse(test.args, &error);
        ASSERT_TRUE(error.empty()) << error;
        // The choice is made from the finished request, so the order of --format and --output on
        // the command line does not matter.
        EXPECT_EQ(CliPictureFormat(request), test.format);
    }
}

} // namespace
