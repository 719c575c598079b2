// Counts how often a file is written anew, as the kernel reports it: every
// new file put in place under its name (a temporary file renamed over it,
// or linked in or created there), which is how QSettings stores a file. The
// count is exact and needs no clock: the events wait in the kernel until
// Count() reads them. Linux only.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/inotify.h>
#include <unistd.h>

class CFileRewrites {
public:
    // Watches the file `name` in `folder` from now on.
    CFileRewrites(const std::string& folder, const std::string& name)
        : m_Name(name)
        , m_Fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_Fd >= 0 && inotify_add_watch(m_Fd, folder.c_str(), IN_MOVED_TO | IN_CREATE) < 0) {
            ::close(m_Fd);
            m_Fd = -1;
        }
    }
    ~CFileRewrites()
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
    }
    CFileRewrites(const CFileRewrites&) = delete;
    CFileRewrites& operator=(const CFileRewrites&) = delete;

    bool Ok() const { return m_Fd >= 0; }

    // Rewrites since the watch began; -1 if the kernel's queue overflowed.
    int Count()
    {
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t got = ::read(m_Fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_Q_OVERFLOW) != 0)
                    m_nCount = -1;
                else if (m_nCount >= 0 && event->len > 0 && m_Name == event->name)
                    ++m_nCount;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return m_nCount;
    }

private:
    std::string m_Name;
    int m_Fd;
    int m_nCount = 0;
};
