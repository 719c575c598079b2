#include "picture/SafeFile.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

namespace {

std::filesystem::path NativePath(const std::string& path)
{
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

int ErrnoOf(const std::error_code& error)
{
    if (error == std::errc::file_exists)
        return EEXIST;
    if (error == std::errc::no_such_file_or_directory)
        return ENOENT;
    if (error == std::errc::permission_denied)
        return EACCES;
    return EIO;
}

}  // namespace

namespace safefile {

int OpenExclusive(const std::string& path)
{
    return ::_wopen(NativePath(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
}

long WriteSome(int fd, const uint8_t* data, std::size_t size)
{
    const unsigned chunk = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
    return ::_write(fd, data, chunk);
}

bool SyncFile(int fd) { return ::_commit(fd) == 0; }
bool CloseFile(int fd) { return ::_close(fd) == 0; }
void RemoveFile(const std::string& path) { ::_wunlink(NativePath(path).c_str()); }

// What stands at the path: nothing (false), and whether it is a link.
bool Examine(const std::string& path, bool* isLink, bool* isRegular)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status(NativePath(path), error);
    if (error || !std::filesystem::exists(status))
        return false;
    *isLink = std::filesystem::is_symlink(status);
    *isRegular = std::filesystem::is_regular_file(status);
    return true;
}

bool ResolveLink(const std::string& path, std::string* resolved)
{
    std::error_code error;
    const auto target = std::filesystem::canonical(NativePath(path), error);
    if (error)
        return false;
    const std::u8string text = target.u8string();
    resolved->assign(text.begin(), text.end());
    return true;
}

// The file's permission bits do not carry over on this platform.
void CopyMode(int, const std::string&) {}

bool ReplaceInto(const std::string& from, const std::string& to)
{
    std::error_code error;
    std::filesystem::rename(NativePath(from), NativePath(to), error);
    if (error)
        errno = ErrnoOf(error);
    return !error;
}

// A hard link fails when the name is taken, which makes it a rename that
// never replaces.
bool RenameNoReplace(const std::string& from, const std::string& to)
{
    std::error_code error;
    std::filesystem::create_hard_link(NativePath(from), NativePath(to), error);
    if (!error) {
        RemoveFile(from);
        return true;
    }
    if (error == std::errc::file_exists) {
        errno = EEXIST;
        return false;
    }
    bool isLink = false;
    bool isRegular = false;
    if (Examine(to, &isLink, &isRegular)) {
        errno = EEXIST;
        return false;
    }
    return ReplaceInto(from, to);
}

int ProcessId() { return ::_getpid(); }

}  // namespace safefile
