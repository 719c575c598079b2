// How many threads a picture may use: the CPUs of the process's affinity
// mask, no more than its cgroup's CPU quota allows.
#include <gtest/gtest.h>

#include <thread>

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
#endif

} // namespace
