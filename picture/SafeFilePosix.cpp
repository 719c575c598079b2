#include "picture/SafeFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "picture/PathStyle.h"
#include "picture/PendingPaths.h"

namespace safefile {

int OpenExclusive(const std::string& path)
{
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

long WriteSome(int fd, const uint8_t* data, std::size_t size)
{
    return static_cast<long>(::write(fd, data, size));
}

long WriteSomeAt(int fd, uint64_t offset, const uint8_t* data, std::size_t size)
{
    return static_cast<long>(::pwrite(fd, data, size, static_cast<off_t>(offset)));
}

void StartWriteback(int fd, uint64_t offset, uint64_t size)
{
#ifdef SYNC_FILE_RANGE_WRITE
    (void)::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
#else
    (void)fd;
    (void)offset;
    (void)size;
#endif
}

bool SyncFile(int fd) { return ::fsync(fd) == 0; }
bool SyncData(int fd) { return ::fdatasync(fd) == 0; }
bool CloseFile(int fd) { return ::close(fd) == 0; }
void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

bool Examine(const std::string& path, bool* isLink, bool* isRegular)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    *isLink = S_ISLNK(st.st_mode);
    *isRegular = S_ISREG(st.st_mode);
    return true;
}

namespace {

// The path a link's text names: from the link's folder when relative.
std::string LinkedPath(const std::string& link, const std::string& text)
{
    if (!text.empty() && text.front() == '/')
        return text;
    std::string folder = FolderOf(link, PathStyle::Posix);
    if (folder.back() != '/')
        folder += '/';
    return folder + text;
}

// A link's text; false with errno set.
bool ReadLinkText(const std::string& link, std::string* text)
{
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            *text = buffer;
            return true;
        }
        if (buffer.size() >= (std::size_t(1) << 20)) {
            errno = ENAMETOOLONG;
            return false;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The system's own limit of links in one path, which it reports as ELOOP.
constexpr int MAX_LINKS_FOLLOWED = 40;

}  // namespace

bool ResolveTarget(const std::string& path, std::string* destination, bool* exists, bool* isRegular)
{
    *destination = path;
    *exists = false;
    *isRegular = false;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT;  // a missing folder is told when the file is made
    if (!S_ISLNK(st.st_mode)) {
        *exists = true;
        *isRegular = S_ISREG(st.st_mode);
        return true;
    }
    struct stat target;
    if (::stat(path.c_str(), &target) == 0) {
        *exists = true;
        if (!S_ISREG(target.st_mode))
            return true;
        char* real = ::realpath(path.c_str(), nullptr);
        if (real == nullptr)
            return errno == ENOENT;  // led by the system to a file that no path names
        const std::string resolved = real;
        std::free(real);
        // The links of /proc lead to files without going through a path:
        // only a path that names the very same file can take its place.
        struct stat named;
        if (::stat(resolved.c_str(), &named) != 0 || named.st_dev != target.st_dev || named.st_ino != target.st_ino)
            return true;
        *isRegular = true;
        *destination = resolved;
        return true;
    }
    if (errno != ENOENT)
        return false;  // a loop, or a folder on the way that cannot be searched
    // A link that leads nowhere yet: its last link names the file to make.
    std::string current = path;
    for (int followed = 0; followed <= MAX_LINKS_FOLLOWED; ++followed) {
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return false;
            struct stat folder;
            if (::stat(FolderOf(current, PathStyle::Posix).c_str(), &folder) != 0)
                return false;
            if (!S_ISDIR(folder.st_mode)) {
                errno = ENOTDIR;
                return false;
            }
            *destination = current;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            // Made meanwhile.
            *exists = true;
            *isRegular = S_ISREG(st.st_mode);
            *destination = current;
            return true;
        }
        std::string text;
        if (!ReadLinkText(current, &text))
            return false;
        current = LinkedPath(current, text);
    }
    errno = ELOOP;
    return false;
}

bool MayWrite(const std::string& path)
{
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// A replaced file keeps its permissions, as if it had been rewritten.
void CopyMode(int fd, const std::string& from)
{
    struct stat st;
    if (::stat(from.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        (void)::fchmod(fd, st.st_mode & 07777);
}

bool ReplaceInto(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Moves the finished file into place without ever replacing a file there.
bool RenameNoReplace(const std::string& from, const std::string& to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP)
        return false;
    // A file system without hard links: the check and the rename are two
    // steps, the best such a system allows.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

namespace {

void DescriptorPath(int fd, char (&out)[64])
{
    std::snprintf(out, sizeof out, "/proc/self/fd/%d", fd);
}

}  // namespace

int OpenUnnamed(const std::string& folder)
{
#ifdef O_TMPFILE
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    // The file gets its name through /proc, or through the descriptor
    // itself, which only a privileged process may do; without either it
    // could never be put in place.
    char proc[64];
    DescriptorPath(fd, proc);
    if (::access(proc, F_OK) != 0 && ::geteuid() != 0) {
        ::close(fd);
        errno = EOPNOTSUPP;
        return -1;
    }
    return fd;
#else
    (void)folder;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

bool LinkUnnamed(int fd, const std::string& to)
{
    char proc[64];
    DescriptorPath(fd, proc);
    if (::linkat(AT_FDCWD, proc, AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
#ifdef AT_EMPTY_PATH
    if (errno == ENOENT && ::access(proc, F_OK) != 0)
        return ::linkat(fd, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH) == 0;
#endif
    return false;
}

int ProcessId() { return static_cast<int>(::getpid()); }

bool ProcessGone(int pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The named temporary files of this process, for the signal handler: it
// may use nothing but fixed memory and calls that are safe in a handler.
namespace {

CPendingPaths<char> s_Pending;

constexpr int HANDLED_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction s_Previous[3];

extern "C" void RemovePendingAndDie(int signal)
{
    s_Pending.RemoveAll([](const char* path) { ::unlink(path); });
    for (int k = 0; k < 3; ++k)
        if (HANDLED_SIGNALS[k] == signal)
            ::sigaction(signal, &s_Previous[k], nullptr);
    // Blocked while the handler runs: delivered again, with the previous
    // disposition, as soon as it returns.
    ::raise(signal);
}

void InstallHandlers()
{
    for (int k = 0; k < 3; ++k) {
        struct sigaction current;
        if (::sigaction(HANDLED_SIGNALS[k], nullptr, &current) != 0)
            continue;
        // An ignored signal stays ignored, and a handler of the program's
        // own decides for itself.
        if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL)
            continue;
        struct sigaction ours;
        std::memset(&ours, 0, sizeof ours);
        ours.sa_handler = RemovePendingAndDie;
        sigemptyset(&ours.sa_mask);
        ours.sa_flags = 0;
        s_Previous[k] = current;
        ::sigaction(HANDLED_SIGNALS[k], &ours, nullptr);
    }
}

}  // namespace

void RemoveOnSignal(const std::string& path)
{
    static std::once_flag installed;
    std::call_once(installed, InstallHandlers);
    s_Pending.Arm(path.c_str(), path.size());
}

void ForgetOnSignal(const std::string& path)
{
    s_Pending.Forget(path.c_str(), path.size());
}

void RemoveStaleTemporaries(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const int self = ProcessId();
    while (const dirent* entry = ::readdir(dir)) {
        int pid = 0;
        if (!ParseTemporaryName(entry->d_name, &pid) || pid == self || !ProcessGone(pid))
            continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            (void)::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

}  // namespace safefile
