#include "picture/SafeFile.h"

#include <atomic>
#include <cerrno>

namespace safefile {

bool WriteAll(int fd, const uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const long n = WriteSome(fd, data, size);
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

// A new, empty file beside the target, under a name no one else uses: the
// target's own name plus a suffix could pass the name length limit, so the
// temporary name is short and fixed in form.
int CreateTemporary(const std::string& folder, std::string* tempPath)
{
    // Saves from two threads at once must not draw the same number.
    static std::atomic<unsigned> s_nSerial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = folder + "/.zentavo-" + std::to_string(ProcessId()) + "-" +
                                      std::to_string(++s_nSerial) + ".tmp";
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

}  // namespace safefile
