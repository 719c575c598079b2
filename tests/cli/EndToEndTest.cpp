// zentavo-render run as a program: what it writes, what it prints, what it
// refuses, the profile it leaves alone, and the same picture under a
// comma-decimal locale.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "CliTestSupport.h"
#include "expr/ExpressionEngine.h"
#include "profile/QSettingsProfile.h"

// Failures show texts as texts.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The control characters of a text, C0, DEL and C1, in their order.
QString ControlCharacters(const QString& text)
{
    // Keeps the line feed as well, so an error text of one unbroken line yields exactly one "\n".
    // Any other character in the result came through from an echoed value.
    QString found;
    for (const QChar ch : text) {
        if (ch.unicode() < 0x20 || (ch.unicode() >= 0x7f && ch.unicode() <= 0x9f))
            found += ch;
    }
    return found;
}

// Gives each test a home of its own with three folders: config for the profile, work as the
// current folder, and out for pictures. Keeping work and out apart lets a test show that nothing
// was written where it was not asked for. No profile exists at first; a test that wants one makes
// ProfileFolder() and then the file.
class RenderProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Home.isValid());
        ASSERT_TRUE(QDir(m_Home.path()).mkpath(QStringLiteral("config")));
        ASSERT_TRUE(QDir(m_Home.path()).mkpath(QStringLiteral("work")));
        ASSERT_TRUE(QDir(m_Home.path()).mkpath(QStringLiteral("out")));
        m_Env = IsolatedEnvironment(m_Home.path());
    }

    QString Work() const { return m_Home.path() + QStringLiteral("/work"); }
    QString Out() const { return m_Home.path() + QStringLiteral("/out"); }
    QString ProfileFolder() const { return m_Home.path() + QStringLiteral("/config/Local AppWizard-Generated Applications"); }
    QString ProfilePath() const { return ProfileFolder() + QStringLiteral("/Zentavo.conf"); }

    // The child runs in Work(), so a relative name in args is looked up there, and a picture
    // without --output or --folder lands there. Its standard output is a pipe that ends up in
    // run.out.
    ChildRun Render(const QStringList& args) { return RunRender(args, Work(), m_Env); }

    // The one path the program printed, which must name a written file.
    QString PrintedFile(const ChildRun& run)
    {
        // The checks are EXPECT and not ASSERT, because ASSERT needs a function that returns
        // nothing. With no output the result is an empty path, and the caller's own checks on the
        // image then fail.
        const QStringList lines = Lines(run.out);
        EXPECT_EQ(lines.size(), 1) << run.out.toStdString();
        if (lines.isEmpty())
            return {};
        EXPECT_TRUE(QFileInfo(lines.first()).isFile()) << lines.first().toStdString();
        return lines.first();
    }

    QTemporaryDir m_Home;
    QProcessEnvironment m_Env;
};

TEST_F(RenderProgramTest, DefaultPictureInTheCurrentFolderIsTheCorePicture)
{
    const ChildRun run = Render({"--no-profile"});
    ASSERT_TRUE(run.bFinished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();

    const QString path = PrintedFile(run);
    const QFileInfo file(path);
    // The canonical path is compared because the temporary folder may itself be reached through a
    // link, while a process sees its current folder with links resolved.
    EXPECT_EQ(file.absolutePath(), QDir(Work()).canonicalPath());
    EXPECT_TRUE(file.fileName().startsWith(QStringLiteral("mandelbrot_"))) << path.toStdString();
    EXPECT_TRUE(file.fileName().endsWith(QStringLiteral(".bmp"))) << path.toStdString();

    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.depth(), 32);
    const QImage expected = CorePicture(DefaultSettings(), ScreenMetrics{1920, 1080});
    EXPECT_EQ(CompareImages(image, expected), "");
    // -2 - 2i escapes at once; the centre never does; both are black. Left
    // of the centre on the real axis, -1.9 escapes after a few steps: blue.
    EXPECT_EQ(image.pixel(0, 0) & 0xffffff, 0u);
    EXPECT_EQ(image.pixel(960, 540) & 0xffffff, 0u);
    // Column 48 lies 912 columns left of the centre at 960, and 912 / 960 of the half width 2 is
    // 1.9. Row 540 is the middle row, so the imaginary part is 0.
    const QRgb blue = image.pixel(48, 540);
    EXPECT_EQ(qRed(blue), 0);
    EXPECT_EQ(qGreen(blue), 0);
    EXPECT_GT(qBlue(blue), 0);
}

TEST_F(RenderProgramTest, TwentyFourBitsGiveTheSamePixels)
{
    const QString path32 = Out() + QStringLiteral("/p32.bmp");
    const QString path24 = Out() + QStringLiteral("/p24.bmp");
    // The three colour bytes differ, so channels swapped on the way into either file would show.
    const QStringList common{"--no-profile", "--screen", "301x200", "--color", "0x010203"};
    ASSERT_EQ(Render(common + QStringList{"--output", path32}).exitCode, 0);
    const ChildRun run24 = Render(common + QStringList{"--bits", "24", "--output", path24});
    ASSERT_EQ(run24.exitCode, 0) << run24.err.toStdString();
    EXPECT_EQ(Lines(run24.out), QStringList{path24});

    const QImage image24(path24);
    ASSERT_FALSE(image24.isNull());
    FractalSettings expected = DefaultSettings();
    expected.Color = 0x010203;
    const QImage core = CorePicture(expected, ScreenMetrics{301, 200});
    EXPECT_EQ(CompareImages(image24, core), "");
    EXPECT_EQ(CompareImages(QImage(path32), core), "");
    // Three bytes a pixel, rows padded to a multiple of 4, no colour table.
    const long long rowBytes = (core.width() * 3LL + 3) / 4 * 4;
    // The 54 bytes are the two BMP headers, 14 and 40. At 24 bits a row of 301 pixels would take
    // 903 bytes and be padded to 904; at 32 bits a row is a multiple of 4 already.
    EXPECT_EQ(QFileInfo(path24).size(), 54 + rowBytes * core.height());
    EXPECT_EQ(QFileInfo(path32).size(), 54 + core.width() * 4LL * core.height());
}

