/*
 * Checks the bytes of the bitmap files that are written and what is left on disk when a save
 * fails. The first tests compare headers, pixel rows and filling with values worked out by hand.
 * The fixture BitmapFailureTest starts each test with an existing file, makes most saves fail in a
 * different way, and then checks the report and that the old file is still there, byte for byte,
 * with nothing beside it. Failures that need other rights or limits are produced in a child
 * process, which sends its messages back through a pipe, so the test process keeps its own rights.
 */
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "picture/BitmapStream.h"
#include "tests/picture/PictureTestFiles.h"

namespace fs = std::filesystem;

namespace {

void WriteAllBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

uint32_t LE32(const std::vector<uint8_t>& b, std::size_t at)
{
    // Each byte is widened before the shift: a plain byte would become a signed int, and a value
    // of 0x80 or more shifted by 24 would run into its sign bit. at() throws on a file that is too
    // short instead of reading past its end.
    return uint32_t{b.at(at)} | uint32_t{b.at(at + 1)} << 8 | uint32_t{b.at(at + 2)} << 16 |
           uint32_t{b.at(at + 3)} << 24;
}

uint16_t LE16(const std::vector<uint8_t>& b, std::size_t at)
{
    // The bytes become int for the shift, where 16 bits fit easily, so the cast back loses
    // nothing.
    return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8);
}

// Collects every report a save makes.
struct Reports {
    std::vector<BitmapFailure> failures;
    BitmapReport Sink()
    {
        // The returned function keeps a pointer to this object, so the Reports must stay where it
        // is and outlive every save that uses the sink.
        return [this](const BitmapFailure& f) { failures.push_back(f); };
    }
};

TEST(BitmapFileTest, HeaderOfEveryDepthClass)
{
    // Width 101, 3 rows. Row lengths worked out by hand: 101 pixels at the
    // class's bits, rounded up to whole 32-bit units.
    struct {
        // Row length for 101 pixels: at 4 bits they take 404 bits, that is 13 units of 32 bits or
        // 52 bytes; at 24 bits they take 2424 bits, 76 units or 304 bytes. The pixel offset is 14
        // + 40 plus 4 bytes a colour: 54 + 4 * 16 = 118, and 54 + 4 * 65536 = 262198. A depth of 0
        // falls into the 4-bit class, as only a depth of exactly 1 gives the 1-bit class.
        uint16_t planes, bits;
        uint16_t depthClass;
        uint32_t colors;
        uint32_t rowBytes;
        uint32_t pixelOffset;
    } const cases[] = {
        {1, 1, 1, 2, 16, 62},
        {1, 0, 4, 16, 52, 118},
        {1, 2, 4, 16, 52, 118},
        {1, 4, 4, 16, 52, 118},
        {1, 5, 8, 256, 104, 1078},
        {1, 8, 8, 256, 104, 1078},
        {2, 4, 8, 256, 104, 1078},  // depth is planes times bits
        {1, 9, 16, 65536, 204, 262198},
        {1, 16, 16, 65536, 204, 262198},
        {1, 17, 24, 0, 304, 54},
        {1, 24, 24, 0, 304, 54},
        {1, 25, 32, 0, 404, 54},
        {1, 32, 32, 0, 404, 54},
        {1, 48, 32, 0, 404, 54},
        {1, 65535, 32, 0, 404, 54},
        {2, 32768, 4, 16, 52, 118},  // the depth wraps to 0 in 16 bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "planes " << c.planes << " bits " << c.bits);
        BitmapInfoBlock info;
        Reports reports;
        ASSERT_TRUE(BuildBitmapInfo(BitmapProperties{101, 3, c.planes, c.bits}, &info, reports.Sink()));
        EXPECT_TRUE(reports.failures.empty());
        EXPECT_EQ(info.depthClass, c.depthClass);
        EXPECT_EQ(info.RowBytes(), c.rowBytes);
        EXPECT_EQ(info.PixelOffset(), c.pixelOffset);
        EXPECT_EQ(info.colorTable.size(), 4u * c.colors);

        const std::vector<uint8_t> block = info.Encode();
        ASSERT_EQ(block.size(), 40u + 4u * c.colors);
        // Offsets here count from the start of the info block. In a finished file the 14-byte file
        // header comes first, so the width at 4 here is found at 18 in CheckFileLayout.
        EXPECT_EQ(LE32(block, 0), 40u);
        EXPECT_EQ(LE32(block, 4), 101u);
        EXPECT_EQ(LE32(block, 8), 3u);
        EXPECT_EQ(LE16(block, 12), c.planes);
        EXPECT_EQ(LE16(block, 14), c.bits);  // the bitmap's bits, not the class
        EXPECT_EQ(LE32(block, 16), 0u);
        EXPECT_EQ(LE32(block, 20), 3 * c.rowBytes);
        EXPECT_EQ(LE32(block, 24), 0u);
        EXPECT_EQ(LE32(block, 28), 0u);
        EXPECT_EQ(LE32(block, 32), c.colors);
        EXPECT_EQ(LE32(block, 36), 0u);
        // The rest of the block is the colour table, which is all zeros.
        for (std::size_t k = 40; k < block.size(); ++k)
            ASSERT_EQ(block[k], 0) << k;

        const auto head = EncodeFileHeader(info);
        const std::vector<uint8_t> file(head.begin(), head.end());
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        // The size of the whole file: both headers, the colour table and the three filled-up rows.
        EXPECT_EQ(LE32(file, 2), c.pixelOffset + 3 * c.rowBytes);
        EXPECT_EQ(LE16(file, 6), 0);
        EXPECT_EQ(LE16(file, 8), 0);
        EXPECT_EQ(LE32(file, 10), c.pixelOffset);
    }
}

