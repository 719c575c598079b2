// A PNG image wider than libpng's own default limit of a million columns,
// written by zentavo-render and read back by libpng.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <png.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "tests/support/PngCheck.h"

namespace {

// Has zentavo-render draw one row of 1000001 columns, reads the file back through libpng and
// compares sampled columns with points iterated in the test itself. ReadWithLibpng fills a
// ReadBack; its error has to be looked at first, because after a failure the size and the row may
// be unset. The reader must raise its own limits before the header is read, or it would refuse the
// width under test.
struct ReadBack {
    std::string error;  // empty when libpng read the whole image
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    std::vector<png_byte> firstRow;  // red, green, blue
};

ReadBack ReadWithLibpng(const std::string& path)
{
    ReadBack result;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        result.error = "cannot open";
        return result;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a fatal error by jumping back to this point with a nonzero value, whether it
    // arose in the header, a row or the end, so the clean-up for the failing case stands here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        result.error = "libpng refused the image";
        return result;
    }
    // A reader keeps the same default limit as the writer.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_init_io(png, file);
    png_read_info(png, info);
    result.width = png_get_image_width(png, info);
    result.height = png_get_image_height(png, info);
    // Other layouts are not read: the caller takes three bytes a column from the row.
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8) {
        result.error = "not 8-bit RGB";
    } else {
        std::vector<png_byte> row(png_get_rowbytes(png, info));
        for (png_uint_32 r = 0; r < result.height; ++r) {
            png_read_row(png, row.data(), nullptr);
            if (r == 0)
                result.firstRow = row;
        }
        // Reads what follows the last row, so a fault in the closing chunks also ends in an error.
        png_read_end(png, info);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return result;
}

TEST(PosterPng, AMillionAndOneColumnsAreWrittenAndReadBack)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString path = home.path() + QStringLiteral("/wide.png");
    // One column more than the default limit lets through.
    const int width = 1000001;
    const ChildRun run = RunRender({"--no-profile", "--width", QString::number(width), "--height", "1", "--output", path},
                                   home.path(), IsolatedEnvironment(home.path()));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(PngCheckProblem(path.toStdString()), "");
    const ReadBack image = ReadWithLibpng(path.toStdString());
    ASSERT_EQ(image.error, "");
    EXPECT_EQ(image.width, static_cast<png_uint_32>(width));
    EXPECT_EQ(image.height, 1u);
    // 3000003 bytes, asserted because the loop below points straight into the row.
    ASSERT_EQ(image.firstRow.size(), 3u * width);

    // Column k at x - size + k * (2 * size / width), on the row y - size.
    const FractalSettings settings = DefaultSettings();
    auto fractal = std::make_unique<CFractal>();
    DefineIteratorVariables(fractal->m_Engine);
    ASSERT_EQ(ConfigureFractal(*fractal, settings), ERR_NONE);
    const double step = 2.0 * settings.Size / width;
    // Columns 0 to 1000 are tested one by one, then every 997th; that walk reaches 998997 and
    // 999994, and from there the last seven, up to 1000000, are again taken singly.
    for (int k = 0; k < width; k += k < 1000 || k > width - 1000 ? 1 : 997) {
        const uint32_t c = ColorForCount(
            fractal->Iterate(CComplex(settings.XPos - settings.Size + k * step, settings.YPos - settings.Size)),
            settings.Color);
        // The colour value has red in its lowest byte and blue in its third, while the PNG row
        // stores red first.
        const png_byte* pixel = &image.firstRow[3 * static_cast<std::size_t>(k)];
        ASSERT_EQ(pixel[0], c & 0xff) << k;
        ASSERT_EQ(pixel[1], (c >> 8) & 0xff) << k;
        ASSERT_EQ(pixel[2], (c >> 16) & 0xff) << k;
    }
}

} // namespace
