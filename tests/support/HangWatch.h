// Ends the test program with a message when the scope it guards has not
// ended in time: a test of something that once waited for ever fails at
// once instead of waiting for its time-out.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

class CHangWatch {
public:
    CHangWatch(const char* what, std::chrono::seconds limit)
        : m_Thread([this, what, limit] {
            std::unique_lock<std::mutex> lock(m_Mutex);
            if (!m_Ended.wait_for(lock, limit, [this] { return m_bEnded; })) {
                std::fprintf(stderr, "%s: still not done after %lld s\n", what, static_cast<long long>(limit.count()));
                std::fflush(stderr);
                std::_Exit(1);
            }
        })
    {
    }
    ~CHangWatch()
    {
        {
            const std::lock_guard<std::mutex> lock(m_Mutex);
            m_bEnded = true;
        }
        m_Ended.notify_all();
        m_Thread.join();
    }
    CHangWatch(const CHangWatch&) = delete;
    CHangWatch& operator=(const CHangWatch&) = delete;

private:
    std::mutex m_Mutex;
    std::condition_variable m_Ended;
    bool m_bEnded = false;
    std::thread m_Thread;  // last: it waits on the members above
};
