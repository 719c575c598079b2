// The row kernels without any processor's intrinsics: the kernels of other
// processors than x86-64, and built there too, so that their tests run on
// every build.
#define FASTKERNELS_NS fastkernels_portable
#include "render/FastKernelsBody.h"