TEST(BitmapFileTest, SizesNoBitmapFileHoldsAreRefused)
{
    // A negative side is refused, and so is a file whose size would not fit the 32-bit fields.
    // 65536 x 16385 pixels of 4 bytes are 4295229440 bytes, 262144 more than 4 GiB.
    const BitmapProperties bad[] = {{-1, 5, 1, 32}, {5, -1, 1, 32}, {100000, 100000, 1, 32}, {65536, 16385, 1, 32}};
    for (const BitmapProperties& p : bad) {
        SCOPED_TRACE(testing::Message() << p.width << "x" << p.height);
        BitmapInfoBlock info;
        Reports reports;
        EXPECT_FALSE(BuildBitmapInfo(p, &info, reports.Sink()));
        ASSERT_EQ(reports.failures.size(), 1u);
        EXPECT_EQ(reports.failures[0].step, "GetObject");
    }
    // The largest that still fits: 4 GiB less the headers.
    BitmapInfoBlock info;
    // Rows of 16383 * 4 = 65532 bytes times 65536 make 4294705152 bytes, which leaves room for the
    // 54 bytes of headers. One more column would be exactly 4 GiB of pixels, more than a 32-bit
    // size can hold. The empty report shows that a caller need not pass one.
    EXPECT_TRUE(BuildBitmapInfo(BitmapProperties{16383, 65536, 1, 32}, &info, {}));
}

// A 6 x 5 "F" in red on blue, green in the bottom-right corner: no
// symmetry, so a flipped, mirrored or colour-swapped file shows.
struct FPicture {
    static constexpr int W = 6;
    static constexpr int H = 5;
    uint32_t At(int x, int y) const
    {
        // Row 0 is the top of the picture. Both coordinates must lie inside W and H, as they index
        // the strings directly.
        static const char* rows[H] = {"FFFF..", "F.....", "FFF...", "F.....", "F....G"};
        switch (rows[y][x]) {
        case 'F': return 0xFF0000;
        case 'G': return 0x00FF00;
        default: return 0x0000FF;
        }
    }
    // Top-down words, `stride` apart, with junk in the gaps and the top byte.
    std::vector<uint32_t> Words(std::size_t stride) const
    {
        // The stride must be at least W, or rows would overwrite each other. A writer that took
        // the gap words for pixels, or copied the top byte 0xAB into a 32-bit file, would fail
        // CheckFileLayout, which wants 0 in the fourth byte.
        std::vector<uint32_t> words(stride * H, 0xDEADBEEF);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                words[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)] = At(x, y) | 0xAB000000;
        return words;
    }
};

