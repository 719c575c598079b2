// A poster's PNG image compressed in pieces on many threads: libpng reads
// back exactly the rows that went in, the file is the same for any number
// of threads, and each piece inflates and unfilters alone.
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picture/PngPieces.h"
#include "picture/PosterPngStream.h"
#include "tests/picture/PictureTestFiles.h"
#include "tests/support/PngCheck.h"
#include "tests/support/TempDir.h"

namespace {

// A picture with a gradient, noise and flat runs, so that every filter
// wins on some row: blue, green, red bytes of row r.
std::vector<uint8_t> Rows(int width, int height, uint32_t seed)
{
    // Rows follow one another with no padding. The product is taken in size_t, since a large
    // picture would overflow an int.
    std::vector<uint8_t> bytes(3 * static_cast<std::size_t>(width) * height);
    uint32_t state = seed;
    for (int r = 0; r < height; ++r) {
        for (int x = 0; x < width; ++x) {
            // Unsigned arithmetic wraps, so a seed gives the same picture on any platform. The
            // state moves on at each pixel, used or not, and the noise is its top byte because the
            // low bits of such a generator repeat after a short period.
            state = state * 1664525u + 1013904223u;
            uint8_t* at = &bytes[3 * (static_cast<std::size_t>(r) * width + x)];
            // Three rows of a kind in turn: rows 0 to 2 are the gradient, 3 to 5 grey noise, 6 to
            // 8 flat runs, 9 to 11 a mixture, and row 12 starts again.
            switch ((r / 3) % 4) {
            case 0: at[0] = static_cast<uint8_t>(x + r); at[1] = static_cast<uint8_t>(2 * x); at[2] = static_cast<uint8_t>(r); break;
            case 1: at[0] = at[1] = at[2] = static_cast<uint8_t>(state >> 24); break;
            case 2: at[0] = 40; at[1] = 80; at[2] = static_cast<uint8_t>(x / 16); break;
            default: at[0] = static_cast<uint8_t>(state >> 24); at[1] = static_cast<uint8_t>(x * r); at[2] = 7; break;
            }
        }
    }
    return bytes;
}

// Every row alike, its pixels 100 and 50 by turns in every channel: on a
// piece's first row, with nothing above it, Average (a half of the pixel to
// the left) predicts better than None or Sub, and below it Up predicts it
// exactly; a piece whose first row took either would need the piece before.
std::vector<uint8_t> HalvingRows(int width, int height)
{
    std::vector<uint8_t> bytes(3 * static_cast<std::size_t>(width) * height);
    // i / 3 is the pixel's number and the remainder by the width its column, so a row starts with
    // 100 even when the width is odd: at width 5, pixel 5 is column 0 again.
    for (std::size_t i = 0; i < bytes.size(); i += 3)
        bytes[i] = bytes[i + 1] = bytes[i + 2] = (i / 3) % static_cast<std::size_t>(width) % 2 == 0 ? 100 : 50;
    return bytes;
}

struct Decoded {
    std::string error;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgr;  // as they went in
    std::vector<std::pair<std::string, std::string>> texts;
};

Decoded DecodePng(const std::string& path)
{
    Decoded result;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        result.error = "cannot open";
        return result;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> row;
    // An error in a libpng call below returns here with a nonzero value; the reader and the file
    // are released before the error is told.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        result.error = "not a PNG image libpng can read";
        return result;
    }
    // Raises libpng's default limits on width and height to the largest the format allows, so that
    // a poster is not refused for its size.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_init_io(png, file);
    png_read_info(png, info);
    result.width = static_cast<int>(png_get_image_width(png, info));
    result.height = static_cast<int>(png_get_image_height(png, info));
    row.resize(png_get_rowbytes(png, info));
    for (int y = 0; y < result.height; ++y) {
        png_read_row(png, row.data(), nullptr);
        // libpng gives red, green, blue; the bytes are turned round so that the result compares
        // directly with the input.
        for (std::size_t i = 0; i + 2 < row.size(); i += 3) {
            result.bgr.push_back(row[i + 2]);
            result.bgr.push_back(row[i + 1]);
            result.bgr.push_back(row[i]);
        }
    }
    png_read_end(png, info);
    png_textp texts = nullptr;
    const int count = png_get_text(png, info, &texts, nullptr);
    for (int i = 0; i < count; ++i)
        result.texts.emplace_back(texts[i].key, std::string(texts[i].text, texts[i].text_length));
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return result;
}

