#include "expr/BatchProgram.h"

#include "expr/StackMachine.h"

namespace {

// Registers while tracing: one per operand cell, the old stack bottom, then
// one per operation. Renumbered densely at the end.
constexpr int TRACE_CELL_BASE = 0;  // operand cell k is trace register k
constexpr int TRACE_OLD_BOTTOM = CExpressionEngine::MAX_OPERANDS;
constexpr int TRACE_OPS = TRACE_OLD_BOTTOM + 1;
constexpr int TRACE_REGS = TRACE_OPS + BatchProgram::MAX_OPS;

// Every instruction takes at least one cell, so a run records no more
// operations than the code has cells.
static_assert(BatchProgram::MAX_OPS >= CExpressionEngine::MAX_CODE);

// The stack machine over registers: each slot holds the trace register of
// the value the evaluator would have there, and each arithmetic
// instruction becomes one operation into a register of its own.
struct TraceMachine {
    int stack[CExpressionEngine::MAX_STACK];
    BatchProgram::Op traced[BatchProgram::MAX_OPS];
    int tracedCount = 0;

    void Assign(int sp) { stack[sp - 2] = stack[sp - 1]; }
    void Arithmetic(const OpcodeInfo& op, int sp)
    {
        const int dst = TRACE_OPS + tracedCount;
        traced[tracedCount++] = BatchProgram::Op{op.code, dst, stack[sp - 1], stack[sp - 2]};
        stack[sp - 2] = dst;
    }
    void Push(int sp, int cell) { stack[sp] = TRACE_CELL_BASE + cell; }
};

} // namespace

void BuildBatchProgram(const CExpressionEngine& engine, int zCell, int cCell, BatchProgram& program)
{
    TraceMachine machine;
    int pc = 0;
    int sp = 0;
    RunStackMachine(engine.m_Code, engine.m_CodeCount, pc, sp, machine);
    // Evaluate returns slot 0: the bottom of this run's stack, or, when the
    // run pushed nothing, whatever the slot held before.
    const int tracedResult = sp > 0 ? machine.stack[0] : TRACE_OLD_BOTTOM;
    const BatchProgram::Op* traced = machine.traced;
    const int tracedCount = machine.tracedCount;

    // Keep only what the result needs, then number the registers densely:
    // z and c first, the values that are the same for every point next.
    bool needed[TRACE_REGS] = {};
    needed[tracedResult] = true;
    for (int i = tracedCount - 1; i >= 0; --i) {
        if (needed[traced[i].dst]) {
            needed[traced[i].top] = true;
            needed[traced[i].second] = true;
        }
    }
    int number[TRACE_REGS];
    number[TRACE_CELL_BASE + zCell] = REG_Z;
    number[TRACE_CELL_BASE + cCell] = REG_C;
    program.uniformCount = 0;
    for (int r = 0; r <= TRACE_OLD_BOTTOM; ++r) {
        if (r == TRACE_CELL_BASE + zCell || r == TRACE_CELL_BASE + cCell || !needed[r])
            continue;
        number[r] = REG_UNIFORM + program.uniformCount;
        program.uniforms[program.uniformCount++] =
            r == TRACE_OLD_BOTTOM ? engine.m_Stack[0].value : engine.m_Operands[r - TRACE_CELL_BASE].value;
    }
    int regs = REG_UNIFORM + program.uniformCount;
    program.opCount = 0;
    for (int i = 0; i < tracedCount; ++i) {
        const BatchProgram::Op& op = traced[i];
        if (!needed[op.dst])
            continue;
        number[op.dst] = regs++;
        program.ops[program.opCount++] = BatchProgram::Op{op.opcode, number[op.dst], number[op.top], number[op.second]};
    }
    program.regCount = regs;
    program.result = number[tracedResult];

    program.squarePlus = -1;
    if (program.opCount == 2) {
        const BatchProgram::Op& square = program.ops[0];
        const BatchProgram::Op& sum = program.ops[1];
        const int other = sum.top == square.dst ? sum.second : sum.second == square.dst ? sum.top : -1;
        if (square.opcode == OPC_MUL && square.top == REG_Z && square.second == REG_Z && sum.opcode == OPC_ADD
            && program.result == sum.dst && other >= REG_C && other < REG_UNIFORM + program.uniformCount)
            program.squarePlus = other;
    }
}
