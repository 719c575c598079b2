#include "render/WorkerPool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#elif defined(__linux__)
#include <sched.h>
#endif

namespace {

std::mutex g_PoolUse;

#if defined(__linux__)
// The first line of a small file, without its line break; empty when the
// file cannot be read.
std::string FirstLine(const std::string& path)
{
    std::string line;
    if (FILE* file = std::fopen(path.c_str(), "r")) {
        char buffer[256];
        if (std::fgets(buffer, sizeof buffer, file))
            line = buffer;
        std::fclose(file);
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

// The smallest CPU quota on the way from this process's cgroup up to the
// root of the cgroup v2 tree; 0 when none is set or there is no such tree.
int CgroupCpuQuota()
{
    std::string group;
    if (FILE* file = std::fopen("/proc/self/cgroup", "r")) {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, file)) {
            // The unified hierarchy's line is "0::/path".
            if (std::strncmp(buffer, "0::", 3) == 0) {
                group = buffer + 3;
                break;
            }
        }
        std::fclose(file);
    }
    while (!group.empty() && (group.back() == '\n' || group.back() == '\r'))
        group.pop_back();
    if (group.empty() || group[0] != '/')
        return 0;
    int smallest = 0;
    for (;;) {
        const std::string folder = group == "/" ? std::string() : group;
        const int quota = CpuCountOfQuota(FirstLine("/sys/fs/cgroup" + folder + "/cpu.max").c_str());
        if (quota > 0 && (smallest == 0 || quota < smallest))
            smallest = quota;
        const size_t slash = group.find_last_of('/');
        if (group.size() <= 1 || slash == std::string::npos)
            break;
        group.resize(slash == 0 ? 1 : slash);
    }
    return smallest;
}

// A new thread starts on the CPU of the thread that made it. The system
// moves it to an idle CPU sooner or later: on some virtual machines only
// after tens of milliseconds, while the two take turns on one CPU and the
// others idle. So a pool thread moves itself once, at its start, to a CPU
// of its own among those the process may use, counted on from the one its
// creator runs on, and then allows itself all of them again: the system
// has no reason to move it back while that CPU has nothing else to do.
void MoveToACpuOfItsOwn(int index, int creatorCpu)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2)
        return;
    std::vector<int> cpus;
    int creatorAt = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            if (cpu == creatorCpu)
                creatorAt = static_cast<int>(cpus.size());
            cpus.push_back(cpu);
        }
    }
    const int count = static_cast<int>(cpus.size());
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpus[static_cast<size_t>((creatorAt + 1 + index % count) % count)], &one);
    if (sched_setaffinity(0, sizeof one, &one) == 0)
        (void)sched_setaffinity(0, sizeof allowed, &allowed);
}
#endif

} // namespace

int CpuCountOfQuota(const char* cpuMax)
{
    char* end = nullptr;
    const long long quota = std::strtoll(cpuMax, &end, 10);
    if (end == cpuMax || *end != ' ' || quota <= 0)
        return 0;  // "max", or not a number
    const char* periodText = end + 1;
    const long long period = std::strtoll(periodText, &end, 10);
    if (end == periodText || *end != '\0' || period <= 0)
        return 0;
    const long long cpus = quota / period + (quota % period != 0 ? 1 : 0);  // no overflow near the top
    return cpus > 1 << 20 ? 1 << 20 : static_cast<int>(cpus);
}

int UsableCpuCount()
{
    int count = static_cast<int>(std::thread::hardware_concurrency());
#if defined(_WIN32)
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        int bits = 0;
        for (; process != 0; process &= process - 1)
            ++bits;
        count = bits;
    }
#elif defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        count = CPU_COUNT(&set);
    const int quota = CgroupCpuQuota();
    if (quota > 0 && quota < count)
        count = quota;
#endif
    return count > 0 ? count : 1;
}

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
#if defined(__linux__)
            const int creatorCpu = sched_getcpu();
            m_Threads.emplace_back([this, index, seen, creatorCpu] {
                MoveToACpuOfItsOwn(index, creatorCpu);
                Loop(index, seen);
            });
#else
            m_Threads.emplace_back([this, index, seen] { Loop(index, seen); });
#endif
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
        if (index >= m_Requested)
            continue;
        const Task task = m_Task;
        void* const context = m_Context;
        lock.unlock();
        task(context, index);
        lock.lock();
        if (--m_Running == 0)
            m_Done.notify_all();
    }
}
