// zentavo-render writing PNG images: by the --output name or --format, the
// same pixels as the bitmap, the settings as text, automatic names ending
// in ".png", and a PNG that cannot be written leaving nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "CliTestSupport.h"

namespace {

// Runs zentavo-render as a child process and judges it by exit code, printed lines and the files
// left in the output folder. Head reads a file's leading bytes, so the format is told from the
// content and not from the name. Pixels are checked by loading the written files with the format
// stated and handing them to CompareImages, the PNG brought to RGB32 first.
class RenderPngTest : public RenderHomeTest {
protected:
    // A file that cannot be opened gives an empty array, so a missing picture fails the signature
    // comparison like a wrong one does.
    static QByteArray Head(const QString& path, int bytes)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
    }
};

// The escape \x89 ends at the P, which is no hex digit; the length is given, so it does not hang
// on a terminator.
const QByteArray PNG_SIGNATURE("\x89PNG\r\n\x1a\n", 8);

TEST_F(RenderPngTest, OutputNamedPngHoldsTheBitmapsPixelsAndTheSettings)
{
    const QStringList common{"--no-profile", "--screen", "301x200", "--type", "julia", "--constant", "0.3 - 0.5i",
                             "--x", "-0.25", "--size", "1.5", "--color", "0a0f14"};
    const ChildRun bmp = Render(common + QStringList{"--output", Out("p.bmp")});
    ASSERT_EQ(bmp.exitCode, 0) << bmp.err.toStdString();
    const ChildRun png = Render(common + QStringList{"--output", Out("p.png")});
    ASSERT_EQ(png.exitCode, 0) << png.err.toStdString();
    EXPECT_EQ(Lines(png.out), QStringList{Out("p.png")});

    EXPECT_EQ(Head(Out("p.png"), 8), PNG_SIGNATURE);
    const QImage image(Out("p.png"), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(CompareImages(image.convertToFormat(QImage::Format_RGB32), QImage(Out("p.bmp"), "BMP")), "");
    // The same values as in `common`, set by hand: the picture is drawn a second time from the
    // core, so a mistake shared by both file writers would still show.
    FractalSettings settings = DefaultSettings();
    settings.Type = 1;
    settings.Constant = CComplex(0.3, -0.5);
    settings.XPos = -0.25;
    settings.Size = 1.5;
    settings.Color = 0x0a0f14;
    EXPECT_EQ(CompareImages(image.convertToFormat(QImage::Format_RGB32), CorePicture(settings, ScreenMetrics{301, 200})),
              "");

    EXPECT_EQ(image.text(QStringLiteral("Software")), QStringLiteral("Zentavo " ZENTAVO_EXPECTED_VERSION));
    // The text holds values the run settled on, not the words of the command line: "0a0f14" comes
    // back in decimal, 10 * 65536 + 15 * 256 + 20 = 659220, the constant with six decimals, and
    // YPos, Bound and Function, which were not given, with their defaults.
    EXPECT_EQ(image.text(QStringLiteral("Zentavo")).toStdString(),
              "Type=1\nXPos=-0.25\nYPos=0\nSize=1.5\nBound=2\n"
              "Constant=0.300000 -0.500000i\nFunction=z = z * z + c\nColor=659220\nScreen=301x200\n");
}

TEST_F(RenderPngTest, FormatChoosesWhateverTheName)
{
    const QStringList common{"--no-profile", "--screen", "120x90"};
    ASSERT_EQ(Render(common + QStringList{"--output", Out("png.bmp"), "--format", "png"}).exitCode, 0);
    EXPECT_EQ(Head(Out("png.bmp"), 8), PNG_SIGNATURE);
    ASSERT_EQ(Render(common + QStringList{"--output", Out("bmp.png"), "--format", "bmp"}).exitCode, 0);
    EXPECT_EQ(Head(Out("bmp.png"), 2), QByteArray("BM"));
    // Each name lies about its content here, so the reader is told the format and does not choose
    // it by the extension.
    EXPECT_EQ(CompareImages(QImage(Out("png.bmp"), "PNG").convertToFormat(QImage::Format_RGB32),
                            QImage(Out("bmp.png"), "BMP")),
              "");
}

TEST_F(RenderPngTest, FolderWithPngGivesAnAutomaticNameEndingInPng)
{
    const ChildRun run = Render({"--no-profile", "--screen", "120x90", "--folder", Out(), "--format", "png"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList files = FilesIn(Out());
    // Asserted, since files[0] is read below and an empty list has no such entry.
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("mandelbrot_"))) << files[0].toStdString();
    EXPECT_TRUE(files[0].endsWith(QStringLiteral(".png"))) << files[0].toStdString();
    EXPECT_EQ(Lines(run.out), QStringList{QFileInfo(Out(files[0])).absoluteFilePath()});
    EXPECT_EQ(Head(Out(files[0]), 8), PNG_SIGNATURE);
}

TEST_F(RenderPngTest, APngThatCannotBeWrittenFailsWithOneLineAndLeavesNothing)
{
    // An ordinary file stands where the path needs a folder, so picture.png cannot be created
    // under it whatever the user's rights.
    QFile plain(Out("plain.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("plain");
    plain.close();
    const ChildRun run = Render({"--no-profile", "--screen", "120x90", "--output", Out("plain.txt/picture.png")});
    ASSERT_TRUE(run.bFinished);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(Lines(run.err).size(), 1) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_EQ(FilesIn(Out()), QStringList{QStringLiteral("plain.txt")});
    // Still the five bytes of "plain": the failed run neither replaced nor cut the file in its
    // way.
    EXPECT_EQ(QFileInfo(Out("plain.txt")).size(), 5);
}

// Pictures two or three pixels wide have rows padded by as many bytes as
// they have pixels: the bytes of a pixel still lie 3 apart at 24 bits.
TEST_F(RenderPngTest, NarrowPicturesHaveTheSamePixelsAtEveryDepthAndInEitherFormat)
{
    // A 24-bit row of two pixels has 6 bytes and is padded to 8, so row bytes divided by width
    // would give 4, not the 3 bytes a pixel takes.
    for (const char* screen : {"2x2", "4x6", "6x4"}) {
        SCOPED_TRACE(screen);
        const QStringList common{"--no-profile", "--screen", screen, "--size", "1.5", "--color", "0a0f14"};
        // The three names are used again in each round; asserting the exit codes keeps a failed
        // run from being judged by the files of the round before.
        ASSERT_EQ(Render(common + QStringList{"--output", Out("n32.bmp")}).exitCode, 0);
        ASSERT_EQ(Render(common + QStringList{"--bits", "24", "--output", Out("n24.bmp")}).exitCode, 0);
        ASSERT_EQ(Render(common + QStringList{"--output", Out("n.png")}).exitCode, 0);
        const QImage reference(Out("n32.bmp"), "BMP");
        ASSERT_FALSE(reference.isNull());
        EXPECT_EQ(CompareImages(QImage(Out("n24.bmp"), "BMP").convertToFormat(QImage::Format_RGB32), reference), "");
        EXPECT_EQ(CompareImages(QImage(Out("n.png"), "PNG").convertToFormat(QImage::Format_RGB32), reference), "");
    }
}

} // namespace
