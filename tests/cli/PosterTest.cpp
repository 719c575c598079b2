// zentavo-render drawing a picture of its own size (--width, --height,
// --pixels): the sizes its files say, the pixels of the mapping, the
// bitmap too large for its format refused before anything is written, the
// options that do not go together, and the screen's picture as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "tests/support/PngCheck.h"

namespace {

// Runs zentavo-render with sides of its own and compares the files with pictures worked out in the
// test. ExpectedPoster iterates the promised points for the poster tests, the screen test builds a
// whole bitmap by hand, and the two 32-bit readers take the sides straight from the file headers,
// so a wrong header is not hidden by an image decoder. Refused runs are checked by exit code, by a
// single error line and by the absence of the output.
class PosterTest : public RenderHomeTest {
protected:
    // An unreadable file gives an empty array; callers check the size before they index into it,
    // or compare the content.
    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Needs four bytes from `at` on. The cast to uint8_t keeps a byte of 0x80 or more from being
// sign-extended over the ones already gathered. The bytes 00 00 01 4D give 333.
uint32_t BigEndian32(const QByteArray& bytes, int at)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | static_cast<uint8_t>(bytes.at(at + i));
    return value;
}

// Starts at the last byte, which is the most significant: 2D 01 00 00 gives 301.
uint32_t LittleEndian32(const QByteArray& bytes, int at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes.at(at + i));
    return value;
}

// The picture the option promises, point by point: pixel (k, r) at
// x - w + k * (2 * size / W), y - size + r * (2 * size / H), the top row
// first; w is the size when stretched, size * W / H for square pixels,
// whose step across is the step down.
QImage ExpectedPoster(const FractalSettings& settings, int width, int height, bool square)
{
    auto fractal = std::make_unique<CFractal>();
    DefineIteratorVariables(fractal->m_Engine);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns an
    // image.
    EXPECT_EQ(ConfigureFractal(*fractal, settings), ERR_NONE);
    const double size = settings.Size;
    // For 5x19 square pixels at size 1.3 the step is 2.6 / 19, about 0.137, both ways, and half
    // the width is 1.3 * 5 / 19, about 0.342; stretched, the five columns would span the full 2.6.
    const double down = 2.0 * size / height;
    const double across = square ? down : 2.0 * size / width;
    const double halfWidth = square ? size * (static_cast<double>(width) / height) : size;
    QImage image(width, height, QImage::Format_RGB32);
    for (int r = 0; r < height; ++r) {
        for (int k = 0; k < width; ++k) {
            // Each point is computed from its index and not by adding the step again and again, so
            // rounding does not pile up across a wide picture. The screen's grid further down is
            // added up, and the two must not be exchanged.
            const CComplex point(settings.XPos - halfWidth + static_cast<double>(k) * across,
                                 settings.YPos - size + static_cast<double>(r) * down);
            const uint32_t c = ColorForCount(fractal->Iterate(point), settings.Color);
            // Red is the lowest byte of the colour value.
            image.setPixel(k, r, qRgb(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff));
        }
    }
    return image;
}

