// The CPUs of a system without a file of its own here: the machine's count.
// Pool threads stay where the system puts them.
#include "render/Cpus.h"

#include <thread>

int UsableCpuCount()
{
    const int count = static_cast<int>(std::thread::hardware_concurrency());
    return count > 0 ? count : 1;
}

int CreatorCpu()
{
    return -1;
}

void PlacePoolThread(int, int)
{
}
