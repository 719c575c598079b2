// How many threads a picture may use: the CPUs of the process's affinity
// mask, no more than its cgroup's CPU quota allows.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "render/Cpus.h"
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

// Where each pool thread goes first: a CPU of its own, among those it may
// use, never its creator's while there are CPUs enough for every thread
// and the creator; and only then all of them again. The creator's CPU is
// chosen here, and the calls that set a thread's CPUs are seen on their
// way to the system.
struct Placements {
    static inline std::mutex mutex;
    static inline int creatorCpu = -1;
    static inline std::map<std::thread::id, std::vector<std::vector<int>>> calls;

    static int CreatorCpu() { return creatorCpu; }
    static bool SetThreadCpus(std::span<const int> cpus)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            calls[std::this_thread::get_id()].emplace_back(cpus.begin(), cpus.end());
        }
        cpu_set_t set;
        CPU_ZERO(&set);
        for (const int cpu : cpus)
            CPU_SET(cpu, &set);
        return sched_setaffinity(0, sizeof set, &set) == 0;
    }
};

class PoolPlacement : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sched_getaffinity(0, sizeof m_Original, &m_Original), 0);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &m_Original))
                m_Cpus.push_back(cpu);
        Placements::calls.clear();
        PlacementCalls calls;
        calls.currentCpu = Placements::CreatorCpu;
        calls.setThreadCpus = Placements::SetThreadCpus;
        SetPlacementCalls(calls);
    }
    void TearDown() override
    {
        SetPlacementCalls(PlacementCalls());
        sched_setaffinity(0, sizeof m_Original, &m_Original);
    }

    // Starts `threads` pool threads from a creator that may run on `cpus`
    // and says it runs on `creator`; the calls each thread made, by index.
    std::vector<std::vector<std::vector<int>>> Place(const std::vector<int>& cpus, int creator, int threads)
    {
        cpu_set_t mask;
        CPU_ZERO(&mask);
        for (const int cpu : cpus)
            CPU_SET(cpu, &mask);
        EXPECT_EQ(sched_setaffinity(0, sizeof mask, &mask), 0);
        Placements::creatorCpu = creator;
        struct Seen {
            std::mutex mutex;
            std::map<int, std::thread::id> ids;
        } seen;
        {
            CWorkerPool pool;
            EXPECT_EQ(pool.Start(
                          [](void* context, int index) {
                              Seen& seen = *static_cast<Seen*>(context);
                              std::lock_guard<std::mutex> lock(seen.mutex);
                              seen.ids[index] = std::this_thread::get_id();
                          },
                          &seen, threads),
                      threads);
            pool.Wait();
        }
        EXPECT_EQ(sched_setaffinity(0, sizeof m_Original, &m_Original), 0);
        std::vector<std::vector<std::vector<int>>> byIndex(static_cast<size_t>(threads));
        for (const auto& [index, id] : seen.ids)
            byIndex[static_cast<size_t>(index)] = Placements::calls[id];
        return byIndex;
    }

    cpu_set_t m_Original;
    std::vector<int> m_Cpus;
};

TEST_F(PoolPlacement, EachThreadFirstOnACpuOfItsOwnNeverItsCreators)
{
    if (m_Cpus.size() < 2)
        GTEST_SKIP() << "needs two CPUs";
    // Creators on the first, a middle and the last CPU: the count wraps.
    const int threads = static_cast<int>(m_Cpus.size()) - 1 < 5 ? static_cast<int>(m_Cpus.size()) - 1 : 5;
    for (const int creator : {m_Cpus.front(), m_Cpus[m_Cpus.size() / 2], m_Cpus.back()}) {
        SCOPED_TRACE("creator on CPU " + std::to_string(creator));
        Placements::calls.clear();
        const auto placed = Place(m_Cpus, creator, threads);
        std::set<int> firsts;
        for (int index = 0; index < threads; ++index) {
            SCOPED_TRACE("thread " + std::to_string(index));
            const auto& calls = placed[static_cast<size_t>(index)];
            ASSERT_EQ(calls.size(), 2u);
            ASSERT_EQ(calls[0].size(), 1u);
            const int first = calls[0][0];
            EXPECT_NE(first, creator);
            EXPECT_TRUE(std::find(m_Cpus.begin(), m_Cpus.end(), first) != m_Cpus.end()) << first;
            firsts.insert(first);
            EXPECT_EQ(calls[1], m_Cpus);
        }
        EXPECT_EQ(firsts.size(), static_cast<size_t>(threads)) << "two threads went to one CPU";
    }
}

// With two CPUs, the first thread goes to the one its creator is not on.
TEST_F(PoolPlacement, OfTwoCpusTheFirstThreadTakesTheOther)
{
    if (m_Cpus.size() < 2)
        GTEST_SKIP() << "needs two CPUs";
    // The last two: not the first ones where there are more.
    const std::vector<int> two = {m_Cpus[m_Cpus.size() - 2], m_Cpus.back()};
    for (const int creator : two) {
        SCOPED_TRACE("creator on CPU " + std::to_string(creator));
        Placements::calls.clear();
        const auto placed = Place(two, creator, 1);
        const auto& calls = placed[0];
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0], std::vector<int>{creator == two[0] ? two[1] : two[0]});
        EXPECT_EQ(calls[1], two);
    }
}

// One CPU: nowhere to go, so no call at all.
TEST_F(PoolPlacement, OnOneCpuAThreadStaysPut)
{
    const auto placed = Place({m_Cpus.front()}, m_Cpus.front(), 2);
    for (const auto& calls : placed)
        EXPECT_TRUE(calls.empty());
}
#endif

} // namespace
