/*
 * Checks how automatic saves are named and how a clash of names is settled. Many tests build a
 * name from fixed inputs and compare strings, with the Windows or POSIX rules chosen by parameter,
 * so either style can be checked on either platform. Others go through MakeAutoSavePath, which
 * adds a counter where a name is taken, or through PlanAutomaticSave followed by SaveHeldPicture
 * or CommitSave, which put a real picture under the name in a temporary folder. Most expected
 * strings share one fixed time, so they do not depend on when the tests run.
 */
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "picture/AutoSavePath.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/TempDir.h"
#include "picture/BitmapStream.h"
#include "picture/SavePicture.h"
#include "tests/picture/PictureTestFiles.h"

namespace fs = std::filesystem;

namespace {

// Where MakeAutoSavePath puts a name in a test's folder: joined with the
// platform's own separator.
std::string InFolder(const CTempDir& dir, const std::string& name)
{
    // Adds the separator without looking at the folder's last character, so dir.Path() must not
    // end in one: the builder would then add none and the two strings would differ.
    return dir.Path() + PathSeparator(NATIVE_PATH_STYLE) + name;
}

// Has to be SampleTime() as a name shows it: the text of FormatCtime with its blanks turned into
// underscores and its colons into dots. It is 24 characters long, so ")_" before it and ".bmp"
// after it make the 30-character tail that the shortening tests cut off and compare.
const std::string TIME_PART = "Sat_Mar_01_09.05.07_2003";
const std::string FORMULA = "z = z * z + c";

void Touch(const std::string& path)
{
    std::ofstream(path) << "taken";
}

// One call and the name it must give. A row also carries values its kind must leave out: kind 0
// has a constant and a formula that do not appear, kind 1 a function "any", and kind 2 a constant
// of 5+5i.
struct NameCase {
    int type;
    CComplex constant;
    const char* function;
    const char* name;  // without the folder
};

// The documented examples, in both path styles.
const NameCase TABLE[] = {
    {0, CComplex(-0.7, 0.27015), "z = z * z + c", "mandelbrot_Sat_Mar_01_09.05.07_2003.bmp"},
    {1, CComplex(-0.7, 0.27015), "any", "julia_(-0.700000+0.270150i)_Sat_Mar_01_09.05.07_2003.bmp"},
    {2, CComplex(5, 5), "z = z * z + c", "mandelbrot_generic_(z=zz+c)_Sat_Mar_01_09.05.07_2003.bmp"},
    {3, CComplex(0.3, -0.5), "z = z * z + c",
     "julia_generic_(0.300000-0.500000i)_(z=zz+c)_Sat_Mar_01_09.05.07_2003.bmp"},
};

TEST(AutoSavePathTest, WindowsNamesMatchTheDocumentedExamples)
{
    for (const NameCase& c : TABLE) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(BuildAutoSavePath("C:\\Pictures", c.type, c.constant, c.function, SampleTime(),
                                    PathStyle::Windows),
                  std::string("C:\\Pictures\\") + c.name);
    }
}

// The sign between the two parts cannot come from plain number formatting: a negative zero prints
// as "-0.000000", which would give two names for the same constant. Both zeros must come out as
// "+0.000000i".
TEST(AutoSavePathTest, ZeroImaginaryPartOfEitherSignIsNamedWithAPlus)
{
    for (const double im : {0.0, -0.0}) {
        SCOPED_TRACE(im);
        EXPECT_EQ(BuildAutoSavePath("/p", 1, CComplex(0.3, im), "", SampleTime(), PathStyle::Posix),
                  "/p/julia_(0.300000+0.000000i)_" + TIME_PART + ".bmp");
    }
}

TEST(AutoSavePathTest, PosixNamesUseTheSlash)
{
    for (const NameCase& c : TABLE) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(BuildAutoSavePath("/home/ann/Pictures", c.type, c.constant, c.function, SampleTime(),
                                    PathStyle::Posix),
                  std::string("/home/ann/Pictures/") + c.name);
    }
}

