// How many threads a picture may use: the CPUs of the process's affinity
// mask, no more than its cgroup's CPU quota allows.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "render/WorkerPool.h"

namespace {

TEST(UsableCpus, QuotaTextsInWholeCpus)
{
    struct Case {
        const char* text;
        int cpus;
    };
    const Case cases[] = {
        {"max 100000", 0},
        {"100000 100000", 1},
        {"50000 100000", 1},   // half a CPU still needs a thread
        {"150000 100000", 2},
        {"800000 100000", 8},
        {"250000 50000", 5},
        {"1 1000000", 1},
        {"", 0},
        {"100000", 0},
        {"100000 ", 0},
        {"100000 0", 0},
        {"0 100000", 0},
        {"-100000 100000", 0},
        {"100000 100000x", 0},
        {"abc 100000", 0},
        {"9223372036854775807 1", 1 << 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CpuCountOfQuota(c.text), c.cpus) << '"' << c.text << '"';
}

TEST(UsableCpus, AtLeastOneAndNoMoreThanTheMachineHas)
{
    const int usable = UsableCpuCount();
    EXPECT_GE(usable, 1);
    const unsigned machine = std::thread::hardware_concurrency();
    if (machine > 0) {
        EXPECT_LE(usable, static_cast<int>(machine));
    }
}

#if defined(__linux__)
// The affinity mask of the calling thread is what a process started under
// taskset has: with one CPU in it, one thread.
TEST(UsableCpus, FollowTheAffinityMask)
{
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    int cpus[2] = {-1, -1};
    int found = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && found < 2; ++cpu)
        if (CPU_ISSET(cpu, &original))
            cpus[found++] = cpu;
    ASSERT_GE(found, 1);

    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpus[0], &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int withOne = UsableCpuCount();
    int withTwo = 0;
    if (found == 2) {
        cpu_set_t two = one;
        CPU_SET(cpus[1], &two);
        ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
        withTwo = UsableCpuCount();
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);

    EXPECT_EQ(withOne, 1);
    if (found == 2) {
        EXPECT_GE(withTwo, 1);
        EXPECT_LE(withTwo, 2);
    }
}

// A pool thread moves itself to a CPU of its own when it starts, and then
// may run on every CPU its creator may: it is neither left on one CPU nor
// given any the process may not use, whatever mask it starts under.
TEST(UsableCpus, PoolThreadsMayRunWhereTheirCreatorMay)
{
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &original))
            cpus.push_back(cpu);
    std::vector<cpu_set_t> masks;
    masks.push_back(original);
    if (cpus.size() >= 3) {
        // Two CPUs, not the first ones: a pool thread must stay among them.
        cpu_set_t two;
        CPU_ZERO(&two);
        CPU_SET(cpus[1], &two);
        CPU_SET(cpus[2], &two);
        masks.push_back(two);
    }
    for (const cpu_set_t& mask : masks) {
        SCOPED_TRACE(CPU_COUNT(&mask));
        ASSERT_EQ(sched_setaffinity(0, sizeof mask, &mask), 0);
        struct Seen {
            std::mutex mutex;
            std::vector<cpu_set_t> masks;
        } seen;
        constexpr int THREADS = 5;
        {
            CWorkerPool pool;
            const int started = pool.Start(
                [](void* context, int) {
                    Seen& seen = *static_cast<Seen*>(context);
                    cpu_set_t own;
                    CPU_ZERO(&own);
                    sched_getaffinity(0, sizeof own, &own);
                    std::lock_guard<std::mutex> lock(seen.mutex);
                    seen.masks.push_back(own);
                },
                &seen, THREADS);
            EXPECT_EQ(started, THREADS);
            pool.Wait();
        }
        ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
        ASSERT_EQ(seen.masks.size(), static_cast<size_t>(THREADS));
        for (const cpu_set_t& own : seen.masks)
            EXPECT_TRUE(CPU_EQUAL(&own, &mask));
    }
}
#endif

} // namespace
