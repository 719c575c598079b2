// The whole-or-nothing file: the never-replace step itself, the named
// temporary files where no unnamed ones are used, and the rows written a
// band at a time.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "picture/AutoSavePath.h"
#include "picture/BitmapStream.h"
#include "picture/SafeFile.h"
#include "picture/SavePicture.h"
#include "picture/WholeFile.h"
#include "tests/picture/FileSafetyTest.h"
#include "tests/picture/PictureTestFiles.h"

namespace fs = std::filesystem;

namespace {

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// An 8 x 8 picture streamed as a bitmap into a file begun at `path`.
bool StreamAt(const std::string& path, ExistingFile existing, const std::vector<uint32_t>& words,
              const BitmapReport& report)
{
    CWholeFile file;
    if (!file.Begin(path, existing, report))
        return false;
    CBitmapStream stream(file, report);
    return stream.Begin(8, 8, 32) && StreamHeldPicture(Held(words.data(), 8, 8), stream) && stream.Finish()
           && file.Commit();
}

// Makes a file appear at the target between every check and the final
// link or rename, as another save of the same name would.
class AppearingFile : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_Dir.Path().empty());
        safefile::SetPlaceHook([this](const std::string& target) {
            if (m_nToPlant > 0 && !fs::exists(target)) {
                --m_nToPlant;
                WriteText(target, "theirs");
                m_Planted.push_back(target);
            }
        });
    }
    void TearDown() override { safefile::SetPlaceHook({}); }

    CTempDir m_Dir;
    int m_nToPlant = 1;
    std::vector<std::string> m_Planted;
    std::vector<uint32_t> m_Words = std::vector<uint32_t>(8 * 8, 0x2468ac);
};

TEST_F(AppearingFile, AnAutomaticSaveNeverReplacesIt)
{
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary file" : "named temporary file");
        safefile::SetUnnamedTemporaries(unnamed);
        const std::string target = m_Dir.File(unnamed ? "a.bmp" : "b.bmp");
        m_nToPlant = 1;
        std::vector<BitmapFailure> failures;
        EXPECT_FALSE(StreamAt(target, ExistingFile::Keep, m_Words, [&](const BitmapFailure& f) { failures.push_back(f); }));
        safefile::SetUnnamedTemporaries(true);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].Message(), "CreateFile: " + target + ": " + std::strerror(EEXIST));
        EXPECT_EQ(ReadAll(target), std::vector<uint8_t>({'t', 'h', 'e', 'i', 'r', 's'}));
    }
    EXPECT_EQ(Names(m_Dir.Path()), (std::set<std::string>{"a.bmp", "b.bmp"}));  // no temporary left
}

// Two racing saves of one picture in one second: both files stay, ours
// under the next free name.
TEST_F(AppearingFile, TheAutomaticSaveMovesOnToTheNextFreeName)
{
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary file" : "named temporary file");
        CTempDir dir;
        ASSERT_FALSE(dir.Path().empty());
        safefile::SetUnnamedTemporaries(unnamed);
        m_nToPlant = 2;
        m_Planted.clear();
        const SavePlan plan = PlanAutomaticSave(dir.Path(), 0, CComplex(), "", SampleTime());
        ASSERT_TRUE(plan.ok) << plan.error;
        std::vector<BitmapFailure> failures;
        const std::string written = SaveHeldPicture(plan, Held(m_Words.data(), 8, 8), 32,
                                                    [&](const BitmapFailure& f) { failures.push_back(f); });
        safefile::SetUnnamedTemporaries(true);
        EXPECT_TRUE(failures.empty()) << failures.front().Message();
        const std::string base = plan.path.substr(0, plan.path.size() - 4);
        ASSERT_EQ(m_Planted, (std::vector<std::string>{plan.path, base + "_2.bmp"}));
        EXPECT_EQ(written, base + "_3.bmp");
        for (const std::string& theirs : m_Planted)
            EXPECT_EQ(ReadAll(theirs), std::vector<uint8_t>({'t', 'h', 'e', 'i', 'r', 's'})) << theirs;
        const std::vector<uint8_t> ours = ReadAll(written);
        ASSERT_EQ(ours.size(), 54u + 8 * 8 * 4);
        EXPECT_EQ(ours[54], 0xac);
        EXPECT_EQ(Names(dir.Path()).size(), 3u);
    }
}

// The file chosen in the dialog is replaced, even by one that appeared
// just now: the user said yes to replacing what is at the name.
TEST_F(AppearingFile, AChosenPathReplacesIt)
{
    const std::string target = m_Dir.File("chosen.bmp");
    EXPECT_TRUE(SaveChosen(target, Held(m_Words.data(), 8, 8), 32));
    EXPECT_EQ(m_Planted, std::vector<std::string>{target});
    EXPECT_EQ(ReadAll(target).size(), 54u + 8 * 8 * 4);
    EXPECT_EQ(Names(m_Dir.Path()), std::set<std::string>{"chosen.bmp"});
}

