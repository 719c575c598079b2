// What a save does to the things it can meet at its target and to its own
// temporary file when the process is killed.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "picture/BitmapStream.h"
#include "picture/SavePicture.h"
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
    int socketFd = -1;
    if (!Make(c.thing, dir.Path(), target, &socketFd))
        GTEST_SKIP() << "cannot make it here: " << std::strerror(errno);
    const std::set<std::string> before = Names(dir.Path());
    const mode_t type = TypeOf(target);
    const std::string behind = c.thing == Thing::LinkToFifo ? dir.File("fifo")
                               : c.thing == Thing::LinkToNullDevice ? dir.File("null")
                                                                    : target;
    const mode_t behindType = TypeOf(behind);

    std::vector<uint32_t> words(16 * 16, 0x123456);
    std::vector<BitmapFailure> failures;
    EXPECT_FALSE(SaveChosen(target, Held(words.data(), 16, 16), 32, [&](const BitmapFailure& f) { failures.push_back(f); }));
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

// Links at the chosen path. One that leads to a regular file, or names a
// file that is not there yet in a folder that is, is written through, as
// the shell's ">" writes it; every other link is refused, and no link is
// ever replaced by a file.
struct LinkCase {
    const char* name;
    // The links to make, name and text, in order; the first is the target.
    std::vector<std::pair<const char*, std::string>> links;
    const char* folder;   // a folder to make first, or nullptr
    const char* plain;    // a plain file to make first, or nullptr
    const char* written;  // the file written through the links, or nullptr when refused
    int error;            // the reason of a refusal: errno, or 0 for "not a regular file"
};

