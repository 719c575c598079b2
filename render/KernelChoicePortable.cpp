// The kernels of a build for any processor but x86-64: the portable ones.
#include "render/FastKernels.h"

std::span<const RowKernel> RowKernelsOfThisMachine()
{
    static const RowKernel kernels[] = {
        {"portable", fastkernels_portable::IterateRow},
    };
    return kernels;
}

RowKernelFn SelectRowKernel()
{
    return RowKernelsOfThisMachine().back().fn;
}