#ifndef _WIN32
// The saves these tests kill run in a child process (fork) and end by a
// signal: POSIX's means.
void NamedTemporaries() { safefile::SetUnnamedTemporaries(false); }

TEST(WholeFileTest, ANamedTemporaryFileIsRemovedOnInterruptTerminationAndHangUp)
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        CTempDir dir;
        ASSERT_FALSE(dir.Path().empty());
        EXPECT_EQ(NamesAfterKilledSave(dir.Path(), signal, NamedTemporaries), std::set<std::string>{});
    }
}

TEST(WholeFileTest, TheNextSaveRemovesTheTemporaryFileOfAProcessThatIsGone)
{
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::set<std::string> left = NamesAfterKilledSave(dir.Path(), SIGKILL, NamedTemporaries);
    ASSERT_EQ(left.size(), 1u);
    int pid = 0;
    ASSERT_TRUE(safefile::ParseTemporaryName(*left.begin(), &pid)) << *left.begin();
    EXPECT_TRUE(safefile::ProcessGone(pid));

    // A live process's temporary file, and names only like one, stay.
    const std::string live = safefile::TemporaryName(static_cast<int>(::getppid()), 1);
    for (const std::string& name : {live, std::string(".zentavo-x-1.tmp"), std::string("zentavo-1-1.tmp")})
        WriteText(dir.File(name), "keep");

    std::vector<uint32_t> words(4, 0);
    ASSERT_TRUE(SaveChosen(dir.File("next.bmp"), Held(words.data(), 2, 2), 24));
    EXPECT_EQ(Names(dir.Path()),
              (std::set<std::string>{"next.bmp", live, ".zentavo-x-1.tmp", "zentavo-1-1.tmp"}));
}

#endif

