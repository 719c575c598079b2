#include "picture/SafeFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "picture/PendingPaths.h"

namespace {

std::filesystem::path NativePath(const std::string& path)
{
    // Going through u8string makes the path constructor decode UTF-8; a plain std::string would be
    // read in the system's narrow code page and garble names outside it.
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

// The errno of a failed Windows call, so that the report gives the
// system's reason as on POSIX (std::filesystem hands some of these on as
// "Input/output error").
int ErrnoOfWindows(DWORD error)
{
    // Errors that mean the same to the user share one errno: a target held open by another program
    // (sharing violation) reads as EACCES, like a denied one. Whatever is not listed becomes EIO.
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return EEXIST;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
        return EINVAL;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    default:
        return EIO;
    }
}

}  // namespace

namespace safefile {

int OpenExclusive(const std::string& path)
{
    // Without _O_BINARY the runtime would turn each byte 10 of a picture into 13, 10.
    return ::_wopen(NativePath(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
}

long WriteSome(int fd, const uint8_t* data, std::size_t size)
{
    // _write takes a 32-bit count and returns an int, so one call is held to 1 GiB: of 3 GiB, the
    // first call is offered 1 GiB and the caller must come back for the rest.
    const unsigned chunk = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
    return ::_write(fd, data, chunk);
}

long WriteSomeAt(int fd, uint64_t offset, const uint8_t* data, std::size_t size)
{
    // The seek and the write share the descriptor's position, so two threads must not write
    // through one descriptor at once.
    if (::_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0)
        return -1;
    return WriteSome(fd, data, size);
}

// The system writes back on its own; there is no call to hurry it along.
void StartWriteback(int, uint64_t, uint64_t) {}

bool SyncFile(int fd) { return ::_commit(fd) == 0; }
bool SyncData(int fd) { return ::_commit(fd) == 0; }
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

namespace {

std::string Utf8Path(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The errno of a failed std::filesystem call.
int ErrnoOf(const std::error_code& error)
{
    const std::error_condition condition = error.default_error_condition();
    if (condition.category() == std::generic_category())
        return condition.value();
    return ErrnoOfWindows(static_cast<DWORD>(error.value()));
}

constexpr int MAX_LINKS_FOLLOWED = 40;

}  // namespace

bool ResolveTarget(const std::string& path, std::string* destination, bool* exists, bool* isRegular)
{
    namespace fs = std::filesystem;
    *destination = path;
    *exists = false;
    *isRegular = false;
    std::error_code error;
    fs::path current = NativePath(path);
    for (int followed = 0; followed <= MAX_LINKS_FOLLOWED; ++followed) {
        const fs::file_status status = fs::symlink_status(current, error);
        if (status.type() == fs::file_type::not_found) {
            if (followed == 0)
                return true;  // a missing folder is told when the file is made
            // A link that leads nowhere yet: the file is made under the
            // name it gives, in a folder that must exist.
            const fs::file_status folder = fs::status(current.parent_path(), error);
            if (!fs::is_directory(folder)) {
                if (fs::exists(folder))
                    errno = ENOTDIR;
                else if (folder.type() == fs::file_type::not_found || !error)
                    errno = ENOENT;
                else
                    errno = ErrnoOf(error);
                return false;
            }
            *destination = Utf8Path(current);
            return true;
        }
        if (error) {
            errno = ErrnoOf(error);
            return false;
        }
        if (!fs::is_symlink(status)) {
            *exists = true;
            *isRegular = fs::is_regular_file(status);
            if (followed > 0 && *isRegular) {
                const fs::path resolved = fs::canonical(current, error);
                if (error) {
                    errno = ErrnoOf(error);
                    return false;
                }
                *destination = Utf8Path(resolved);
            }
            return true;
        }
        const fs::path text = fs::read_symlink(current, error);
        if (error) {
            errno = ErrnoOf(error);
            return false;
        }
        current = text.is_absolute() ? text : current.parent_path() / text;
    }
    errno = ELOOP;
    return false;
}

// The read-only attribute makes the platform's create fail as well.
bool MayWrite(const std::string& path)
{
    return ::_waccess(NativePath(path).c_str(), 2) == 0;
}

// The file's permission bits do not carry over on this platform.
void CopyMode(int, const std::string&) {}

bool ReplaceInto(const std::string& from, const std::string& to)
{
    // Copying is not allowed by these flags, so a move to another volume fails (EXDEV) instead of
    // becoming a slow, interruptible copy.
    if (::MoveFileExW(NativePath(from).c_str(), NativePath(to).c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    errno = ErrnoOfWindows(::GetLastError());
    return false;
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
    // Linking also fails where the file system has no hard links. The check must precede the move,
    // since ReplaceInto would overwrite; EEXIST is what makes the save try its next automatic
    // name.
    if (Examine(to, &isLink, &isRegular)) {
        errno = EEXIST;
        return false;
    }
    return ReplaceInto(from, to);
}

// No file without a name here: the named temporary file is removed on an
// interrupt or termination, and by the next save when the process is gone.
int OpenUnnamed(const std::string&)
{
    errno = EOPNOTSUPP;
    return -1;
}

bool LinkUnnamed(int, const std::string&)
{
    errno = EOPNOTSUPP;
    return false;
}

int ProcessId() { return ::_getpid(); }

bool ProcessGone(int pid)
{
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    // An invalid parameter means no process has this id; any other failure, such as denied access,
    // counts as still running, so its files are left alone.
    if (process == nullptr)
        return ::GetLastError() == ERROR_INVALID_PARAMETER;
    // An ended process can still be opened while someone holds a handle to it; the zero timeout
    // asks for its state without waiting.
    const bool ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    return ended;
}

namespace {

// Kept as wide text so that the handler can pass the paths on without converting or allocating.
CPendingPaths<wchar_t> s_Pending;

extern "C" void RemovePendingAndDie(int signal)
{
    s_Pending.RemoveAll([](const wchar_t* path) { ::_wunlink(path); });
    // The default action comes back before the raise, so the signal ends the process instead of
    // entering this handler again.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void InstallHandlers()
{
    for (int signal : {SIGINT, SIGTERM}) {
        // The old disposition can only be learned by replacing it, so an ignored signal or the
        // program's own handler is put back at once.
        const auto previous = std::signal(signal, RemovePendingAndDie);
        if (previous != SIG_DFL)
            std::signal(signal, previous);
    }
}

}  // namespace

void RemoveOnSignal(const std::string& path)
{
    static std::once_flag installed;
    std::call_once(installed, InstallHandlers);
    const std::wstring wide = NativePath(path).wstring();
    s_Pending.Arm(wide.c_str(), wide.size());
}

void ForgetOnSignal(const std::string& path)
{
    const std::wstring wide = NativePath(path).wstring();
    s_Pending.Forget(wide.c_str(), wide.size());
}

void RemoveStaleTemporaries(const std::string& folder)
{
    std::error_code error;
    const int self = ProcessId();
    for (const auto& entry : std::filesystem::directory_iterator(NativePath(folder), error)) {
        const std::u8string name = entry.path().filename().u8string();
        int pid = 0;
        // This process's own files are skipped because another of its saves may still be writing
        // them.
        if (!ParseTemporaryName(std::string(name.begin(), name.end()), &pid) || pid == self || !ProcessGone(pid))
            continue;
        std::error_code ignored;
        // is_regular_file follows links, hence the separate link test. A file that cannot be
        // removed is left for a later save.
        if (entry.is_regular_file(ignored) && !entry.is_symlink(ignored))
            std::filesystem::remove(entry.path(), ignored);
    }
}

}  // namespace safefile