TEST(AutoSavePathTest, NativeStyleIsThePlatformsOwn)
{
    // Leaves out the style argument, so this checks the default and not a style chosen by the
    // caller.
    const std::string path = BuildAutoSavePath("pics", 0, CComplex(), "", SampleTime());
#ifdef _WIN32
    EXPECT_EQ(path, "pics\\mandelbrot_" + TIME_PART + ".bmp");
#else
    EXPECT_EQ(path, "pics/mandelbrot_" + TIME_PART + ".bmp");
#endif
}

TEST(AutoSavePathTest, TimeFormIsEnglishCtimeWithATwoDigitDay)
{
    // The fields are those of std::tm: years count from 1900 and months from 0, so {103, 2, 1, 6,
    // ...} is Saturday 1 March 2003. The single-digit days show the zero that C's own ctime would
    // print as a blank.
    struct {
        int year, mon, mday, wday, hour, min, sec;
        const char* text;
    } const cases[] = {
        {103, 2, 1, 6, 9, 5, 7, "Sat Mar 01 09:05:07 2003"},
        {126, 11, 31, 4, 23, 59, 59, "Thu Dec 31 23:59:59 2026"},
        {70, 0, 1, 4, 0, 0, 0, "Thu Jan 01 00:00:00 1970"},
        {99, 5, 9, 0, 12, 30, 5, "Sun Jun 09 12:30:05 1999"},
        {121, 9, 10, 0, 7, 8, 9, "Sun Oct 10 07:08:09 2021"},
    };
    for (const auto& c : cases) {
        // Starts from zeros and sets the fields one by one. Nothing here calls mktime to bring
        // them into line, so the text has to follow the weekday as given.
        std::tm t{};
        t.tm_year = c.year;
        t.tm_mon = c.mon;
        t.tm_mday = c.mday;
        t.tm_wday = c.wday;
        t.tm_hour = c.hour;
        t.tm_min = c.min;
        t.tm_sec = c.sec;
        EXPECT_EQ(FormatCtime(t), c.text);
    }
}

TEST(AutoSavePathTest, NamesIgnoreTheUserLocale)
{
    CCommaLocale locale;
    if (!locale.Ok())
        GTEST_SKIP() << "no German locale installed";
    // The name must be built while the comma locale is in force, before Restore. Formatting that
    // followed the locale would write -0,700000 for the real part.
    const std::string name = BuildAutoSaveName(1, CComplex(-0.7, 0.27015), "", SampleTime());
    locale.Restore();
    EXPECT_EQ(name, "julia_(-0.700000+0.270150i)_" + TIME_PART + ".bmp");
}

TEST(AutoSavePathTest, LocalTimeNowIsTheClocksLocalTime)
{
    const std::time_t before = std::time(nullptr);
    // mktime turns the local time back into a clock value, which must lie between two readings
    // taken around the call. The bounds are inclusive because all three are whole seconds and are
    // usually equal. The variable is not const since mktime may adjust the fields it is given.
    std::tm now = LocalTimeNow();
    const std::time_t after = std::time(nullptr);
    const std::time_t back = std::mktime(&now);
    EXPECT_GE(back, before);
    EXPECT_LE(back, after);
}

TEST(AutoSavePathTest, ASlashInTheFormulaStaysInTheName)
{
    // A slash left in the formula would split the name, and the picture would go to a subfolder
    // "mandelbrot_generic_(z=z". The second check shows that the folder part is still only
    // "/pics".
    const std::string path =
        BuildAutoSavePath("/pics", 2, CComplex(), "z = z / (z - c)", SampleTime(), PathStyle::Posix);
    EXPECT_EQ(path, "/pics/mandelbrot_generic_(z=z_(z-c))_" + TIME_PART + ".bmp");
    EXPECT_EQ(fs::path(path).parent_path(), "/pics");
}

TEST(AutoSavePathTest, WindowsForbiddenCharactersAreReplaced)
{
    // After "b" come seven characters but only six underscores: the question mark, quote, two
    // angle brackets, bar and tab are each replaced, while the star is dropped as multiplication
    // signs are in every formula here.
    const std::string name = BuildAutoSaveName(2, CComplex(), "z = z/c\\a:b?\"<>|\t*", SampleTime(),
                                               AUTO_SAVE_NAME_MAX, PathStyle::Windows);
    EXPECT_EQ(name, "mandelbrot_generic_(z=z_c_a_b______)_" + TIME_PART + ".bmp");
    // The same characters are ordinary on POSIX, except the slash.
    const std::string posix = BuildAutoSaveName(2, CComplex(), "z = z/c\\a:b?", SampleTime(),
                                                AUTO_SAVE_NAME_MAX, PathStyle::Posix);
    EXPECT_EQ(posix, "mandelbrot_generic_(z=z_c\\a:b?)_" + TIME_PART + ".bmp");
}

