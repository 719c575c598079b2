// zentavo-render's colour options run as a program: smooth colouring and
// anti-aliasing, what the view text says of them, and a picture drawn
// again from its PNG image byte for byte, with a built-in palette and with
// one from a file.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "colour/Palette.h"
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

class ColourCliTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_Dir.Path().empty()); }
    std::string File(const std::string& name) const { return m_Dir.File(name); }
    RawRun Render(std::vector<std::string> args)
    {
        args.insert(args.begin(), "--no-profile");
        return RunRaw(args, m_Dir.Path());
    }
    QImage Image(const std::string& name) const { return QImage(QString::fromStdString(File(name)), "PNG"); }
    CTempDir m_Dir;
};

double Linear(int channel)
{
    return LinearFromSrgb(static_cast<uint8_t>(channel));
}

} // namespace

// --supersample 2 against the picture for the screen twice as large: pixel
// (k, r) is the linear-light mean of its pixels (2k..2k+1, 2r..2r+1); where
// that picture has an odd count of columns or rows, the last pixel is the
// mean of the samples it has. With the multiplier and with a palette.
TEST_F(ColourCliTest, TwoByTwoIsTheLinearMeanOfThePictureForTheScreenTwiceAsLarge)
{
    const std::vector<std::vector<std::string>> rules = {{}, {"--palette", "fire", "--smooth", "on", "--density", "0.3"}};
    for (const auto& rule : rules) {
        for (const char* size : {"2", "1.5"}) {
            std::vector<std::string> view = {"-x", "-0.5", "--size", size};
            view.insert(view.end(), rule.begin(), rule.end());
            std::vector<std::string> fine = view;
            fine.insert(fine.end(), {"--screen", "122x82", "--output", "fine.png"});
            std::vector<std::string> coarse = view;
            coarse.insert(coarse.end(), {"--screen", "61x41", "--supersample", "2", "--output", "coarse.png"});
            const RawRun a = Render(fine);
            ASSERT_EQ(a.status, 0) << a.err;
            const RawRun b = Render(coarse);
            ASSERT_EQ(b.status, 0) << b.err;
            const QImage samples = Image("fine.png");
            const QImage pixels = Image("coarse.png");
            ASSERT_FALSE(samples.isNull());
            ASSERT_EQ(pixels.width(), (samples.width() + 1) / 2);
            ASSERT_EQ(pixels.height(), (samples.height() + 1) / 2);
            for (int r = 0; r < pixels.height(); ++r) {
                for (int k = 0; k < pixels.width(); ++k) {
                    double sum[3] = {0, 0, 0};
                    int n = 0;
                    for (int y = 2 * r; y < std::min(2 * r + 2, samples.height()); ++y) {
                        for (int x = 2 * k; x < std::min(2 * k + 2, samples.width()); ++x) {
                            const QRgb c = samples.pixel(x, y);
                            sum[0] += Linear(qRed(c));
                            sum[1] += Linear(qGreen(c));
                            sum[2] += Linear(qBlue(c));
                            ++n;
                        }
                    }
                    const QRgb want = qRgb(SrgbFromLinear(sum[0] / n), SrgbFromLinear(sum[1] / n), SrgbFromLinear(sum[2] / n));
                    ASSERT_EQ(pixels.pixel(k, r) & 0xFFFFFFu, want & 0xFFFFFFu) << size << " pixel " << k << ", " << r;
                }
            }
        }
    }
}

