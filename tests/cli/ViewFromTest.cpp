// zentavo-render --view-from, run as a program: a picture drawn again from
// its own PNG image (or from its text in a file) is the same file byte for
// byte, whatever the profile holds; the options go over the view; and a
// file that holds no usable view is told with its name, and its line.
#include <gtest/gtest.h>

#include <QImage>
#include <QSet>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A line feed, a backslash and a byte that is no UTF-8 (Latin-1 "é"); the
// formula is carried, not compiled, by the non-generic kinds.
const std::string FORMULA = "z = z * z + c\n\\\xe9";

// The deep view: a size below the profile's six decimals, a centre of 14
// digits at a point of the Mandelbrot set's edge where it branches at every scale.
const std::vector<std::string> DEEP_VIEW = {"--type", "0", "--x", "-0.10109636384562", "--y", "0.95628651080914",
                                            "--size", "1.2345678901234567e-7", "--function", FORMULA,
                                            "--screen", "160x120"};

// Written out by hand: the size's shortest form is ...566e-07 (the double
// nearest 1.2345678901234567e-7 lies at 1.23456789012345657957...e-7), the
// default bound, constant and colour (0x1F0000) in the profile's forms, the
// formula's three odd bytes escaped.
const char* const DEEP_TEXT =
    "Type=0\nXPos=-0.10109636384562\nYPos=0.95628651080914\nSize=1.2345678901234566e-07\nBound=2\n"
    "Constant=0.000000 + 0.000000i\nFunction=z = z * z + c\\n\\\\\\xE9\nColor=2031616\nScreen=160x120\n";

// A profile in which every key of the view says something else.
const char* const OTHER_PROFILE = "[Zentavo]\nType=3\nXPos=1.5\nYPos=-1.5\nSize=3.000000\nBound=5.000000\n"
                                  "Function=z = z * c\nConstant=0.3 - 0.5i\nColor=255\n";

class ViewFromTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_Dir.Path().empty()); }

    std::string File(const std::string& name) const { return m_Dir.File(name); }

    RawRun Render(const std::vector<std::string>& args) { return RunRaw(args, m_Dir.Path()); }

    void WriteProfile(const std::string& text)
    {
        const std::string folder = File("Local AppWizard-Generated Applications");
        std::filesystem::create_directories(folder);
        Write(folder + "/Zentavo.conf", text);
    }

    // The deep view drawn from the options alone, as first.png.
    void DrawTheDeepView()
    {
        std::vector<std::string> args = {"--no-profile"};
        args.insert(args.end(), DEEP_VIEW.begin(), DEEP_VIEW.end());
        args.insert(args.end(), {"--output", "first.png"});
        const RawRun run = Render(args);
        ASSERT_EQ(run.status, 0) << run.err;
    }

    CTempDir m_Dir;
};

