// PNG images: the pixels of the bitmap the same picture gives, the text
// chunks, and the file layer's whole-or-nothing rules, read back with
// libpng's own reader.
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picture/PngFile.h"
#include "picture/PngStream.h"
#include "picture/SavePicture.h"
#include "tests/support/TempDir.h"
#include "tests/picture/PictureTestFiles.h"

namespace fs = std::filesystem;

namespace {

// A 7 x 5 "F" in red on blue with a green corner: no symmetry, so a flip,
// a mirror or swapped channels all show; 7 pixels leave every bitmap row
// padded at 24 bits.
std::vector<uint32_t> Letter()
{
    // Pixel (x, y) is at y * W + x, top row first.
    constexpr int W = 7, H = 5;
    std::vector<uint32_t> pixels(W * H, 0x0000FF);
    for (int y = 0; y < H; ++y)
        pixels[y * W + 1] = 0xFF0000;
    for (int x = 1; x < 6; ++x)
        pixels[0 * W + x] = 0xFF0000;
    for (int x = 1; x < 4; ++x)
        pixels[2 * W + x] = 0xFF0000;
    pixels[(H - 1) * W + (W - 1)] = 0x00FF00;
    // Written after the top bar, which would otherwise cover it. Its three bytes all differ, so a
    // swap of any two channels changes the value.
    pixels[3] = 0x123456;
    return pixels;
}

// When `error` is set, the other fields are not to be relied on, so the tests look at it before
// they trust a comparison of pixels.
struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
    std::vector<std::pair<std::string, std::string>> texts;
    std::string error;
};

// Reads a PNG file with libpng's low-level reader, into 8-bit RGB.
Decoded DecodePng(const std::string& path)
{
    Decoded result;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        result.error = "cannot open";
        return result;
    }
    // With null handlers libpng keeps its own error handling, which jumps to png_jmpbuf instead of
    // returning a code.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Stands before setjmp, so that a jump back there does not leave its scope without running its
    // destructor.
    std::vector<png_byte> row;
    // setjmp returns 0 at first and the code goes on below. An error in a later libpng call comes
    // back here with a nonzero value, and this branch frees the reader and closes the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        result.error = "not a PNG image libpng can read";
        return result;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    // Palette images become RGB, grey below 8 bits becomes 8, and transparency becomes an alpha
    // channel, which is then stripped along with the low byte of 16-bit samples. That leaves one
    // or three channels of one byte.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    // Must follow the settings above and come before the sizes are asked for: the channel count
    // and row bytes are then those of the converted row, which `row` has to hold.
    png_read_update_info(png, info);
    result.width = static_cast<int>(png_get_image_width(png, info));
    result.height = static_cast<int>(png_get_image_height(png, info));
    const int channels = png_get_channels(png, info);
    row.resize(png_get_rowbytes(png, info));
    for (int y = 0; y < result.height; ++y) {
        png_read_row(png, row.data(), nullptr);
        for (int x = 0; x < result.width; ++x) {
            const png_byte* p = &row[static_cast<std::size_t>(x * channels)];
            // A grey sample is repeated in the three channels: 0x80 * 0x010101 is 0x808080.
            result.pixels.push_back(channels >= 3 ? uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]
                                                  : uint32_t{p[0]} * 0x010101u);
        }
    }
    // Reads the chunks behind the image data too, so text written there is found as well.
    png_read_end(png, info);
    png_textp texts = nullptr;
    const int count = png_get_text(png, info, &texts, nullptr);
    for (int i = 0; i < count; ++i)
        result.texts.emplace_back(texts[i].key, std::string(texts[i].text, texts[i].text_length));
    // The texts belong to the reader, so they are copied into `result` before this frees them.
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return result;
}

