// The kernels' form of a compiled formula: the engine's program traced once
// into straight-line operations over per-lane registers. Control flow in
// the engine's program never depends on values, so the stack machine's run
// is the same for every point and step, and the trace is that run.
#pragma once

#include "expr/Complex.h"
#include "expr/ExpressionEngine.h"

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
    // program is the fixed step z*z + c operation for operation, and runs
    // in the fixed step's kernel.
    int squarePlus = -1;
};

enum { REG_Z = 0, REG_C = 1, REG_UNIFORM = 2 };

// Traces the program the engine would run in Evaluate after a Reset, with
// z in operand cell zCell (register REG_Z) and c in cell cCell (REG_C), two
// different cells below MAX_VARIABLES, every other cell and the stack's
// slot 0 as they are now. Operations whose value the result does not use
// are dropped. Always succeeds: an empty program, a partial one and one
// the evaluator would stop early all trace.
void BuildBatchProgram(const CExpressionEngine& engine, int zCell, int cCell, BatchProgram& program);
