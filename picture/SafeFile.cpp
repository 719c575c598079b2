/*
 * Holds the parts of safe saving that need no particular system: complete writes, temporary names
 * and test hooks. The system calls themselves, such as WriteSome, OpenExclusive and LinkUnnamed,
 * are called from here, and the retry loops rely on the errno they leave. The serial, the switch
 * for unnamed files and the hooks are shared by all threads, the first two as atomics and the
 * hooks under one mutex.
 */
#include "picture/SafeFile.h"

#include <atomic>
#include <cerrno>
#include <mutex>
#include <utility>

namespace safefile {

namespace {

constexpr const char* TEMPORARY_PREFIX = ".zentavo-";
constexpr const char* TEMPORARY_SUFFIX = ".tmp";

// Saves from two threads at once must not draw the same number.
std::atomic<unsigned> s_nSerial{0};

std::atomic<bool> s_bUnnamed{true};

// Guards both hooks below; held only while one is copied or replaced.
std::mutex s_HookMutex;
PlaceHook s_Hook;
SyncBehindHook s_SyncHook;

}  // namespace

namespace {

// Calls `writeSome(data, size)` until every byte is out: again after a
// signal, and a write that takes nothing fails instead of looping.
template <typename WriteSomeFn>
bool WriteEvery(const uint8_t* data, std::size_t size, WriteSomeFn writeSome)
{
    // A write may take only part of the data: of 50 bytes with 30 taken, the next turn offers the
    // other 20. A size of 0 succeeds without a call.
    while (size > 0) {
        const long n = writeSome(data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool WriteAll(int fd, const uint8_t* data, std::size_t size)
{
    return WriteEvery(data, size, [fd](const uint8_t* from, std::size_t count) { return WriteSome(fd, from, count); });
}

bool WriteAllAt(int fd, uint64_t offset, const uint8_t* data, std::size_t size)
{
    // The offset moves with the data: 30 bytes taken at 100 put the next write at 130.
    return WriteEvery(data, size, [fd, &offset](const uint8_t* from, std::size_t count) {
        const long n = WriteSomeAt(fd, offset, from, count);
        if (n > 0)
            offset += static_cast<uint64_t>(n);
        return n;
    });
}

// Process 12 with serial 3 gives ".zentavo-12-3.tmp", the form ParseTemporaryName reads back.
std::string TemporaryName(int pid, unsigned serial)
{
    return TEMPORARY_PREFIX + std::to_string(pid) + "-" + std::to_string(serial) + TEMPORARY_SUFFIX;
}

bool ParseTemporaryName(const std::string& name, int* pid)
{
    const std::string prefix = TEMPORARY_PREFIX;
    const std::string suffix = TEMPORARY_SUFFIX;
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const std::size_t dash = middle.find('-');
    // Both numbers must be there, and the process number has at most 9 digits, so that it fits an
    // int: 999999999 at most.
    if (dash == 0 || dash == std::string::npos || dash + 1 == middle.size() || dash > 9)
        return false;
    long value = 0;
    for (std::size_t k = 0; k < middle.size(); ++k) {
        const char c = middle[k];
        if (k == dash)
            continue;
        if (c < '0' || c > '9')
            return false;
        // Digits after the dash are checked but not kept; only the process number is wanted.
        if (k < dash)
            value = value * 10 + (c - '0');
    }
    if (value <= 0)
        return false;
    *pid = static_cast<int>(value);
    return true;
}

int CreateTemporary(const std::string& folder, std::string* tempPath)
{
    // A name already taken just leads to the next serial; any other error ends the search at once,
    // with errno kept for the caller.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = folder + "/" + TemporaryName(ProcessId(), ++s_nSerial);
        const int fd = OpenExclusive(candidate);
        if (fd >= 0) {
            *tempPath = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

// Gives the open file a name by the same search as CreateTemporary; *tempPath is set only on
// success.
bool LinkTemporary(int fd, const std::string& folder, std::string* tempPath)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = folder + "/" + TemporaryName(ProcessId(), ++s_nSerial);
        if (LinkUnnamed(fd, candidate)) {
            *tempPath = candidate;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

void SetUnnamedTemporaries(bool allowed) { s_bUnnamed = allowed; }
bool UnnamedTemporaries() { return s_bUnnamed; }

void SetPlaceHook(PlaceHook hook)
{
    std::lock_guard<std::mutex> lock(s_HookMutex);
    s_Hook = std::move(hook);
}

void RunPlaceHook(const std::string& target)
{
    // Copied under the lock but called outside it, so a hook may itself set a hook without a
    // deadlock.
    PlaceHook hook;
    {
        std::lock_guard<std::mutex> lock(s_HookMutex);
        hook = s_Hook;
    }
    if (hook)
        hook(target);
}

void SetSyncBehindHook(SyncBehindHook hook)
{
    std::lock_guard<std::mutex> lock(s_HookMutex);
    s_SyncHook = std::move(hook);
}

// A hook that is set replaces SyncData altogether, and its result is returned as the sync's own.
bool SyncBehind(int fd)
{
    SyncBehindHook hook;
    {
        std::lock_guard<std::mutex> lock(s_HookMutex);
        hook = s_SyncHook;
    }
    return hook ? hook(fd) : SyncData(fd);
}

}  // namespace safefile