TEST_F(ViewFromTest, APictureDrawnAgainFromItsOwnPngIsTheSameFile)
{
    DrawTheDeepView();
    const std::string first = Bytes(File("first.png"));
    const QImage image(QString::fromStdString(File("first.png")), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.text(QStringLiteral("Zentavo")).toStdString(), DEEP_TEXT);
    // A picture with something in it, so that a wrong centre would show.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 10);

    // Over a profile that differs in every key, and over the defaults.
    WriteProfile(OTHER_PROFILE);
    const RawRun again = Render({"--view-from", "first.png", "--output", "second.png"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "second.png\n");
    EXPECT_EQ(Bytes(File("second.png")), first);
    const RawRun defaults = Render({"--no-profile", "--view-from", "second.png", "--output", "third.png"});
    ASSERT_EQ(defaults.status, 0) << defaults.err;
    EXPECT_EQ(Bytes(File("third.png")), first);

    // The same text in a file of its own.
    Write(File("view.txt"), DEEP_TEXT);
    const RawRun fromText = Render({"--view-from", "view.txt", "--output", "fourth.png"});
    ASSERT_EQ(fromText.status, 0) << fromText.err;
    EXPECT_EQ(Bytes(File("fourth.png")), first);
}

TEST_F(ViewFromTest, OptionsGoOverTheViewAndTheViewOverTheProfile)
{
    DrawTheDeepView();
    WriteProfile(OTHER_PROFILE);
    const RawRun over = Render({"--view-from", "first.png", "--size", "0.5", "--screen", "64x48", "--type", "julia",
                                "--output", "over.png"});
    ASSERT_EQ(over.status, 0) << over.err;

    // The same picture from the options alone: the view's centre and
    // formula, the options' size, screen and kind, and for the keys neither
    // gives, the view's (the defaults), not the profile's.
    std::vector<std::string> args = {"--no-profile"};
    args.insert(args.end(), DEEP_VIEW.begin(), DEEP_VIEW.end());
    args.insert(args.end(), {"--size", "0.5", "--screen", "64x48", "--type", "julia", "--output", "direct.png"});
    const RawRun direct = Render(args);
    ASSERT_EQ(direct.status, 0) << direct.err;
    EXPECT_EQ(Bytes(File("over.png")), Bytes(File("direct.png")));

    // A text with only some keys leaves the others to the profile.
    Write(File("part.txt"), "Size=0.25\r\nScreen=40x30\r\n");
    const RawRun part = Render({"--view-from", "part.txt", "--output", "part.png"});
    ASSERT_EQ(part.status, 0) << part.err;
    const QImage image(QString::fromStdString(File("part.png")), "PNG");
    EXPECT_EQ(image.text(QStringLiteral("Zentavo")).toStdString(),
              "Type=3\nXPos=1.5\nYPos=-1.5\nSize=0.25\nBound=5\nConstant=0.300000 -0.500000i\n"
              "Function=z = z * c\nColor=255\nScreen=40x30\n");
}

// A poster of square pixels, not the screen's shape, whose own view names
// its grid after the screen's line.
TEST_F(ViewFromTest, APosterDrawnAgainFromItsOwnPngIsTheSamePoster)
{
    // The deep view's screen (its last two words) is the view file's to give.
    std::vector<std::string> args = {"--no-profile"};
    args.insert(args.end(), DEEP_VIEW.begin(), DEEP_VIEW.end() - 2);
    args.insert(args.end(), {"--width", "300", "--height", "77", "--pixels", "square", "--output", "poster.png"});
    const RawRun first = Render(args);
    ASSERT_EQ(first.status, 0) << first.err;
    const QImage image(QString::fromStdString(File("poster.png")), "PNG");
    ASSERT_EQ(image.size(), QSize(300, 77));
    std::string deepText = DEEP_TEXT;
    deepText.replace(deepText.find("Screen=160x120"), 14, "Screen=1920x1080");
    EXPECT_EQ(image.text(QStringLiteral("Zentavo")).toStdString(), deepText + "Width=300\nHeight=77\nPixels=square\n");

    WriteProfile(OTHER_PROFILE);
    const RawRun again = Render({"--view-from", "poster.png", "--output", "again.png"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(Bytes(File("again.png")), Bytes(File("poster.png")));

    // The options' grid is taken whole over the view's: --screen draws the
    // screen's picture, whose text has no poster keys, and --width and
    // --height draw with their own --pixels (stretched without it).
    const RawRun screen = Render({"--view-from", "poster.png", "--screen", "160x120", "--output", "screen.png"});
    ASSERT_EQ(screen.status, 0) << screen.err;
    DrawTheDeepView();
    EXPECT_EQ(Bytes(File("screen.png")), Bytes(File("first.png")));
    const RawRun wider = Render({"--view-from", "poster.png", "--width", "150", "--height", "77", "--output",
                                 "wider.png"});
    ASSERT_EQ(wider.status, 0) << wider.err;
    const QImage widerImage(QString::fromStdString(File("wider.png")), "PNG");
    EXPECT_EQ(widerImage.size(), QSize(150, 77));
    EXPECT_EQ(widerImage.text(QStringLiteral("Zentavo")).toStdString(),
              deepText + "Width=150\nHeight=77\nPixels=stretched\n");
}

struct BadViewCase {
    const char* name;
    const char* file;
    std::string bytes;  // written to `file` unless empty
    std::string err;
};

void PrintTo(const BadViewCase& c, std::ostream* out)
{
    *out << c.name;
}

const std::string PNG_HEAD("\x89PNG\r\n\x1a\n", 8);

const BadViewCase BAD_VIEW_CASES[] = {
    {"Missing", "gone.png", "",
     "zentavo-render: --view-from \"gone.png\": it cannot be opened (No such file or directory).\n"},
    {"Folder", "folder", "", "zentavo-render: --view-from \"folder\": it is a folder, not a file.\n"},
    {"RepeatedKey", "twice.txt", "Size=1\nSize=2\n",
     "zentavo-render: --view-from \"twice.txt\": line 2: the key \"Size\" is given twice (first on line 1).\n"},
    {"UnknownKey", "later.txt", "Type=1\nLaterKey=1000\n",
     "zentavo-render: --view-from \"later.txt\": line 2: the key \"LaterKey\" is not one this program knows.\n"},
    {"FormulaLineThatIsNoKey", "raw.txt", "Function=x\nType=3\nz\n",
     "zentavo-render: --view-from \"raw.txt\": line 3: no \"=\" in \"z\"; each line is Key=value.\n"},
    {"Empty", "empty.txt", "\n", "zentavo-render: --view-from \"empty.txt\": line 1: no \"=\" in \"\"; each line is Key=value.\n"},
    {"NotUtf8Name", "name\xff.txt", "Type=9\n",
     "zentavo-render: --view-from \"name\xff.txt\": line 1: Type takes a fractal kind, 0 to 3, not \"9\".\n"},
    {"PosterWithoutHeight", "half.txt", "Size=1\nWidth=300\n",
     "zentavo-render: --view-from \"half.txt\": line 2: Width comes with Height: a picture of its own size gives "
     "both.\n"},
    {"PosterOfNoPixels", "none.txt", "Width=300\nHeight=0\n",
     "zentavo-render: --view-from \"none.txt\": line 2: Height takes a whole number from 1 to 2147483647, not "
     "\"0\".\n"},
    {"PngCutShort", "cut.png", PNG_HEAD + std::string("\0\0\0\x0dIHDR", 8),
     "zentavo-render: --view-from \"cut.png\": the PNG image ends inside a chunk.\n"},
};

class ViewFromRefusal : public ViewFromTest, public ::testing::WithParamInterface<BadViewCase> {};

TEST_P(ViewFromRefusal, TellsTheFileAndExitsWith2WritingNothing)
{
    if (std::string(GetParam().file) == "folder")
        std::filesystem::create_directory(File("folder"));
    if (!GetParam().bytes.empty())
        Write(File(GetParam().file), GetParam().bytes);
    const auto before = std::distance(std::filesystem::directory_iterator(m_Dir.Path()), {});
    const RawRun run = Render({"--no-profile", "--view-from", GetParam().file, "--output", "never.png"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, GetParam().err);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_Dir.Path()), {}), before);
}

INSTANTIATE_TEST_SUITE_P(Files, ViewFromRefusal, ::testing::ValuesIn(BAD_VIEW_CASES),
                         [](const ::testing::TestParamInfo<BadViewCase>& info) { return info.param.name; });

TEST_F(ViewFromTest, APngWithoutTheViewAndADamagedViewAreTold)
{
    // A PNG image of another program: no view text.
    QImage plain(4, 4, QImage::Format_RGB32);
    plain.fill(Qt::red);
    ASSERT_TRUE(plain.save(QString::fromStdString(File("other.png")), "PNG"));
    const RawRun other = Render({"--no-profile", "--view-from", "other.png", "--output", "never.png"});
    EXPECT_EQ(other.status, 2);
    EXPECT_EQ(other.err, "zentavo-render: --view-from \"other.png\": the PNG image holds no \"Zentavo\" text.\n");

    // A view text with a line that is no view's: the line is told.
    QImage written(4, 4, QImage::Format_RGB32);
    written.fill(Qt::blue);
    written.setText(QStringLiteral("Zentavo"), QStringLiteral("Type=1\nType=2\n"));
    ASSERT_TRUE(written.save(QString::fromStdString(File("twice.png")), "PNG"));
    const RawRun twice = Render({"--no-profile", "--view-from", "twice.png", "--output", "never.png"});
    EXPECT_EQ(twice.status, 2);
    EXPECT_EQ(twice.err, "zentavo-render: --view-from \"twice.png\": its \"Zentavo\" text's line 2: the key \"Type\" "
                         "is given twice (first on line 1).\n");

    // One byte of the view changed: the check sum tells.
    DrawTheDeepView();
    std::string bytes = Bytes(File("first.png"));
    const std::size_t at = bytes.find("Screen=160x120");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 7] = '9';
    Write(File("changed.png"), bytes);
    const RawRun changed = Render({"--no-profile", "--view-from", "changed.png", "--output", "never.png"});
    EXPECT_EQ(changed.status, 2);
    EXPECT_EQ(changed.err, "zentavo-render: --view-from \"changed.png\": the PNG image's \"Zentavo\" text is damaged "
                           "(its check sum is wrong).\n");
    EXPECT_FALSE(std::filesystem::exists(File("never.png")));
}

}  // namespace
