// The kernels of an x86-64 build: the processor is asked once whether it
// has AVX2.
#include "render/FastKernels.h"

bool CpuHasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

std::span<const RowKernel> RowKernelsOfThisMachine()
{
    static const RowKernel kernels[] = {
        {"portable", fastkernels_portable::IterateRow},
        {"baseline", fastkernels_base::IterateRow},
        {"avx2", fastkernels_avx2::IterateRow},
    };
    static const size_t count = CpuHasAvx2() ? 3 : 2;
    return {kernels, count};
}

RowKernelFn SelectRowKernel()
{
    static const RowKernelFn kernel = RowKernelsOfThisMachine().back().fn;
    return kernel;
}