// The pixels of a bitmap file at 24 or 32 bits, top row first.
std::vector<uint32_t> BitmapPixels(const std::vector<uint8_t>& file)
{
    // Puts four bytes together, lowest first. at() throws when the file is too short, which fails
    // the test instead of reading past the end.
    const auto le32 = [&file](std::size_t at) {
        return uint32_t{file.at(at)} | uint32_t{file.at(at + 1)} << 8 | uint32_t{file.at(at + 2)} << 16 |
               uint32_t{file.at(at + 3)} << 24;
    };
    const int width = static_cast<int>(le32(18));
    const int height = static_cast<int>(le32(22));
    const int bytesPerPixel = (file.at(28) | file.at(29) << 8) / 8;
    // Rows are padded to a multiple of 4 bytes. A width of 7 at 24 bits is 168 bits; 168 + 31 =
    // 199, rounded down to 192, is 24 bytes: 21 of pixels and 3 of padding. At 32 bits it is 28
    // bytes with no padding.
    const std::size_t rowBytes = ((static_cast<std::size_t>(width) * bytesPerPixel * 8 + 31) & ~std::size_t{31}) / 8;
    const std::size_t offset = le32(10);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y) {
        // The bitmap stores its bottom row first, so with a height of 5 the top row, y = 0, is
        // stored row 4.
        const std::size_t row = offset + static_cast<std::size_t>(height - 1 - y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            const std::size_t at = row + static_cast<std::size_t>(x * bytesPerPixel);
            // The bytes lie in the file as blue, green, red; a fourth byte at 32 bits is ignored.
            pixels.push_back(uint32_t{file.at(at + 2)} << 16 | uint32_t{file.at(at + 1)} << 8 | file.at(at));
        }
    }
    return pixels;
}

struct Reports {
    std::vector<BitmapFailure> failures;
    // The function returned points to this object, which must therefore stay in place until the
    // save is over.
    BitmapReport Sink()
    {
        return [this](const BitmapFailure& f) { failures.push_back(f); };
    }
};

const std::vector<PngText> TEXTS = {{PNG_KEY_SOFTWARE, "Zentavo 9.9"},
                                    {PNG_KEY_SETTINGS, "Type=1\nXPos=0.500000\n"}};

} // namespace

TEST(PngFileTest, HoldsTheBitmapsPixelsAtEitherDepth)
{
    CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::vector<uint32_t> letter = Letter();
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        Reports reports;
        ASSERT_TRUE(SaveChosen(dir.File("letter.bmp"), Held(letter.data(), 7, 5), bits, reports.Sink()));
        ASSERT_TRUE(SaveChosen(dir.File("letter.png"), Held(letter.data(), 7, 5), bits, reports.Sink(),
                               PictureFormat::Png, TEXTS));
        EXPECT_TRUE(reports.failures.empty());
        const Decoded png = DecodePng(dir.File("letter.png"));
        ASSERT_EQ(png.error, "");
        EXPECT_EQ(png.width, 7);
        EXPECT_EQ(png.height, 5);
        // Compared with the bitmap and then with the source, so that a mistake both formats share
        // shows too.
        EXPECT_EQ(png.pixels, BitmapPixels(ReadAll(dir.File("letter.bmp"))));
        EXPECT_EQ(png.pixels, letter);
    }
}

TEST(PngFileTest, StrideIsHonoured)
{
    CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    // Two pictures side by side in one buffer: only the left one is saved.
    const std::vector<uint32_t> letter = Letter();
    // The filler colour does not occur in the letter. If the stride were ignored, the second row
    // would be read from word 7, which is filler, instead of word 14.
    std::vector<uint32_t> wide(14 * 5, 0xABCDEF);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            wide[y * 14 + x] = letter[y * 7 + x];
    ASSERT_TRUE(SaveChosen(dir.File("left.png"), Held(wide.data(), 7, 5, 14), 32, {}, PictureFormat::Png));
    EXPECT_EQ(DecodePng(dir.File("left.png")).pixels, letter);
}

TEST(PngFileTest, CarriesItsTextChunks)
{
    CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::vector<uint32_t> letter = Letter();
    ASSERT_TRUE(SaveChosen(dir.File("texts.png"), Held(letter.data(), 7, 5), 24, {}, PictureFormat::Png, TEXTS));
    const Decoded png = DecodePng(dir.File("texts.png"));
    // Asserted, not just expected, since the lines below index both entries.
    ASSERT_EQ(png.texts.size(), 2u);
    EXPECT_EQ(png.texts[0], std::make_pair(std::string("Software"), std::string("Zentavo 9.9")));
    EXPECT_EQ(png.texts[1], std::make_pair(std::string("Zentavo"), std::string("Type=1\nXPos=0.500000\n")));
    // Plain tEXt, so that any tool shows them.
    const std::vector<uint8_t> bytes = ReadAll(dir.File("texts.png"));
    const std::string raw(bytes.begin(), bytes.end());
    // The length is given because the zero byte after the key would end a C string: 4 for the
    // chunk type, 7 for the key, 1 for the zero and 21 for the text make 33. Compressed text would
    // not match.
    EXPECT_NE(raw.find(std::string("tEXtZentavo\0Type=1\nXPos=0.500000\n", 33)), std::string::npos);
}