TEST(AutoSavePathTest, ANulInTheFormulaIsReplaced)
{
    // The length is given because the constructor from a plain C string would stop at the NUL and
    // lose the "c". The seven characters are z, blank, =, blank, z, NUL and c.
    const std::string formula("z = z\0c", 7);
    EXPECT_EQ(BuildAutoSaveName(2, CComplex(), formula, SampleTime(), AUTO_SAVE_NAME_MAX, PathStyle::Posix),
              "mandelbrot_generic_(z=z_c)_" + TIME_PART + ".bmp");
}

TEST(AutoSavePathTest, FolderEndingInASeparatorGetsNoSecondOne)
{
    // The roots "/" and "C:\" already end in their separator, and the Windows style accepts a
    // forward slash as one too.
    EXPECT_EQ(BuildAutoSavePath("/pics/", 0, CComplex(), "", SampleTime(), PathStyle::Posix),
              "/pics/mandelbrot_" + TIME_PART + ".bmp");
    EXPECT_EQ(BuildAutoSavePath("/", 0, CComplex(), "", SampleTime(), PathStyle::Posix),
              "/mandelbrot_" + TIME_PART + ".bmp");
    EXPECT_EQ(BuildAutoSavePath("C:\\", 0, CComplex(), "", SampleTime(), PathStyle::Windows),
              "C:\\mandelbrot_" + TIME_PART + ".bmp");
    EXPECT_EQ(BuildAutoSavePath("C:/pics/", 0, CComplex(), "", SampleTime(), PathStyle::Windows),
              "C:/pics/mandelbrot_" + TIME_PART + ".bmp");
    // A backslash is a name character on POSIX, so it gets its separator.
    EXPECT_EQ(BuildAutoSavePath("odd\\", 0, CComplex(), "", SampleTime(), PathStyle::Posix),
              "odd\\/mandelbrot_" + TIME_PART + ".bmp");
}

TEST(AutoSavePathTest, EmptyFolderMeansTheCurrentDirectory)
{
    EXPECT_EQ(BuildAutoSavePath("", 0, CComplex(), "", SampleTime(), PathStyle::Posix),
              "mandelbrot_" + TIME_PART + ".bmp");
    EXPECT_EQ(BuildAutoSavePath("", 0, CComplex(), "", SampleTime(), PathStyle::Windows),
              "mandelbrot_" + TIME_PART + ".bmp");
}

TEST(AutoSavePathTest, UnknownKindsGetTheirOwnWordAndNoParameters)
{
    // The values lie on both sides of the known kinds 0 to 3. A constant and a formula are passed
    // so that the test would notice either of them turning up in the name.
    for (int type : {-1, 4, 1000}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(BuildAutoSaveName(type, CComplex(1, 2), FORMULA, SampleTime()),
                  std::string(AUTO_SAVE_UNKNOWN_KIND) + "_" + TIME_PART + ".bmp");
    }
}

// The lead byte of a UTF-8 sequence with all its continuation bytes.
bool IsWholeUtf8(const std::string& s)
{
    // Walks from lead byte to lead byte. This checks the structure only, not whether a sequence
    // encodes a valid character. For "é" the byte C3 gives length 2 and A9 passes as a
    // continuation. If a name were cut after C3, the closing bracket 0x29 would follow and fail
    // the mask.
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // Length 0 marks a byte from 0x80 to 0xBF where a lead byte should be, which is a
        // continuation without its start. Testing it first also keeps the loop from standing still
        // with a step of 0.
        const std::size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        if (len == 0 || i + len > s.size())
            return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += len;
    }
    return true;
}