TEST_F(RenderProgramTest, JuliaPicture)
{
    const QString path = Out() + QStringLiteral("/julia.bmp");
    const ChildRun run = Render({"--no-profile", "--type", "julia", "--constant", "-0.7 + 0.27015i", "--size", "1.6",
                                 "--bound", "2", "--color", "ff", "--screen", "320x240", "--output", path});
    ASSERT_TRUE(run.bFinished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(Lines(run.out), QStringList{path});

    // The settings the options stand for. The colour "ff" is read as hexadecimal without a prefix,
    // and in a colour laid out as 0xBBGGRR the lowest byte is red.
    FractalSettings expected = DefaultSettings();
    expected.Type = 1;
    expected.Constant = CComplex(-0.7, 0.27015);
    expected.Size = 1.6;
    expected.Color = 0xff;
    const QImage image(path);
    EXPECT_EQ(CompareImages(image, CorePicture(expected, ScreenMetrics{320, 240})), "");
    // Colour ff: red only.
    bool bRed = false;
    // Row 120 is the middle of 240 rows. One red pixel in it is enough, since the comparison above
    // has already covered the whole picture.
    for (int x = 0; x < image.width(); ++x)
        bRed = bRed || qRed(image.pixel(x, 120)) > 0;
    EXPECT_TRUE(bRed);
    EXPECT_EQ(qBlue(image.pixel(10, 120)), 0);
}

TEST_F(RenderProgramTest, GenericFormulaWithDivisionSavesIntoTheFolder)
{
    const ChildRun run = Render({"--no-profile", "--type", "mandelbrot_generic", "--function", "z = z * z / (1 + c) + c",
                                 "--screen", "200x160", "--folder", Out()});
    ASSERT_TRUE(run.bFinished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString path = PrintedFile(run);
    const QFileInfo file(path);
    EXPECT_EQ(file.absolutePath(), Out());
    // The formula goes into the file name without its blanks and multiplication signs: "z = z * z"
    // appears as "z=zz".
    EXPECT_TRUE(file.fileName().startsWith(QStringLiteral("mandelbrot_generic_(z=zz"))) << path.toStdString();
    // The picture is the folder's single entry, so no temporary file was left beside it.
    EXPECT_EQ(FilesIn(Out()), QStringList{file.fileName()});

    FractalSettings expected = DefaultSettings();
    expected.Type = 2;
    expected.Function = "z = z * z / (1 + c) + c";
    EXPECT_EQ(CompareImages(QImage(path), CorePicture(expected, ScreenMetrics{200, 160})), "");

    // The same name a second time: the first file stays, the second gets
    // a name of its own.
    const ChildRun again = Render({"--no-profile", "--type", "2", "--function", "z = z * z / (1 + c) + c",
                                   "--screen", "200x160", "--folder", Out()});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_NE(PrintedFile(again), path);
    EXPECT_TRUE(QFileInfo(path).isFile());
}

TEST_F(RenderProgramTest, CheckWithABadFormula)
{
    // The expected message is taken from the engine, which compiles the same formula here with the
    // iterator variables defined first. The test so holds the program to the engine's wording and
    // not to a copy of it.
    CExpressionEngine engine;
    DefineIteratorVariables(engine);
    const int code = engine.Compile("z = z * * c");
    ASSERT_NE(code, ERR_NONE);

    const ChildRun bad = Render({"--no-profile", "--check", "--function", "z = z * * c"});
    ASSERT_TRUE(bad.bFinished);
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_EQ(Lines(bad.err), QStringList{QStringLiteral("zentavo-render: --function \"z = z * * c\": ")
                                          + QString::fromUtf8(ErrorMessage(code))});
    EXPECT_TRUE(bad.out.isEmpty());
    // No --output or --folder was given, so a picture drawn in spite of --check would have
    // appeared in the current folder.
    EXPECT_TRUE(FilesIn(Work()).isEmpty());

    // With the default formula the check ends with 0 and prints the engine's message for no error
    // on standard output.
    const ChildRun good = Render({"--no-profile", "--check"});
    EXPECT_EQ(good.exitCode, 0);
    EXPECT_EQ(Lines(good.out), QStringList{QString::fromUtf8(ErrorMessage(ERR_NONE))});
}

// Any number of threads draws the same picture; a wrong number is a wrong
// command line.
TEST_F(RenderProgramTest, ThreadsOption)
{
    const ScreenMetrics screen{161, 120};
    const QImage core = CorePicture(DefaultSettings(), screen);
    // 256 is the highest number accepted and more than the 120 rows of the screen, so there can be
    // threads with no row of their own. Each result is compared with the core's picture, not with
    // another run's.
    for (const char* threads : {"1", "3", "256"}) {
        const QString path = Out() + QStringLiteral("/t") + QLatin1String(threads) + QStringLiteral(".bmp");
        const ChildRun run = Render({"--no-profile", "--screen", "161x120", "--threads", threads, "--output", path});
        ASSERT_TRUE(run.bFinished) << threads;
        ASSERT_EQ(run.exitCode, 0) << threads << ": " << run.err.toStdString();
        EXPECT_EQ(CompareImages(QImage(path), core), "") << threads;
    }
    // The values just outside the range, a negative one and a word all end with exit code 2,
    // before any picture reaches the current folder.
    for (const char* threads : {"0", "257", "-1", "two"}) {
        const ChildRun run = Render({"--no-profile", "--threads", threads});
        ASSERT_TRUE(run.bFinished) << threads;
        EXPECT_EQ(run.exitCode, 2) << threads;
        EXPECT_EQ(Lines(run.err).size(), 1) << threads << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("--threads"))) << run.err.toStdString();
        EXPECT_TRUE(FilesIn(Work()).isEmpty()) << threads;
    }
}

