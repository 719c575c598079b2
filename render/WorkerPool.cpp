/*
 * Hands one task at a time to kept threads that sleep in between. TryLock claims the pool, Start
 * publishes the task under m_Mutex and raises the generation to wake the threads, and Wait sleeps
 * until m_Running is back to zero. Wait must come before the next Start or Unlock, as the task
 * fields are shared.
 */
#include "render/WorkerPool.h"

#include <exception>

#include "render/Cpus.h"

namespace {

std::mutex g_PoolUse;

} // namespace

CWorkerPool* CWorkerPool::TryLock()
{
    static CWorkerPool pool;
    if (!g_PoolUse.try_lock())
        return nullptr;
    return &pool;
}

void CWorkerPool::Unlock()
{
    g_PoolUse.unlock();
}

CWorkerPool::~CWorkerPool()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Set under the mutex, so that a thread about to sleep cannot miss the notify.
        m_Stop = true;
    }
    m_Work.notify_all();
    for (std::thread& thread : m_Threads)
        thread.join();
}

int CWorkerPool::Start(Task task, void* context, int count)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (static_cast<int>(m_Threads.size()) < count) {
        try {
            // The new thread has seen every Start before this one.
            const int index = static_cast<int>(m_Threads.size());
            const unsigned seen = m_Generation;
            const int creatorCpu = CreatorCpu();
            m_Threads.emplace_back([this, index, seen, creatorCpu] {
                PlacePoolThread(index, creatorCpu);
                Loop(index, seen);
            });
        } catch (const std::exception&) {
            // No thread (system_error) or no room to keep one (bad_alloc):
            // the picture makes do with the threads there are.
            break;
        }
    }
    if (count > static_cast<int>(m_Threads.size()))
        count = static_cast<int>(m_Threads.size());
    if (count <= 0)
        return 0;
    m_Task = task;
    m_Context = context;
    m_Requested = count;
    // Set before the threads can wake, so that Wait cannot return early.
    m_Running = count;
    ++m_Generation;
    lock.unlock();
    m_Work.notify_all();
    return count;
}

void CWorkerPool::Wait()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Done.wait(lock, [this] { return m_Running == 0; });
}

void CWorkerPool::Loop(int index, unsigned seen)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
        m_Work.wait(lock, [&] { return m_Stop || m_Generation != seen; });
        if (m_Stop)
            return;
        seen = m_Generation;
        // With 8 threads and a count of 3, threads 3 to 7 go back to sleep here uncounted, and
        // m_Running falls from 3 to 0 through threads 0 to 2.
        if (index >= m_Requested)
            continue;
        const Task task = m_Task;
        void* const context = m_Context;
        // Released during the task, or the threads would run one after another.
        lock.unlock();
        task(context, index);
        lock.lock();
        if (--m_Running == 0)
            m_Done.notify_all();
    }
}