void CheckFileLayout(const std::vector<uint8_t>& file, int bits)
{
    const FPicture pic;
    const std::size_t bytesPerPixel = static_cast<std::size_t>(bits / 8);
    const std::size_t row = bits == 24 ? 20 : 24;  // 18 bytes padded to 20; 24 needs none
    ASSERT_EQ(file.size(), 54 + row * FPicture::H);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(LE32(file, 2), file.size());
    EXPECT_EQ(LE32(file, 10), 54u);
    EXPECT_EQ(LE32(file, 14), 40u);
    EXPECT_EQ(LE32(file, 18), 6u);
    EXPECT_EQ(LE32(file, 22), 5u);
    EXPECT_EQ(LE16(file, 26), 1);
    EXPECT_EQ(LE16(file, 28), bits);
    EXPECT_EQ(LE32(file, 30), 0u);
    EXPECT_EQ(LE32(file, 34), row * FPicture::H);
    EXPECT_EQ(LE32(file, 46), 0u);
    for (int fileRow = 0; fileRow < FPicture::H; ++fileRow) {
        // The file stores the rows from the bottom up, so file row 0 is picture row 4, the one
        // with the green corner. At 24 bits that corner is x = 5, at 54 + 15 = 69, and its bytes
        // are 00 FF 00.
        const int y = FPicture::H - 1 - fileRow;  // bottom row first
        const std::size_t start = 54 + static_cast<std::size_t>(fileRow) * row;
        for (int x = 0; x < FPicture::W; ++x) {
            SCOPED_TRACE(testing::Message() << "x " << x << " y " << y);
            const uint32_t rgb = pic.At(x, y);
            const std::size_t at = start + static_cast<std::size_t>(x) * bytesPerPixel;
            // Channels are stored blue first, so a red pixel reads 00 00 FF.
            EXPECT_EQ(file[at], rgb & 0xFF);
            EXPECT_EQ(file[at + 1], (rgb >> 8) & 0xFF);
            EXPECT_EQ(file[at + 2], (rgb >> 16) & 0xFF);
            if (bits == 32) {
                EXPECT_EQ(file[at + 3], 0);
            }
        }
        // At 24 bits this covers bytes 18 and 19 of each row. At 32 bits the pixels fill the row
        // and the loop does not run.
        for (std::size_t pad = FPicture::W * bytesPerPixel; pad < row; ++pad)
            EXPECT_EQ(file[start + pad], 0) << "padding of row " << fileRow;
    }
}

TEST(BitmapFileTest, FileLayoutAt24And32Bits)
{
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const FPicture pic;
    for (int bits : {24, 32}) {
        // Stride 0 tells Held that the rows follow each other without gaps, so the words are built
        // W apart. With 9, three junk words follow each row.
        for (std::size_t stride : {std::size_t{0}, std::size_t{9}}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, stride " << stride);
            const std::vector<uint32_t> words = pic.Words(stride ? stride : FPicture::W);
            const std::string path = dir.File(bits == 24 ? "f24.bmp" : "f32.bmp");
            Reports reports;
            ASSERT_TRUE(SaveChosen(path, Held(words.data(), FPicture::W, FPicture::H, stride), bits, reports.Sink()));
            EXPECT_TRUE(reports.failures.empty());
            CheckFileLayout(ReadAll(path), bits);
        }
    }
    // Each depth was saved twice to one name, so the second save replaced the first. The full
    // listing also shows that no temporary file was left.
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"f24.bmp", "f32.bmp"}));
}

TEST(BitmapFileTest, RowOf101PixelsAt24BitsHas304Bytes)
{
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    // 101 pixels of 3 bytes end at byte 303, and one filling byte brings the row to 304. The last
    // pixel thus lies at 300 to 302, in the order 56 34 12.
    std::vector<uint32_t> words(101 * 2, 0x123456);
    const std::string path = dir.File("wide.bmp");
    ASSERT_TRUE(SaveChosen(path, Held(words.data(), 101, 2), 24));
    const std::vector<uint8_t> file = ReadAll(path);
    ASSERT_EQ(file.size(), 54u + 2 * 304);
    EXPECT_EQ(LE32(file, 34), 608u);
    for (int r = 0; r < 2; ++r) {
        const std::size_t start = 54 + 304 * static_cast<std::size_t>(r);
        EXPECT_EQ(file[start + 300], 0x56);
        EXPECT_EQ(file[start + 301], 0x34);
        EXPECT_EQ(file[start + 302], 0x12);
        EXPECT_EQ(file[start + 303], 0);  // the filling byte
    }
}

