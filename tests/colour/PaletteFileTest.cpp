// The palette files: the stops a good file holds, read exactly, and a bad
// file's one message naming the file and the line.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "colour/PaletteFile.h"
#include "tests/support/TempDir.h"

namespace {

std::string StopsText(const std::vector<Rgb8>& stops)
{
    std::string text;
    for (const Rgb8& s : stops)
        text += std::to_string(s.r) + " " + std::to_string(s.g) + " " + std::to_string(s.b) + "; ";
    return text;
}

} // namespace

struct GoodFileCase {
    const char* name;
    const char* fileName;
    std::string text;
    std::string paletteName;
    std::vector<Rgb8> stops;
};

class GoodPaletteFile : public ::testing::TestWithParam<GoodFileCase> {};

TEST_P(GoodPaletteFile, GivesExactlyTheStopsOfTheFile)
{
    const GoodFileCase& c = GetParam();
    const PaletteReading reading = ReadPaletteText(c.text, c.fileName, PaletteFileKindOf(c.fileName, c.text));
    ASSERT_TRUE(reading.palette) << reading.error;
    EXPECT_EQ(reading.error, "");
    EXPECT_EQ(StopsText(reading.palette->Stops()), StopsText(c.stops));
    EXPECT_EQ(reading.palette->Name(), c.paletteName);
}

INSTANTIATE_TEST_SUITE_P(Files, GoodPaletteFile,
    ::testing::Values(
        GoodFileCase{"MapWithWordsAfterTheNumbers", "dir/blues.map",
                     "0 0 0 black\n10 20 30\n255 128 7   the last one\n", "blues",
                     {{0, 0, 0}, {10, 20, 30}, {255, 128, 7}}},
        GoodFileCase{"MapWithTabsBlankLinesAndCrLf", "x.MAP", "\t1\t2\t3\r\n\r\n  4  5  6\r\n", "x",
                     {{1, 2, 3}, {4, 5, 6}}},
        GoodFileCase{"MapWithoutTheLastLineEnd", "a.map", "7 8 9", "a", {{7, 8, 9}}},
        GoodFileCase{"MapOfAll256Colours", "full.map",
                     [] {
                         std::string text;
                         for (int i = 0; i < 256; ++i)
                             text += std::to_string(i) + " " + std::to_string(255 - i) + " 0\n";
                         return text;
                     }(),
                     "full",
                     [] {
                         std::vector<Rgb8> stops;
                         for (int i = 0; i < 256; ++i)
                             stops.push_back(Rgb8{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 0});
                         return stops;
                     }()},
        GoodFileCase{"GimpWithNameColumnsAndComments", "pal.gpl",
                     "GIMP Palette\nName: Warm Tones\nColumns: 4\n#\n# a comment\n255 0 0 Red\n  0 128 255\tSky blue\n"
                     "\n17 34 51\n",
                     "Warm Tones", {{255, 0, 0}, {0, 128, 255}, {17, 34, 51}}},
        GoodFileCase{"GimpWithoutName", "dir/cool.GPL", "GIMP Palette\r\n1 1 1 Untitled\r\n", "cool", {{1, 1, 1}}},
        GoodFileCase{"GimpKnownByItsFirstLine", "palette.txt", "GIMP Palette\n9 9 9\n", "palette", {{9, 9, 9}}}),
    [](const ::testing::TestParamInfo<GoodFileCase>& info) { return std::string(info.param.name); });

struct BadFileCase {
    const char* name;
    const char* fileName;
    std::string text;
    std::string message;
};

class BadPaletteFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadPaletteFile, GivesOneMessageNamingTheFileAndTheLine)
{
    const BadFileCase& c = GetParam();
    const PaletteReading reading = ReadPaletteText(c.text, c.fileName, PaletteFileKindOf(c.fileName, c.text));
    EXPECT_FALSE(reading.palette);
    EXPECT_EQ(reading.error, c.message);
}

INSTANTIATE_TEST_SUITE_P(Files, BadPaletteFile,
    ::testing::Values(
        BadFileCase{"MapShortLine", "a.map", "1 2 3\n4 5\n", "a.map:2: expected three numbers R G B, found 2"},
        BadFileCase{"MapValue256", "a.map", "1 2 3\n\n0 256 0\n", "a.map:3: the value \"256\" is above 255"},
        BadFileCase{"MapHugeValue", "a.map", "99999999999999999999 0 0\n",
                    "a.map:1: the value \"9999999999999999...\" is above 255"},
        BadFileCase{"MapNegativeValue", "a.map", "-1 0 0\n", "a.map:1: expected a number from 0 to 255, found \"-1\""},
        BadFileCase{"MapNumberWithLetters", "a.map", "12a 0 0\n",
                    "a.map:1: expected a number from 0 to 255, found \"12a\""},
        BadFileCase{"MapEmpty", "empty.map", "", "empty.map: no colours in the file"},
        BadFileCase{"MapOnlyBlankLines", "b.map", "\n  \n\r\n", "b.map: no colours in the file"},
        BadFileCase{"MapOf257Colours", "big.map",
                    [] {
                        std::string text;
                        for (int i = 0; i < 257; ++i)
                            text += "1 2 3\n";
                        return text;
                    }(),
                    "big.map:257: more than 256 colours"},
        BadFileCase{"BinaryFile", "picture.map", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
                    "picture.map:1: expected a number from 0 to 255, found \"\x89PNG\""},
        BadFileCase{"NulByteInALine", "n.map", std::string("1 2 3\n4 5\0 6\n", 13),
                    "n.map:2: not a line of text (the byte 0x00)"},
        BadFileCase{"GimpWithoutItsFirstLine", "a.gpl", "Name: x\n1 2 3\n",
                    "a.gpl:1: the first line is not \"GIMP Palette\""},
        BadFileCase{"GimpEmpty", "a.gpl", "", "a.gpl: empty, not a GIMP palette"},
        BadFileCase{"GimpWithoutColours", "a.gpl", "GIMP Palette\nName: none\n# only this\n",
                    "a.gpl: no colours in the file"},
        BadFileCase{"GimpBadColumns", "a.gpl", "GIMP Palette\nColumns: many\n1 2 3\n",
                    "a.gpl:2: \"Columns:\" takes a whole number, not \"many\""},
        BadFileCase{"GimpShortColourLine", "a.gpl", "GIMP Palette\n1 2 3 ok\n4 five 6 bad\n",
                    "a.gpl:3: expected a number from 0 to 255, found \"five\""}),
    [](const ::testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

TEST(PaletteFileTest, AFileOnDiskIsReadAndAMissingOneIsNamed)
{
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string path = dir.Path() + "/two.gpl";
    {
        std::ofstream file(path, std::ios::binary);
        file << "GIMP Palette\nName: Two\n1 2 3 a\n250 251 252 b\n";
    }
    const PaletteReading reading = ReadPaletteFile(path, "two.gpl");
    ASSERT_TRUE(reading.palette) << reading.error;
    EXPECT_EQ(StopsText(reading.palette->Stops()), "1 2 3; 250 251 252; ");

    const PaletteReading missing = ReadPaletteFile(dir.Path() + "/none.map", "none.map");
    EXPECT_FALSE(missing.palette);
    EXPECT_EQ(missing.error.rfind("none.map: cannot be read", 0), 0u) << missing.error;

    const PaletteReading folder = ReadPaletteFile(dir.Path(), "the folder");
    EXPECT_FALSE(folder.palette);
    EXPECT_EQ(folder.error, "the folder: a folder, not a palette file");
}