TEST_F(RenderProgramTest, BadInputGivesOneLineAndWritesNothing)
{
    // The file has two uses: it is a --folder argument that exists but is no folder, and it is the
    // one name Out() may still hold after every case.
    QFile notAFolder(Out() + QStringLiteral("/file.txt"));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();

    // Some cases are wrong command lines and others fail at the target, so the loop asks only for
    // an exit code other than 0. The literal "3\x7f" "2" is in two pieces because a hexadecimal
    // escape takes every hex digit that follows, and the 2 would become part of it.
    const QStringList cases[] = {
        {"--bogus"},
        {"--x", "abc"},
        {"--y", "0,5"},
        {"--size", "1.5abc"},
        {"--bound", "two"},
        {"--type", "4"},
        {"--color", "xyz"},
        {"--screen", "0x1080"},
        {"--screen", "1920"},
        {"--screen", "1920x-1"},
        {"--bits", "8"},
        {"--threads", "0"},
        {"--threads", "1000"},
        {"--folder", Out() + QStringLiteral("/missing")},
        {"--folder", Out() + QStringLiteral("/file.txt")},
        {"--folder", "/proc/self"},  // no file can be made there, not even by root
        {"--folder", "/sys"},
        {"--output", "/sys/picture.bmp"},
        {"--output", Out()},
        {"--type", "julia_generic", "--function", "z = c +"},
        {"--size", "0"},
        {"stray"},
        // Control characters in echoed values must not break the line.
        {"--x", "1\n2"},
        {"--color", "f\rf"},
        {"--type", "\x1b[2Jjulia"},
        {"--bits", "3\x7f" "2"},
        {"--screen", QString::fromUtf8("64x\u009b48")},
        {"--bogus\nline"},
        {"--folder", Out() + QStringLiteral("/missing\nfolder")},
        {"--output", Out() + QStringLiteral("/gone\t/picture.bmp")},
        {"stray\r\nword"},
    };
    for (const QStringList& options : cases) {
        const std::string name = options.join(' ').toStdString();
        const ChildRun run = Render(QStringList{"--no-profile"} + options);
        ASSERT_TRUE(run.bFinished) << name;
        EXPECT_NE(run.exitCode, 0) << name;
        const QStringList lines = Lines(run.err);
        EXPECT_EQ(lines.size(), 1) << name << ": " << run.err.toStdString();
        if (!lines.isEmpty()) {
            EXPECT_TRUE(lines.first().startsWith(QStringLiteral("zentavo-render: "))) << name;
        }
        // The line feed that ends the message is the one control character allowed, so an echoed
        // value cannot add a second line or reach the terminal as a control sequence.
        EXPECT_EQ(ControlCharacters(run.err), QStringLiteral("\n")) << name << ": " << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << name << ": " << run.out.toStdString();
        EXPECT_TRUE(FilesIn(Work()).isEmpty()) << name;
        // Also checked after the cases that name a target in Out(), so a failed --output or
        // --folder has left neither a picture nor a temporary file there.
        EXPECT_EQ(FilesIn(Out()), QStringList{QStringLiteral("file.txt")}) << name;
    }
}

// With a palette of four stops, density 1 and offset 0, each count lands
// on a whole stop: count modulo four, the stop's exact colour; the points
// that never escape take the interior colour.
TEST_F(RenderProgramTest, APaletteFileColoursEachCountWithItsStop)
{
    // The file lies in the current folder of the child and is named without a path. Text after the
    // three numbers is allowed, and it may be missing.
    QFile map(Work() + QStringLiteral("/four.map"));
    ASSERT_TRUE(map.open(QIODevice::WriteOnly));
    map.write("0 0 255 blue\n0 255 0\n255 0 0 red\n255 255 255\n");
    map.close();
    const ChildRun run = Render({"--no-profile", "--palette", "four.map", "--interior", "0x204060", "--screen",
                                 "320x200", "--output", Out() + QStringLiteral("/four.png")});
    ASSERT_TRUE(run.bFinished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    const QImage image(PrintedFile(run));
    ASSERT_FALSE(image.isNull());

    // The counts come from the core, with a negative number for a point that never escapes. That
    // case has to be picked out before the remainder is taken.
    const std::vector<std::vector<int>> counts = CoreCounts(DefaultSettings(), ScreenMetrics{320, 200});
    ASSERT_FALSE(counts.empty());
    const QRgb stops[] = {qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(255, 0, 0), qRgb(255, 255, 255)};
    QImage expected(static_cast<int>(counts[0].size()), static_cast<int>(counts.size()), QImage::Format_RGB32);
    bool seen[5] = {};
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const int count = counts[static_cast<size_t>(y)][static_cast<size_t>(x)];
            // Slots 0 to 3 stand for the stops and slot 4 for the interior. A count of 6 marks
            // slot 2 and expects red.
            seen[count < 0 ? 4 : count % 4] = true;
            // The interior 0x204060 is laid out as 0xBBGGRR, so its red is 0x60 and its blue 0x20.
            // The stops in the file are in the order red, green, blue.
            expected.setPixel(x, y, count < 0 ? qRgb(0x60, 0x40, 0x20) : stops[count % 4]);
        }
    }
    // All five colours have to occur in the picture; otherwise the comparison would leave a stop
    // untested.
    for (bool bSeen : seen)
        EXPECT_TRUE(bSeen);
    EXPECT_EQ(CompareImages(image, expected), "");
}

