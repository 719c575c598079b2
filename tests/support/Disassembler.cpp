/*
 * Copies an engine's compiled cells and renders them as one line of text, with semicolons between
 * instructions.
 */
#include "tests/support/Disassembler.h"

#include "expr/ExpressionEngine.h"

std::string Disassemble(const std::vector<int>& cells)
{
    std::string out;
    for (size_t pc = 0; pc < cells.size();) {
        const int op = cells[pc];
        if (!out.empty())
            out += "; ";
        // Must come before g_Opcodes is indexed; a bad cell, say -1, prints as ?-1 and is skipped
        // alone.
        if (op < 0 || op >= OPC_COUNT) {
            out += '?';
            out += std::to_string(op);
            ++pc;
            continue;
        }
        out += g_Opcodes[op].name;
        // An operand cut off by the end is left out.
        if (g_Opcodes[op].cells == 2 && pc + 1 < cells.size())
        {
            out += ' ';
            out += std::to_string(cells[pc + 1]);
        }
        pc += static_cast<size_t>(g_Opcodes[op].cells);
    }
    return out;
}

std::vector<int> ProgramCells(const CExpressionEngine& engine)
{
    return std::vector<int>(engine.m_Code, engine.m_Code + engine.m_CodeCount);
}