const std::vector<PngText> TEXTS = {{"Software", "Zentavo 9.9"}, {"Zentavo", "Type=1\nWidth=5\n"}};

// Streams `bgr` into `path` in `order` of rows, each row asked for once.
bool Stream(const std::string& path, const std::vector<uint8_t>& bgr, int width, int height, const std::vector<int>& order,
            const PosterPngOptions& options, std::vector<BitmapFailure>* failures = nullptr)
{
    // A caller who does not care about failures passes null, and they are dropped.
    const BitmapReport report = [failures](const BitmapFailure& f) {
        if (failures != nullptr)
            failures->push_back(f);
    };
    // Declared before the stream that writes to it, and so destroyed after it, on the early
    // returns too.
    CWholeFile file;
    if (!file.Begin(path, ExistingFile::Replace, report))
        return false;
    const std::unique_ptr<IRowStream> stream = BeginPosterPng(file, report, options, width, height, TEXTS);
    if (!stream)
        return false;
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
    for (int r : order) {
        // Null means the stream has failed, and no more rows are offered. Leaving here skips the
        // commit.
        uint8_t* at = stream->Row(r);
        if (at == nullptr)
            return false;
        std::copy(bgr.begin() + static_cast<std::ptrdiff_t>(rowBytes * r),
                  bgr.begin() + static_cast<std::ptrdiff_t>(rowBytes * (r + 1)), at);
    }
    // A missing last row has no later row to give it away, so Finish has to find it; && then keeps
    // the file from being committed.
    return stream->Finish() && file.Commit();
}

std::vector<int> AllRows(int height)
{
    std::vector<int> rows(static_cast<std::size_t>(height));
    for (int r = 0; r < height; ++r)
        rows[static_cast<std::size_t>(r)] = r;
    return rows;
}

} // namespace

TEST(PngPiecesTest, PiecesStartAtRowsThatDependOnTheWidthAlone)
{
    // A mebibyte of filtered rows, at least one row.
    EXPECT_EQ(PngPieceRows(1), static_cast<int>(PNG_PIECE_BYTES / 4));
    // A row is one filter byte and 3 * 1000 colour bytes, 3001 in all; 1048576 / 3001 rounds down
    // to 349 rows.
    EXPECT_EQ(PngPieceRows(1000), static_cast<int>(PNG_PIECE_BYTES / 3001));
    // One row is 1200001 bytes, more than a piece should hold, so the division gives 0 and the
    // result is raised to 1.
    EXPECT_EQ(PngPieceRows(400000), 1);
    // Three times this width does not fit in 32 bits, so the row size must be worked out in a
    // wider type.
    EXPECT_EQ(PngPieceRows(2147483647), 1);
    // 349 rows fill exactly one piece, and row 350 opens a second: the count rounds up.
    EXPECT_EQ(PngPieceCount(1000, 349), 1);
    EXPECT_EQ(PngPieceCount(1000, 350), 2);
    // With one row to a piece the count is the height itself, already the largest int, so rounding
    // up must not overflow on the way.
    EXPECT_EQ(PngPieceCount(2147483647, 2147483647), 2147483647);
}