TEST(PngFileTest, SoftwareTextNamesTheProgramAndItsVersion)
{
    const std::string software = SoftwareText();
    // Searching backwards from position 0 can match nowhere but at the start, so this tests the
    // prefix; the next line asks for something after it.
    EXPECT_EQ(software.rfind("Zentavo ", 0), 0u) << software;
    EXPECT_GT(software.size(), std::string("Zentavo ").size());
    const std::vector<PngText> texts = PictureTexts("Type=0\n");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].key, "Software");
    EXPECT_EQ(texts[0].text, software);
    EXPECT_EQ(texts[1].key, "Zentavo");
    EXPECT_EQ(texts[1].text, "Type=0\n");
}

TEST(PngFileTest, APathThroughARegularFileFailsOnceAndLeavesNothing)
{
    CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the save begins.
    std::ofstream(dir.File("plain.txt")) << "not a folder";
    const std::vector<uint32_t> letter = Letter();
    Reports reports;
    // The path uses a regular file as a folder, so no file can be created below it, whatever
    // rights the user has.
    EXPECT_FALSE(SaveChosen(dir.File("plain.txt/picture.png"), Held(letter.data(), 7, 5), 24, reports.Sink(),
                            PictureFormat::Png, TEXTS));
    ASSERT_EQ(reports.failures.size(), 1u);
    EXPECT_EQ(reports.failures[0].step, STEP_CREATEFILE);
    // The report names the path that was asked for, not that of a temporary file.
    EXPECT_EQ(reports.failures[0].path, dir.File("plain.txt/picture.png"));
    EXPECT_FALSE(reports.failures[0].reason.empty());
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>({"plain.txt"}));
    EXPECT_EQ(ReadAll(dir.File("plain.txt")).size(), std::string("not a folder").size());
}

TEST(PngFileTest, APictureWithoutPixelsIsRefusedBeforeAnyFile)
{
    CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    // One side is zero at a time, so both are checked. The null pixel pointer fits, as there is
    // nothing to read.
    for (const auto& [width, height] : {std::pair{0, 5}, std::pair{7, 0}}) {
        // Even where no file could be made, the picture is what is told.
        for (const std::string& path : {dir.File("empty.png"), dir.File("missing/empty.png")}) {
            Reports reports;
            EXPECT_FALSE(SaveChosen(path, Held(nullptr, width, height), 24, reports.Sink(), PictureFormat::Png));
            ASSERT_EQ(reports.failures.size(), 1u);
            EXPECT_EQ(reports.failures[0].Message(), "EncodePng: " + path + ": a PNG image needs at least one pixel");
            EXPECT_TRUE(Names(dir.Path()).empty());
        }
    }
}

TEST(PngFileTest, AChosenNameReplacesAndAnAutomaticOneNeverDoes)
{
    CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    std::ofstream(dir.File("old.png")) << "old";
    const std::vector<uint32_t> letter = Letter();
    const HeldPicture source = Held(letter.data(), 7, 5);

    SavePlan chosen = PlanChosenSave(dir.File("old.png"), PictureFormat::Png);
    EXPECT_EQ(SaveHeldPicture(chosen, source, 24, {}), dir.File("old.png"));
    EXPECT_EQ(DecodePng(dir.File("old.png")).pixels, letter);

    const std::tm time = SampleTime();
    SavePlan first = PlanAutomaticSave(dir.Path(), 0, CComplex(0.0, 0.0), "", time, PictureFormat::Png);
    ASSERT_TRUE(first.ok);
    // The time is written with dots, 09.05.07, because a colon is not allowed in a Windows file
    // name.
    EXPECT_EQ(first.path, dir.File("mandelbrot_Sat_Mar_01_09.05.07_2003.png"));
    first.texts = TEXTS;
    // The path returned is where the picture really went. It equals the planned one here, while
    // the name is free, but gains "_2" in the second save, so a caller must use it and not the
    // plan's.
    EXPECT_EQ(SaveHeldPicture(first, source, 24, {}), first.path);
    // The same name again: the second picture goes under the next one.
    EXPECT_EQ(SaveHeldPicture(first, source, 24, {}), dir.File("mandelbrot_Sat_Mar_01_09.05.07_2003_2.png"));
    EXPECT_EQ(DecodePng(first.path).texts.size(), 2u);
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>({"old.png", "mandelbrot_Sat_Mar_01_09.05.07_2003.png",
                                                        "mandelbrot_Sat_Mar_01_09.05.07_2003_2.png"}));
}

