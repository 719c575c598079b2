/*
 * Checks which characters separate folders, and which folder a path names, by POSIX and by Windows
 * rules. Most calls pass the style outright, so both sets of rules are tested on whatever platform
 * runs this. A table of cases feeds one parameterized test, and the last test leaves the style out
 * to check that the platform's own rules are then used.
 */
#include <gtest/gtest.h>

#include <string>

#include "picture/PathStyle.h"

namespace {

// The name becomes the end of the test's name, so it must be unique in the table and hold nothing
// but letters, digits and underscores.
struct FolderCase {
    const char* name;
    PathStyle style;
    const char* path;
    const char* folder;
};

class FolderOfCases : public ::testing::TestWithParam<FolderCase> {};

}  // namespace

TEST(PathStyle, SeparatorsOfEachPlatform)
{
    EXPECT_TRUE(IsPathSeparator('/', PathStyle::Posix));
    EXPECT_FALSE(IsPathSeparator('\\', PathStyle::Posix));
    EXPECT_TRUE(IsPathSeparator('/', PathStyle::Windows));
    EXPECT_TRUE(IsPathSeparator('\\', PathStyle::Windows));
    // The colon of a drive is no separator, so FolderOf has to treat "C:x.bmp" apart.
    EXPECT_FALSE(IsPathSeparator(':', PathStyle::Windows));
    EXPECT_EQ(PathSeparator(PathStyle::Posix), '/');
    EXPECT_EQ(PathSeparator(PathStyle::Windows), '\\');
}

// The writer puts its temporary file in the folder of the target, so that
// the final rename stays inside one folder. An automatic name on Windows is
// joined with "\", which must split there as "/" does.
TEST_P(FolderOfCases, TheTemporaryFileGoesBesideTheTarget)
{
    const FolderCase& c = GetParam();
    EXPECT_EQ(FolderOf(c.path, c.style), c.folder) << c.path;
}

// A root keeps its separator: "C:\x.bmp" gives "C:\", because "C:" alone means the current folder
// of that drive. For the same reason "C:x.bmp" gives "C:." and not "C:\".
INSTANTIATE_TEST_SUITE_P(Paths, FolderOfCases,
    ::testing::Values(
        FolderCase{"PosixAbsolute", PathStyle::Posix, "/home/ann/x.bmp", "/home/ann"},
        FolderCase{"PosixBareName", PathStyle::Posix, "x.bmp", "."},
        FolderCase{"PosixAtTheRoot", PathStyle::Posix, "/x.bmp", "/"},
        FolderCase{"PosixRelative", PathStyle::Posix, "pics/x.bmp", "pics"},
        // A backslash is an ordinary character of a POSIX name.
        FolderCase{"PosixBackslashInABareName", PathStyle::Posix, "odd\\x.bmp", "."},
        FolderCase{"PosixBackslashInAName", PathStyle::Posix, "/pics/odd\\x.bmp", "/pics"},
        FolderCase{"WindowsBackslashes", PathStyle::Windows, "C:\\Users\\ann\\x.bmp", "C:\\Users\\ann"},
        FolderCase{"WindowsSlashes", PathStyle::Windows, "C:/Users/ann/x.bmp", "C:/Users/ann"},
        FolderCase{"WindowsMixed", PathStyle::Windows, "C:\\pics/sub\\x.bmp", "C:\\pics/sub"},
        FolderCase{"WindowsAtTheDriveRoot", PathStyle::Windows, "C:\\x.bmp", "C:\\"},
        FolderCase{"WindowsDriveRelative", PathStyle::Windows, "C:x.bmp", "C:."},
        FolderCase{"WindowsAtTheRoot", PathStyle::Windows, "\\x.bmp", "\\"},
        FolderCase{"WindowsBareName", PathStyle::Windows, "x.bmp", "."},
        FolderCase{"WindowsShare", PathStyle::Windows, "\\\\server\\share\\x.bmp", "\\\\server\\share"}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST(PathStyle, TheNativeRulesAreThoseOfThisPlatform)
{
#ifdef _WIN32
    EXPECT_EQ(FolderOf("C:\\pics\\x.bmp"), "C:\\pics");
#else
    EXPECT_EQ(FolderOf("/pics/x.bmp"), "/pics");
    EXPECT_EQ(FolderOf("pics\\x.bmp"), ".");
#endif
}
