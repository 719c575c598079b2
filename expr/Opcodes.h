// The stack machine's instruction set, written once. Each row gives the
// opcode's number, how many code cells it takes and how it changes the
// number of occupied stack slots. The compiler sums the stack effects to
// know, before anything runs, how deep a formula's evaluation goes.
#pragma once

#include <iterator>

struct OpcodeInfo {
    int code;         // the row's own opcode, asserted to be its index
    const char* name;
    int cells;        // 1, or 2 for an opcode followed by its operand cell
    int stackEffect;  // change of m_SP when the instruction runs
};

enum {
    OPC_EMPTY = 0,      // content of a cleared cell; runs as no operation
    OPC_ASSIGN = 1,     // second <- top; pop
    OPC_ADD = 2,        // top + second
    OPC_SUB = 3,        // second - top
    OPC_MUL = 4,        // top * second
    OPC_DIV = 5,        // second / top
    OPC_PUSHCONST = 6,  // push operand cell k (a literal), k in the next cell
    OPC_PUSHVAR = 7,    // push operand cell k (a variable), k in the next cell
    OPC_NOP = 8,        // never emitted; runs as no operation
    OPC_COUNT
};

// Unsized, so that a row left out fails the count check below instead of
// leaving a zero row behind.
inline constexpr OpcodeInfo g_Opcodes[] = {
    {OPC_EMPTY, "EMPTY", 1, 0},
    {OPC_ASSIGN, "ASSIGN", 1, -1},
    {OPC_ADD, "ADD", 1, -1},
    {OPC_SUB, "SUB", 1, -1},
    {OPC_MUL, "MUL", 1, -1},
    {OPC_DIV, "DIV", 1, -1},
    {OPC_PUSHCONST, "PUSHCONST", 2, +1},
    {OPC_PUSHVAR, "PUSHVAR", 2, +1},
    {OPC_NOP, "NOP", 1, 0},
};

constexpr bool OpcodeRowsInPlace()
{
    for (int i = 0; i < OPC_COUNT; ++i)
        if (g_Opcodes[i].code != i)
            return false;
    return true;
}

static_assert(std::size(g_Opcodes) == OPC_COUNT, "one row per opcode");
static_assert(OpcodeRowsInPlace(), "each opcode's row stands at its number");
static_assert(g_Opcodes[OPC_PUSHVAR].cells == 2 && g_Opcodes[OPC_PUSHCONST].cells == 2);

// Type codes carried by every operand cell and stack slot. Arithmetic gives
// its result the larger code of its operands; the codes never change a value.
enum {
    VAL_INTEGER = 2,
    VAL_REAL = 3,
    VAL_COMPLEX = 4,
};