TEST(WholeFileTest, TemporaryNamesCarryTheirProcess)
{
    int pid = 0;
    ASSERT_TRUE(safefile::ParseTemporaryName(safefile::TemporaryName(4321, 17), &pid));
    EXPECT_EQ(pid, 4321);
    for (const char* other : {".zentavo-.tmp", ".zentavo-12.tmp", ".zentavo-12-.tmp", ".zentavo--3.tmp",
                              ".zentavo-1a-2.tmp", ".zentavo-0-2.tmp", ".zentavo-1-2.bmp", "picture.bmp",
                              ".zentavo-12345678901-1.tmp"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(safefile::ParseTemporaryName(other, &pid));
    }
}

// A picture tall enough for many bands: every row where the format puts
// it, bottom row first, with its padding zero.
TEST(WholeFileTest, RowsWrittenBandByBandAreThePicturesRows)
{
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        const int width = 301;
        const int height = 1500;
        std::vector<uint32_t> words(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                words[static_cast<std::size_t>(y) * width + x] =
                    static_cast<uint32_t>((y * 7919 + x * 104729) & 0xFFFFFF) | 0xAB000000u;
        CTempDir dir;
        ASSERT_FALSE(dir.Path().empty());
        ASSERT_TRUE(SaveChosen(dir.File("tall.bmp"), Held(words.data(), width, height), bits));
        const std::vector<uint8_t> file = ReadAll(dir.File("tall.bmp"));
        const std::size_t rowBytes = (static_cast<std::size_t>(width) * bits / 8 + 3) / 4 * 4;
        ASSERT_EQ(file.size(), 54 + rowBytes * height);
        std::size_t wrong = 0;
        for (int fileRow = 0; fileRow < height; ++fileRow) {
            const uint8_t* row = file.data() + 54 + rowBytes * fileRow;
            const uint32_t* src = words.data() + static_cast<std::size_t>(height - 1 - fileRow) * width;
            std::vector<uint8_t> expected(rowBytes, 0);
            for (int x = 0; x < width; ++x) {
                expected[static_cast<std::size_t>(x) * (bits / 8) + 0] = static_cast<uint8_t>(src[x]);
                expected[static_cast<std::size_t>(x) * (bits / 8) + 1] = static_cast<uint8_t>(src[x] >> 8);
                expected[static_cast<std::size_t>(x) * (bits / 8) + 2] = static_cast<uint8_t>(src[x] >> 16);
            }
            if (std::memcmp(row, expected.data(), rowBytes) != 0)
                ++wrong;
        }
        EXPECT_EQ(wrong, 0u);
    }
}

// The window's client area straight from its picture: the background
// where the picture does not reach, the picture cut where the area ends.
TEST(WholeFileTest, AnAreaTakesThePictureAtItsTopLeftAndTheFillElsewhere)
{
    const int pw = 5;
    const int ph = 4;
    std::vector<uint32_t> words(pw * ph);
    for (int k = 0; k < pw * ph; ++k)
        words[static_cast<std::size_t>(k)] = 0x010203u * static_cast<uint32_t>(k + 1);
    const uint32_t fill = 0xA0B0C0;
    struct Area {
        int width;
        int height;
    };
    for (const Area area : {Area{7, 6}, Area{3, 2}, Area{5, 4}, Area{2, 6}}) {
        SCOPED_TRACE(std::to_string(area.width) + "x" + std::to_string(area.height));
        CTempDir dir;
        ASSERT_FALSE(dir.Path().empty());
        HeldPicture picture = Held(words.data(), pw, ph);
        picture.areaWidth = area.width;
        picture.areaHeight = area.height;
        picture.fill = fill;
        ASSERT_TRUE(SaveChosen(dir.File("area.bmp"), picture, 24));
        const std::vector<uint8_t> file = ReadAll(dir.File("area.bmp"));
        const std::size_t rowBytes = (static_cast<std::size_t>(area.width) * 3 + 3) / 4 * 4;
        ASSERT_EQ(file.size(), 54 + rowBytes * static_cast<std::size_t>(area.height));
        for (int y = 0; y < area.height; ++y) {
            for (int x = 0; x < area.width; ++x) {
                const uint32_t want = x < pw && y < ph ? words[static_cast<std::size_t>(y * pw + x)] : fill;
                const uint8_t* at = file.data() + 54 + rowBytes * static_cast<std::size_t>(area.height - 1 - y) + 3 * x;
                const uint32_t got = uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16;
                ASSERT_EQ(got, want) << x << "," << y;
            }
        }
    }
    // No picture at all: the area is all fill.
    CTempDir dir;
    HeldPicture none = Held(nullptr, 0, 0);
    none.areaWidth = 3;
    none.areaHeight = 3;
    none.fill = fill;
    ASSERT_TRUE(SaveChosen(dir.File("none.bmp"), none, 32));
    const std::vector<uint8_t> file = ReadAll(dir.File("none.bmp"));
    ASSERT_EQ(file.size(), 54u + 3 * 3 * 4);
    EXPECT_EQ(file[54], 0xC0);
    EXPECT_EQ(file[54 + 4 * 8 + 2], 0xA0);
}

// Given up part-way, or left without a commit, a file leaves nothing.
TEST(WholeFileTest, AnAbandonedFileLeavesNothing)
{
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed);
        safefile::SetUnnamedTemporaries(unnamed);
        CTempDir dir;
        ASSERT_FALSE(dir.Path().empty());
        WriteText(dir.File("old.bmp"), "old");
        {
            CWholeFile file;
            ASSERT_TRUE(file.Begin(dir.File("old.bmp"), ExistingFile::Replace, {}));
            const uint8_t bytes[] = {1, 2, 3};
            ASSERT_TRUE(file.WriteAt(100, bytes, 3));
        }
        {
            CWholeFile file;
            ASSERT_TRUE(file.BeginInFolder(dir.Path(), {}));
            const uint8_t bytes[] = {1, 2, 3};
            ASSERT_TRUE(file.Append(bytes, 3));
            file.Abandon();
            EXPECT_FALSE(file.CommitAs(dir.File("new.bmp")));
        }
        safefile::SetUnnamedTemporaries(true);
        EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"old.bmp"});
        EXPECT_EQ(ReadAll(dir.File("old.bmp")), std::vector<uint8_t>({'o', 'l', 'd'}));
    }
}

