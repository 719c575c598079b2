// A bitmap written as its rows are drawn: the same file as the whole
// picture saved at once, whatever order the rows come in, and nothing when
// a row is missing.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "picture/BitmapStream.h"
#include "picture/WholeFile.h"
#include "tests/picture/PictureTestFiles.h"

namespace {

// Checks pictures streamed row by row against the same pixels saved in one call, byte for byte.
// Both routes take their pixels from one function of x and y, so a misplaced, lost or shifted row
// shows up as a difference between the files. The streaming helper opens the output file, begins
// the bitmap, fills the rows in the given order, then finishes and commits; it stops at the first
// step that fails. Tests of incomplete or refused pictures also expect one reported failure and an
// empty folder.
uint32_t Word(int x, int y)
{
    return static_cast<uint32_t>((x * 2654435761u) ^ (y * 40503u)) & 0xFFFFFFu;
}

// Streams the rows in `order` (top row 0), each filled from Word().
bool Stream(const std::string& path, int width, int height, int bits, const std::vector<int>& order,
            std::vector<BitmapFailure>* failures)
{
    // The file and the stream share this callback, so failures from either land in one list, and a
    // count of 1 rules out a second report from the other.
    const BitmapReport report = [failures](const BitmapFailure& f) { failures->push_back(f); };
    CWholeFile file;
    if (!file.Begin(path, ExistingFile::Replace, report))
        return false;
    CBitmapStream stream(file, report);
    if (!stream.Begin(width, height, bits))
        return false;
    for (int row : order) {
        uint8_t* bytes = stream.Row(row);
        if (bytes == nullptr)
            return false;
        // Low byte first, at 3 or 4 bytes a pixel. At 32 bits the fourth byte is not set here, yet
        // the comparison with the whole file covers it too.
        for (int x = 0; x < width; ++x) {
            const uint32_t w = Word(x, row);
            bytes[x * (bits / 8) + 0] = static_cast<uint8_t>(w);
            bytes[x * (bits / 8) + 1] = static_cast<uint8_t>(w >> 8);
            bytes[x * (bits / 8) + 2] = static_cast<uint8_t>(w >> 16);
        }
    }
    // Commit runs only after Finish succeeds. On an early return the file goes out of scope
    // uncommitted, and the tests expect nothing left in the folder.
    return stream.Finish() && file.Commit();
}

std::vector<uint8_t> SavedAtOnce(const std::string& path, int width, int height, int bits)
{
    // The cast widens the product before multiplying, so large sizes don't overflow int.
    std::vector<uint32_t> words(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            words[static_cast<std::size_t>(y) * width + x] = Word(x, y);
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(SaveChosen(path, Held(words.data(), width, height), bits));
    return ReadAll(path);
}

TEST(BitmapStreamTest, RowsInAnyOrderGiveTheFileOfTheWholePicture)
{
    // Tall enough for several bands of rows.
    const int width = 333;
    // At 24 bits a row of 333 pixels is 999 bytes, which the BMP format pads to 1000, so padding
    // is compared as well.
    const int height = 1200;
    std::vector<int> topDown;
    for (int row = 0; row < height; ++row)
        topDown.push_back(row);
    // A drawing loop that starts over part-way draws rows a second time.
    std::vector<int> redrawn(topDown.begin(), topDown.begin() + 700);
    // Rows 0 to 699 come twice, 1900 calls in all. The second pass draws identical pixels, so the
    // expected file is unchanged.
    redrawn.insert(redrawn.end(), topDown.begin(), topDown.end());
    for (int bits : {24, 32}) {
        for (const std::vector<int>* order : {&topDown, &redrawn}) {
            SCOPED_TRACE(std::to_string(bits) + (order == &topDown ? " top down" : " redrawn"));
            CTempDir dir;
            ASSERT_FALSE(dir.Path().empty());
            std::vector<BitmapFailure> failures;
            ASSERT_TRUE(Stream(dir.File("streamed.bmp"), width, height, bits, *order, &failures))
                << (failures.empty() ? "" : failures[0].Message());
            const std::vector<uint8_t> streamed = ReadAll(dir.File("streamed.bmp"));
            const std::vector<uint8_t> whole = SavedAtOnce(dir.File("whole.bmp"), width, height, bits);
            ASSERT_EQ(streamed.size(), whole.size());
            // Compared as a plain bool so that a mismatch doesn't print both files.
            EXPECT_TRUE(streamed == whole);
        }
    }
}

TEST(BitmapStreamTest, AMissingRowLeavesNothing)
{
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    std::vector<int> order;
    for (int row = 0; row < 50; ++row)
        if (row != 31)
            order.push_back(row);
    std::vector<BitmapFailure> failures;
    EXPECT_FALSE(Stream(dir.File("gap.bmp"), 20, 50, 32, order, &failures));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].Message(), "GetDIBits: some rows of the picture were never drawn");
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// The rows written are kept as runs, not one mark per row: every order
// that covers the picture completes it, and one row left out anywhere is
// found.
TEST(BitmapStreamTest, RowsInScatteredOrdersAreCountedAndAGapAnywhereIsFound)
{
    const int height = 40;
    std::vector<int> bottomUp;
    std::vector<int> evensThenOdds;
    std::vector<int> outsideIn;
    for (int row = height - 1; row >= 0; --row)
        bottomUp.push_back(row);
    // Gives 0, 2, ... 38, then 1, 3, ... 39: the evens leave 20 separate runs, which the odd rows
    // then join.
    for (int start : {0, 1})
        for (int row = start; row < height; row += 2)
            evensThenOdds.push_back(row);
    // Two runs grow from the edges, 0, 39, 1, 38 and so on, and meet at 19 and 20. Leaving out 20
    // keeps them apart.
    for (int k = 0; k < height / 2; ++k) {
        outsideIn.push_back(k);
        outsideIn.push_back(height - 1 - k);
    }
    // Takes the order by value, leaving the caller's list intact. The row must be present, since
    // erasing end() is undefined.
    const auto without = [](std::vector<int> order, int row) {
        order.erase(std::find(order.begin(), order.end(), row));
        return order;
    };
    const struct {
        const char* name;
        std::vector<int> order;
        bool complete;
    } cases[] = {
        {"BottomUp", bottomUp, true},
        {"EvensThenOdds", evensThenOdds, true},
        {"OutsideIn", outsideIn, true},
        {"BottomUpWithoutTheTopRow", without(bottomUp, 0), false},
        {"EvensThenOddsWithoutTheLastRow", without(evensThenOdds, height - 1), false},
        {"OutsideInWithoutAMiddleRow", without(outsideIn, 20), false},
        {"EvensTwice", [&] {
             std::vector<int> order(evensThenOdds.begin(), evensThenOdds.begin() + height / 2);
             order.insert(order.end(), order.begin(), order.end());
             return order;
         }(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so the emptiness check can't see another case's files.
        CTempDir dir;
        ASSERT_FALSE(dir.Path().empty());
        std::vector<BitmapFailure> failures;
        EXPECT_EQ(Stream(dir.File("rows.bmp"), 7, height, 24, c.order, &failures), c.complete);
        if (c.complete) {
            EXPECT_TRUE(ReadAll(dir.File("rows.bmp")) == SavedAtOnce(dir.File("whole.bmp"), 7, height, 24));
        } else {
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_EQ(failures[0].Message(), "GetDIBits: some rows of the picture were never drawn");
            EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
        }
    }
}

TEST(BitmapStreamTest, OnlyTheWritableDepthsAreBegun)
{
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    for (int bits : {8, 16}) {
        std::vector<BitmapFailure> failures;
        // Begin must refuse before the pixel loop, which writes three bytes a pixel whatever the
        // depth.
        EXPECT_FALSE(Stream(dir.File("deep.bmp"), 4, 4, bits, {0, 1, 2, 3}, &failures));
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].step, "GetObject");
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
