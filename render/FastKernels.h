// Escape counts for many points at once, bit-exact with CFractal::Iterate.
//
// The same kernels are compiled once without any processor's intrinsics
// and, on x86-64, twice more, for the baseline and for AVX2 (never with
// FMA: a fused multiply-add rounds once where the plain definition rounds
// twice); the build and the processor pick one at run time. Each does the
// arithmetic of CComplex operation for operation, in the same order and
// with the same operands, so every lane computes what the plain loop does.
#pragma once

#include <span>

#include "expr/BatchProgram.h"
#include "expr/Complex.h"
#include "expr/ExpressionEngine.h"
#include "fractal/Fractal.h"

// The formula's program as the iterator runs it: z in the engine's
// variable VAR_Z, c in VAR_C.
inline void BuildBatchProgram(const CExpressionEngine& engine, BatchProgram& program)
{
    BuildBatchProgram(engine, VAR_Z, VAR_C, program);
}

class CFormulaCode;

// The points of one row: (xs[k], y) for k < n, of the kind `type`, whose
// row of the kind table says what the point is: c with z starting at 0, or
// the start of z with c `constant`. threshold is EscapeThreshold(bound): a
// step escapes when re*re + im*im >= threshold. program is used by the
// formula kinds only.
struct RowTask {
    int type = 0;
    const double* xs = nullptr;
    int n = 0;
    double y = 0.0;
    CComplex constant;
    double threshold = 0.0;
    // The steps a point takes at most (CFractal::IsIterationLimit).
    int limit = CFractal::MAX_ITERATIONS;
    // The kernels count a row's steps in an int and, past this many, count
    // them from 0 again; tests set fewer, to see that the counts stay.
    static constexpr int REBASE_STEP = 1 << 29;
    int rebaseStep = REBASE_STEP;
    const BatchProgram* program = nullptr;
    // The program as machine code (render/FormulaJit.h), for
    // IterateFormulaRow; the other kernels do not look at it.
    const CFormulaCode* code = nullptr;
    // When not null, the z each point ended with (after its escaping step,
    // or after the last step), for tests that look at the arithmetic itself.
    double* lastRe = nullptr;
    double* lastIm = nullptr;
};

// Per-thread working memory of the program kernel, allocated once per
// picture and thread.
struct KernelScratch {
    static constexpr int LANES = 16;
    alignas(64) double re[BatchProgram::MAX_REGS][LANES];
    alignas(64) double im[BatchProgram::MAX_REGS][LANES];
};

// counts[k] is what CFractal::Iterate returns for point k with the limit
// task.limit, for every kind.
using RowKernelFn = void (*)(const RowTask& task, KernelScratch& scratch, int* counts);

namespace fastkernels_portable {
void IterateRow(const RowTask& task, KernelScratch& scratch, int* counts);
} // namespace fastkernels_portable

// x86-64 builds only.
namespace fastkernels_base {
void IterateRow(const RowTask& task, KernelScratch& scratch, int* counts);
} // namespace fastkernels_base

namespace fastkernels_avx2 {
void IterateRow(const RowTask& task, KernelScratch& scratch, int* counts);
} // namespace fastkernels_avx2

bool CpuHasAvx2();

struct RowKernel {
    const char* name;
    RowKernelFn fn;
};

// The kernels of this build that this processor can run, the portable one
// first and the one a picture uses last: on x86-64 the baseline's, and
// AVX2's where the processor has it; elsewhere the portable one.
std::span<const RowKernel> RowKernelsOfThisMachine();

// The last of RowKernelsOfThisMachine.
RowKernelFn SelectRowKernel();