TEST(AutoSavePathTest, LongFormulaIsShortenedToFit)
{
    // Blanks and stars vanish from the name, so the formula must be well over the limit before it
    // is reduced. The shortened name has to fill the limit exactly, with only the formula's end
    // lost: the kind word, closing bracket, time and ending all stay.
    std::string formula = "z = ";
    while (formula.size() < 600)
        formula += "z * z + c / 2 + ";
    formula += "c";
    const std::string name = BuildAutoSaveName(2, CComplex(), formula, SampleTime());
    EXPECT_EQ(name.size(), AUTO_SAVE_NAME_MAX);
    EXPECT_EQ(name.substr(0, 27), "mandelbrot_generic_(z=zz+c_");
    EXPECT_EQ(name.substr(name.size() - 30), ")_" + TIME_PART + ".bmp");

    // A short formula is never touched.
    EXPECT_EQ(BuildAutoSaveName(2, CComplex(), FORMULA, SampleTime(), 60),
              "mandelbrot_generic_(z=zz+c)_" + TIME_PART + ".bmp");
}

TEST(AutoSavePathTest, ShorteningKeepsWholeCharacters)
{
    std::string formula = "z = z";
    for (int k = 0; k < 200; ++k)
        formula += "\xC3\xA9";  // é, two bytes
    // The fixed parts take 50 bytes and "z=z" 3, and the rest is two-byte characters. At limit 240
    // there are 187 bytes left, room for 93 characters, so the name has 239 bytes; at 241 it fills
    // the limit. Running through both parities makes a cut in the middle of a character show.
    for (std::size_t limit = 240; limit <= 255; ++limit) {
        SCOPED_TRACE(limit);
        const std::string name = BuildAutoSaveName(2, CComplex(), formula, SampleTime(), limit);
        EXPECT_LE(name.size(), limit);
        EXPECT_GE(name.size(), limit - 1);
        EXPECT_TRUE(IsWholeUtf8(name));
    }
}

TEST(AutoSavePathTest, HugeConstantIsShortenedAfterTheFormula)
{
    // Written out with six decimals, each part has more than 300 digits, so the constant alone
    // exceeds the limit even where there is no formula to shorten.
    const CComplex huge(1e300, -1e300);
    const std::string julia = BuildAutoSaveName(1, huge, "", SampleTime());
    EXPECT_EQ(julia.size(), AUTO_SAVE_NAME_MAX);
    EXPECT_EQ(julia.substr(0, 10), "julia_(100");
    EXPECT_EQ(julia.substr(julia.size() - 30), ")_" + TIME_PART + ".bmp");

    // Kind 3: the formula gives way completely before the constant is cut.
    const std::string both = BuildAutoSaveName(3, huge, FORMULA, SampleTime());
    EXPECT_EQ(both.size(), AUTO_SAVE_NAME_MAX);
    // The formula's brackets stay even when nothing is left between them.
    EXPECT_NE(both.find(")_()_" + TIME_PART + ".bmp"), std::string::npos);

    // Room for both: neither is cut.
    const std::string fits = BuildAutoSaveName(3, CComplex(12345.5, -1), FORMULA, SampleTime());
    EXPECT_EQ(fits, "julia_generic_(12345.500000-1.000000i)_(z=zz+c)_" + TIME_PART + ".bmp");
}

TEST(AutoSavePathTest, FreeNameIsUsedAsBuilt)
{
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const AutoSavePathResult r = MakeAutoSavePath(dir.Path(), 0, CComplex(), "", SampleTime());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.path, InFolder(dir, "mandelbrot_" + TIME_PART + ".bmp"));
    EXPECT_FALSE(fs::exists(r.path));  // finding a name writes nothing
}

TEST(AutoSavePathTest, TakenNameGetsACounter)
{
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    // The name without its ending, because the counter goes between the time and ".bmp". The first
    // taken name leads to _2, not _1.
    const std::string base = InFolder(dir, "julia_(-0.700000+0.270150i)_" + TIME_PART);
    Touch(base + ".bmp");
    AutoSavePathResult r = MakeAutoSavePath(dir.Path(), 1, CComplex(-0.7, 0.27015), "", SampleTime());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.path, base + "_2.bmp");

    Touch(base + "_2.bmp");
    // A dangling link takes its name just as a file does.
