// What a save does to the things it can meet at its target and to its own
// temporary file when the process is killed.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "picture/BitmapFile.h"
#include "picture/PixelBufferSource.h"
#include "tests/picture/FileSafetyTest.h"
#include "tests/picture/PictureTestFiles.h"

namespace fs = std::filesystem;

namespace {

// Uses lstat, so a symbolic link is reported as a link and not as what it points to. Returns 0
// when nothing is there, which matches no file type, so a target that vanished fails the later
// comparison.
mode_t TypeOf(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// What the test puts at the target; false when it cannot here.
enum class Thing { Fifo, Socket, NullDevice, LinkToFifo, LinkToNullDevice };

bool Make(Thing thing, const std::string& dir, const std::string& target, int* socketFd)
{
    switch (thing) {
    case Thing::Fifo:
        return ::mkfifo(target.c_str(), 0666) == 0;
    case Thing::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path needs room for its closing zero as well, hence >=; the strcpy below relies on
        // this check.
        if (target.size() >= sizeof address.sun_path)
            return false;
        std::strcpy(address.sun_path, target.c_str());
        *socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // It is bind that creates the entry in the folder, and closing the descriptor later does
        // not remove it.
        return *socketFd >= 0 && ::bind(*socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    case Thing::NullDevice:
        // A node like the system's /dev/null, made where the test may
        // break it: only root may make one, and only root could replace
        // the system's own.
        return ::mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    // The link text is relative and resolves from the link's own folder. The null device case
    // below uses an absolute path, so both forms of link are met.
    case Thing::LinkToFifo:
        return ::mkfifo((dir + "/fifo").c_str(), 0666) == 0 && ::symlink("fifo", target.c_str()) == 0;
    case Thing::LinkToNullDevice:
        return ::mknod((dir + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
               ::symlink((dir + "/null").c_str(), target.c_str()) == 0;
    }
    return false;
}

// The name becomes the suffix of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct TargetCase {
    const char* name;
    Thing thing;
};

class NotARegularFile : public testing::TestWithParam<TargetCase> {};

TEST_P(NotARegularFile, IsRefusedAndStaysWhatItWas)
{
    const TargetCase c = GetParam();
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string target = dir.File("picture.bmp");
    // Stays -1 for the kinds that open no socket, which is what the close after the save checks.
    int socketFd = -1;
    if (!Make(c.thing, dir.Path(), target, &socketFd))
        GTEST_SKIP() << "cannot make it here: " << std::strerror(errno);
    // Taken after Make(), so it includes what a link points to: for LinkToFifo it is "fifo" and
    // "picture.bmp".
    const std::set<std::string> before = Names(dir.Path());
    const mode_t type = TypeOf(target);
    // For a link, the thing it leads to, which a save that follows links could replace while the
    // link itself stayed intact. For the other kinds it is the target again.
    const std::string behind = c.thing == Thing::LinkToFifo ? dir.File("fifo")
                               : c.thing == Thing::LinkToNullDevice ? dir.File("null")
                                                                    : target;
    const mode_t behindType = TypeOf(behind);

    std::vector<uint32_t> words(16 * 16, 0x123456);
    CPixelBufferSource source(words.data(), 16, 16, 32);
    std::vector<BitmapFailure> failures;
    // Opening a FIFO for writing blocks until a reader comes, and there is none here, so a save
    // that simply opened its target would hang instead of failing.
    EXPECT_FALSE(SaveBitmapFile(target, source, [&](const BitmapFailure& f) { failures.push_back(f); }));
    if (socketFd >= 0)
        ::close(socketFd);

    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].Message(), "CreateFile: " + target + ": not a regular file; nothing was written");
    EXPECT_EQ(TypeOf(target), type);
    EXPECT_EQ(TypeOf(behind), behindType);
    EXPECT_EQ(Names(dir.Path()), before);  // no temporary left
}

// The last argument names each case, giving for example
// Targets/NotARegularFile.IsRefusedAndStaysWhatItWas/Fifo.
INSTANTIATE_TEST_SUITE_P(Targets, NotARegularFile,
                         testing::Values(TargetCase{"Fifo", Thing::Fifo}, TargetCase{"Socket", Thing::Socket},
                                         TargetCase{"NullDevice", Thing::NullDevice},
                                         TargetCase{"LinkToFifo", Thing::LinkToFifo},
                                         TargetCase{"LinkToNullDevice", Thing::LinkToNullDevice}),
                         [](const testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

// An automatic save never touches what is at its name, whatever it is: the
// name counts as taken.
TEST(FileSafetyTest, AutomaticSaveCountsAFifoAsATakenName)
{
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string target = dir.File("picture.bmp");
    ASSERT_EQ(::mkfifo(target.c_str(), 0666), 0);
    std::vector<uint32_t> words(4, 0);
    CPixelBufferSource source(words.data(), 2, 2, 24);
    std::vector<BitmapFailure> failures;
    EXPECT_FALSE(SaveBitmapFile(target, source, [&](const BitmapFailure& f) { failures.push_back(f); },
                                ExistingFile::Keep));
    ASSERT_EQ(failures.size(), 1u);
    // The error code is checked here rather than the message, since it is what tells a taken name
    // from other failures.
    EXPECT_EQ(failures[0].error, EEXIST);
    EXPECT_EQ(TypeOf(target), static_cast<mode_t>(S_IFIFO));
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"picture.bmp"});
}

// A source whose rows take as long as the test wants: the save is under way
// (its temporary file made) when it tells the test through the pipe.
class CStallingSource : public CPixelBufferSource {
public:
    CStallingSource(const std::vector<uint32_t>& words, int side, int ready)
        : CPixelBufferSource(words.data(), side, side, 32), m_nReady(ready)
    {
    }
    bool ExtractBand(const BitmapInfoBlock& info, int firstRow, int count, uint8_t* pixels,
                     std::string* reason) override
    {
        // The band at row 0 is delivered normally and the first later one stalls, so the save
        // already has some pixels when the test is told. This needs a picture too large for one
        // band; otherwise the save would finish without stalling.
        if (firstRow > 0)
            Stall();
        return CPixelBufferSource::ExtractBand(info, firstRow, count, pixels, reason);
    }

private:
    void Stall()
    {
        (void)!::write(m_nReady, "r", 1);
        // pause returns after a handled signal, so the loop keeps the child parked until a signal
        // really ends it.
        for (;;)
            ::pause();
    }
    // Write end of the pipe, owned by the code that made it and not closed here.
    int m_nReady;
};

}  // namespace

// Saves in a child that is killed part-way; what the folder holds then.
std::set<std::string> NamesAfterKilledSave(const std::string& dir, int signal, void (*prepare)())
{
    // channel[0] is the reading end kept by the parent, channel[1] the writing end kept by the
    // child.
    int channel[2];
    if (::pipe(channel) != 0)
        return {"(no pipe)"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // Runs in the child only, so any signal setup it does never reaches the test process.
        if (prepare)
            prepare();
        std::vector<uint32_t> words(512 * 512, 0x445566);
        CStallingSource source(words, 512, channel[1]);
        (void)SaveBitmapFile(dir + "/picture.bmp", source, {});
        ::_exit(3);
    }
    ::close(channel[1]);
    // The parent has closed its own writing end by now. If it had not, the read below could never
    // see end of file and would hang when the child ends without reporting. As it is, a child that
    // leaves through _exit(3) makes read return 0.
    char ready = 0;
    const bool started = ::read(channel[0], &ready, 1) == 1;
    ::close(channel[0]);
    ::kill(child, signal);
    // Waiting ensures the child is gone before the folder is listed, and leaves no zombie even
    // when one of the checks below fails.
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!started)
        return {"(the save never started)"};
    // The signal number has a meaning only if a signal ended the child, so that is tested first. A
    // handler that exits normally counts as a failure here.
    if (!WIFSIGNALED(status) || WTERMSIG(status) != signal)
        return {"(the child was not ended by the signal)"};
    return Names(dir);
}

namespace {

TEST(FileSafetyTest, AKilledSaveLeavesNothingBehind)
{
    // SIGKILL cannot be caught, so for that one the empty folder cannot be the work of a signal
    // handler.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        CTempDir dir;
        ASSERT_FALSE(dir.Path().empty());
        EXPECT_EQ(NamesAfterKilledSave(dir.Path(), signal, nullptr), std::set<std::string>{});
    }
}

}  // namespace