namespace {

// Streams the letter's rows in `order` (top row 0) into `path`; each row is
// asked for once per pixel, as a pixel-by-pixel drawing loop does.
bool StreamLetter(const std::string& path, const std::vector<int>& order, std::vector<BitmapFailure>* failures)
{
    const BitmapReport report = [failures](const BitmapFailure& f) { failures->push_back(f); };
    const std::vector<uint32_t> letter = Letter();
    CWholeFile file;
    // The calls must come in this order: begin the file, begin the stream on it, draw the rows,
    // finish the stream, commit the file. Returning early skips the commit, and the tests then
    // expect the folder to be empty.
    if (!file.Begin(path, ExistingFile::Replace, report))
        return false;
    CPngStream stream(file, report);
    if (!stream.Begin(7, 5, TEXTS))
        return false;
    for (int row : order) {
        for (int x = 0; x < 7; ++x) {
            // Asking again for the current row must give back the pixels already drawn in it: the
            // seven calls for one row set one pixel each.
            uint8_t* bytes = stream.Row(row);
            if (bytes == nullptr)
                return false;
            const uint32_t rgb = letter[static_cast<std::size_t>(row * 7 + x)];
            // The step comes from the stream, so the loop does not depend on how many bytes it
            // keeps per pixel.
            uint8_t* at = bytes + x * stream.BytesPerPixel();
            at[0] = static_cast<uint8_t>(rgb);        // blue
            at[1] = static_cast<uint8_t>(rgb >> 8);   // green
            at[2] = static_cast<uint8_t>(rgb >> 16);  // red
        }
    }
    // If Finish fails, && keeps Commit from running, so an incomplete image never takes the
    // target's name.
    return stream.Finish() && file.Commit();
}

} // namespace

TEST(PngStreamTest, RowsAsTheyAreDrawnGiveTheWholePicturesImage)
{
    CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    std::vector<BitmapFailure> failures;
    ASSERT_TRUE(StreamLetter(dir.File("streamed.png"), {0, 1, 2, 3, 4}, &failures));
    EXPECT_TRUE(failures.empty());
    const std::vector<uint32_t> letter = Letter();
    ASSERT_TRUE(SaveChosen(dir.File("whole.png"), Held(letter.data(), 7, 5), 24, {}, PictureFormat::Png, TEXTS));
    const Decoded streamed = DecodePng(dir.File("streamed.png"));
    ASSERT_EQ(streamed.error, "");
    EXPECT_EQ(streamed.pixels, letter);
    EXPECT_EQ(streamed.pixels, DecodePng(dir.File("whole.png")).pixels);
    EXPECT_EQ(streamed.texts, DecodePng(dir.File("whole.png")).texts);
}

TEST(PngStreamTest, AMissingRowOrOneOutOfOrderFailsOnceAndLeavesNothing)
{
    // The first order skips row 2 and the second stops before row 4, which shows only at Finish.
    // In the third, row 2 comes before row 1, and the one failure expected is that of going back;
    // the gap must not be reported as soon as row 2 is asked for.
    const struct {
        std::vector<int> order;
        const char* step;
    } cases[] = {
        {{0, 1, 3, 4}, STEP_GETDIBITS},
        {{0, 1, 2, 3}, STEP_GETDIBITS},
        {{0, 2, 1, 3, 4}, STEP_ENCODEPNG},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.step);
        // A new folder for each case, so a name found at the end can only come from that case.
        CTempDir dir;
        ASSERT_TRUE(dir.Ok());
        std::vector<BitmapFailure> failures;
        EXPECT_FALSE(StreamLetter(dir.File("partial.png"), test.order, &failures));
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].step, test.step);
        EXPECT_TRUE(Names(dir.Path()).empty());
    }
}