#ifdef _WIN32
    // Links need a privilege there (Wine has none at all): a folder takes the name instead.
    std::error_code linkError;
    fs::create_symlink(dir.Path() + "/nowhere", base + "_3.bmp", linkError);
    if (linkError)
        fs::create_directory(base + "_3.bmp");
#else
    // The link's target does not exist, so a check that follows links would report _3 as free. The
    // name search has to look at the link itself to move on to _4.
    fs::create_symlink(dir.Path() + "/nowhere", base + "_3.bmp");
#endif
    r = MakeAutoSavePath(dir.Path(), 1, CComplex(-0.7, 0.27015), "", SampleTime());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.path, base + "_4.bmp");
}

TEST(AutoSavePathTest, TwoSavesInTheSameSecondKeepBothFiles)
{
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    std::vector<uint32_t> first(4, 0x111111), second(4, 0x222222);
    std::vector<std::string> paths;
    for (auto* pixels : {&first, &second}) {
        // Planned anew on each pass: the second plan finds the first picture's file in the folder
        // and gets the next name, although the time is the same.
        const SavePlan plan = PlanAutomaticSave(dir.Path(), 0, CComplex(), "", SampleTime());
        ASSERT_TRUE(plan.ok) << plan.error;
        const std::string written = SaveHeldPicture(plan, Held(pixels->data(), 2, 2), 24, {});
        ASSERT_EQ(written, plan.path);
        paths.push_back(written);
    }
    ASSERT_NE(paths[0], paths[1]);
    for (int k = 0; k < 2; ++k) {
        std::ifstream in(paths[static_cast<std::size_t>(k)], std::ios::binary);
        // The pixels start after 14 bytes of file header and 40 of info header. The byte there is
        // the blue of the first stored pixel, enough to tell the two pictures apart.
        in.seekg(54);
        EXPECT_EQ(in.get(), k == 0 ? 0x11 : 0x22);
    }
}

TEST(AutoSavePathTest, ANameTakenWhileSavingMovesThePictureToTheNextFreeName)
{
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const AutoSavePathResult first = MakeAutoSavePath(dir.Path(), 0, CComplex(), "", SampleTime());
    ASSERT_TRUE(first.ok) << first.error;
    // Drops the four characters of ".bmp" so that counters can be added.
    const std::string base = first.path.substr(0, first.path.size() - 4);

    const std::vector<uint32_t> pixels(4, 0x333333);
    std::vector<BitmapFailure> failures;
    const BitmapReport report = [&](const BitmapFailure& f) { failures.push_back(f); };
    // The picture is written under no name yet; while it is, other saves
    // take the name it was to have and the next one.
    CWholeFile file;
    ASSERT_TRUE(BeginSave(true, dir.Path(), file, report));
    CBitmapStream stream(file, report);
    ASSERT_TRUE(stream.Begin(2, 2, 24));
    ASSERT_TRUE(StreamHeldPicture(Held(pixels.data(), 2, 2), stream));
    ASSERT_TRUE(stream.Finish());
    // The plan still gets the first name although the picture is fully written, so the unfinished
    // file does not occupy it. Touch must come after this line and before CommitSave to act as a
    // save that got in between.
    const SavePlan plan = PlanAutomaticSave(dir.Path(), 0, CComplex(), "", SampleTime());
    ASSERT_EQ(plan.path, first.path);
    Touch(first.path);
    Touch(base + "_2.bmp");
    const std::string written = CommitSave(plan, file, report);

    // The message is evaluated only when the check fails, that is, when there is a failure for
    // front() to return.
    EXPECT_TRUE(failures.empty()) << failures.front().Message();
    EXPECT_EQ(written, base + "_3.bmp");
    // The other saves' files are theirs, untouched; ours holds our picture.
    for (const std::string& taken : {first.path, base + "_2.bmp"}) {
        std::ifstream in(taken);
        std::string text;
        in >> text;
        EXPECT_EQ(text, "taken") << taken;
    }
    std::ifstream in(written, std::ios::binary);
    in.seekg(54);
    EXPECT_EQ(in.get(), 0x33);
}

