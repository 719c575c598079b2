// The plain per-point loop of the fixed kinds, written out as the iterator
// defines it (z <- z*z + c, escape when the modulus is greater than the
// bound) with nothing of the fast paths: the reference the benchmarks and
// the plain rendering program hold the kernels against. CFractal::Iterate
// gives the same counts; this copy only lets the compiler inline it.
#pragma once

#include <cmath>

#include "expr/Complex.h"
#include "fractal/Fractal.h"

inline int PlainCount(CComplex z, CComplex c, double bound)
{
    for (int n = 0; n < CFractal::MAX_ITERATIONS; ++n) {
        z = z * z + c;
        if (std::sqrt(z.re * z.re + z.im * z.im) > bound)
            return n;
    }
    return -1;
}