TEST(BitmapFileTest, EmptyPictureGivesHeadersOnly)
{
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string path = dir.File("empty.bmp");
    // With no pixels the null pointer must not be read. The file is still a complete one of 14 +
    // 40 bytes, with an image size of 0.
    ASSERT_TRUE(SaveChosen(path, Held(nullptr, 0, 0), 32));
    const std::vector<uint8_t> file = ReadAll(path);
    ASSERT_EQ(file.size(), 54u);
    EXPECT_EQ(LE32(file, 2), 54u);
    EXPECT_EQ(LE32(file, 34), 0u);
}

// A depth other than 24 and 32 bits is refused before any file is begun.
TEST(BitmapFileTest, OnlyTheWritableDepthsAreSaved)
{
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    uint32_t word = 0;
    // BuildBitmapInfo gives depths such as 8 and 48 a class and a header. Saving is stricter, so
    // the refusal has to come from the save itself.
    for (int bits : {0, 8, 16, 31, 48}) {
        SCOPED_TRACE(bits);
        Reports reports;
        EXPECT_FALSE(SaveChosen(dir.File("deep.bmp"), Held(&word, 1, 1), bits, reports.Sink()));
        ASSERT_EQ(reports.failures.size(), 1u);
        EXPECT_EQ(reports.failures[0].Message(), "GetObject: only 24 and 32 bits per pixel can be written");
    }
    EXPECT_TRUE(Names(dir.Path()).empty());
}

// The failures below all start from a folder with a file that must survive.
class BitmapFailureTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs without
        // its folder.
        ASSERT_FALSE(m_Dir.Path().empty());
        m_Target = m_Dir.File("picture.bmp");
        // The 1000 bytes are no bitmap and are shorter than the 54 + 64 * 64 * 4 = 16438 bytes of
        // the new file, so even a partly replaced file would differ.
        for (int k = 0; k < 1000; ++k)
            m_Original.push_back(static_cast<uint8_t>(k * 7));
        WriteAllBytes(m_Target, m_Original);
        m_Words.assign(64 * 64, 0x336699);
    }

    // Compares the whole folder listing, so a test that puts something else there has to remove it
    // before calling this.
    void ExpectUntouched()
    {
        EXPECT_EQ(ReadAll(m_Target), m_Original);
        EXPECT_EQ(Names(m_Dir.Path()), std::set<std::string>{"picture.bmp"});  // no temporary left
    }