TEST_F(RenderProgramTest, ABadPaletteFileIsNamedWithItsLineAndNothingIsWritten)
{
    const struct {
        const char* file;
        // The text is a QByteArray because one case contains a zero byte. Its length of 4 is given
        // outright, as a plain C string would end at that byte.
        QByteArray text;
        const char* message;
    } cases[] = {
        {"short.map", "1 2 3\n4 5\n", "zentavo-render: --palette: short.map:2: expected three numbers R G B, found 2"},
        {"big.gpl", "GIMP Palette\n0 256 0 x\n", "zentavo-render: --palette: big.gpl:2: the value \"256\" is above 255"},
        {"empty.map", "", "zentavo-render: --palette: empty.map: no colours in the file"},
        {"binary.map", QByteArray("\x01\x02\x00\x03", 4),
         "zentavo-render: --palette: binary.map:1: not a line of text (the byte 0x01)"},
    };
    for (const auto& c : cases) {
        QFile file(Out() + QStringLiteral("/") + QLatin1String(c.file));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.text);
        file.close();
        // The folders change places here: the program runs in Out(), where the palette files are,
        // and saves into Work(). The message can then name the file without a path, and Work()
        // must stay empty.
        const ChildRun run = RunRender({"--no-profile", "--palette", QLatin1String(c.file), "--folder", Work()}, Out(),
                                       m_Env);
        ASSERT_TRUE(run.bFinished) << c.file;
        EXPECT_EQ(run.exitCode, 2) << c.file;
        EXPECT_EQ(Lines(run.err), QStringList{QLatin1String(c.message)}) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << c.file;
        EXPECT_TRUE(FilesIn(Work()).isEmpty()) << c.file;
    }
    // A name that is neither a built-in palette nor a file gets a message that points to
    // --list-palettes.
    const ChildRun missing = Render({"--no-profile", "--palette", "nowhere.map"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("--list-palettes"))) << missing.err.toStdString();
    EXPECT_TRUE(FilesIn(Work()).isEmpty());
}

// The colour options colour only with a palette: without one the picture
// is the multiplier's, as ever, and one line says the options went unused.
TEST_F(RenderProgramTest, ColourOptionsWithoutAPaletteKeepTheMultipliersPicture)
{
    const ChildRun run = Render({"--no-profile", "--density", "2", "--log", "on", "--screen", "320x200",
                                 "--color-rule", "parts", "--output", Out() + QStringLiteral("/plain.bmp")});
    ASSERT_TRUE(run.bFinished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Both unused options appear in a single warning, joined by a comma, and the run still
    // succeeds.
    EXPECT_EQ(Lines(run.err), QStringList{QStringLiteral("zentavo-render: warning: --density, --log colour only with "
                                                         "a palette (--palette or --color-rule palette); the colour "
                                                         "multiplier is used")});
    EXPECT_EQ(CompareImages(QImage(PrintedFile(run)), CorePicture(DefaultSettings(), ScreenMetrics{320, 200})), "");
}

TEST_F(RenderProgramTest, ListPalettesNamesTheBuiltInOnesAndEachDraws)
{
    const ChildRun run = Render({"--list-palettes"});
    ASSERT_TRUE(run.bFinished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList names = Lines(run.out);
    // The count is a lower bound, so further palettes can be added without a change here. Two
    // names are checked outright.
    EXPECT_GE(names.size(), 8);
    EXPECT_TRUE(names.contains(QStringLiteral("classic")));
    EXPECT_TRUE(names.contains(QStringLiteral("greys")));
    const QImage plain = CorePicture(DefaultSettings(), ScreenMetrics{160, 100});
    for (const QString& name : names) {
        // Each listed name is passed back just as it was printed and is also used as a file name,
        // so a listed palette has to work as an argument and contain no slash.
        const ChildRun draw = Render({"--no-profile", "--palette", name, "--screen", "160x100", "--output",
                                      Out() + QStringLiteral("/") + name + QStringLiteral(".bmp")});
        ASSERT_EQ(draw.exitCode, 0) << name.toStdString() << ": " << draw.err.toStdString();
        const QImage image(PrintedFile(draw));
        // Not the multiplier's picture, and the interior black.
        EXPECT_NE(CompareImages(image, plain), "") << name.toStdString();
        EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2) & 0xffffff, 0u) << name.toStdString();
    }
}

