// zentavo-render's iteration limit, deep zoom and exact view: -x, -y and
// --size take decimal texts of any length and keep their digits, drawn as
// their nearest doubles with deep zoom off; --iterations and --deep; each
// in the PNG image's view text and back through --view-from.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <fstream>
#include <limits>
#include <iterator>
#include <sstream>
#include <string>

#include "CliTestSupport.h"
#include "cli/CliOptions.h"
#include "cli/RenderCli.h"
#include "deep/DeepRender.h"
#include "fractal/ExactView.h"
#include "render/PictureRequest.h"
#include "render/Renderer.h"

namespace {

// Runs the program's command line inside the test process and checks the iteration limit, deep
// zoom and coordinates given as decimal texts. Parser tests look at the request alone; the
// fixture's tests go through RunCli into a temporary folder and judge the exit code, the messages,
// the pixels and the view text stored in the PNG. Expected values come from the same core
// functions the program draws with, so both sides must be given equal settings. Pictures are read
// back only after the exit code has been asserted.
struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Calls RunCli directly with string streams in place of the standard ones, so no child process is
// needed. The program name goes first, as in a real argument list, and --no-profile keeps any
// stored settings out of the result.
CliRun RunInProcess(const QStringList& options)
{
    std::ostringstream out;
    std::ostringstream err;
    CliRun run;
    run.exitCode = RunCli(QStringList{QStringLiteral("zentavo-render"), QStringLiteral("--no-profile")} + options, out,
                          err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// A file that cannot be opened reads as an empty string, so two missing files would compare equal.
// Callers therefore assert the exit codes of both runs before they compare bytes.
std::string Bytes(const QString& path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A coordinate of `digits` decimals after `head`.
std::string Digits(const char* head, std::size_t digits)
{
    // The digits run 3, 0, 7, 4, 1, 8, 5, 2, 9, 6 and then repeat, so a cut or shifted text shows.
    // With the head "-1.7" and 4 digits the result is "-1.73074".
    std::string text = head;
    for (std::size_t i = 0; i < digits; ++i)
        text += static_cast<char>('0' + (i * 7 + 3) % 10);
    return text;
}

// The temporary folder belongs to one test and goes with it. The assertion in SetUp keeps the test
// body from running when the folder could not be made.
class DeepOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_Dir.isValid()); }
    QString File(const char* name) const { return m_Dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir m_Dir;
};

// Runs the parser alone, so nothing is drawn or written. A command line that is not accepted comes
// back with bHelp set and its reason in error; callers have to look at error before they use the
// fields.
CliRequest Parse(const QStringList& options, std::string* error)
{
    CliRequest request;
    std::string help;
    if (!ParseCliArguments(QStringList{QStringLiteral("zentavo-render")} + options, &request, error, &help))
        request.bHelp = true;
    return request;
}

// A decimal text yields two values, the nearest double and a tidied text: "+.5E+1" becomes 5.0 and
// "0.5e1". A size of 1e-1000 is 0 as a double, so only the text still holds it. Hexadecimal input
// and infinity have no decimal text, and 0x1p-2 gives just 0.25.
TEST(DeepOptions, CoordinatesKeepTheDigitsOfADecimalTextAndTheirDouble)
{
    const std::string longX = Digits("-1.7", 400);
    const struct {
        const char* name;
        std::string text;
        double value;
        std::string exact;  // empty: none
    } cases[] = {
        {"hundreds of digits", longX, -1.7307418529630743, longX},
        {"a size of 1e-1000", "1e-1000", 0.0, "1e-1000"},
        {"an exponent longer than any int", "-5e-99999999999999999999999", -0.0, "-5e-99999999999999999999999"},
        {"blanks around it", " 0.25 ", 0.25, "0.25"},
        {"the plain form", "+.5E+1", 5.0, "0.5e1"},
        {"hexadecimal: the double only", "0x1p-2", 0.25, ""},
        {"an infinity: the double only", "inf", std::numeric_limits<double>::infinity(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* option : {"--x", "--y", "--size"}) {
            std::string error;
            const CliRequest request = Parse({option, QString::fromStdString(c.text)}, &error);
            ASSERT_TRUE(error.empty()) << error;
            const std::string name = option;
            // The same text goes through all three options, and each must fill its own pair of
            // fields. An absent exact text is compared as the empty string, which stands for
            // "none" in the table.
            const std::optional<double>& value = name == "--x" ? request.x : name == "--y" ? request.y : request.size;
            const std::optional<std::string>& exact =
                name == "--x" ? request.exactX : name == "--y" ? request.exactY : request.exactSize;
            ASSERT_TRUE(value.has_value());
            EXPECT_TRUE(SameDouble(*value, c.value)) << *value;
            EXPECT_EQ(exact.value_or(""), c.exact);
        }
    }
}

// An option not given stays nullopt, which differs from one given with its usual value. Blanks
// around a number and capital letters in on or off are accepted, and of a repeated option the last
// one counts: on, then off, gives false.
TEST(DeepOptions, TakeTheLimitAndDeepZoom)
{
    const struct {
        QStringList options;
        std::optional<int> iterations;
        std::optional<bool> deep;
    } cases[] = {
        {{}, std::nullopt, std::nullopt},
        {{"--iterations", "1"}, 1, std::nullopt},
        {{"--iterations", "263010", "--deep", "on"}, 263010, true},
        {{"--iterations", " 100000000 ", "--deep", "OFF"}, 100000000, false},
        {{"--deep", "on", "--deep", "off"}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        std::string error;
        const CliRequest request = Parse(c.options, &error);
        ASSERT_TRUE(error.empty()) << error;
        EXPECT_EQ(request.iterations, c.iterations);
        EXPECT_EQ(request.deepZoom, c.deep);
    }
}

// The value under test follows options that are valid, so it alone can be the cause. The range is
// tried just outside both ends, 0 and 100000001, and 5e3 is refused although it equals a whole
// number.
TEST_F(DeepOptionsTest, BadValuesAreAWrongCommandLineNamingTheOption)
{
    const struct {
        const char* option;
        const char* value;
        const char* error;
    } cases[] = {
        {"--iterations", "0", "--iterations takes a whole number from 1 to 100000000, not \"0\"."},
        {"--iterations", "100000001", "--iterations takes a whole number from 1 to 100000000, not \"100000001\"."},
        {"--iterations", "-5", "--iterations takes a whole number from 1 to 100000000, not \"-5\"."},
        {"--iterations", "5e3", "--iterations takes a whole number from 1 to 100000000, not \"5e3\"."},
        {"--iterations", "", "--iterations takes a whole number from 1 to 100000000, not \"\"."},
        {"--deep", "yes", "--deep takes on or off, not \"yes\"."},
        {"--deep", "", "--deep takes on or off, not \"\"."},
        {"--x", "1e", "--x takes a number, not \"1e\"."},
        {"--y", "1.2.3", "--y takes a number, not \"1.2.3\"."},
        {"--size", "1e-1000x", "--size takes a number, not \"1e-1000x\"."},
        {"--size", "1,5", "--size takes a number, not \"1,5\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.value);
        const CliRun run = RunInProcess({"--screen", "64x48", "--output", File("x.png"), QString::fromUtf8(c.option),
                                         QString::fromUtf8(c.value)});
        EXPECT_EQ(run.exitCode, CLI_BAD_USAGE);
        EXPECT_EQ(run.err, std::string("zentavo-render: ") + c.error + " See --help.\n");
        EXPECT_TRUE(run.out.empty());
        EXPECT_FALSE(QFileInfo::exists(File("x.png")));
    }
}

// With deep zoom off a text of any length draws as its nearest double,
// the Parts' picture pixel for pixel.
TEST_F(DeepOptionsTest, WithDeepZoomOffLongTextsDrawAsTheirDoubles)
{
    // The 300 further digits lie beyond what a double can hold, so they can change the picture
    // only if deep zoom is used. ReadDecimalText supplies the doubles for the second run; its
    // tidied text is not needed here.
    const std::string x = Digits("-0.7436438870371587", 300);
    const std::string y = Digits("0.1318259042053119", 300);
    double xValue = 0.0;
    double yValue = 0.0;
    std::string plain;
    ASSERT_TRUE(ReadDecimalText(x, &plain, &xValue));
    ASSERT_TRUE(ReadDecimalText(y, &plain, &yValue));
    const CliRun exact = RunInProcess({"--screen", "64x48", "--x", QString::fromStdString(x), "--y",
                                       QString::fromStdString(y), "--size", "0.001", "--output", File("exact.bmp")});
    ASSERT_EQ(exact.exitCode, CLI_OK) << exact.err;
    const CliRun doubles = RunInProcess({"--screen", "64x48", "--x", QString::fromStdString(ShortestDoubleText(xValue)),
                                         "--y", QString::fromStdString(ShortestDoubleText(yValue)), "--size", "0.001",
                                         "--output", File("doubles.bmp")});
    ASSERT_EQ(doubles.exitCode, CLI_OK) << doubles.err;
    EXPECT_EQ(Bytes(File("exact.bmp")), Bytes(File("doubles.bmp")));

    // A third picture comes straight from the core with the same doubles. Without it, two runs
    // that were wrong in the same way would still agree.
    FractalSettings settings = DefaultSettings();
    settings.XPos = xValue;
    settings.YPos = yValue;
    settings.Size = 0.001;
    const QImage picture(File("exact.bmp"));
    EXPECT_EQ(CompareImages(picture.convertToFormat(QImage::Format_RGB32), CorePicture(settings, {64, 48})), "");
}

// Hundreds of digits a coordinate go into the picture's view text and come
// back through --view-from: the same file again, byte for byte.
TEST_F(DeepOptionsTest, ThePngsViewTextKeepsEveryDigitAndDrawsTheSameFileAgain)
{
    const std::string x = Digits("-1.7499", 500);
    const std::string y = Digits("0.0000", 300);
    const std::string size = Digits("1.", 200) + "e-3";
    const CliRun first = RunInProcess({"--screen", "64x36", "--x", QString::fromStdString(x), "--y",
                                       QString::fromStdString(y), "--size", QString::fromStdString(size), "--deep", "on",
                                       "--output", File("first.png")});
    ASSERT_EQ(first.exitCode, CLI_OK) << first.err;
    const QString text = QImage(File("first.png"), "PNG").text(QStringLiteral("Zentavo"));
    // The exact texts must close the view text in this order and with every digit. The limit has
    // no line because no --iterations was given.
    const QString tail = QStringLiteral("Screen=64x36\nDeepZoom=on\nExactX=%1\nExactY=%2\nExactSize=%3\n")
                             .arg(QString::fromStdString(x), QString::fromStdString(y), QString::fromStdString(size));
    EXPECT_TRUE(text.endsWith(tail)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Iterations=")));

    // The second run is given neither screen nor coordinates nor --deep, so all of them have to
    // come out of the first PNG.
    const CliRun again = RunInProcess({"--view-from", File("first.png"), "--output", File("second.png")});
    ASSERT_EQ(again.exitCode, CLI_OK) << again.err;
    EXPECT_EQ(Bytes(File("second.png")), Bytes(File("first.png")));

    // An option replaces the view's double and with it its digits.
    const CliRun moved = RunInProcess({"--view-from", File("first.png"), "--x", "0x1p-1", "--output",
                                       File("moved.png")});
    ASSERT_EQ(moved.exitCode, CLI_OK) << moved.err;
    const QString movedText = QImage(File("moved.png"), "PNG").text(QStringLiteral("Zentavo"));
    // 0x1p-1 is 0.5 and has no decimal text, so ExactX disappears instead of staying behind with
    // the old position. The y coordinate was not replaced and keeps its digits.
    EXPECT_TRUE(movedText.contains(QStringLiteral("\nXPos=0.5\n")));
    EXPECT_FALSE(movedText.contains(QStringLiteral("ExactX=")));
    EXPECT_TRUE(movedText.contains(QStringLiteral("ExactY=")));
}

// A picture drawn without the new options has the view text it always had.
TEST_F(DeepOptionsTest, APictureWithoutTheNewSettingsHasTheTextItAlwaysHad)
{
    // The values are written with spare zeros, but the view text holds the double's short form,
    // -0.75 and 1.5. A limit of 200 and deep zoom off add no lines, and neither do the decimal
    // coordinates.
    const CliRun run = RunInProcess({"--screen", "64x36", "--x", "-0.750", "--size", "1.50", "--iterations", "200",
                                     "--deep", "off", "--output", File("plain.png")});
    ASSERT_EQ(run.exitCode, CLI_OK) << run.err;
    EXPECT_EQ(QImage(File("plain.png"), "PNG").text(QStringLiteral("Zentavo")).toStdString(),
              "Type=0\nXPos=-0.75\nYPos=0\nSize=1.5\nBound=2\nConstant=0.000000 + 0.000000i\n"
              "Function=z = z * z + c\nColor=2031616\nScreen=64x36\n");
}

// The limit goes to the renderer: drawn with it where the renderer takes
// it, and told, with nothing written, where it does not.
TEST_F(DeepOptionsTest, TheLimitGoesToTheRenderer)
{
    FractalSettings settings = DefaultSettings();
    settings.XPos = -0.75;
    settings.YPos = 0.1;
    settings.Size = 0.01;
    CFractal fractal;
    // The variables are defined before the fractal is configured, because configuring it takes the
    // formula in the settings.
    DefineIteratorVariables(fractal.m_Engine);
    ASSERT_EQ(ConfigureFractal(fractal, settings), ERR_NONE);
    const ScreenMetrics screen{64, 36};
    const Viewport viewport = SettingsViewport(settings);
    PictureRequest probe{fractal, viewport, ScreenPictureGrid(viewport, screen), ColorRule{settings.Color}};
    probe.iterationLimit = 1000;
    struct Counts : IRowSink {
        void TakeRow(int, const int* counts, int columns) override { rows.emplace_back(counts, counts + columns); }
        // TakeRow ignores the row number and appends, so rows[r] is row r only while rows arrive
        // from the top down. The pixel comparison below depends on that order.
        std::vector<std::vector<int>> rows;
    } counts;
    IRenderObserver observer;
    const RenderOutcome outcome = RenderPicture(probe, counts, observer);

    const CliRun run = RunInProcess({"--screen", "64x36", "--x", "-0.75", "--y", "0.1", "--size", "0.01",
                                     "--iterations", "1000", "--output", File("limit.png")});
    // The probe, drawn with the same view and limit, decides which behaviour is expected of the
    // program. A refusal must come with exit code CLI_FAILED, one message and no file.
    if (outcome == RenderOutcome::Refused) {
        EXPECT_EQ(run.exitCode, CLI_FAILED);
        EXPECT_EQ(run.err, "zentavo-render: The renderer cannot draw an iteration limit of 1000 (--iterations); "
                           "nothing was written.\n");
        EXPECT_FALSE(QFileInfo::exists(File("limit.png")));
        return;
    }
    ASSERT_EQ(run.exitCode, CLI_OK) << run.err;
    const QImage image(File("limit.png"), "PNG");
    EXPECT_TRUE(image.text(QStringLiteral("Zentavo")).contains(QStringLiteral("\nIterations=1000\n")));
    // Some point needs more than 200 steps here, so the limit shows.
    bool bBeyond = false;
    for (const auto& row : counts.rows)
        for (const int count : row)
            bBeyond = bBeyond || count >= 200;
    EXPECT_TRUE(bBeyond);
    ASSERT_EQ(image.height(), static_cast<int>(counts.rows.size()));
    // Each pixel is worked out again from the probe's count and the colour multiplier. The mask
    // drops the alpha byte, which is no part of the colour.
    for (int r = 0; r < image.height(); ++r)
        for (int k = 0; k < image.width(); ++k)
            ASSERT_EQ(image.pixel(k, r) & 0xFFFFFFu, ColorrefToRgb(ColorForCount(counts.rows[r][k], settings.Color)))
                << k << "," << r;
}

} // namespace

namespace {

// The request zentavo-render makes for a deep view on a screen, as the
// deep renderer's grid has it: 2 halfW columns by 2 halfH rows.
RendererChoice ChoiceFor(const FractalSettings& settings, const ScreenMetrics& screen)
{
    // Builds the request from the settings and only asks which renderer would take it; nothing is
    // drawn. The halving and doubling make the sides even: a screen of 16x9 gives 16 columns and 2
    // * (9 / 2) = 8 rows.
    CFractal fractal;
    DefineIteratorVariables(fractal.m_Engine);
    ConfigureFractal(fractal, settings);
    const Viewport viewport = SettingsViewport(settings);
    PictureRequest request{fractal, viewport,
                           PosterPictureGrid(viewport, 2 * (screen.width / 2), 2 * (screen.height / 2),
                                             PixelShape::Stretched),
                           ColorRule{settings.Color}};
    request.iterationLimit = settings.Iterations;
    request.deepZoom = settings.DeepZoom;
    request.exact = ExactView{settings.ExactX, settings.ExactY, settings.ExactSize};
    return ChooseRenderer(request);
}

// Below the line (at 0, where doubles still draw a picture), a formula
// the deep renderer does not cover is said once and drawn with doubles; one it covers is drawn on the deep grid; with
// deep zoom off nothing is said.
TEST_F(DeepOptionsTest, BelowTheLineTheRendererChosenIsTheOneThatDraws)
{
    const struct {
        const char* name;
        const char* type;
        const char* function;
        const char* deep;
    } cases[] = {
        {"a formula deep zoom does not cover", "2", "z = z * z * z + c", "on"},
        {"the Mandelbrot set", "0", "z = z * z + c", "on"},
        {"deep zoom off", "2", "z = z * z * z + c", "off"},
    };
    const ScreenMetrics screen{16, 9};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FractalSettings settings = DefaultSettings();
        settings.Type = std::string(c.type) == "2" ? 2 : 0;
        settings.Function = c.function;
        settings.DeepZoom = std::string(c.deep) == "on";
        // Each call fills the exact text and its double together, as the command line does for the
        // options below. If the two differed, the choice made here could differ from the
        // program's.
        ASSERT_TRUE(ReadDecimalText("0", &settings.ExactX, &settings.XPos));
        ASSERT_TRUE(ReadDecimalText("0", &settings.ExactY, &settings.YPos));
        ASSERT_TRUE(ReadDecimalText("1e-300", &settings.ExactSize, &settings.Size));
        const RendererChoice choice = ChoiceFor(settings, screen);
        // The picture of the case before is removed, so the image read below can only be the one
        // this run wrote.
        QFile::remove(File("deep.png"));
        const CliRun run = RunInProcess({"--screen", "16x9", "--type", c.type, "--function", c.function, "--x", "0",
                                         "--y", "0", "--size", "1e-300", "--deep", c.deep, "--output",
                                         File("deep.png")});
        ASSERT_EQ(run.exitCode, CLI_OK) << run.err;
        const std::string note = "zentavo-render: note: deep zoom does not cover the formula \"" + std::string(c.function)
                               + "\"; the picture is drawn with doubles, which do not resolve its pixels\n";
        // The note is expected just when the chooser answers DoublesNotCovered. For the other
        // choices the error stream has to be empty, so a needless note fails too.
        EXPECT_EQ(run.err, choice == RendererChoice::DoublesNotCovered ? note : "");
        const QImage image(File("deep.png"), "PNG");
        // The deep grid has an even number of rows, so one of the screen's 9 is not drawn.
        if (choice == RendererChoice::Deep) {
            EXPECT_EQ(image.width(), 16);
            EXPECT_EQ(image.height(), 8);
        }
    }
}

} // namespace
