// The one reading of the engine's code cells. The evaluator runs it over
// values; the kernels' program builder runs it over the registers that
// will hold them. Both therefore stop at the same instruction, take their
// operands from the same slots and leave the same slot at the bottom.
//
// The code cells are public, so the walk trusts none of them: an
// instruction that would take from an empty stack, push past a full one or
// address a cell that does not exist, and a number that is no opcode, end
// the run where it stands, and no table is read or written out of range.
#pragma once

#include "expr/ExpressionEngine.h"

// A Machine gives the moves, on slots below `sp` (the slots in use before
// the instruction); the walk checks and then moves pc and sp itself:
//   void Assign(int sp);                            slot sp-2 <- slot sp-1
//   void Arithmetic(const OpcodeInfo& op, int sp);  slot sp-2 <- op(slot sp-1, slot sp-2)
//   void Push(int sp, int cell);                    slot sp <- operand cell
// Runs from pc up to the first of codeCount and MAX_CODE; pc ends there
// after a complete run and after a stop alike. A negative pc runs nothing
// and stays as it is.
template <class Machine>
void RunStackMachine(const int* code, int codeCount, int& pc, int& sp, Machine& machine)
{
    constexpr int MAX_CODE = CExpressionEngine::MAX_CODE;
    constexpr int MAX_STACK = CExpressionEngine::MAX_STACK;
    const int end = codeCount < MAX_CODE ? codeCount : MAX_CODE;
    if (pc < 0)
        return;
    while (pc < end) {
        const OpcodeInfo* op = FindOpcode(code[pc]);
        const OpcodeRun run = op != nullptr ? op->run : OpcodeRun::Stop;
        switch (run) {
        case OpcodeRun::Skip:
            ++pc;
            continue;
        case OpcodeRun::Assign:
        case OpcodeRun::Arithmetic:
            if (sp < 2 || sp > MAX_STACK)
                break;
            if (run == OpcodeRun::Assign)
                machine.Assign(sp);
            else
                machine.Arithmetic(*op, sp);
            --sp;
            ++pc;
            continue;
        case OpcodeRun::Push: {
            if (pc + 1 >= MAX_CODE || sp < 0 || sp >= MAX_STACK)
                break;
            const int cell = code[pc + 1];
            if (cell < 0 || cell >= CExpressionEngine::MAX_OPERANDS)
                break;
            machine.Push(sp, cell);
            ++sp;
            pc += 2;
            continue;
        }
        case OpcodeRun::Stop:
            break;
        }
        // Only a malformed instruction gets here: end the run where it stands.
        pc = end;
        break;
    }
}