// A FIFO, a device or a link to one at the chosen path is refused before
// the picture is drawn, and stays what it was.
TEST_F(RenderProgramTest, OutputOntoSomethingNotARegularFileIsRefused)
{
    const QString fifo = Out() + QStringLiteral("/fifo.bmp");
    const QString device = Out() + QStringLiteral("/null.bmp");
    const QString link = Out() + QStringLiteral("/link.bmp");
    // The link's text is relative, so it is resolved from Out(), where the link lies, and leads to
    // the FIFO beside it. Opening a FIFO for writing normally waits for a reader, which is why the
    // refusal has to come before the file is opened that way.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    ASSERT_EQ(::symlink("fifo.bmp", QFile::encodeName(link).constData()), 0);
    QStringList targets{fifo, link};
    // Only root may make a device node, and only root could replace one.
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        targets << device;
    const QStringList before = FilesIn(Out());
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        const ChildRun run = Render({"--no-profile", "--screen", "64x48", "--output", target});
        ASSERT_TRUE(run.bFinished);
        EXPECT_EQ(run.exitCode, 1);
        // The message names the path as it was given: for the link that is the link itself, not
        // the FIFO behind it.
        EXPECT_EQ(run.err, QStringLiteral("zentavo-render: cannot write ") + target
                               + QStringLiteral(": not a regular file; nothing was written\n"));
        EXPECT_TRUE(run.out.isEmpty());
    }
    EXPECT_EQ(FilesIn(Out()), before);
    struct stat st;
    // lstat does not follow links, so it tells what stands at the path itself: a FIFO replaced by
    // a picture or by a link would fail here.
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    if (targets.size() == 3) {
        ASSERT_EQ(::lstat(QFile::encodeName(device).constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
}

TEST_F(RenderProgramTest, ControlCharactersInAnEchoedValueAreShownEscaped)
{
    const ChildRun run = Render({"--no-profile", "--x", "1\n2\t\x1b"});
    // The line feed, the tab and the escape character come out as the visible texts \n, \t and
    // \x1b, so the whole message stays on one line.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, QStringLiteral("zentavo-render: --x takes a number, not \"1\\n2\\t\\x1b\". See --help.\n"));
}

// The picture is complete and in place before the path is printed; a path
// that cannot be printed is still a failure of the run, told on stderr.
TEST_F(RenderProgramTest, APathThatCannotBePrintedFailsAndKeepsThePicture)
{
    // Writing to /dev/full always fails for want of space. With the descriptor closed there is
    // nothing to write to, and a file opened later can be given its number, since the lowest free
    // one is handed out.
    const ChildStdout targets[] = {{ChildStdout::File, QStringLiteral("/dev/full")}, {ChildStdout::Closed, {}}};
    for (const ChildStdout& target : targets) {
        SCOPED_TRACE(target.kind == ChildStdout::Closed ? "closed" : "/dev/full");
        // The folder starts empty for each target, so the count of files below belongs to this
        // round alone.
        QDir(Out()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Out()));
        const QString chosen = Out() + QStringLiteral("/chosen.bmp");
        // The two modes cover a file name chosen by the user and one chosen by the program.
        const QStringList modes[] = {{"--output", chosen}, {"--folder", Out()}};
        for (const QStringList& mode : modes) {
            SCOPED_TRACE(mode.first().toStdString());
            const ChildRun run = RunRender(QStringList{"--no-profile", "--screen", "64x48"} + mode, Work(), m_Env, target);
            ASSERT_TRUE(run.bFinished);
            EXPECT_EQ(run.exitCode, 1);
            const QStringList lines = Lines(run.err);
            ASSERT_EQ(lines.size(), 1) << run.err.toStdString();
            EXPECT_TRUE(lines.first().startsWith(QStringLiteral("zentavo-render: "))) << run.err.toStdString();
            // The picture's path still reaches the user, in the error line, although it could not
            // be printed where it belongs.
            EXPECT_TRUE(lines.first().contains(Out() + QStringLiteral("/"))) << run.err.toStdString();
        }
        const QStringList files = FilesIn(Out());
        // One picture for each mode: the failure to print must not take the finished file away
        // again. Each is then compared with the core's picture to show that it is complete.
        ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString();
        for (const QString& name : files) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(CompareImages(QImage(Out() + QLatin1Char('/') + name),
                                    CorePicture(DefaultSettings(), ScreenMetrics{64, 48})),
                      "");
        }
        EXPECT_TRUE(FilesIn(Work()).isEmpty());
    }
}

TEST_F(RenderProgramTest, TheProfileIsReadButNeverWritten)
{
    ASSERT_TRUE(QDir().mkpath(ProfileFolder()));
    // The size has letters after its number. In the profile it counts as 1.5, whereas the same
    // text after --size is a wrong command line.
    const QByteArray profile = "[Zentavo]\n"
                               "Type=1\n"
                               "Size=1.5abc\n"
                               "XPos=0.25\n"
                               "Constant=-0.7 + 0.27015i\n"
                               "Color=255\n";
    {
        // The inner block closes the file, and with that writes out its buffer, before the child
        // starts to read.
        QFile file(ProfilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(profile), profile.size());
    }

    const ChildRun run = Render({"--screen", "160x120", "--folder", Out()});
    ASSERT_TRUE(run.bFinished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Without --no-profile the type and constant come from the profile, which shows in the file
    // name too: the constant is written there with six decimals.
    const QString path = PrintedFile(run);
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("julia_(-0.700000+0.270150i)_")))
        << path.toStdString();

    FractalSettings expected = DefaultSettings();
    expected.Type = 1;
    expected.Size = 1.5;
    expected.XPos = 0.25;
    expected.Constant = CComplex(-0.7, 0.27015);
    expected.Color = 255;
    EXPECT_EQ(CompareImages(QImage(path), CorePicture(expected, ScreenMetrics{160, 120})), "");

    // Both the bytes and the folder's listing are checked: the profile was not written again, and
    // no lock or temporary file was left next to it.
    QFile file(ProfilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), profile);
    EXPECT_EQ(FilesIn(ProfileFolder()), QStringList{QStringLiteral("Zentavo.conf")});
}

// A profile that is there but cannot be read is worth one warning line; the
// picture is drawn from the defaults and the profile is left as it is.
TEST_F(RenderProgramTest, AProfileThatCannotBeReadGivesOneWarningLine)
{
    ASSERT_TRUE(QDir().mkpath(ProfileFolder()));
    for (const bool bFolder : {true, false}) {
        SCOPED_TRACE(bFolder ? "a folder in its place" : "a link to /proc/self/mem");
        // One call removes a folder and the other a link, so whichever the round before left
        // behind is gone before the next is made.
        QDir(ProfilePath()).removeRecursively();
        QFile::remove(ProfilePath());
        if (bFolder)
            ASSERT_TRUE(QDir().mkpath(ProfilePath()));
        else
            ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), ProfilePath()));
        const ChildRun run = Render({"--screen", "64x48", "--folder", Out()});
        ASSERT_TRUE(run.bFinished);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QStringList lines = Lines(run.err);
        ASSERT_EQ(lines.size(), 1) << run.err.toStdString();
        EXPECT_TRUE(lines.first().startsWith(QStringLiteral("zentavo-render: warning: "))) << run.err.toStdString();
        EXPECT_TRUE(lines.first().contains(ProfilePath())) << run.err.toStdString();
        const QString path = PrintedFile(run);
        EXPECT_EQ(CompareImages(QImage(path), CorePicture(DefaultSettings(), ScreenMetrics{64, 48})), "");
        QFile::remove(path);
        // The profile path must still be what this round made it, a folder or a link, and not a
        // new file written over it.
        EXPECT_EQ(QFileInfo(ProfilePath()).isDir(), bFolder);
        EXPECT_EQ(QFileInfo(ProfilePath()).isSymLink(), !bFolder);
    }
}