TEST(AutoSavePathTest, OtherFailuresOfAnAutomaticSaveAreNotRetried)
{
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string missing = dir.Path() + "/missing";
    // Planning succeeds in a folder that does not exist, since no name is taken there. The error
    // comes only when the picture is saved.
    const SavePlan plan = PlanAutomaticSave(missing, 0, CComplex(), "", SampleTime());
    ASSERT_TRUE(plan.ok) << plan.error;
    const std::vector<uint32_t> pixels(4, 0);
    std::vector<BitmapFailure> failures;
    const std::string written = SaveHeldPicture(plan, Held(pixels.data(), 2, 2), 24,
                                                [&](const BitmapFailure& f) { failures.push_back(f); });
    EXPECT_EQ(written, "");
    // One report means one attempt: only a taken name sends the save on to another name, as trying
    // more of them cannot bring back a missing folder.
    ASSERT_EQ(failures.size(), 1u);
    // The message names the file the picture was to be, as the window shows it.
    EXPECT_EQ(failures[0].Message(), "CreateFile: " + plan.path + ": " + std::strerror(ENOENT));
    EXPECT_FALSE(fs::exists(missing));
}

TEST(AutoSavePathTest, LongNamesAreCreatableWithAndWithoutCounter)
{
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    // Long enough that the name has to be shortened in each round. From the second round on, the
    // counter has to fit within the same limit, so the formula gives up the bytes for it.
    const std::string formula(400, 'z');
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const AutoSavePathResult r = MakeAutoSavePath(dir.Path(), 2, CComplex(), formula, SampleTime());
        ASSERT_TRUE(r.ok) << r.error;
        const std::string name = fs::path(r.path).filename().string();
        EXPECT_LE(name.size(), AUTO_SAVE_NAME_MAX);
        EXPECT_EQ(fs::path(r.path).parent_path().string(), dir.Path());
        if (round > 1) {
            EXPECT_NE(name.find("_" + TIME_PART + "_" + std::to_string(round) + ".bmp"), std::string::npos);
        }
        // The file system accepts it: this is the name a save will create.
        const int fd = ::open(r.path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0) << r.path;
        ::close(fd);
    }
}

TEST(AutoSavePathTest, PathTooLongForThePlatformIsRefused)
{
    const std::string name = BuildAutoSaveName(0, CComplex(), "", SampleTime());
    const std::size_t max = PathMaxFor(NATIVE_PATH_STYLE);
#ifdef _WIN32
    ASSERT_EQ(max, 259u);
#else
    ASSERT_EQ(max, 4095u);
#endif
    // Folders that need no looking at: the limit is checked before any file.
    const std::string fits(max - name.size() - 1, 'd');
    AutoSavePathResult r = MakeAutoSavePath(fits, 0, CComplex(), "", SampleTime());
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.path.size(), max);

    r = MakeAutoSavePath(fits + "d", 0, CComplex(), "", SampleTime());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.path.empty());
    EXPECT_NE(r.error.find("too long"), std::string::npos) << r.error;
}

// A folder so deep that a full-length name would pass the path limit: the
// formula gives way, as it does to the name limit, and the path fits exactly.
TEST(AutoSavePathTest, LongFormulaGivesWayToThePathLimit)
{
    const std::size_t max = PathMaxFor(NATIVE_PATH_STYLE);
    // Leaves 119 characters for the name after the separator. The fixed parts take 50, so 69 of
    // the 400 z's remain.
    const std::string folder(max - 120, 'd');
    const std::string formula(400, 'z');
    const AutoSavePathResult r = MakeAutoSavePath(folder, 2, CComplex(), formula, SampleTime());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.path.size(), max);
    EXPECT_EQ(r.path.substr(0, folder.size() + 1), folder + PathSeparator(NATIVE_PATH_STYLE));
    EXPECT_EQ(r.path.substr(r.path.size() - 30), ")_" + TIME_PART + ".bmp");
    EXPECT_EQ(r.path.substr(folder.size() + 1, 21), "mandelbrot_generic_(z");

    // Too deep for even the kind word and the time: refused, as before.
    const std::string tooDeep(max - BuildAutoSaveName(2, CComplex(), "", SampleTime()).size(), 'd');
    const AutoSavePathResult refused = MakeAutoSavePath(tooDeep, 2, CComplex(), formula, SampleTime());
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("too long"), std::string::npos) << refused.error;
}

}  // namespace
