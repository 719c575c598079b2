// The CPUs of Windows: the process's affinity mask. Pool threads stay where
// the system puts them.
#include "render/Cpus.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <thread>

int UsableCpuCount()
{
    int count = static_cast<int>(std::thread::hardware_concurrency());
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        int bits = 0;
        for (; process != 0; process &= process - 1)
            ++bits;
        count = bits;
    }
    return count > 0 ? count : 1;
}

int CreatorCpu()
{
    return -1;
}

void PlacePoolThread(int, int)
{
}