void PrintTo(const LinkCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string LinkText(const std::string& path)
{
    std::error_code error;
    const fs::path text = fs::read_symlink(path, error);
    return error ? std::string("(no link)") : text.string();
}

class ThroughALink : public testing::TestWithParam<LinkCase> {};

// The text "@pipe" stands for the descriptor link of a pipe's write end,
// as /dev/stdout is while standard output is a pipe; "@open" for that of the
// plain file, open as standard output is when it goes to a file; "@deleted"
// for that of a file deleted while open, which no path names any more (the
// system shows it as its old path with " (deleted)": "@deleted-named" makes
// a file of that name too, which must stay as it is).
TEST_P(ThroughALink, IsWrittenThroughOrRefusedAndStaysALink)
{
    const LinkCase& c = GetParam();
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    int pipeFds[2] = {-1, -1};
    ASSERT_EQ(::pipe(pipeFds), 0);
    if (c.folder != nullptr)
        fs::create_directory(dir.File(c.folder));
    if (c.plain != nullptr)
        std::ofstream(dir.File(c.plain)) << "plain";
    const int openFd = c.plain != nullptr ? ::open(dir.File(c.plain).c_str(), O_RDONLY) : -1;
    const std::string deletedPath = dir.File("deleted.bmp");
    std::ofstream(deletedPath) << "deleted";
    const int deletedFd = ::open(deletedPath.c_str(), O_RDONLY);
    ASSERT_GE(deletedFd, 0);
    ASSERT_EQ(::unlink(deletedPath.c_str()), 0);
    const std::string deletedName = deletedPath + " (deleted)";
    const bool named = !c.links.empty() && c.links.front().second == "@deleted-named";
    if (named)
        std::ofstream(deletedName) << "another";
    std::vector<std::pair<std::string, std::string>> links;
    for (const auto& [name, given] : c.links) {
        std::string text = given;
        if (text == "@pipe")
            text = "/proc/self/fd/" + std::to_string(pipeFds[1]);
        else if (text == "@open")
            text = "/proc/self/fd/" + std::to_string(openFd);
        else if (text == "@deleted" || text == "@deleted-named")
            text = "/proc/self/fd/" + std::to_string(deletedFd);
        else if (text.front() == '@')
            text = dir.File(text.substr(1));  // absolute
        ASSERT_EQ(::symlink(text.c_str(), dir.File(name).c_str()), 0) << name;
        links.emplace_back(dir.File(name), text);
    }
    const std::string target = links.front().first;
    std::set<std::string> expectedNames = Names(dir.Path());

    std::vector<uint32_t> words(16 * 16, 0x123456);
    std::vector<BitmapFailure> failures;
    const bool saved = SaveChosen(target, Held(words.data(), 16, 16), 32,
                                  [&](const BitmapFailure& f) { failures.push_back(f); });
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    ::close(deletedFd);
    if (openFd >= 0)
        ::close(openFd);

    if (c.written != nullptr) {
        EXPECT_TRUE(saved);
        EXPECT_TRUE(failures.empty()) << failures.front().Message();
        const std::string written = dir.File(c.written);
        EXPECT_EQ(TypeOf(written), static_cast<mode_t>(S_IFREG));
        EXPECT_EQ(ReadAll(written).size(), 54u + 16 * 16 * 4);
        if (std::string(c.written).find('/') == std::string::npos)
            expectedNames.insert(c.written);
    } else {
        EXPECT_FALSE(saved);
        ASSERT_EQ(failures.size(), 1u);
        const std::string reason = c.error == 0 ? "not a regular file; nothing was written" : std::strerror(c.error);
        EXPECT_EQ(failures[0].Message(), "CreateFile: " + target + ": " + reason);
    }
    for (const auto& [path, text] : links) {
        EXPECT_EQ(TypeOf(path), static_cast<mode_t>(S_IFLNK)) << path;
        EXPECT_EQ(LinkText(path), text) << path;
    }
    EXPECT_EQ(Names(dir.Path()), expectedNames);  // nothing else made, no temporary left
    if (named) {
        EXPECT_EQ(ReadAll(deletedName).size(), 7u) << "the file that has the deleted one's name changed";
    }
}

const LinkCase LINK_CASES[] = {
    {"LeadingNowhereYet", {{"picture.bmp", "made.bmp"}}, nullptr, nullptr, "made.bmp", 0},
    {"LeadingNowhereYetByItsFullPath", {{"picture.bmp", "@made.bmp"}}, nullptr, nullptr, "made.bmp", 0},
    {"ThroughTwoLinksNowhereYet", {{"picture.bmp", "second.bmp"}, {"second.bmp", "sub/made.bmp"}}, "sub", nullptr,
     "sub/made.bmp", 0},
    {"ThroughTwoLinksToAFile", {{"picture.bmp", "second.bmp"}, {"second.bmp", "plain.bmp"}}, nullptr, "plain.bmp",
     "plain.bmp", 0},
    {"IntoAMissingFolder", {{"picture.bmp", "missing/made.bmp"}}, nullptr, nullptr, nullptr, ENOENT},
    {"ThroughTwoLinksIntoAMissingFolder", {{"picture.bmp", "second.bmp"}, {"second.bmp", "@missing/made.bmp"}},
     nullptr, nullptr, nullptr, ENOENT},
    {"IntoAFileInThePlaceOfAFolder", {{"picture.bmp", "plain/made.bmp"}}, nullptr, "plain", nullptr, ENOTDIR},
    {"ToItself", {{"picture.bmp", "picture.bmp"}}, nullptr, nullptr, nullptr, ELOOP},
    {"InALoop", {{"picture.bmp", "second.bmp"}, {"second.bmp", "picture.bmp"}}, nullptr, nullptr, nullptr, ELOOP},
    {"ToAFolder", {{"picture.bmp", "sub"}}, "sub", nullptr, nullptr, 0},
    {"ToAPipesDescriptor", {{"picture.bmp", "@pipe"}}, nullptr, nullptr, nullptr, 0},
    {"ToAnOpenFilesDescriptor", {{"picture.bmp", "@open"}}, nullptr, "plain.bmp", "plain.bmp", 0},
    {"ToADeletedFilesDescriptor", {{"picture.bmp", "@deleted"}}, nullptr, nullptr, nullptr, 0},
    {"ToADeletedFilesDescriptorBesideAFileOfItsShownName", {{"picture.bmp", "@deleted-named"}}, nullptr, nullptr,
     nullptr, 0},
};

INSTANTIATE_TEST_SUITE_P(Links, ThroughALink, testing::ValuesIn(LINK_CASES),
                         [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// An automatic save never touches what is at its name, whatever it is: the
// name counts as taken, and the picture goes to the next free one.
TEST(FileSafetyTest, AutomaticSaveCountsAFifoAsATakenName)
{
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const SavePlan plan = PlanAutomaticSave(dir.Path(), 0, CComplex(), "", SampleTime());
    ASSERT_TRUE(plan.ok) << plan.error;
    // A FIFO appears at the name between the plan and the save.
    ASSERT_EQ(::mkfifo(plan.path.c_str(), 0666), 0);
    std::vector<uint32_t> words(4, 0);
    std::vector<BitmapFailure> failures;
    const std::string written = SaveHeldPicture(plan, Held(words.data(), 2, 2), 24,
                                                [&](const BitmapFailure& f) { failures.push_back(f); });
    EXPECT_TRUE(failures.empty());
    ASSERT_FALSE(written.empty());
    EXPECT_NE(written, plan.path);
    EXPECT_EQ(TypeOf(plan.path), static_cast<mode_t>(S_IFIFO));
    EXPECT_EQ(TypeOf(written), static_cast<mode_t>(S_IFREG));
    EXPECT_EQ(Names(dir.Path()).size(), 2u);
}

// Tells the test through the pipe that the save is under way (its
// temporary file made, some rows written), then waits for the end.
[[noreturn]] void Stall(int ready)
{
    (void)!::write(ready, "r", 1);
    for (;;)
        ::pause();
}

}  // namespace

// Saves in a child that is killed part-way; what the folder holds then.
std::set<std::string> NamesAfterKilledSave(const std::string& dir, int signal, void (*prepare)())
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {"(no pipe)"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (prepare)
            prepare();
        std::vector<uint32_t> words(512 * 512, 0x445566);
        CWholeFile file;
        if (BeginSave(false, dir + "/picture.bmp", file, {})) {
            CBitmapStream stream(file, {});
            HeldPicture top = Held(words.data(), 512, 512);
            top.areaHeight = 300;  // a band's worth and more
            if (stream.Begin(512, 512, 32) && StreamHeldPicture(top, stream))
                Stall(channel[1]);
        }
        ::_exit(3);
    }
    ::close(channel[1]);
    char ready = 0;
    const bool started = ::read(channel[0], &ready, 1) == 1;
    ::close(channel[0]);
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!started)
        return {"(the save never started)"};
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
