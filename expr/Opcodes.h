// The stack machine's instruction set, written once. Each row gives the
// opcode's number, how many code cells it takes and how it changes the
// number of occupied stack slots. The compiler sums the stack effects to
// know, before anything runs, how deep a formula's evaluation goes.
#pragma once

struct OpcodeInfo {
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

inline constexpr OpcodeInfo g_Opcodes[OPC_COUNT] = {
    {"EMPTY", 1, 0},
    {"ASSIGN", 1, -1},
    {"ADD", 1, -1},
    {"SUB", 1, -1},
    {"MUL", 1, -1},
    {"DIV", 1, -1},
    {"PUSHCONST", 2, +1},
    {"PUSHVAR", 2, +1},
    {"NOP", 1, 0},
};

static_assert(sizeof(g_Opcodes) / sizeof(g_Opcodes[0]) == OPC_COUNT);
static_assert(g_Opcodes[OPC_PUSHVAR].cells == 2 && g_Opcodes[OPC_PUSHCONST].cells == 2);

// Type codes carried by every operand cell and stack slot. Arithmetic gives
// its result the larger code of its operands; the codes never change a value.
enum {
    VAL_INTEGER = 2,
    VAL_REAL = 3,
    VAL_COMPLEX = 4,
};