TEST_F(PosterTest, TheFileHasExactlyTheColumnsAndRowsAndThePixelsOfTheMapping)
{
    const struct {
        const char* name;
        int width;
        int height;
        const char* format;
        int bits;
        bool square;
    } cases[] = {
        {"OnePixelBitmap", 1, 1, "bmp", 24, false},
        {"PaddedBitmap", 7, 3, "bmp", 24, false},
        {"TallSquareBitmap", 5, 19, "bmp", 32, true},
        {"WideBitmap", 301, 2, "bmp", 32, false},
        {"OnePixelPng", 1, 1, "png", 32, false},
        {"WidePng", 333, 2, "png", 32, false},
        {"WideSquarePng", 91, 13, "png", 32, true},
        {"TallPng", 2, 301, "png", 32, false},
    };
    FractalSettings settings = DefaultSettings();
    settings.XPos = -0.6;
    settings.YPos = 0.1;
    settings.Size = 1.3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The name has no extension, so --format alone decides what is written.
        const QString file = Out(QString::fromLatin1(c.name));
        QStringList args{"--no-profile", "--x", "-0.6", "--y", "0.1", "--size", "1.3", "--width",
                         QString::number(c.width), "--height", QString::number(c.height), "--format", c.format,
                         "--bits", QString::number(c.bits), "--output", file};
        if (c.square)
            args += QStringList{"--pixels", "square"};
        const ChildRun run = Render(args);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QByteArray bytes = Bytes(file);
        if (QLatin1String(c.format) == QLatin1String("png")) {
            // The signature takes 8 bytes, the first chunk's length 4 and its name 4; the width
            // then stands at 16 and the height at 20, which makes 24 bytes the least that can be
            // read here.
            ASSERT_GE(bytes.size(), 24);
            EXPECT_EQ(bytes.mid(12, 4), QByteArray("IHDR"));
            EXPECT_EQ(BigEndian32(bytes, 16), static_cast<uint32_t>(c.width));
            EXPECT_EQ(BigEndian32(bytes, 20), static_cast<uint32_t>(c.height));
            EXPECT_EQ(PngCheckProblem(file.toStdString()), "");
        } else {
            // A file header of 14 bytes and an info header of 40 come before the pixels.
            ASSERT_GE(bytes.size(), 54);
            // Rows are padded to a multiple of four bytes: 7 pixels at 24 bits are 21 bytes, (21 +
            // 3) / 4 * 4 = 24, and a single pixel takes 4.
            const uint32_t rowBytes = (static_cast<uint32_t>(c.width) * c.bits / 8 + 3) / 4 * 4;
            EXPECT_EQ(LittleEndian32(bytes, 18), static_cast<uint32_t>(c.width));
            // A positive height also says that the rows are stored from the bottom up; a top-down
            // bitmap would carry a negative one and fail here.
            EXPECT_EQ(LittleEndian32(bytes, 22), static_cast<uint32_t>(c.height));
            EXPECT_EQ(LittleEndian32(bytes, 2), static_cast<uint32_t>(bytes.size()));
            EXPECT_EQ(static_cast<uint32_t>(bytes.size()), 54 + rowBytes * static_cast<uint32_t>(c.height));
        }
        const QImage image = QImage::fromData(bytes);
        EXPECT_EQ(CompareImages(image, ExpectedPoster(settings, c.width, c.height, c.square)), "");
    }
}

// The file would need more than the 32-bit size fields can say: refused
// before any file is begun, so not even a temporary one is left.
TEST_F(PosterTest, ABitmapOverFourGibibytesIsRefusedAndNothingIsWritten)
{
    // At four bytes a pixel 65536 x 16384 is exactly 2^32 bytes, one more than the field can say
    // even without the header. At three bytes 21846 is the first height too many: 21845 rows of
    // 196608 bytes make 4294901760 and would still fit. The last case takes the longest sides the
    // options accept, where the byte count lies just under 2^64 and so beyond a signed 64-bit
    // integer.
    const QStringList cases[] = {
        {"--width", "65536", "--height", "16384", "--output", Out("big.bmp")},
        {"--width", "65536", "--height", "21846", "--bits", "24", "--folder", Out()},
        {"--width", "2147483647", "--height", "2147483647", "--format", "bmp", "--output", Out("huge.png")},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ChildRun run = Render(QStringList{"--no-profile"} + args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.isEmpty());
        const QStringList lines = Lines(run.err);
        ASSERT_EQ(lines.size(), 1) << run.err.toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral("4294967295 a bitmap file can hold"))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral("nothing was written"))) << lines[0].toStdString();
        EXPECT_EQ(FilesIn(Out()), QStringList());
        // The work folder is looked at too, so a file begun there instead of beside the target
        // would be noticed.
        EXPECT_EQ(FilesIn(m_Home.path() + QStringLiteral("/work")), QStringList());
    }
}

