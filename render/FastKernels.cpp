#include "render/FastKernels.h"

#include "fractal/Fractal.h"

namespace {

// Registers while tracing: z, c, then one per operand cell (2 to 59), the
// old stack bottom, then one per operation. Renumbered densely at the end.
constexpr int TRACE_CELL_BASE = 0;  // operand cell k is trace register k
constexpr int TRACE_OLD_BOTTOM = CExpressionEngine::MAX_OPERANDS;
constexpr int TRACE_OPS = TRACE_OLD_BOTTOM + 1;
constexpr int TRACE_REGS = TRACE_OPS + BatchProgram::MAX_OPS;

} // namespace

void BuildBatchProgram(const CExpressionEngine& engine, BatchProgram& program)
{
    // Follow Evaluate's run from a Reset: the same checks end it at the same
    // instruction. No check looks at a value, so every run is this one.
    BatchProgram::Op traced[BatchProgram::MAX_OPS];
    int tracedCount = 0;
    int stack[CExpressionEngine::MAX_STACK];
    int sp = 0;
    const int end = engine.m_CodeCount < CExpressionEngine::MAX_CODE ? engine.m_CodeCount
                                                                      : CExpressionEngine::MAX_CODE;
    int pc = 0;
    while (pc < end) {
        const int opcode = engine.m_Code[pc];
        if (opcode == OPC_EMPTY || opcode == OPC_NOP) {
            ++pc;
            continue;
        }
        if (opcode == OPC_ASSIGN) {
            if (sp < 2)
                break;
            stack[sp - 2] = stack[sp - 1];
            --sp;
            ++pc;
            continue;
        }
        if (opcode == OPC_ADD || opcode == OPC_SUB || opcode == OPC_MUL || opcode == OPC_DIV) {
            if (sp < 2 || tracedCount >= BatchProgram::MAX_OPS)
                break;
            const int dst = TRACE_OPS + tracedCount;
            traced[tracedCount++] = BatchProgram::Op{opcode, dst, stack[sp - 1], stack[sp - 2]};
            --sp;
            stack[sp - 1] = dst;
            ++pc;
            continue;
        }
        if (opcode == OPC_PUSHCONST || opcode == OPC_PUSHVAR) {
            if (pc + 1 >= CExpressionEngine::MAX_CODE || sp >= CExpressionEngine::MAX_STACK)
                break;
            const int cell = engine.m_Code[pc + 1];
            if (cell < 0 || cell >= CExpressionEngine::MAX_OPERANDS)
                break;
            stack[sp++] = TRACE_CELL_BASE + cell;
            pc += 2;
            continue;
        }
        break;  // an opcode the evaluator does not know stops its run
    }
    // Evaluate returns slot 0: the bottom of this run's stack, or, when the
    // run pushed nothing, whatever the slot held before.
    const int tracedResult = sp > 0 ? stack[0] : TRACE_OLD_BOTTOM;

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
    number[VAR_Z] = REG_Z;
    number[VAR_C] = REG_C;
    program.uniformCount = 0;
    for (int r = 0; r <= TRACE_OLD_BOTTOM; ++r) {
        if (r == VAR_Z || r == VAR_C || !needed[r])
            continue;
        number[r] = REG_UNIFORM + program.uniformCount;
        program.uniforms[program.uniformCount++] =
            r == TRACE_OLD_BOTTOM ? engine.m_Stack[0].value : engine.m_Operands[r].value;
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
