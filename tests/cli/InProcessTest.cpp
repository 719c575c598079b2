// RunCli in-process: the profile it reads and never writes, the formula
// check, odd sizes, and the progress shown on a terminal.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <new>
#include <sstream>
#include <string>

#include "CliTestSupport.h"
#include "cli/RenderProgress.h"
#include "cli/ReadOnlyProfile.h"
#include "cli/RenderCli.h"
#include "expr/ExpressionEngine.h"
#include "tests/support/MemoryProfile.h"

namespace {

// Runs the command line renderer inside the test process, so that its exit code, its two output
// streams and the files it draws can be checked without starting a program. RunInProcess gathers
// one run into a CliResult, while a CliEnvironment hands in the profile, the terminal flag and the
// clock. Pictures are compared with what CorePicture draws from the same settings, and expected
// formula errors are worked out through CompileCode instead of being spelled out. The
// CRenderProgress tests skip RunCli and feed the class scripted clock times, so their expected
// text depends on how often it reads the clock.
struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Puts the program name in front of the options, because RunCli takes a full argument list. With
// no env given the run gets a default CliEnvironment; tests that need a profile, a terminal or a
// clock pass their own.
CliResult RunInProcess(const QStringList& options, const CliEnvironment& env = {})
{
    std::ostringstream out;
    std::ostringstream err;
    CliResult result;
    result.exitCode = RunCli(QStringList{QStringLiteral("zentavo-render")} + options, out, err, env);
    result.out = out.str();
    result.err = err.str();
    return result;
}

// Compiles the formula in a fresh engine with the iterator variables defined and returns the
// engine's code. Tests turn that code into text with ErrorMessage, so a reworded message does not
// break them, but a run that reports a different error does.
int CompileCode(const char* formula)
{
    CExpressionEngine engine;
    DefineIteratorVariables(engine);
    return engine.Compile(formula);
}

// The size is stored with trailing letters on purpose: a profile value is read up to where the
// number ends, so "1.5abc" gives 1.5, while the same text given to --size is refused. The keys
// that are not stored come back as their defaults.
TEST(ReadOnlyProfile, LoadsTheStoredValuesAndWritesNothing)
{
    CMemoryProfile stored;
    stored.SetInt(PROFILE_SECTION, PROFILE_KEY_TYPE, 1);
    stored.SetString(PROFILE_SECTION, PROFILE_KEY_SIZE, "1.5abc");
    stored.SetString(PROFILE_SECTION, PROFILE_KEY_CONSTANT, "0.5 - 0.3i");

    CReadOnlyProfile profile(&stored);
    FractalSettings settings;
    LoadSettings(settings, profile);

    EXPECT_EQ(settings.Type, 1);
    EXPECT_EQ(settings.Size, 1.5);
    EXPECT_EQ(settings.Constant.re, 0.5);
    EXPECT_EQ(settings.Constant.im, -0.3);
    EXPECT_EQ(settings.Percentage, DEFAULT_PERCENTAGE);
    EXPECT_EQ(settings.Function, DEFAULT_FUNCTION);
    // Three checks for the same rule: no write was recorded, no default was added as a fourth key,
    // and the odd size text was not tidied to "1.5".
    EXPECT_TRUE(stored.m_Writes.empty());
    EXPECT_EQ(stored.KeyCount(), 3u);
    EXPECT_EQ(stored.Find(PROFILE_SECTION, PROFILE_KEY_SIZE)->strValue, "1.5abc");
}

TEST(ReadOnlyProfile, WithoutAProfileEveryKeyReadsAsItsDefault)
{
    CReadOnlyProfile profile(nullptr);
    FractalSettings settings;
    LoadSettings(settings, profile);
    EXPECT_EQ(settings.Type, DEFAULT_TYPE);
    EXPECT_EQ(settings.Percentage, DEFAULT_PERCENTAGE);
    EXPECT_EQ(settings.Size, DEFAULT_SIZE);
    EXPECT_EQ(settings.Bound, DEFAULT_BOUND);
    EXPECT_EQ(settings.Function, DEFAULT_FUNCTION);
    EXPECT_EQ(settings.Color, DEFAULT_COLOR);
    // A write is refused and also not remembered: the read that follows returns the caller's
    // default 9, not the 2 just offered.
    EXPECT_FALSE(profile.WriteProfileInt(PROFILE_SECTION, PROFILE_KEY_TYPE, 2));
    EXPECT_EQ(profile.GetProfileInt(PROFILE_SECTION, PROFILE_KEY_TYPE, 9), 9);
}

// GoogleTest builds a new fixture for each test, so each one starts with its own empty folder,
// which QTemporaryDir deletes afterwards. Checks that a folder holds no files rely on that. A
// fatal failure in SetUp keeps the test body from running without a folder.
class RunCliTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_Dir.isValid()); }
    QString Folder() const { return m_Dir.path(); }
    QTemporaryDir m_Dir;
};