// A big file handed to the disk band by band is flushed behind its writer,
// and comes out whole, as written; given up instead, it leaves nothing,
// even with a flush still running.
TEST(WholeFileTest, AFileFlushedBehindItsWriterIsWholeOrNothing)
{
    const std::size_t band = 512 * 1024;
    const std::size_t size = 3 * CWholeFile::SYNC_BEHIND_BYTES + 12345;
    std::vector<uint8_t> bytes(size);
    for (std::size_t k = 0; k < size; ++k)
        bytes[k] = static_cast<uint8_t>(k * 2654435761u >> 13);
    for (bool commit : {true, false}) {
        for (bool unnamed : {true, false}) {
            SCOPED_TRACE(testing::Message() << "commit " << commit << ", unnamed " << unnamed);
            safefile::SetUnnamedTemporaries(unnamed);
            std::atomic<int> flushes{0};
            safefile::SetSyncBehindHook([&](int fd) {
                ++flushes;
                return safefile::SyncData(fd);
            });
            CTempDir dir;
            ASSERT_FALSE(dir.Path().empty());
            WriteText(dir.File("old.bmp"), "old");
            {
                CWholeFile file;
                ASSERT_TRUE(file.Begin(dir.File("old.bmp"), ExistingFile::Replace, {}));
                // The bands in reverse order, as rows finishing out of order would.
                for (std::size_t end = size; end > 0;) {
                    const std::size_t start = end > band ? end - band : 0;
                    ASSERT_TRUE(file.WriteAt(start, bytes.data() + start, end - start));
                    file.Hand(start, end - start);
                    end = start;
                }
                // The flushes run on their own thread: one has begun before
                // the file is committed or given up (a flush still waiting
                // then is left to the commit's own).
                for (int wait = 0; wait < 10000 && flushes == 0; ++wait)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (commit)
                    EXPECT_TRUE(file.Commit());
                else
                    file.Abandon();
            }
            safefile::SetSyncBehindHook({});
            safefile::SetUnnamedTemporaries(true);
            EXPECT_GE(flushes.load(), 1);
            EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"old.bmp"});
            if (commit)
                EXPECT_TRUE(ReadAll(dir.File("old.bmp")) == bytes);
            else
                EXPECT_EQ(ReadAll(dir.File("old.bmp")), std::vector<uint8_t>({'o', 'l', 'd'}));
        }
    }
}

// A flush behind the writer that fails is the file's failure, though the
// commit's own flush would find nothing wrong: the old file stays.
TEST(WholeFileTest, AFailedFlushBehindTheWriterFailsTheCommit)
{
    std::atomic<bool> flushed{false};
    safefile::SetSyncBehindHook([&](int) {
        flushed = true;
        errno = EIO;
        return false;
    });
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    WriteText(dir.File("old.bmp"), "old");
    std::vector<BitmapFailure> failures;
    {
        CWholeFile file;
        ASSERT_TRUE(file.Begin(dir.File("old.bmp"), ExistingFile::Replace,
            [&](const BitmapFailure& failure) { failures.push_back(failure); }));
        const std::vector<uint8_t> bytes(CWholeFile::SYNC_BEHIND_BYTES, 7);
        ASSERT_TRUE(file.WriteAt(0, bytes.data(), bytes.size()));
        file.Hand(0, bytes.size());
        // A flush still waiting at the commit is left to the commit's own.
        for (int wait = 0; wait < 10000 && !flushed; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(flushed);
        EXPECT_FALSE(file.Commit());
    }
    safefile::SetSyncBehindHook({});
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].step, STEP_WRITEFILE);
    EXPECT_EQ(failures[0].error, EIO);
    EXPECT_EQ(failures[0].reason, std::strerror(EIO));
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"old.bmp"});
    EXPECT_EQ(ReadAll(dir.File("old.bmp")), std::vector<uint8_t>({'o', 'l', 'd'}));
}

// A flush that fails and a later one that succeeds: the later flush finds
// nothing wrong, since the failed bytes are no longer waiting, and the
// failure still fails the commit.
TEST(WholeFileTest, AGoodFlushAfterAFailedOneStillFailsTheCommit)
{
    std::atomic<int> flushes{0};
    safefile::SetSyncBehindHook([&](int fd) {
        if (++flushes == 1) {
            errno = EIO;
            return false;
        }
        return safefile::SyncData(fd);
    });
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    WriteText(dir.File("old.bmp"), "old");
    std::vector<BitmapFailure> failures;
    {
        CWholeFile file;
        ASSERT_TRUE(file.Begin(dir.File("old.bmp"), ExistingFile::Replace,
            [&](const BitmapFailure& failure) { failures.push_back(failure); }));
        const std::vector<uint8_t> bytes(CWholeFile::SYNC_BEHIND_BYTES, 7);
        for (int part = 0; part < 2; ++part) {
            const uint64_t offset = part * bytes.size();
            ASSERT_TRUE(file.WriteAt(offset, bytes.data(), bytes.size()));
            file.Hand(offset, bytes.size());
            // Each flush has begun before the next is asked for; the commit
            // waits for the one that runs.
            for (int wait = 0; wait < 10000 && flushes <= part; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_EQ(flushes.load(), part + 1);
        }
        EXPECT_FALSE(file.Commit());
    }
    safefile::SetSyncBehindHook({});
    EXPECT_EQ(flushes.load(), 2);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].Message(), "WriteFile: " + dir.File("old.bmp") + ": " + std::strerror(EIO));
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"old.bmp"});
    EXPECT_EQ(ReadAll(dir.File("old.bmp")), std::vector<uint8_t>({'o', 'l', 'd'}));
}

}  // namespace
