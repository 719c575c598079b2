#include "picture/SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safefile {

int OpenExclusive(const std::string& path)
{
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

long WriteSome(int fd, const uint8_t* data, std::size_t size)
{
    return static_cast<long>(::write(fd, data, size));
}

bool SyncFile(int fd) { return ::fsync(fd) == 0; }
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

bool ResolveLink(const std::string& path, std::string* resolved)
{
    char* target = ::realpath(path.c_str(), nullptr);
    if (target == nullptr)
        return false;
    *resolved = target;
    std::free(target);
    return true;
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

int ProcessId() { return static_cast<int>(::getpid()); }

}  // namespace safefile
