// The CPUs of Linux: the affinity mask, the cgroup v2 quota, and a pool
// thread's own CPU.
#include "render/Cpus.h"

#include <sched.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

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

bool SystemSetThreadCpus(std::span<const int> cpus)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int cpu : cpus)
        CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

} // namespace

int UsableCpuCount()
{
    int count = static_cast<int>(std::thread::hardware_concurrency());
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        count = CPU_COUNT(&set);
    const int quota = CgroupCpuQuota();
    if (quota > 0 && quota < count)
        count = quota;
    return count > 0 ? count : 1;
}

int CreatorCpu()
{
    const PlacementCalls& calls = CurrentPlacementCalls();
    return calls.currentCpu ? calls.currentCpu() : sched_getcpu();
}

void PlacePoolThread(int index, int creatorCpu)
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
    const int own = cpus[static_cast<size_t>((creatorAt + 1 + index % count) % count)];
    const PlacementCalls& calls = CurrentPlacementCalls();
    const auto set = calls.setThreadCpus ? calls.setThreadCpus : SystemSetThreadCpus;
    if (set(std::span<const int>(&own, 1)))
        (void)set(cpus);
}
