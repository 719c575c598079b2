// The files the core writes, read back by an independent reader: Qt's.
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <QImage>
#include <QImageReader>
#include <QString>

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/picture/PictureTestFiles.h"

namespace fs = std::filesystem;

namespace {

// Every pixel different, no symmetry: a flip, a mirror, a shifted row or
// swapped channels changes some pixel.
uint32_t Pattern(int x, int y)
{
    // Red depends only on x and green only on y. As 37 and 51 are odd, neither repeats within 256
    // steps, so pixels differ in any picture up to 256 by 256. Pixel (0, 0) gives 11, 3 and 200,
    // that is 0x0B03C8.
    const uint32_t r = static_cast<uint32_t>(x * 37 + 11) & 0xFF;
    const uint32_t g = static_cast<uint32_t>(y * 51 + 3) & 0xFF;
    const uint32_t b = static_cast<uint32_t>((x ^ (y * 5)) * 13 + 200) & 0xFF;
    return r << 16 | g << 8 | b;
}

QImage ReadBack(const std::string& path)
{
    // Naming the format keeps Qt from guessing it. A failed read gives a null image of width 0, so
    // the caller's check of the width ends the test.
    QImageReader reader(QString::fromStdString(path), "bmp");
    QImage image = reader.read();
    EXPECT_FALSE(image.isNull()) << reader.errorString().toStdString();
    return image;
}

TEST(BitmapFileQtTest, QtReadsTheRightPixelsAt24And32Bits)
{
    CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    // At 24 bits the widths need different filling: 7 pixels take 21 bytes and 3 more, 101 take
    // 303 and 1 more, and 64 take 192 and none.
    const struct {
        int width, height;
    } sizes[] = {{7, 5}, {101, 3}, {1, 1}, {64, 33}};
    for (const auto& size : sizes) {
        std::vector<uint32_t> words;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                words.push_back(Pattern(x, y));
        for (int bits : {24, 32}) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " at " << bits);
            const std::string path = dir.File("p.bmp");
            ASSERT_TRUE(SaveChosen(path, Held(words.data(), size.width, size.height), bits));
            const QImage image = ReadBack(path);
            ASSERT_EQ(image.width(), size.width);
            ASSERT_EQ(image.height(), size.height);
            // The top byte is masked off, as Pattern leaves it 0 and QImage::pixel puts the alpha
            // value there.
            for (int y = 0; y < size.height; ++y)
                for (int x = 0; x < size.width; ++x)
                    ASSERT_EQ(image.pixel(x, y) & 0xFFFFFFu, Pattern(x, y)) << "at " << x << "," << y;
        }
    }
}

// The window saves what its QImage holds: RGB32 rows handed over as they are.
TEST(BitmapFileQtTest, AnRgb32ImageRoundTrips)
{
    CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    QImage picture(37, 21, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, 0xFF000000u | Pattern(x, y));
    const auto* words = reinterpret_cast<const uint32_t*>(picture.constBits());
    const std::string path = dir.File("view.bmp");
    // Qt gives the distance between rows in bytes, while Held takes it in 32-bit words.
    ASSERT_TRUE(SaveChosen(path, Held(words, picture.width(), picture.height(),
                                      static_cast<std::size_t>(picture.bytesPerLine()) / 4), 32));
    const QImage image = ReadBack(path);
    // QImage's comparison also looks at the format, and the reader chooses its own, so the image
    // is converted first.
    EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), picture);
}

}  // namespace
