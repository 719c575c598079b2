// Threads kept for the life of the program, so that a picture does not pay
// for starting and ending a thread per core every time it is drawn.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class CWorkerPool {
public:
    using Task = void (*)(void* context, int index);

    CWorkerPool() = default;
    ~CWorkerPool();
    CWorkerPool(const CWorkerPool&) = delete;
    CWorkerPool& operator=(const CWorkerPool&) = delete;

    // The program's pool, or null while another picture is using it; then
    // unlock must not be called. A non-null pool is the caller's until
    // Unlock.
    static CWorkerPool* TryLock();
    void Unlock();

    // Runs task(context, i) for i < count, each on its own thread, starting
    // threads as needed; returns how many run (fewer when the system would
    // not start more). Wait before the next Start.
    int Start(Task task, void* context, int count);
    void Wait();

private:
    void Loop(int index, unsigned seen);

    std::mutex m_Mutex;
    std::condition_variable m_Work;
    std::condition_variable m_Done;
    std::vector<std::thread> m_Threads;
    Task m_Task = nullptr;
    void* m_Context = nullptr;
    unsigned m_Generation = 0;  // one more for every Start
    int m_Requested = 0;
    int m_Running = 0;
    bool m_Stop = false;
};