// The picture must equal one drawn by the core from the same four settings, which shows that the
// type, constant, size and color all reached the renderer. Standard output carries just the path
// of the file, so a script can read it.
TEST_F(RunCliTest, RendersTheProfilesSettingsWithoutWritingTheProfile)
{
    CMemoryProfile stored;
    stored.SetInt(PROFILE_SECTION, PROFILE_KEY_TYPE, 1);
    stored.SetString(PROFILE_SECTION, PROFILE_KEY_CONSTANT, "-0.7 + 0.27015i");
    stored.SetString(PROFILE_SECTION, PROFILE_KEY_SIZE, "1.5");
    stored.SetInt(PROFILE_SECTION, PROFILE_KEY_COLOR, 0x0000ff);
    CliEnvironment env;
    env.pProfile = &stored;

    const QString path = Folder() + QStringLiteral("/julia.bmp");
    const CliResult result = RunInProcess({"--screen", "120x90", "--output", path}, env);
    ASSERT_EQ(result.exitCode, CLI_OK) << result.err;
    EXPECT_EQ(result.out, path.toStdString() + "\n");
    EXPECT_TRUE(result.err.empty()) << result.err;
    EXPECT_TRUE(stored.m_Writes.empty());
    // Four keys went in, so a fifth would mean that the run had saved a default or the screen
    // size.
    EXPECT_EQ(stored.KeyCount(), 4u);

    FractalSettings expected = DefaultSettings();
    expected.Type = 1;
    expected.Constant = CComplex(-0.7, 0.27015);
    expected.Size = 1.5;
    expected.Color = 0x0000ff;
    EXPECT_EQ(CompareImages(QImage(path), CorePicture(expected, ScreenMetrics{120, 90})), "");
}

// The stored type and color both differ from the defaults, so a picture equal to the default one
// shows that neither was used, even though the environment still offers the profile.
TEST_F(RunCliTest, NoProfileIgnoresTheProfile)
{
    CMemoryProfile stored;
    stored.SetInt(PROFILE_SECTION, PROFILE_KEY_TYPE, 1);
    stored.SetInt(PROFILE_SECTION, PROFILE_KEY_COLOR, 0x00ff00);
    CliEnvironment env;
    env.pProfile = &stored;

    const QString path = Folder() + QStringLiteral("/default.bmp");
    const CliResult result = RunInProcess({"--no-profile", "--screen", "100x80", "--output", path}, env);
    ASSERT_EQ(result.exitCode, CLI_OK) << result.err;
    EXPECT_EQ(CompareImages(QImage(path), CorePicture(DefaultSettings(), ScreenMetrics{100, 80})), "");
    EXPECT_TRUE(stored.m_Writes.empty());
}

