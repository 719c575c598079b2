// The row kernels for processors with AVX2. Built with -mavx2 but without
// -mfma (see render/CMakeLists.txt): the arithmetic must stay unfused.
#if !defined(__AVX2__)
#error "this file must be built with -mavx2"
#endif
#define FASTKERNELS_NS fastkernels_avx2
#define FASTKERNELS_X86
#include "render/FastKernelsBody.h"
