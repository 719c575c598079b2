// Arguments that are not UTF-8: carried through the option parser without
// loss, and a path among them reaches the system, and the output, as the
// bytes it was.
#include <gtest/gtest.h>

#include <QString>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CliTestSupport.h"
#include "cli/ArgumentBytes.h"
#include "tests/support/TempDir.h"

namespace {

TEST(ArgumentBytesTest, EveryByteStringComesBackAsItWas)
{
    const std::vector<std::string> cases = {
        "", "plain", "caf\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80",   // valid
        "\xff", "dir\xff\xfe", "\x80", "\xc3", "\xe2\x82", "\xf0\x9f\x98",  // stray and cut short
        "\xc0\xaf", "\xe0\x80\xaf", "\xf8\x88\x80\x80\x80",                 // overlong, too long
        "\xed\xa0\x80", "\xed\xbf\xbf",                                     // surrogates written as UTF-8
        "\xf4\x90\x80\x80",                                                 // past U+10FFFF
        "\xef\xbf\xbd", "\xed\xb3\xbf",                                     // U+FFFD itself; U+DCFF as UTF-8
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(::testing::PrintToString(bytes));
        EXPECT_EQ(ArgumentBytes(ArgumentText(bytes)), bytes);
    }
    // Every string of one and two bytes.
    for (int a = 0; a < 256; ++a) {
        for (int b = -1; b < 256; ++b) {
            std::string bytes(1, static_cast<char>(a));
            if (b >= 0)
                bytes += static_cast<char>(b);
            ASSERT_EQ(ArgumentBytes(ArgumentText(bytes)), bytes) << a << " " << b;
        }
    }
}

TEST(ArgumentBytesTest, ValidUtf8IsItsOwnText)
{
    for (const char* text : {"plain", "caf\xc3\xa9", "\xe2\x82\xac 5", "\xf0\x9f\x98\x80", "\xef\xbf\xbd"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ArgumentText(text), QString::fromUtf8(text));
        EXPECT_EQ(ArgumentBytes(QString::fromUtf8(text)), std::string(text));
    }
    // A byte that is not UTF-8 is not turned into another character.
    EXPECT_FALSE(ArgumentText("a\xff").contains(QChar::ReplacementCharacter));
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

TEST(ArgumentBytesTest, PathsThatAreNotUtf8AreUsedAndPrintedAsTheirBytes)
{
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string folder = "dir\xff\xfe";
    ASSERT_EQ(::mkdir(dir.File(folder).c_str(), 0777), 0);

    const RawRun chosen = RunRaw({"--no-profile", "--screen", "16x16", "--output", "file\xff.bmp"}, dir.Path());
    EXPECT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_EQ(chosen.out, "file\xff.bmp\n");
    EXPECT_TRUE(Exists(dir.File("file\xff.bmp")));

    const RawRun automatic = RunRaw({"--no-profile", "--screen", "16x16", "--folder", folder}, dir.Path());
    EXPECT_EQ(automatic.status, 0) << automatic.err;
    ASSERT_EQ(automatic.out.compare(0, folder.size() + 1, folder + "/"), 0) << automatic.out;
    ASSERT_FALSE(automatic.out.empty());
    EXPECT_TRUE(Exists(dir.File(automatic.out.substr(0, automatic.out.size() - 1))));

    // Nothing else was made, under another name or not.
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 2u);

    // A folder that is not there is named as given.
    const RawRun missing = RunRaw({"--no-profile", "--screen", "16x16", "--folder", "gone\xfe"}, dir.Path());
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "zentavo-render: The folder \"gone\xfe\" does not exist.\n");
}

}  // namespace
