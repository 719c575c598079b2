/*
 * Turns cpu.max text into a CPU count and keeps the placement calls pool threads read.
 */
#include "render/Cpus.h"

#include <cstdlib>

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
    // For "150000 100000" the quotient is 1 with 50000 left over, so 2 CPUs.
    const long long cpus = quota / period + (quota % period != 0 ? 1 : 0);  // no overflow near the top
    // Capped before the cast, so a huge quota still fits an int.
    return cpus > 1 << 20 ? 1 << 20 : static_cast<int>(cpus);
}

namespace {

PlacementCalls g_PlacementCalls;

} // namespace

const PlacementCalls& CurrentPlacementCalls()
{
    return g_PlacementCalls;
}

void SetPlacementCalls(const PlacementCalls& calls)
{
    g_PlacementCalls = calls;
}