// A FIFO in the profile's place once made the program wait for ever, and a
// profile of a gigabyte ran it out of memory: both are told as a profile
// that cannot be read, the picture is drawn from the defaults, and the
// profile stays what it was.
TEST_F(RenderProgramTest, AProfileThatIsAFifoOrFarTooBigIsToldAndLeftAlone)
{
    ASSERT_TRUE(QDir().mkpath(ProfileFolder()));
    const QByteArray path = QFile::encodeName(ProfilePath());
    // The reason is the text expected in the brackets of the warning; the name decides which kind
    // of file is made.
    const struct {
        const char* name;
        QString reason;
    } cases[] = {{"a FIFO", QStringLiteral("it is not a regular file")},
                 {"a sparse file of 1070 MiB", QStringLiteral("it is larger than 1 MiB, far more than any profile")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(ProfilePath());
        if (std::string(c.name) == "a FIFO") {
            ASSERT_EQ(::mkfifo(path.constData(), 0666), 0);
        } else {
            QFile file(ProfilePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("[Zentavo]\nType=1\n");
            // Growing the file stores no data, so it takes hardly any room on the disk while it
            // reports 1070 * 1048576 bytes. The valid lines at its start would give a Julia
            // picture if they were used.
            ASSERT_TRUE(file.resize(qint64(1070) << 20));
        }
        // The process is started here and not through RunRender, so that this test can set its own
        // limit of 30 seconds.
        QProcess process;
        process.setProgram(QStringLiteral(ZENTAVO_RENDER_PATH));
        process.setArguments({"--screen", "64x48", "--folder", Out()});
        process.setWorkingDirectory(Work());
        process.setProcessEnvironment(m_Env);
        process.start();
        // A time-out: a program that waits again fails here instead.
        const bool finished = process.waitForFinished(30000);
        // A child that is still running is ended and waited for before the assertion leaves the
        // test, so it does not outlive it.
        if (!finished) {
            process.kill();
            process.waitForFinished();
        }
        ASSERT_TRUE(finished) << "still running after 30 s";
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
        EXPECT_EQ(err, QStringLiteral("zentavo-render: warning: the profile \"") + ProfilePath()
                           + QStringLiteral("\" cannot be read (") + c.reason
                           + QStringLiteral("); the defaults are used.\n"));
        const QStringList printed = Lines(QString::fromUtf8(process.readAllStandardOutput()));
        ASSERT_EQ(printed.size(), 1);
        // The default picture is expected, so Type=1 from the start of the big file must not have
        // been taken over.
        EXPECT_EQ(CompareImages(QImage(printed.first()), CorePicture(DefaultSettings(), ScreenMetrics{64, 48})), "");
        QFile::remove(printed.first());
        struct stat st;
        ASSERT_EQ(::lstat(path.constData(), &st), 0);
        if (std::string(c.name) == "a FIFO") {
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
        } else {
            EXPECT_EQ(st.st_size, qint64(1070) << 20);
        }
    }
}

// Memory that runs out while the profile is read, or later in what is done
// with what was read, is told: under every limit of its address space the
// program draws its picture (from the defaults, with a warning, when the
// profile could not be read) or ends with a line that says why, never by a
// signal without a word. The profile is as big as one may be, every line a
// key, and stays as it was.
TEST_F(RenderProgramTest, UnderEveryMemoryLimitTheRunEndsWithItsPictureOrAWord)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than any limit tried here";
#endif
    ASSERT_TRUE(QDir().mkpath(ProfileFolder()));
    QByteArray keys = "[Zentavo]\nType=1\n";
    // A line with a six-digit number, such as "k100000=v" and its line feed, takes 10 bytes. The
    // loop stops 16 bytes short of the limit, so its last line cannot push the profile over the
    // size that is still read.
    for (int k = 0; keys.size() < CQSettingsProfile::MAX_PROFILE_BYTES - 16; ++k)
        keys += 'k' + QByteArray::number(k) + "=v\n";
    {
        QFile file(ProfilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(keys), keys.size());
    }
    const QString tooLittle = QStringLiteral("zentavo-render: warning: the profile \"") + ProfilePath()
        + QStringLiteral("\" cannot be read (there is not enough memory to read it); the defaults are used.\n");

    constexpr rlim_t MIB = rlim_t(1) << 20;
    std::vector<rlim_t> limits;
    // From 40 to 320 MiB in steps of 4 makes 71 limits. Small steps matter because each one lets
    // the memory run out at a different point of the program.
    for (rlim_t limit = 40 * MIB; limit <= 320 * MIB; limit += 4 * MIB)
        limits.push_back(limit);
    int read = 0;
    int told = 0;
    // Up to six children run side by side, and the next group starts once these have been looked
    // at. The 71 limits take 12 groups, the last with five.
    constexpr std::size_t AT_ONCE = 6;
    for (std::size_t first = 0; first < limits.size(); first += AT_ONCE) {
        std::vector<std::unique_ptr<QProcess>> runs;
        for (std::size_t i = first; i < limits.size() && i < first + AT_ONCE; ++i) {
            auto process = std::make_unique<QProcess>();
            const rlim_t limit = limits[i];
            // The function runs in the child before the program is loaded, so the limit holds for
            // the child alone and stays in force in the program it becomes.
            process->setChildProcessModifier([limit] {
                const struct rlimit space = {limit, limit};
                ::setrlimit(RLIMIT_AS, &space);
            });
            process->setProgram(QStringLiteral(ZENTAVO_RENDER_PATH));
            process->setArguments({"--screen", "64x48", "--folder", Out()});
            process->setWorkingDirectory(Work());
            process->setProcessEnvironment(m_Env);
            process->start();
            // A QProcess can be neither copied nor moved, so the vector holds pointers to them.
            runs.push_back(std::move(process));
        }
        for (std::size_t k = 0; k < runs.size(); ++k) {
            QProcess& process = *runs[k];
            SCOPED_TRACE("address space of " + std::to_string(limits[first + k] / MIB) + " MiB");
            if (process.error() == QProcess::FailedToStart)
                continue;  // the system could not even start it there
            ASSERT_TRUE(process.waitForFinished(240000));
            const QString err = QString::fromUtf8(process.readAllStandardError());
            const QStringList printed = Lines(QString::fromUtf8(process.readAllStandardOutput()));
            // An end by a signal is the one outcome that is never accepted. The loop goes on
            // afterwards, so the other limits are still reported.
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "ended by a signal; it said: " << err.toStdString();
            if (process.exitStatus() != QProcess::NormalExit)
                continue;
            if (process.exitCode() != 0) {
                // Told by the program, or by the system's loader before it.
                EXPECT_EQ(Lines(err).size(), 1) << err.toStdString();
                EXPECT_TRUE(err.endsWith(QLatin1Char('\n'))) << err.toStdString();
                EXPECT_TRUE(printed.isEmpty());
                continue;
            }
            ASSERT_EQ(printed.size(), 1) << err.toStdString();
            // The picture is removed at once, and Out() must be empty at the end. A run that
            // failed but left a picture or part of one would be found there.
            QFile::remove(printed.first());
            // An empty error stream means that the profile was read under this limit. Otherwise
            // the one text allowed with exit code 0 is the warning about too little memory.
            if (err.isEmpty()) {
                ++read;
            } else {
                EXPECT_EQ(err, tooLittle);
                ++told;
            }
        }
    }
    // Both ways were taken: the limits reach from too little to enough.
    EXPECT_GT(read, 0);
    EXPECT_GT(told, 0);
    QFile file(ProfilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The comparison sits inside EXPECT_TRUE, so a failure prints a short line and not the
    // contents of both profiles.
    EXPECT_TRUE(file.readAll() == keys) << "the profile changed";
    EXPECT_EQ(FilesIn(Out()), QStringList());
}

TEST_F(RenderProgramTest, AMissingProfileIsNotCreated)
{
    // Not even the profile's folder exists here. A missing profile is the ordinary first start and
    // brings no warning, unlike one that is there and cannot be read.
    const ChildRun run = Render({"--screen", "64x48", "--folder", Out()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo(PrintedFile(run)).fileName().startsWith(QStringLiteral("mandelbrot_")));
    EXPECT_TRUE(FilesIn(m_Home.path() + QStringLiteral("/config")).isEmpty());
}

// --output through a link that leads nowhere a file can be made: refused
// with the system's reason, or as not a regular file, and the link stays
// as it was, nothing written. The last is what /dev/stdout is while the
// standard output is a pipe, as it is here.
TEST_F(RenderProgramTest, OutputThroughALinkThatCannotLeadToAFileIsRefused)
{
    struct LinkCase {
        const char* name;
        QString text;
        QString reason;
    };
    // The second link names itself, which the system reports as ELOOP. In the third, /proc/self is
    // the child's own entry, so the path leads to the pipe this test reads from.
    const LinkCase cases[] = {
        {"into a missing folder", QStringLiteral("missing/picture.bmp"), QString::fromLocal8Bit(std::strerror(ENOENT))},
        {"in a loop", QStringLiteral("link.bmp"), QString::fromLocal8Bit(std::strerror(ELOOP))},
        {"to the standard output, a pipe", QStringLiteral("/proc/self/fd/1"),
         QStringLiteral("not a regular file; nothing was written")},
    };
    const QString link = Out() + QStringLiteral("/link.bmp");
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing a link takes away the link and not its target, which frees the name for the
        // next case.
        QFile::remove(link);
        ASSERT_EQ(::symlink(QFile::encodeName(c.text).constData(), QFile::encodeName(link).constData()), 0);
        const ChildRun run = Render({"--no-profile", "--screen", "64x48", "--output", link});
        ASSERT_TRUE(run.bFinished);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(Lines(run.err).size(), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("zentavo-render: "))) << run.err.toStdString();
        // The message has to end with the link's path as given and the reason; the words between
        // the program's name and the path are left open.
        EXPECT_TRUE(run.err.endsWith(link + QStringLiteral(": ") + c.reason + QLatin1Char('\n')))
            << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        // readlink does not add a closing zero. The array starts as zeros and one byte is held
        // back, so the text always ends inside it.
        char text[256] = {};
        EXPECT_GT(::readlink(QFile::encodeName(link).constData(), text, sizeof text - 1), 0) << "no link any more";
        EXPECT_EQ(QString::fromLocal8Bit(text), c.text);
        EXPECT_EQ(FilesIn(Out()), QStringList{QStringLiteral("link.bmp")});
    }
}

// A link that names a file not made yet, in a folder that is there, gets
// that file, as the shell's ">" makes it; the link stays.
TEST_F(RenderProgramTest, OutputThroughALinkThatLeadsNowhereYetMakesItsFile)
{
    const QString link = Out() + QStringLiteral("/link.bmp");
    // The target is relative to the folder of the link, not to the current folder of the program.
    // The file therefore belongs in Out(), although the child runs in Work().
    ASSERT_EQ(::symlink("made.bmp", QFile::encodeName(link).constData()), 0);
    const ChildRun run = Render({"--no-profile", "--screen", "64x48", "--output", link});
    ASSERT_TRUE(run.bFinished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    const QString made = Out() + QStringLiteral("/made.bmp");
    // The extra brackets are needed because the preprocessor would take the comma inside the
    // braces for one between macro arguments.
    EXPECT_EQ(FilesIn(Out()), (QStringList{QStringLiteral("link.bmp"), QStringLiteral("made.bmp")}));
    EXPECT_EQ(CompareImages(QImage(made), CorePicture(DefaultSettings(), ScreenMetrics{64, 48})), "");
}

// A file its user may not write is refused, as the shell's ">" refuses it,
// though the folder would let a new file take its place. Root may replace
// it, so as root the program runs as an ordinary user.
TEST_F(RenderProgramTest, AWriteProtectedOutputIsRefusedForItsUser)
{
    const QString target = Out() + QStringLiteral("/protected.bmp");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // The ordinary user the program may run as has to pass through the home folder and write into
    // Out(). With both open to everyone, the protection of the file itself is the only thing left
    // to refuse the write.
    const QFileDevice::Permissions everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(m_Home.path(), everyone));
    ASSERT_TRUE(QFile::setPermissions(Out(), everyone));
    const QStringList options{"--no-profile", "--screen", "64x48", "--output", target};

    QProcess process;
    // Root passes over file permissions, so as root the test starts the program through setpriv
    // with another user and group and without further groups.
    if (::geteuid() == 0) {
        process.setProgram(QStringLiteral("setpriv"));
        process.setArguments(QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", ZENTAVO_RENDER_PATH}
                             + options);
    } else {
        process.setProgram(QStringLiteral(ZENTAVO_RENDER_PATH));
        process.setArguments(options);
    }
    process.setWorkingDirectory(Out());
    process.setProcessEnvironment(m_Env);
    process.start();
    ASSERT_TRUE(process.waitForFinished(240000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 1) << err.toStdString();
    EXPECT_EQ(Lines(err).size(), 1) << err.toStdString();
    // The reason has to be the system's own text for a denied permission, after the path as it was
    // given.
    EXPECT_TRUE(err.endsWith(target + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EACCES))
                             + QLatin1Char('\n')))
        << err.toStdString();
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The old contents and the folder's single entry show that the file was neither emptied nor
    // replaced.
    EXPECT_EQ(file.readAll(), QByteArray("old"));
    EXPECT_EQ(FilesIn(Out()), QStringList{QStringLiteral("protected.bmp")});
}