TEST(PngPiecesTest, TheImageReadsBackAsTheRowsThatWentIn)
{
    // At 1000 x 1000 the pieces have 349, 349 and 302 rows. At a width of 360000 a row takes
    // 1080001 bytes, so it makes a piece by itself. The 500-wide pictures have 698 rows and then
    // 202, so the lowest and highest levels are tested across a join as well.
    const struct {
        const char* name;
        int width;
        int height;
        int level;
        bool bHalving = false;
    } cases[] = {
        {"one pixel", 1, 1, 6},
        {"less than a piece", 37, 11, 6},
        {"several pieces, the last short", 1000, 1000, 6},
        {"a piece a row", 360000, 3, 1},
        {"stored, no compression", 500, 900, 0},
        {"smallest", 500, 900, 9},
        {"pieces whose first rows Average or Up would suit", 1000, 1000, 6, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        CTempDir dir;
        ASSERT_TRUE(dir.Ok());
        const std::vector<uint8_t> bgr =
            test.bHalving ? HalvingRows(test.width, test.height) : Rows(test.width, test.height, 7);
        ASSERT_TRUE(Stream(dir.File("poster.png"), bgr, test.width, test.height, AllRows(test.height), {test.level, 3}));
        EXPECT_EQ(PngCheckProblem(dir.File("poster.png")), "");
        const Decoded image = DecodePng(dir.File("poster.png"));
        ASSERT_EQ(image.error, "");
        EXPECT_EQ(image.width, test.width);
        EXPECT_EQ(image.height, test.height);
        EXPECT_TRUE(image.bgr == bgr);
        // Checked first, because the next line indexes the second text.
        ASSERT_EQ(image.texts.size(), TEXTS.size());
        EXPECT_EQ(image.texts[1].second, TEXTS[1].text);
    }
}

TEST(PngPiecesTest, TheFileIsTheSameForAnyNumberOfThreads)
{
    CTempDir dir;
    ASSERT_TRUE(dir.Ok());
    const int width = 700, height = 1990;  // four pieces, the last short
    // 2101 bytes a row make 499 rows a piece, so 1990 rows split into 499, 499, 499 and 493. With
    // a single piece the number of threads could make no difference, and the test would prove
    // nothing.
    ASSERT_EQ(PngPieceCount(width, height), 4);
    const std::vector<uint8_t> bgr = Rows(width, height, 11);
    std::vector<uint8_t> first;
    // One thread, fewer threads than the four pieces, and more threads than pieces.
    for (int threads : {1, 2, 7}) {
        SCOPED_TRACE(threads);
        const std::string path = dir.File("t" + std::to_string(threads) + ".png");
        ASSERT_TRUE(Stream(path, bgr, width, height, AllRows(height), {PNG_DEFAULT_LEVEL, threads}));
        EXPECT_EQ(PngCheckProblem(path), "");
        const std::vector<uint8_t> bytes = ReadAll(path);
        // The first file becomes the reference for the later ones.
        if (first.empty())
            first = bytes;
        EXPECT_TRUE(bytes == first);
    }
    // The files were compared byte for byte above, so decoding one of them is enough.
    EXPECT_TRUE(DecodePng(dir.File("t7.png")).bgr == bgr);
}

TEST(PngPiecesTest, EachPieceInflatesAndUnfiltersAlone)
{
    const int width = 300, rows = 40;
    for (const bool bHalving : {false, true}) {
        SCOPED_TRACE(bHalving ? "rows Average or Up would suit" : "mixed rows");
        const std::vector<uint8_t> bgr = bHalving ? HalvingRows(width, rows) : Rows(width, rows, 3);
        const PngPiece piece = DeflatePiece(bgr.data(), width, rows, 6);
        const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
        // The filter byte in front of each row counts too: 40 * 901 = 36040.
        ASSERT_EQ(piece.rawBytes, rows * (1 + rowBytes));

        // The spare bytes let a piece that inflates to too much show up in `produced` instead of
        // being cut off at the expected size.
        std::vector<uint8_t> raw(piece.rawBytes + 16);
        z_stream z{};
        // Negative window bits mean raw deflate data, without zlib's header and checksum. The new
        // state has no earlier output to refer to, so a match reaching back before the piece would
        // be an error.
        ASSERT_EQ(inflateInit2(&z, -15), Z_OK);
        // zlib declares the input pointer without const but does not write through it.
        z.next_in = const_cast<Bytef*>(piece.deflated.data());
        z.avail_in = static_cast<uInt>(piece.deflated.size());
        z.next_out = raw.data();
        z.avail_out = static_cast<uInt>(raw.size());
        const int result = inflate(&z, Z_SYNC_FLUSH);
        const std::size_t produced = raw.size() - z.avail_out;
        inflateEnd(&z);
        // A sync flush ends it: every byte comes out, and no last block is seen.
        EXPECT_EQ(result, Z_OK);
        ASSERT_EQ(produced, piece.rawBytes);
        // The sum starts from 1, Adler-32's initial value, and covers the filter bytes as well as
        // the colours.
        EXPECT_EQ(piece.adler, adler32(1, raw.data(), static_cast<uInt>(produced)));
        // The first row uses nothing of the row above it.
        EXPECT_LE(raw[0], 1);

        // Unfiltered with the row above taken as zeros, the rows come back.
        std::vector<uint8_t> above(rowBytes, 0), row(rowBytes);
        for (int r = 0; r < rows; ++r) {
            const uint8_t* line = &raw[static_cast<std::size_t>(r) * (1 + rowBytes)];
            for (std::size_t i = 0; i < rowBytes; ++i) {
                // a is the same channel one pixel to the left, b the byte above, c the one above
                // and to the left. The step is 3 because a pixel has 3 bytes; left of the first
                // pixel everything counts as 0.
                const int a = i >= 3 ? row[i - 3] : 0, b = above[i], c = i >= 3 ? above[i - 3] : 0;
                int p = 0;
                switch (line[0]) {
                case 1: p = a; break;
                case 2: p = b; break;
                // Added as ints, so the sum keeps its ninth bit: 200 and 100 give 150.
                case 3: p = (a + b) / 2; break;
                case 4: {
                    // Paeth takes whichever neighbour is nearest to a + b - c. With a = 50, b =
                    // 100, c = 50 that is 100, so b is taken. Ties go to a, then b, and must be
                    // settled as the encoder settles them.
                    const int e = a + b - c, pa = std::abs(e - a), pb = std::abs(e - b), pc = std::abs(e - c);
                    p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                    break;
                }
                default: break;
                }
                // The sum wraps at 256: a 50 that follows 100 is stored by Sub as 206, and 206 +
                // 100 = 306 becomes 50 again.
                row[i] = static_cast<uint8_t>(line[1 + i] + p);
            }
            for (std::size_t i = 0; i < rowBytes; i += 3) {
                // The piece holds red first and the input blue first, so the two ends of a pixel
                // are compared crosswise.
                ASSERT_EQ(row[i], bgr[static_cast<std::size_t>(r) * rowBytes + i + 2]) << r;
                ASSERT_EQ(row[i + 2], bgr[static_cast<std::size_t>(r) * rowBytes + i]) << r;
            }
            // The next row is predicted from the restored bytes, not from the filtered ones.
            above = row;
        }
    }
}

TEST(PngPiecesTest, AMissingRowOrOneOutOfOrderFailsOnceAndLeavesNothing)
{
    const int width = 1000, height = 700;  // two pieces, 349 rows each and 2
    std::vector<int> lastMissing = AllRows(height);
    lastMissing.pop_back();
    // Starts at row 349, the first of the second piece, so no row of the first piece is ever asked
    // for.
    std::vector<int> pieceSkipped;
    for (int r = 349; r < height; ++r)
        pieceSkipped.push_back(r);
    std::vector<int> backwards = AllRows(height);
    // Row 400, in the second piece, is now asked for right after row 9, and row 11 follows, back
    // in the first piece. That step back is the failure expected, not the gap before row 400.
    std::swap(backwards[400], backwards[10]);
    const struct {
        const char* name;
        std::vector<int> order;
        const char* step;
    } cases[] = {
        {"the last row", lastMissing, STEP_GETDIBITS},
        {"the first piece", pieceSkipped, STEP_GETDIBITS},
        {"a row of a piece already sent", backwards, STEP_ENCODEPNG},
    };
    const std::vector<uint8_t> bgr = Rows(width, height, 5);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        CTempDir dir;
        ASSERT_TRUE(dir.Ok());
        std::vector<BitmapFailure> failures;
        // Four threads may be at work when the failure comes, and still one report is expected.
        // The stream and the file are gone once this returns, so the folder is looked at after
        // their cleanup.
        EXPECT_FALSE(Stream(dir.File("partial.png"), bgr, width, height, test.order, {PNG_DEFAULT_LEVEL, 4}, &failures));
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].step, test.step);
        EXPECT_TRUE(Names(dir.Path()).empty());
    }
}