// A poster's pixels are the profile's shape unless --pixels says: the same
// file, byte for byte (the shape in its view text too), as --pixels gives
// without a profile.
TEST_F(RunCliTest, APosterTakesTheProfilesPixelShapeUnlessPixelsSaysOtherwise)
{
    // A file that cannot be opened reads as empty, so two unreadable files would compare as equal.
    // The exit code is therefore asserted before each comparison.
    const auto bytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QStringList poster{"--width", "60", "--height", "20"};
    // Draws the two reference posters without a profile, naming the shape outright. The cases
    // below are then matched against these files.
    for (const char* shape : {"square", "stretched"}) {
        const CliResult plain =
            RunInProcess(QStringList{"--no-profile"} + poster + QStringList{"--pixels", shape, "--output",
                                                                            Folder() + "/" + shape + ".png"});
        ASSERT_EQ(plain.exitCode, CLI_OK) << plain.err;
    }
    // If the two references were the same, every case below would pass whichever shape was used,
    // so the test stops here.
    ASSERT_FALSE(bytes(Folder() + "/square.png") == bytes(Folder() + "/stretched.png"));
    const struct {
        const char* name;
        int stored;  // -1: no key
        const char* option;
        const char* expected;
    } cases[] = {
        {"no key", -1, nullptr, "stretched"},
        {"square in the profile", 1, nullptr, "square"},
        {"stretched in the profile", 0, nullptr, "stretched"},
        {"--pixels over a square profile", 1, "stretched", "stretched"},
        {"--pixels over a stretched one", 0, "square", "square"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryProfile stored;
        // A negative value leaves the key out of the profile altogether, which is different from
        // storing 0: it tests the default, which happens to give the same stretched picture.
        if (c.stored >= 0)
            stored.SetInt(PROFILE_SECTION, PROFILE_KEY_SQUAREPIXELS, c.stored);
        CliEnvironment env;
        env.pProfile = &stored;
        const QString path = Folder() + QStringLiteral("/profile.png");
        QStringList args = poster + QStringList{"--output", path};
        // The last two cases store one shape and ask for the other, so the result can match only
        // if the option wins.
        if (c.option != nullptr)
            args += QStringList{"--pixels", c.option};
        const CliResult result = RunInProcess(args, env);
        ASSERT_EQ(result.exitCode, CLI_OK) << result.err;
        EXPECT_TRUE(bytes(path) == bytes(Folder() + "/" + c.expected + ".png"));
        EXPECT_TRUE(stored.m_Writes.empty());
    }
}

// Type 3 is a generic kind and needs the formula, so the run has to fail before it draws. The
// message names the profile as the source of the formula; a formula from the command line is
// reported as --function instead.
TEST_F(RunCliTest, AGenericKindWhoseFormulaDoesNotCompileWritesNothing)
{
    const char* formula = "z = z * (z + c";
    const int code = CompileCode(formula);
    // Makes sure the formula really is refused by the engine, since the expected message below is
    // built from this code.
    ASSERT_NE(code, ERR_NONE);

    CMemoryProfile stored;
    stored.SetInt(PROFILE_SECTION, PROFILE_KEY_TYPE, 3);
    stored.SetString(PROFILE_SECTION, PROFILE_KEY_FUNCTION, formula);
    CliEnvironment env;
    env.pProfile = &stored;

    const CliResult result = RunInProcess({"--screen", "64x48", "--folder", Folder()}, env);
    EXPECT_NE(result.exitCode, CLI_OK);
    EXPECT_EQ(result.err, std::string("zentavo-render: the profile's formula \"") + formula + "\": " + ErrorMessage(code)
                              + "\n");
    EXPECT_TRUE(result.out.empty());
    EXPECT_TRUE(FilesIn(Folder()).isEmpty());
    EXPECT_TRUE(stored.m_Writes.empty());
}

// The same kind of bad formula is only a warning here, because a built-in kind never evaluates it.
// The expected settings keep the default function, and the pictures still match.
TEST_F(RunCliTest, ABadFormulaDoesNotMatterToTheBuiltInKinds)
{
    const QString path = Folder() + QStringLiteral("/plain.bmp");
    const CliResult result = RunInProcess({"--no-profile", "--type", "julia", "--function", "z = (", "--screen", "64x48",
                                  "--output", path});
    ASSERT_EQ(result.exitCode, CLI_OK) << result.err;
    // Still told, as a warning.
    EXPECT_EQ(result.err, std::string("zentavo-render: warning: --function \"z = (\": ") + ErrorMessage(CompileCode("z = ("))
                              + " (only the generic kinds use it)\n");
    FractalSettings expected = DefaultSettings();
    expected.Type = 1;
    EXPECT_EQ(CompareImages(QImage(path), CorePicture(expected, ScreenMetrics{64, 48})), "");
}

// With --check a good formula's message goes to standard output with a success code, and a bad
// one's goes to standard error with standard output left empty, so a caller can go by either the
// code or the stream.
TEST_F(RunCliTest, CheckPrintsTheMessageOfTheResult)
{
    const CliResult good = RunInProcess({"--no-profile", "--check", "--function", "z = z * z / (c + 1) + c"});
    EXPECT_EQ(good.exitCode, CLI_OK);
    EXPECT_EQ(good.out, std::string(ErrorMessage(ERR_NONE)) + "\n");
    EXPECT_TRUE(good.err.empty());

    // Each text breaks the formula in its own way, for example an operator with nothing after it,
    // an assignment without a left side, or two operands with no operator between them. The
    // expected message comes from the engine, so the command must pass its code on unchanged.
    for (const char* formula : {"z = z *", "= z", "z z", "w = z", "z = q + 1", ""}) {
        const int code = CompileCode(formula);
        ASSERT_NE(code, ERR_NONE) << formula;
        const CliResult bad = RunInProcess({"--no-profile", "--check", "--function", formula});
        EXPECT_NE(bad.exitCode, CLI_OK) << formula;
        EXPECT_EQ(bad.err, std::string("zentavo-render: --function \"") + formula + "\": " + ErrorMessage(code) + "\n")
            << formula;
        EXPECT_TRUE(bad.out.empty()) << formula;
    }
}

// The screen and folder options would be enough for a drawing, so the empty folder shows that
// --version ends the run first.
TEST_F(RunCliTest, VersionPrintsTheProjectsVersionAndDrawsNothing)
{
    const CliResult run = RunInProcess({"--version", "--screen", "64x48", "--folder", Folder()});
    EXPECT_EQ(run.exitCode, CLI_OK);
    // The version macro must expand to a string literal, because the compiler joins it with the
    // text on both sides.
    EXPECT_EQ(run.out, "Zentavo Version " ZENTAVO_EXPECTED_VERSION "\n");
    EXPECT_TRUE(run.err.empty());
    EXPECT_TRUE(FilesIn(Folder()).isEmpty());
}

// A size that leaves no grid to draw must fail with one line and no file; any other odd size must
// end and give the picture the core gives, however strange it looks.
TEST_F(RunCliTest, OddSizesEndAndEitherDrawOrSayWhyNot)
{
    struct SizeCase {
        const char* x;
        const char* y;
        const char* size;
        bool bPicture;
    };
    // Doubles between 0.25 and 0.5 lie 2^-54, about 5.6e-17, apart. Adding 1e-17 to 0.3 is under
    // half of that and changes nothing, while 1e-16 reaches another double, though spread over 64
    // columns it gives steps far too small to move x. Around 0 doubles are much denser, so 1e-300
    // still gives distinct edges.
    const SizeCase cases[] = {
        {"0", "0", "0", false},
        {"0", "0", "-1", false},
        {"0", "0", "nan", false},
        {"0", "0", "1e-300", true},
        // Less than half the spacing of doubles near 0.3: both edges round
        // to the centre, and the grid is empty.
        {"0.3", "0.1", "1e-17", false},
        // The edges differ but the step is lost in the sum: x + dx == x.
        {"0.3", "0.1", "1e-16", true},
        {"0", "0", "inf", true},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.size);
        const QString path = Folder() + QStringLiteral("/odd.bmp");
        // The cases share one file name. Without this the picture from the 1e-300 case would still
        // be there when the 1e-17 case checks that the folder is empty.
        QFile::remove(path);
        const CliResult result =
            RunInProcess({"--no-profile", "--screen", "64x48", "--x", c.x, "--y", c.y, "--size", c.size, "--output", path});
        if (c.bPicture) {
            ASSERT_EQ(result.exitCode, CLI_OK) << result.err;
            const QImage image(path);
            EXPECT_FALSE(image.isNull());
            FractalSettings expected = DefaultSettings();
            expected.XPos = std::stod(c.x);
            expected.YPos = std::stod(c.y);
            expected.Size = std::stod(c.size);
            EXPECT_EQ(CompareImages(image, CorePicture(expected, ScreenMetrics{64, 48})), "");
        } else {
            EXPECT_EQ(result.exitCode, CLI_FAILED);
            EXPECT_EQ(Lines(QString::fromStdString(result.err)).size(), 1) << result.err;
            EXPECT_TRUE(FilesIn(Folder()).isEmpty());
        }
    }
}

