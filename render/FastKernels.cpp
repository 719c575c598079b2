/*
 * Probes the processor on the first selection and keeps that kernel for later calls.
 */
#include "render/FastKernels.h"

bool CpuHasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

RowKernelFn SelectRowKernel()
{
    static const RowKernelFn kernel = CpuHasAvx2() ? fastkernels_avx2::IterateRow : fastkernels_base::IterateRow;
    return kernel;
}