TEST_F(PosterTest, OptionsThatDoNotGoTogetherOrBadSidesAreUsageErrorsNamingTheOptions)
{
    // `named` holds words that must all stand in the one error line. A lone side is told as a
    // missing partner, even beside --screen, and the bounds are tried just outside the range, at 0
    // and at 2147483648.
    const struct {
        QStringList args;
        std::vector<const char*> named;
    } cases[] = {
        {{"--width", "10"}, {"--width", "--height"}},
        {{"--height", "10"}, {"--width", "--height"}},
        {{"--width", "10", "--height", "10", "--screen", "100x100"}, {"--screen", "--width", "--height"}},
        {{"--screen", "100x100", "--height", "10"}, {"--width", "--height"}},
        {{"--pixels", "square"}, {"--pixels", "--width", "--height"}},
        {{"--pixels", "square", "--screen", "100x100"}, {"--pixels"}},
        {{"--width", "0", "--height", "5"}, {"--width", "2147483647"}},
        {{"--width", "5", "--height", "2147483648"}, {"--height", "2147483647"}},
        {{"--width", "5", "--height", "-3"}, {"--height"}},
        {{"--width", "5x", "--height", "3"}, {"--width"}},
        {{"--width", "", "--height", "3"}, {"--width"}},
        {{"--width", "5", "--height", "3", "--pixels", "round"}, {"--pixels", "stretched", "square"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ChildRun run = Render(QStringList{"--no-profile", "--output", Out("x.png")} + c.args);
        // Options that are wrong in themselves exit with 2; a well-formed request that cannot be
        // drawn exits with 1, as in the tests before and after this one.
        EXPECT_EQ(run.exitCode, 2);
        const QStringList lines = Lines(run.err);
        ASSERT_EQ(lines.size(), 1) << run.err.toStdString();
        for (const char* name : c.named)
            EXPECT_TRUE(lines[0].contains(QLatin1String(name))) << name << ": " << lines[0].toStdString();
        EXPECT_EQ(FilesIn(Out()), QStringList());
    }
}

TEST_F(PosterTest, ASizeThatGivesNoFinitePointsIsRefused)
{
    // With x at 1e308 a size of 1e308 is finite by itself, but the right edge x + size and the
    // doubled size are both 2e308, past the largest double of about 1.8e308.
    for (const char* size : {"0", "-1", "inf", "1e308"}) {
        SCOPED_TRACE(size);
        const ChildRun run = Render(QStringList{"--no-profile", "--size", size, "--x", "1e308", "--width", "3",
                                                "--height", "2", "--output", Out("x.png")});
        EXPECT_EQ(run.exitCode, 1);
        const QStringList lines = Lines(run.err);
        ASSERT_EQ(lines.size(), 1) << run.err.toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral("give no picture of 3x2 pixels"))) << lines[0].toStdString();
        EXPECT_EQ(FilesIn(Out()), QStringList());
    }
}

// The screen's picture, without --width and --height, byte for byte as the
// format and the screen's grid make it: the viewport's left edge with the
// step size / (width / 2) added column by column while short of the right
// edge, and likewise down from the top.
TEST_F(PosterTest, TheScreensPictureIsTheSameFileAsBefore)
{
    const FractalSettings settings = DefaultSettings();
    auto fractal = std::make_unique<CFractal>();
    DefineIteratorVariables(fractal->m_Engine);
    ASSERT_EQ(ConfigureFractal(*fractal, settings), ERR_NONE);
    // The divisions of the screen's sides are integer ones, giving 960 and 540 steps from the
    // centre to an edge.
    const double dx = settings.Size / (1920 / 2);
    const double dy = settings.Size / (1080 / 2);
    std::vector<double> xs;
    // The step is added up on purpose of matching the grid bit for bit: x computed as left + k *
    // dx could differ in its last bits and change an iteration count near the set's border.
    for (double x = settings.XPos - settings.Size; settings.XPos + settings.Size > x; x += dx)
        xs.push_back(x);
    std::vector<double> ys;
    for (double y = settings.YPos - settings.Size; settings.YPos + settings.Size > y; y += dy)
        ys.push_back(y);
    // Counted from the loops and not taken as 1920 and 1080, since the summed rounding can leave a
    // last value just short of the edge and so add a column or row.
    const int width = static_cast<int>(xs.size());
    const int height = static_cast<int>(ys.size());
    for (const int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        const int rowBytes = (width * bits / 8 + 3) / 4 * 4;
        // Filled with zeros, which the file must have wherever nothing is put below: the unused
        // header fields, the row padding and the fourth byte of a 32-bit pixel.
        QByteArray expected(54 + rowBytes * height, '\0');
        // Writes the low byte first: 0x4D42 in two bytes becomes 42 4D, the letters BM.
        const auto put = [&expected](int at, uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                expected[at + i] = static_cast<char>(value >> (8 * i));
        };
        put(0, 0x4D42, 2);
        put(2, static_cast<uint32_t>(expected.size()), 4);
        // The offset at which the pixels begin, then the length of the info header that ends
        // there: 14 + 40 = 54.
        put(10, 54, 4);
        put(14, 40, 4);
        put(18, static_cast<uint32_t>(width), 4);
        put(22, static_cast<uint32_t>(height), 4);
        put(26, 1, 2);
        put(28, static_cast<uint32_t>(bits), 2);
        put(34, static_cast<uint32_t>(rowBytes * height), 4);
        for (int r = 0; r < height; ++r) {
            // The picture's top row goes last in the file: r = 0 lands at height - 1 rows past the
            // header.
            const int at = 54 + (height - 1 - r) * rowBytes;
            for (int k = 0; k < width; ++k) {
                const uint32_t c = ColorForCount(fractal->Iterate(CComplex(xs[static_cast<std::size_t>(k)],
                                                                           ys[static_cast<std::size_t>(r)])),
                                                 settings.Color);
                // The product is formed before the division, so k * 24 / 8 steps by 3 bytes and k
                // * 32 / 8 by 4.
                const int pixel = at + k * bits / 8;
                // A bitmap stores blue first, and blue is the third byte of the colour value,
                // hence the reversed shifts.
                expected[pixel] = static_cast<char>(c >> 16);
                expected[pixel + 1] = static_cast<char>(c >> 8);
                expected[pixel + 2] = static_cast<char>(c);
            }
        }
        const QString file = Out(QStringLiteral("default%1.bmp").arg(bits));
        const ChildRun run = Render({"--no-profile", "--bits", QString::number(bits), "--output", file});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QByteArray written = Bytes(file);
        // Sizes are asserted apart from the content, so a wrong number of columns or rows is told
        // as such.
        ASSERT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected);
    }
}