TEST_F(RunCliTest, ProgressShowsOnATerminalOnlyAfterASecond)
{
    // A clock that moves a tenth of a second each time it is read: a
    // render of a few dozen rows then seems to take seconds.
    double now = 0.0;
    CliEnvironment env;
    env.bErrIsTerminal = true;
    // The lambda captures now by reference, so time keeps moving on through copies of the clock
    // and through both runs below.
    env.clock = [&now] { return now += 0.1; };

    const QString path = Folder() + QStringLiteral("/progress.bmp");
    const CliResult shown = RunInProcess({"--no-profile", "--screen", "64x48", "--output", path}, env);
    ASSERT_EQ(shown.exitCode, CLI_OK) << shown.err;
    const std::string prefix = "\rPlease wait while drawing the fractal: ";
    // Searching backwards from position 0 can match only at the start, so this says that the text
    // begins with the prefix.
    EXPECT_EQ(shown.err.rfind(prefix, 0), 0u) << shown.err;
    // A percent sign directly followed by the prefix means that one update was overwritten by
    // another, so the progress was shown more than once.
    EXPECT_NE(shown.err.find("%" + prefix), std::string::npos) << shown.err;
    EXPECT_TRUE(shown.err.ends_with(prefix + "100%\n")) << shown.err;

    // Only the terminal flag changes; the clock still runs fast, so the silence cannot come from
    // the render seeming quick.
    env.bErrIsTerminal = false;
    const CliResult quiet = RunInProcess({"--no-profile", "--screen", "64x48", "--output", path}, env);
    ASSERT_EQ(quiet.exitCode, CLI_OK);
    EXPECT_TRUE(quiet.err.empty()) << quiet.err;
}

