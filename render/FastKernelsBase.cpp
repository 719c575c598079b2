// The row kernels for the x86-64 baseline (SSE2).
#define FASTKERNELS_NS fastkernels_base
#define FASTKERNELS_X86
#include "render/FastKernelsBody.h"