// A poster's rows are compressed in pieces on many threads: the file is the
// same for any number of threads, and every level gives the same pixels,
// the lower ones in more bytes.
TEST_F(PosterTest, ThePngIsTheSameFileForAnyThreadsAndEveryLevelHoldsThePixels)
{
    // 600 columns give pieces of 582 rows: three of them, the last short.
    const QStringList poster{"--no-profile", "--x", "-0.6", "--size", "1.3", "--width", "600", "--height", "1200"};
    FractalSettings settings = DefaultSettings();
    settings.XPos = -0.6;
    settings.Size = 1.3;
    // Worked out once, as none of the runs below changes a point: threads and level affect only
    // how the rows are drawn and packed.
    const QImage expected = ExpectedPoster(settings, 600, 1200, false);
    QByteArray first;
    // The 1200 rows fall into pieces of 582, 582 and 36, so seven threads are more than there are
    // pieces.
    for (const char* threads : {"1", "2", "7"}) {
        SCOPED_TRACE(threads);
        const QString file = Out(QStringLiteral("threads%1.png").arg(QLatin1String(threads)));
        const ChildRun run = Render(poster + QStringList{"--threads", threads, "--output", file});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QByteArray bytes = Bytes(file);
        EXPECT_EQ(PngCheckProblem(file.toStdString()), "");
        // The first round sets the file that the others must equal byte for byte; its pixels are
        // compared once, and the equality carries that result to the rest.
        if (first.isEmpty()) {
            first = bytes;
            EXPECT_EQ(CompareImages(QImage::fromData(bytes), expected), "");
        }
        EXPECT_TRUE(bytes == first);
    }
    qsizetype previous = 0;
    // The order matters: from the strongest level down to stored data each file must be larger
    // than the one before, with `previous` starting at 0 for the first.
    for (const char* level : {"9", "6", "1", "0"}) {
        SCOPED_TRACE(level);
        const QString file = Out(QStringLiteral("level%1.png").arg(QLatin1String(level)));
        const ChildRun run = Render(poster + QStringList{"--compression", level, "--output", file});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QByteArray bytes = Bytes(file);
        EXPECT_EQ(PngCheckProblem(file.toStdString()), "");
        EXPECT_EQ(CompareImages(QImage::fromData(bytes), expected), "");
        EXPECT_GT(bytes.size(), previous);
        previous = bytes.size();
        // The default level is 6.
        if (QLatin1String(level) == QLatin1String("6")) {
            // `first` was written without --compression, so the equality pins the default as well
            // as the level.
            EXPECT_TRUE(bytes == first);
        }
    }
}

// A screen's picture keeps libpng's one stream at its own level, unless a
// level is asked for; a bitmap has none to ask for.
TEST_F(PosterTest, AScreensPngTakesALevelAndABitmapRefusesOne)
{
    const QStringList screen{"--no-profile", "--screen", "320x200"};
    ASSERT_EQ(Render(screen + QStringList{"--output", Out("plain.png")}).exitCode, 0);
    ASSERT_EQ(Render(screen + QStringList{"--compression", "0", "--output", Out("stored.png")}).exitCode, 0);
    const QByteArray plain = Bytes(Out("plain.png"));
    const QByteArray stored = Bytes(Out("stored.png"));
    // Level 0 stores the rows without compressing them, so a larger file shows that the option
    // reached the writer, and the next check that the pixels did not change.
    EXPECT_GT(stored.size(), plain.size());
    EXPECT_EQ(CompareImages(QImage::fromData(stored), QImage::fromData(plain)), "");

    const ChildRun run = Render(screen + QStringList{"--compression", "9", "--output", Out("x.bmp")});
    EXPECT_EQ(run.exitCode, 2);
    const QStringList lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 1) << run.err.toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("--compression"))) << lines[0].toStdString();
    // Looks for this one name, because plain.png and stored.png are rightly still in the folder.
    EXPECT_FALSE(QFile::exists(Out("x.bmp")));
}

} // namespace