// A poster, asked for by --width and --height, adds a bar, a speed and the time left to the
// percentage. The exact figures depend on how often the clock is read, so only the fixed parts of
// the line are matched here; the RenderProgress tests check the numbers.
TEST_F(RunCliTest, APosterShowsItsBarOnATerminalOnly)
{
    double now = 0.0;
    CliEnvironment env;
    env.bErrIsTerminal = true;
    env.clock = [&now] { return now += 0.1; };
    const QStringList poster{"--no-profile", "--width", "300", "--height", "40", "--output",
                             Folder() + QStringLiteral("/poster.png")};
    const CliResult shown = RunInProcess(poster, env);
    ASSERT_EQ(shown.exitCode, CLI_OK) << shown.err;
    EXPECT_TRUE(shown.err.starts_with("\rPlease wait while drawing the fractal: ")) << shown.err;
    EXPECT_NE(shown.err.find("% [#"), std::string::npos) << shown.err;
    EXPECT_NE(shown.err.find(" Mpixel/s, "), std::string::npos) << shown.err;
    // The spaces after "left" wipe the end of a longer line before it, since a carriage return
    // moves the cursor back without clearing anything.
    EXPECT_NE(shown.err.find(" left   \r"), std::string::npos) << shown.err;
    EXPECT_NE(shown.err.find(": 100% [####################] "), std::string::npos) << shown.err;
    EXPECT_TRUE(shown.err.ends_with("   \n")) << shown.err;

    env.bErrIsTerminal = false;
    const CliResult quiet = RunInProcess(poster, env);
    ASSERT_EQ(quiet.exitCode, CLI_OK);
    EXPECT_TRUE(quiet.err.empty()) << quiet.err;
}

TEST(RenderProgress, WaitsASecondThenShowsAFewUpdatesASecond)
{
    // Start takes 0.0 and each Row takes the next time, so one more clock reading in any of these
    // calls would shift the rest. After five readings the clock stays at 9.0, however often Finish
    // asks.
    const double times[] = {0.0, 0.5, 1.2, 1.3, 1.6, 9.0};
    size_t next = 0;
    std::ostringstream err;
    CRenderProgress progress(err, true, [&] { return times[next < 5 ? next++ : 5]; });
    progress.Start("Drawing", 100);
    progress.Row(10);  // 0.5 s: not yet
    progress.Row(20);  // 1.2 s: shown
    progress.Row(30);  // 1.3 s: too soon after the last one
    // 1.6 is 0.4 s after the update at 1.2 and is shown, while 1.3 was only 0.1 s after it and was
    // dropped.
    progress.Row(40);  // 1.6 s: shown
    progress.Finish();
    EXPECT_EQ(err.str(), "\rDrawing: 20%\rDrawing: 40%\rDrawing: 100%\n");
}

// Checks the arithmetic of the bar line, where rows are turned into pixels by the count given to
// ShowBar.
TEST(RenderProgress, ALongRenderShowsABarItsRateAndTheTimeLeft)
{
    // The clock starts at 100, not 0, so the figures come out right only if time is measured from
    // Start.
    const double times[] = {100.0, 101.5, 103.0, 160.0, 3800.0, 3800.0};
    size_t next = 0;
    std::ostringstream err;
    CRenderProgress progress(err, true, [&] { return times[next < 5 ? next++ : 5]; });
    // Two million pixels a row: 50 rows are 100 million, and over 1.5 s that is the 66.7 Mpixel/s
    // expected below.
    progress.ShowBar(2000000);
    progress.Start("Drawing", 1000);
    progress.Row(50);   // 1.5 s, 5%: 100 million pixels in 1.5 s, 28.5 s left
    progress.Row(150);  // 3 s, 15%
    // 999 of 1000 rows is rounded down to 99% and to 19 of the 20 cells, so a full bar appears
    // only when the picture is finished. The one row left would take about 0.06 s, shown as 0:00.
    progress.Row(999);  // a minute in, on the last row
    // 3700 s have passed, which prints as 1:01:40, and 2000 million pixels over that time give 0.5
    // Mpixel/s. The last line tells the time taken instead of the time left.
    progress.Finish();  // an hour in
    EXPECT_EQ(err.str(), "\rDrawing: 5% [#                   ] 66.7 Mpixel/s, 0:29 left   "
                         "\rDrawing: 15% [###                 ] 100.0 Mpixel/s, 0:17 left   "
                         "\rDrawing: 99% [################### ] 33.3 Mpixel/s, 0:00 left   "
                         "\rDrawing: 100% [####################] 0.5 Mpixel/s, in 1:01:40   \n");
}

