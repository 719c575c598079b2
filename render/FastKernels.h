// Escape counts for many points at once, bit-exact with CFractal::Iterate.
//
// The same kernels are compiled twice, once for the x86-64 baseline and once
// for AVX2 (never with FMA: a fused multiply-add rounds once where the plain
// definition rounds twice), and the processor picks at run time. Each does
// the arithmetic of CComplex operation for operation, in the same order and
// with the same operands, so every lane computes what the plain loop does.
#pragma once

#include "expr/Complex.h"
#include "expr/ExpressionEngine.h"

// One compiled formula as straight-line operations over per-lane registers.
// Control flow in the engine's program never depends on values, so the
// stack machine's run can be traced once into this form.
struct BatchProgram {
    static constexpr int MAX_OPS = CExpressionEngine::MAX_CODE;
    // z, c, every other operand cell, the old stack bottom, one per operation
    static constexpr int MAX_REGS = 2 + CExpressionEngine::MAX_OPERANDS + 1 + MAX_OPS;
    struct Op {
        int opcode;  // OPC_ADD, OPC_SUB, OPC_MUL or OPC_DIV
        int dst;     // register written
        int top;     // register of the later operand
        int second;  // register of the earlier operand
    };
    Op ops[MAX_OPS];
    int opCount = 0;
    int regCount = 2;
    int result = 0;  // register that holds the next z
    // Registers REG_UNIFORM .. REG_UNIFORM + uniformCount - 1 hold values
    // that are the same for every point and step.
    CComplex uniforms[MAX_REGS];
    int uniformCount = 0;
    // When the whole program is z*z + r (in either order of the sum) for
    // a register r that is c or a uniform value, r; otherwise -1. Such a
    // program is the fixed step of kinds 0 and 1 operation for operation,
    // and runs in their kernel.
    int squarePlus = -1;
};

enum { REG_Z = 0, REG_C = 1, REG_UNIFORM = 2 };

// Traces the program the engine would run in Evaluate after a Reset, as
// CFractal::Iterate runs it: z in operand cell 0, c in cell 1, every other
// cell and the stack's slot 0 as they are now. Operations whose value the
// result does not use are dropped. Always succeeds: an empty program, a
// partial one and one the evaluator would stop early all trace.
void BuildBatchProgram(const CExpressionEngine& engine, BatchProgram& program);

// The points of one row: (xs[k], y) for k < n. For kinds 0 and 2 the point
// is c and z starts at 0; for kinds 1 and 3 the point is the start of z and
// c is `constant`. threshold is EscapeThreshold(bound): a step escapes
// when re*re + im*im >= threshold. program is used by kinds 2 and 3 only.
struct RowTask {
    int type = 0;
    const double* xs = nullptr;
    int n = 0;
    double y = 0.0;
    CComplex constant;
    double threshold = 0.0;
    const BatchProgram* program = nullptr;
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

// counts[k] is what CFractal::Iterate returns for point k (kinds 0 to 3).
using RowKernelFn = void (*)(const RowTask& task, KernelScratch& scratch, int* counts);

namespace fastkernels_base {
void IterateRow(const RowTask& task, KernelScratch& scratch, int* counts);
} // namespace fastkernels_base

namespace fastkernels_avx2 {
void IterateRow(const RowTask& task, KernelScratch& scratch, int* counts);
} // namespace fastkernels_avx2

// The kernel for this processor: AVX2 when it has it, the baseline otherwise.
RowKernelFn SelectRowKernel();
bool CpuHasAvx2();
