// The processors a picture may use and where its pool threads run, each
// system in its own file, chosen by the build: CpusLinux.cpp,
// CpusWindows.cpp, and CpusOther.cpp for the rest; Cpus.cpp holds what
// needs no system.
#pragma once

#include <span>

// The processors this process may run on at once: the CPUs of its
// affinity mask, and on Linux no more than its cgroup's CPU quota allows
// (rounded up). Falls back to the machine's count, and is at least 1.
int UsableCpuCount();

// The quota of a cgroup v2 cpu.max text ("max 100000" or "150000 100000")
// in whole CPUs, rounded up; 0 for no limit or a text that is not one.
int CpuCountOfQuota(const char* cpuMax);

// The CPU the calling thread runs on, -1 where the system does not say;
// asked by the thread that makes a pool thread, for PlacePoolThread.
int CreatorCpu();

// Called first by pool thread `index` on itself. A new thread starts on
// the CPU of the thread that made it, and the system moves it to an idle
// CPU sooner or later: on some virtual machines only after tens of
// milliseconds, while the two take turns on one CPU and the others idle.
// So where the system lets a thread choose (Linux), the thread moves once
// to a CPU of its own among those the process may use, counted on from its
// creator's (from `creatorCpu` on: thread 0 takes the next one), and then
// allows itself all of them again: the system has no reason to move it
// back while that CPU has nothing else to do. Elsewhere nothing.
void PlacePoolThread(int index, int creatorCpu);

// What the placement asks of the system: the CPU the calling thread runs
// on (-1 where unknown), and to let the calling thread run on `cpus` alone
// (false when refused): the one CPU first, then all it may use. Tests put
// their own here, to choose the creator's CPU and to see where each thread
// went first; a null member is the system's own call.
struct PlacementCalls {
    int (*currentCpu)() = nullptr;
    bool (*setThreadCpus)(std::span<const int> cpus) = nullptr;
};
const PlacementCalls& CurrentPlacementCalls();
// Set while no pool thread starts: a thread reads them as it starts.
void SetPlacementCalls(const PlacementCalls& calls);