#ifndef _WIN32
    // Saves the 64 x 64 picture in a child process once `prepare` has set
    // the child up (false: it could not, and nothing is saved). Gives the
    // child's messages, one a line, and its exit code: 0 the save failed,
    // 1 it succeeded, 2 the set-up failed.
    void SaveInChild(bool (*prepare)(), std::string* text, int* exitCode)
    {
        // The pipe carries the messages because the child has its own copy of the memory: what it
        // adds to a string or reports to the test framework never reaches the parent. A plain
        // function pointer is taken for prepare, so only lambdas without captures can be passed.
        int channel[2];
        ASSERT_EQ(::pipe(channel), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child must leave through _exit and never return from here. Otherwise it would go on
        // running the tests as a second process, and its copy of the fixture would be destroyed
        // along with the parent's.
        if (child == 0) {
            ::close(channel[0]);
            // Stands unless prepare succeeds, so a failed set-up is not mistaken for a failed
            // save.
            int code = 2;
            if (prepare()) {
                std::string message;
                const bool ok = SaveChosen(m_Target, Held(m_Words.data(), 64, 64), 32, [&](const BitmapFailure& f) {
                    message += f.Message() + "\n";
                });
                code = ok ? 1 : 0;
                (void)!::write(channel[1], message.data(), message.size());
            }
            ::_exit(code);
        }
        ::close(channel[1]);
        char buf[512];
        // read gives 0 only when every writing end is closed, which is why the parent has closed
        // its own copy; otherwise this loop would wait for ever. Reading comes before waitpid, so
        // a child with more text than the pipe holds is not left blocked.
        for (ssize_t n; (n = ::read(channel[0], buf, sizeof buf)) > 0;)
            text->append(buf, static_cast<std::size_t>(n));
        ::close(channel[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // False if a signal ended the child, in which case there is no exit code to read. A failed
        // assertion returns only from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(WIFEXITED(status));
        *exitCode = WEXITSTATUS(status);
    }
#endif

    CTempDir m_Dir;
    std::string m_Target;
    std::vector<uint8_t> m_Original;
    std::vector<uint32_t> m_Words;
    Reports m_Reports;
};

// What the picture cannot be is told before any file: a picture too large
// for a bitmap file, even into a folder that does not exist, is GetObject.
TEST_F(BitmapFailureTest, APictureNoBitmapFileHoldsStopsBeforeAnyFile)
{
    for (const std::string& path : {m_Target, m_Dir.File("no/such/folder/picture.bmp")}) {
        SCOPED_TRACE(path);
        // Claims an area of 65536 x 16385 with no pixels behind it. The save has to refuse by size
        // alone, as reading even one row would go through a null pointer.
        HeldPicture huge = Held(nullptr, 0, 0);
        huge.areaWidth = 65536;
        huge.areaHeight = 16385;
        Reports reports;
        EXPECT_FALSE(SaveChosen(path, huge, 32, reports.Sink()));
        ASSERT_EQ(reports.failures.size(), 1u);
        EXPECT_EQ(reports.failures[0].Message(), "GetObject: the bitmap is too large for a bitmap file");
        ExpectUntouched();
    }
}

TEST_F(BitmapFailureTest, MissingFolderIsCreateFileWithTheSystemsReason)
{
    // The report must name the path that was asked for and not that of any temporary file, since
    // the user knows only the first.
    const std::string path = m_Dir.File("no/such/folder/picture.bmp");
    EXPECT_FALSE(SaveChosen(path, Held(m_Words.data(), 64, 64), 32, m_Reports.Sink()));
    ASSERT_EQ(m_Reports.failures.size(), 1u);
    EXPECT_EQ(m_Reports.failures[0].Message(), "CreateFile: " + path + ": " + std::strerror(ENOENT));
    ExpectUntouched();
}

TEST_F(BitmapFailureTest, AFileWhereTheFolderShouldBeIsCreateFile)
{
    const std::string path = m_Target + "/inside.bmp";
    EXPECT_FALSE(SaveChosen(path, Held(m_Words.data(), 64, 64), 32, m_Reports.Sink()));
    ASSERT_EQ(m_Reports.failures.size(), 1u);
#ifdef _WIN32
    // Windows calls a path through a file a path not found.
    const int reason = ENOENT;
#else
    const int reason = ENOTDIR;
#endif
    EXPECT_EQ(m_Reports.failures[0].Message(), "CreateFile: " + path + ": " + std::strerror(reason));
    ExpectUntouched();
}

TEST_F(BitmapFailureTest, DirectoryInTheWayIsCreateFileAndLeavesNoTemporary)
{
    const std::string path = m_Dir.File("taken.bmp");
    fs::create_directory(path);
    // The folder is not empty, so the check below also shows that its contents survive the
    // attempt.
    WriteAllBytes(path + "/keep", {1, 2, 3});
    EXPECT_FALSE(SaveChosen(path, Held(m_Words.data(), 64, 64), 32, m_Reports.Sink()));
    ASSERT_EQ(m_Reports.failures.size(), 1u);
    EXPECT_EQ(m_Reports.failures[0].step, "CreateFile");
    EXPECT_NE(m_Reports.failures[0].Message().find(path + ": "), std::string::npos);
    EXPECT_EQ(ReadAll(path + "/keep"), (std::vector<uint8_t>{1, 2, 3}));
    // Has to go before ExpectUntouched, which accepts only picture.bmp in the folder. A temporary
    // file left beside it would still be found.
    fs::remove_all(path);
    ExpectUntouched();
}

TEST_F(BitmapFailureTest, NameTooLongIsCreateFileAndLeavesNoTemporary)
{
    // The name is 304 characters long, more than the 255 bytes that common file systems allow for
    // one part of a path.
    const std::string path = m_Dir.File(std::string(300, 'n') + ".bmp");
    EXPECT_FALSE(SaveChosen(path, Held(m_Words.data(), 64, 64), 32, m_Reports.Sink()));
    ASSERT_EQ(m_Reports.failures.size(), 1u);
#ifdef _WIN32
    // Windows says the name is too long or invalid, Wine that it is not
    // found; whichever it is, the report gives that reason.
    const int reason = m_Reports.failures[0].error;
    EXPECT_TRUE(reason == ENAMETOOLONG || reason == EINVAL || reason == ENOENT) << reason;
#else
    const int reason = ENAMETOOLONG;
#endif
    EXPECT_EQ(m_Reports.failures[0].Message(), "CreateFile: " + path + ": " + std::strerror(reason));
    ExpectUntouched();
}

#ifndef _WIN32
// Permission bits stop no one as root: there the save runs in a child
// that gives up root first, as an ordinary user's save would.
TEST_F(BitmapFailureTest, FolderWithoutWriteAccessLeavesTheFileAlone)
{
    // Reading and entering stay allowed, so the folder can still be listed, but no file can be
    // created in it.
    fs::permissions(m_Dir.Path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    std::string text;
    if (::geteuid() != 0) {
            EXPECT_FALSE(SaveChosen(m_Target, Held(m_Words.data(), 64, 64), 32, m_Reports.Sink()));
        ASSERT_EQ(m_Reports.failures.size(), 1u);
        // Ends in a line break as the child's messages do, so one comparison below serves both
        // ways.
        text = m_Reports.failures[0].Message() + "\n";
    } else {
        const auto giveUpRoot = [] {
            const gid_t nobodyGroup = 65534;
            const uid_t nobody = 65534;
            // The user id goes last, because without root the process could no longer change its
            // groups. Setting the real, effective and saved ids together leaves no way back to
            // root.
            return ::setgroups(0, nullptr) == 0 && ::setresgid(nobodyGroup, nobodyGroup, nobodyGroup) == 0 &&
                   ::setresuid(nobody, nobody, nobody) == 0 && ::geteuid() != 0;
        };
        int code = -1;
        ASSERT_NO_FATAL_FAILURE(SaveInChild(giveUpRoot, &text, &code));
        EXPECT_EQ(code, 0) << "1: the save succeeded; 2: root could not be given up";
    }
    // Gives back write access, without which the owner, unless root, could not remove the folder's
    // contents.
    fs::permissions(m_Dir.Path(), fs::perms::owner_all);
    EXPECT_EQ(text, "CreateFile: " + m_Target + ": " + std::strerror(EACCES) + "\n");
    ExpectUntouched();
}
#endif

#ifndef _WIN32
// A file its user may not write is not replaced, though the folder would
// let the rename through: as the shell's ">" refuses it. Root replaces it,
// as root may; its refusal is tried in a child that has given root up.
TEST_F(BitmapFailureTest, AWriteProtectedFileIsRefusedForItsUser)
{
    fs::permissions(m_Target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // With the folder open to all, the file's own bits are the only thing left that can stop the
    // save.
    fs::permissions(m_Dir.Path(), fs::perms::all);
    std::string text;
    if (::geteuid() != 0) {
        EXPECT_FALSE(SaveChosen(m_Target, Held(m_Words.data(), 64, 64), 32, m_Reports.Sink()));
        for (const BitmapFailure& failure : m_Reports.failures)
            text += failure.Message() + "\n";
    } else {
        // The user must be able to make files in the folder, or the test
        // would not show what stops the save.
        static std::string s_Folder;
        // Static because the lambda below must be without captures to be passed as a function
        // pointer. It is set before the fork, so the child's copy holds the path.
        s_Folder = m_Dir.Path();
        const auto giveUpRoot = [] {
            const gid_t nobodyGroup = 65534;
            const uid_t nobody = 65534;
            // access asks with the real user id, which setresuid has changed as well, so the
            // answer is for the new user. It also fails if a folder further up cannot be entered.
            return ::setgroups(0, nullptr) == 0 && ::setresgid(nobodyGroup, nobodyGroup, nobodyGroup) == 0 &&
                   ::setresuid(nobody, nobody, nobody) == 0 && ::geteuid() != 0 &&
                   ::access(s_Folder.c_str(), W_OK | X_OK) == 0;
        };
        int code = -1;
        ASSERT_NO_FATAL_FAILURE(SaveInChild(giveUpRoot, &text, &code));
        EXPECT_EQ(code, 0) << "1: the save succeeded; 2: root could not be given up, or the folder not reached";
    }
    EXPECT_EQ(text, "CreateFile: " + m_Target + ": " + std::strerror(EACCES) + "\n");
    ExpectUntouched();
    EXPECT_EQ(fs::status(m_Target).permissions(),
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Comes after ExpectUntouched, since this save replaces the file. It writes 54 bytes of
    // headers and 16384 of pixels.
    if (::geteuid() == 0) {
        EXPECT_TRUE(SaveChosen(m_Target, Held(m_Words.data(), 64, 64), 32, m_Reports.Sink()));
        EXPECT_EQ(ReadAll(m_Target).size(), 54u + 64 * 64 * 4);
    }
}
#endif

// /proc holds no new files, not even for root, and its files can be read.
TEST(BitmapFileTest, UnwritableSystemFolderLeavesItsFileAlone)
{
    const std::string target = "/proc/version";
    const std::vector<uint8_t> before = ReadAll(target);
    // An empty result is taken to mean that the file is not there, and comparing it after the save
    // would prove nothing.
    if (before.empty())
        GTEST_SKIP() << "no /proc here";
    std::vector<uint32_t> words(16, 0xFFFFFF);
    Reports reports;
    EXPECT_FALSE(SaveChosen(target, Held(words.data(), 4, 4), 24, reports.Sink()));
    ASSERT_EQ(reports.failures.size(), 1u);
    EXPECT_EQ(reports.failures[0].step, "CreateFile");
    EXPECT_EQ(ReadAll(target), before);
}

#ifndef _WIN32
// The file size limit makes a write fail part-way, for root as well. It
// runs in a child process so the limit ends with it.
TEST_F(BitmapFailureTest, WriteFailingPartWayLeavesTheOldFileByteForByte)
{
    const auto limitFileSize = [] {
        // Must come before the limit is set: by default this signal ends the process, and
        // WIFEXITED would then fail in the parent. When it is ignored, write returns EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);  // a plain error from write() instead
        // A row has 64 * 4 = 256 bytes, so the headers and the first row end at byte 310. The
        // limit of 300 lies inside that row: the headers still fit, but the picture cannot be
        // completed.
        const rlimit limit{300, 300};   // within the pixel rows of the new file
        return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    };
    std::string text;
    int code = -1;
    ASSERT_NO_FATAL_FAILURE(SaveInChild(limitFileSize, &text, &code));
    EXPECT_EQ(code, 0) << "1: the save succeeded; 2: no limit could be set";
    EXPECT_EQ(text, "WriteFile: " + m_Target + ": " + std::strerror(EFBIG) + "\n");
    ExpectUntouched();
}
#endif

TEST_F(BitmapFailureTest, KeepingAnExistingFileRefusesToReplaceIt)
{
    const auto streamInto = [this](const std::string& path) {
        // Local to the lambda, so it is destroyed on every way out. When the save is refused,
        // nothing has been committed, and ExpectUntouched below shows that no temporary file stays
        // behind.
        CWholeFile file;
        if (!file.Begin(path, ExistingFile::Keep, m_Reports.Sink()))
            return false;
        CBitmapStream stream(file, m_Reports.Sink());
        // The steps must run in this order, and the first one to fail skips the rest, so Commit
        // gives the file its name only after a complete picture.
        return stream.Begin(64, 64, 32) && StreamHeldPicture(Held(m_Words.data(), 64, 64), stream) && stream.Finish()
               && file.Commit();
    };
    EXPECT_FALSE(streamInto(m_Target));
    ASSERT_EQ(m_Reports.failures.size(), 1u);
    EXPECT_EQ(m_Reports.failures[0].Message(), "CreateFile: " + m_Target + ": " + std::strerror(EEXIST));
    ExpectUntouched();

    // A free name is written as usual.
    const std::string other = m_Dir.File("other.bmp");
    EXPECT_TRUE(streamInto(other));
    EXPECT_EQ(ReadAll(other).size(), 54u + 64 * 64 * 4);
    EXPECT_EQ(ReadAll(m_Target), m_Original);
}

#ifndef _WIN32
// Permission bits are the POSIX file systems' own.
TEST_F(BitmapFailureTest, ReplacingAFileKeepsItsPermissions)
{
    // Differs from the usual 0644, so a newly made file put in the old one's place would show
    // unless the bits had been carried over.
    fs::permissions(m_Target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(SaveChosen(m_Target, Held(m_Words.data(), 64, 64), 32, m_Reports.Sink()));
    EXPECT_TRUE(m_Reports.failures.empty());
    const std::vector<uint8_t> file = ReadAll(m_Target);
    ASSERT_EQ(file.size(), 54u + 64 * 64 * 4);
    // The first stored byte is the blue part of 0x336699, which proves that the new picture is in
    // the file.
    EXPECT_EQ(file[54], 0x99);
    EXPECT_EQ(fs::status(m_Target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Names(m_Dir.Path()), std::set<std::string>{"picture.bmp"});
}

#endif

TEST_F(BitmapFailureTest, ReplacingThroughALinkWritesItsTarget)
{
    const std::string link = m_Dir.File("link.bmp");
#ifdef _WIN32
    // Links need a privilege there, which Wine does not have at all.
    std::error_code linkError;
    fs::create_symlink("picture.bmp", link, linkError);
    if (linkError)
        GTEST_SKIP() << "no symbolic link can be made here: " << linkError.message();
#else
    fs::create_symlink("picture.bmp", link);
#endif
    ASSERT_TRUE(SaveChosen(link, Held(m_Words.data(), 64, 64), 32, m_Reports.Sink()));
    // A rename onto the link's own name would have turned it into an ordinary file and left
    // picture.bmp as it was. The link's target is relative and so is looked up in the link's
    // folder.
    EXPECT_TRUE(fs::is_symlink(link));
    const std::vector<uint8_t> file = ReadAll(m_Target);
    ASSERT_EQ(file.size(), 54u + 64 * 64 * 4);
    EXPECT_EQ(file[54], 0x99);
    EXPECT_EQ(Names(m_Dir.Path()), (std::set<std::string>{"link.bmp", "picture.bmp"}));
}

#ifndef _WIN32
TEST(BitmapFileTest, NewFileGetsTheUsualPermissions)
{
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    // With this mask a file created with 0666 ends up as 0644, whatever the user's own setting is.
    // The mask belongs to the whole process, so the old one is put back before any assertion can
    // leave the test. A temporary file made with 0600 and merely renamed would fail here.
    const mode_t mask = ::umask(022);
    uint32_t word = 0;
    const bool ok = SaveChosen(dir.File("new.bmp"), Held(&word, 1, 1), 24);
    ::umask(mask);
    ASSERT_TRUE(ok);
    struct stat st;
    ASSERT_EQ(::stat(dir.File("new.bmp").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}
#endif

TEST(BitmapFileTest, MessageLeavesOutWhatIsMissing)
{
    // Each part brings its own ": ", so an empty one leaves no stray separator. The extra brackets
    // around the braces keep their commas from splitting the macro's arguments.
    EXPECT_EQ((BitmapFailure{"WriteFile", "/a/b.bmp", "No space left on device"}).Message(),
              "WriteFile: /a/b.bmp: No space left on device");
    EXPECT_EQ((BitmapFailure{"GetObject", "", "gone"}).Message(), "GetObject: gone");
    EXPECT_EQ((BitmapFailure{"CloseHandle", "", ""}).Message(), "CloseHandle");
}

}  // namespace