// The factor 1 is no anti-aliasing: the same file as without the option.
TEST_F(ColourCliTest, SupersampleOneIsThePictureWithoutIt)
{
    ASSERT_EQ(Render({"--screen", "80x60", "--palette", "ocean", "--output", "a.png"}).status, 0);
    ASSERT_EQ(Render({"--screen", "80x60", "--palette", "ocean", "--supersample", "1", "--output", "b.png"}).status, 0);
    ASSERT_EQ(Render({"--screen", "80x60", "--output", "c.bmp"}).status, 0);
    ASSERT_EQ(Render({"--screen", "80x60", "--supersample", "1", "--smooth", "off", "--palette", "ocean",
                      "--color-rule", "palette", "--output", "d.png"}).status, 0);
    EXPECT_EQ(Bytes(File("a.png")), Bytes(File("b.png")));
    EXPECT_EQ(Bytes(File("a.png")), Bytes(File("d.png")));
    ASSERT_EQ(Render({"--screen", "80x60", "--supersample", "1", "--output", "e.bmp"}).status, 0);
    EXPECT_EQ(Bytes(File("c.bmp")), Bytes(File("e.bmp")));
}

// The view text carries every colour setting; --view-from on the PNG
// draws it again byte for byte, with a built-in palette (by its name) and
// with a palette from a file (as its stops), on a screen and as a poster.
TEST_F(ColourCliTest, TheViewTextCarriesTheColourAndDrawsThePictureAgain)
{
    struct Case {
        std::vector<std::string> args;
        std::string colourText;  // the view text's lines after the screen's
    };
    const std::vector<Case> cases = {
        {{"--screen", "96x64", "--palette", "fire", "--density", "0.25", "--offset", "1.5", "--log", "on", "--smooth", "on",
             "--interior", "0x102030", "--supersample", "3"},
            "ColorRule=palette\nPalette=fire\nDensity=0.25\nOffset=1.5\nLogScale=on\nSmooth=on\nInterior=1056816\n"
            "Supersample=3\n"},
        {{"--screen", "96x64", "--palette", "three.gpl", "--smooth", "on"},
            "ColorRule=palette\nPalette=#ff0000 #008000 #1020ff\nDensity=1\nOffset=0\nLogScale=off\nSmooth=on\n"
            "Interior=0\n"},
        {{"--screen", "96x64", "--supersample", "2"}, "Supersample=2\n"},
        {{"--palette", "three.gpl", "--supersample", "2", "--width", "90", "--height", "50"},
            "Width=90\nHeight=50\nPixels=stretched\nColorRule=palette\nPalette=#ff0000 #008000 #1020ff\nDensity=1\n"
            "Offset=0\nLogScale=off\nSmooth=off\nInterior=0\nSupersample=2\n"},
    };
    for (const Case& c : cases) {
        Write(File("three.gpl"), "GIMP Palette\nName: Three\n255 0 0 r\n0 128 0 g\n16 32 255 b\n");
        std::vector<std::string> args = {"-x", "-0.7", "--size", "1.2"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--output", "first.png"});
        const RawRun first = Render(args);
        ASSERT_EQ(first.status, 0) << first.err;
        const std::string text = Image("first.png").text(QStringLiteral("Zentavo")).toStdString();
        const std::size_t at = text.find("\nScreen=");
        ASSERT_NE(at, std::string::npos) << text;
        EXPECT_EQ(text.substr(text.find('\n', at + 1) + 1), c.colourText);
        // Without the palette file any more: the stops are in the text.
        std::remove(File("three.gpl").c_str());
        const RawRun again = Render({"--view-from", "first.png", "--output", "again.png"});
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(Bytes(File("again.png")), Bytes(File("first.png"))) << c.colourText;
        // An option still goes over the view's colour.
        const RawRun parts = Render({"--view-from", "first.png", "--color-rule", "parts", "--supersample", "1",
                                     "--output", "parts.png"});
        ASSERT_EQ(parts.status, 0) << parts.err;
        const std::string partsText = Image("parts.png").text(QStringLiteral("Zentavo")).toStdString();
        EXPECT_EQ(partsText.find("Palette"), std::string::npos) << partsText;
        EXPECT_EQ(partsText.find("Supersample"), std::string::npos) << partsText;
    }
}

// A picture whose fractions are all 0 says why, once, and is drawn.
TEST_F(ColourCliTest, SmoothWithoutFractionsSaysWhyOnce)
{
    struct Case {
        std::vector<std::string> args;
        bool told;
    };
    const std::vector<Case> cases = {
        {{"--type", "2", "--function", "z = z * z * z + c"}, true},
        {{"--bound", "0"}, true},
        {{"--bound", "-3"}, true},
        {{"--type", "2", "--function", "z = z*z + c"}, false},
        {{"--type", "1"}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--screen", "40x30", "--palette", "greys", "--smooth", "on", "--output", "s.png"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RawRun run = Render(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::size_t first = run.err.find("smooth colouring");
        EXPECT_EQ(first != std::string::npos, c.told) << run.err;
        if (first != std::string::npos) {
            EXPECT_EQ(run.err.find("smooth colouring", first + 1), std::string::npos) << run.err;
        }
    }
    // Without a palette --smooth colours nothing, and says so.
    const RawRun alone = Render({"--screen", "40x30", "--smooth", "on", "--output", "t.png"});
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_NE(alone.err.find("--smooth"), std::string::npos) << alone.err;
}

struct BadOption {
    const char* name;
    std::vector<std::string> args;
    std::string message;
};

class ColourCliRefusal : public ::testing::TestWithParam<BadOption> {};

TEST_P(ColourCliRefusal, TellsTheOptionAndExitsWith2)
{
    CTempDir dir;
    std::vector<std::string> args = {"--no-profile", "--output", "x.png"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const RawRun run = RunRaw(args, dir.Path());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_FALSE(std::ifstream(dir.File("x.png")).good());
}

INSTANTIATE_TEST_SUITE_P(Options, ColourCliRefusal,
    ::testing::Values(BadOption{"SupersampleZero", {"--supersample", "0"}, "--supersample takes a whole number from 1 to 4, not \"0\""},
        BadOption{"SupersampleFive", {"--supersample", "5"}, "--supersample takes a whole number from 1 to 4, not \"5\""},
        BadOption{"SupersampleWithALetter", {"--supersample", "2x"}, "--supersample takes a whole number from 1 to 4, not \"2x\""},
        BadOption{"SupersampleWithPlus", {"--supersample", "+2"}, "--supersample takes a whole number from 1 to 4, not \"+2\""},
        BadOption{"SmoothWord", {"--smooth", "yes"}, "--smooth takes on or off, not \"yes\""},
        BadOption{"SupersampledPosterPastAPng", {"--supersample", "4", "--width", "1000000000", "--height", "10"},
            "--supersample 4 would draw more than 2147483647 samples a side"}),
    [](const ::testing::TestParamInfo<BadOption>& info) { return std::string(info.param.name); });

// The profile's colour is the window's, and zentavo-render draws with it
// as with the rest of the profile: the same file as with the options.
TEST_F(ColourCliTest, TheProfilesColourIsTaken)
{
    const std::string folder = File("Local AppWizard-Generated Applications");
    std::filesystem::create_directories(folder);
    Write(folder + "/Zentavo.conf", "[Zentavo]\nColorRule=1\nPalette=ocean\nDensity=0.5\nSmooth=1\nSupersample=2\n");
    const RawRun profile = RunRaw({"--screen", "64x48", "--output", "profile.png"}, m_Dir.Path());
    ASSERT_EQ(profile.status, 0) << profile.err;
    const RawRun options = Render({"--screen", "64x48", "--palette", "ocean", "--density", "0.5", "--smooth", "on",
        "--supersample", "2", "--output", "options.png"});
    ASSERT_EQ(options.status, 0) << options.err;
    EXPECT_EQ(Bytes(File("profile.png")), Bytes(File("options.png")));
    const RawRun parts = Render({"--screen", "64x48", "--output", "parts.png"});
    ASSERT_EQ(parts.status, 0) << parts.err;
    EXPECT_NE(Bytes(File("profile.png")), Bytes(File("parts.png")));
}