TEST_F(RenderProgramTest, ACommaDecimalLocaleGivesTheSamePicture)
{
    ASSERT_TRUE(QDir().mkpath(ProfileFolder()));
    {
        QFile file(ProfilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The profile and the options both carry numbers with a decimal point, so both ways of
        // reading are tried. Reading by the rules of a comma locale would stop at the point and
        // make 2 out of 2.5.
        file.write("[Zentavo]\nType=1\nXPos=0.125\nBound=2.5\n");
    }
    const QStringList options{"--x", "-0.25", "--size", "1.75", "--constant", "0.285 + 0.01i", "--screen", "240x180"};

    const QString plain = Out() + QStringLiteral("/c.bmp");
    const ChildRun inC = Render(options + QStringList{"--output", plain});
    ASSERT_EQ(inC.exitCode, 0) << inC.err.toStdString();

    QProcessEnvironment german = m_Env;
    // LC_ALL goes before the other locale variables, so the child gets this locale whatever the
    // test's own environment says.
    german.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    german.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    const QString comma = Out() + QStringLiteral("/de.bmp");
    const ChildRun inGerman = RunRender(options + QStringList{"--output", comma}, Work(), german);
    ASSERT_EQ(inGerman.exitCode, 0) << inGerman.err.toStdString();
    EXPECT_TRUE(inGerman.err.isEmpty()) << inGerman.err.toStdString();

    QFile a(plain);
    QFile b(comma);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    // The files are compared byte for byte, and the one made under the comma locale is then held
    // against the core as well.
    EXPECT_EQ(a.readAll(), b.readAll());

    // Type and Bound come from the profile. XPos is in both places, 0.125 there and -0.25 on the
    // command line, and the option wins.
    FractalSettings expected = DefaultSettings();
    expected.Type = 1;
    expected.XPos = -0.25;
    expected.Size = 1.75;
    expected.Bound = 2.5;
    expected.Constant = CComplex(0.285, 0.01);
    EXPECT_EQ(CompareImages(QImage(comma), CorePicture(expected, ScreenMetrics{240, 180})), "");

    // A value with a decimal comma is no number, whatever the locale.
    const ChildRun refused = RunRender({"--size", "1,75", "--output", comma + QStringLiteral("2")}, Work(), german);
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_EQ(Lines(refused.err).size(), 1);
}

TEST_F(RenderProgramTest, HelpListsTheOptions)
{
    // The options are looked up by name only, so the wording of the help can change freely. Asking
    // for help draws nothing, so the current folder stays empty.
    const ChildRun run = Render({"--help"});
    ASSERT_EQ(run.exitCode, 0);
    for (const char* name : {"--type", "--size", "--bound", "--constant", "--function", "--color", "--screen",
                             "--bits", "--output", "--folder", "--no-profile", "--check"})
        EXPECT_TRUE(run.out.contains(QLatin1String(name))) << name;
    EXPECT_TRUE(FilesIn(Work()).isEmpty());
}

} // namespace