// At 0.01 s a reading the whole render stays well under a second. Finish must then stay silent
// too, because a 100% line belongs only after earlier updates.
TEST(RenderProgress, AQuickRenderShowsNothing)
{
    std::ostringstream err;
    double now = 0.0;
    CRenderProgress progress(err, true, [&] { return now += 0.01; });
    progress.Start("Drawing", 10);
    for (int row = 0; row < 10; ++row)
        progress.Row(row);
    progress.Finish();
    EXPECT_EQ(err.str(), "");
}

// A profile whose reads run out of memory, as reading a huge one could.
class COutOfMemoryProfile : public IProfile {
public:
    // Both kinds of read throw, so the run fails whichever key it asks for first.
    int GetProfileInt(const char*, const char*, int) override { throw std::bad_alloc(); }
    bool WriteProfileInt(const char*, const char*, int) override { return false; }
    std::string GetProfileString(const char*, const char*, const char*) override { throw std::bad_alloc(); }
    bool WriteProfileString(const char*, const char*, const char*) override { return false; }
};

// Memory that runs out on the way is told in a line, not an abort, and
// leaves no file.
TEST_F(RunCliTest, MemoryThatRunsOutIsToldInALine)
{
    // The exception starts inside the profile, while the settings are being read, and must come
    // out of RunCli as an exit code and a message. If it escaped, the test itself would fail with
    // an exception.
    COutOfMemoryProfile profile;
    CliEnvironment env;
    env.pProfile = &profile;
    const CliResult result = RunInProcess({"--screen", "64x48", "--folder", Folder()}, env);
    EXPECT_EQ(result.exitCode, CLI_FAILED);
    EXPECT_EQ(result.err, "zentavo-render: not enough memory\n");
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(QDir(Folder()).isEmpty());
}

} // namespace

// A deep picture's stages come before its rows, on the same line and after
// the same second; a row's line covers a longer stage line, and the last
// line tells the glitch test's pixels.
TEST(RenderProgress, ADeepPictureShowsItsStagesThenItsRows)
{
    const double times[] = {0.0, 0.5, 1.2, 1.3, 1.6, 2.0, 2.5, 3.0};
    size_t next = 0;
    std::ostringstream err;
    CRenderProgress progress(err, true, [&] { return times[next < 7 ? next++ : 7]; });
    // The stage and row calls go through the observer interface, the way a renderer reports them,
    // while Start belongs to the progress class itself.
    IRenderObserver& observer = progress;
    progress.Start("Drawing", 100);
    observer.Stage(RenderStage::Reference, 100, 5000);   // 0.5 s: not yet
    observer.Stage(RenderStage::Reference, 2100, 5000);  // 1.2 s: shown
    observer.Stage(RenderStage::Reference, 2200, 5000);  // 1.3 s: too soon
    observer.Stage(RenderStage::Table, 3, 12);            // 1.6 s
    // The glitch stage prints no line of its own; its count of 7 is kept and told in the last
    // line.
    observer.Stage(RenderStage::Glitches, 7, 0);
    // "approximation table 25%" is 23 characters and "40%" is 3, so 20 spaces follow to cover the
    // rest. The next row needs none, because the line is already short.
    observer.RowDone(40);                                 // 2.0 s
    observer.RowDone(80);                                 // 2.5 s
    observer.EndPicture();
    EXPECT_EQ(err.str(), "\rDrawing: reference orbit 42%"
                         "\rDrawing: approximation table 25%"
                         "\rDrawing: 40%                    "
                         "\rDrawing: 80%"
                         "\rDrawing: 100% (7 pixels drawn again in a wider type)\n");
}
