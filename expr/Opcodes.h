// The stack machine's instruction set, written once. Each row gives the
// opcode's number, how many code cells it takes, how it changes the number
// of occupied stack slots, what running it does, and for the arithmetic its
// operation. The compiler sums the stack effects to know, before anything
// runs, how deep a formula's evaluation goes; the one walk over the code
// cells (StackMachine.h), which both the evaluator and the kernels'
// program builder run, reads the rest.
#pragma once

#include <iterator>

#include "expr/Complex.h"

// What an instruction does to the stack. Every opcode of one class is run
// by the same checks and moves; only the arithmetic's operation differs.
enum class OpcodeRun {
    Skip,        // nothing: the next cell is the next instruction
    Assign,      // second <- top; pop
    Arithmetic,  // second <- operation(top, second); pop
    Push,        // push operand cell k, k in the next cell
    Stop,        // no row has it: what a number that is no opcode does
};

// The arithmetic's operation, on the top slot and the one below it.
using ArithmeticFn = CComplex (*)(const CComplex& top, const CComplex& second);

struct OpcodeInfo {
    int code;          // the row's own opcode, asserted to be its index
    const char* name;
    int cells;         // 1, or 2 for an opcode followed by its operand cell
    int stackEffect;   // change of m_SP when the instruction runs
    OpcodeRun run;
    ArithmeticFn operation;  // the Arithmetic class only; null otherwise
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
// leaving a zero row behind. The operands' order in each operation is the
// plain arithmetic's own: the kernels repeat it lane by lane.
inline constexpr OpcodeInfo g_Opcodes[] = {
    {.code = OPC_EMPTY, .name = "EMPTY", .cells = 1, .stackEffect = 0, .run = OpcodeRun::Skip, .operation = nullptr},
    {.code = OPC_ASSIGN, .name = "ASSIGN", .cells = 1, .stackEffect = -1, .run = OpcodeRun::Assign,
        .operation = nullptr},
    {.code = OPC_ADD, .name = "ADD", .cells = 1, .stackEffect = -1, .run = OpcodeRun::Arithmetic,
        .operation = [](const CComplex& top, const CComplex& second) { return top + second; }},
    {.code = OPC_SUB, .name = "SUB", .cells = 1, .stackEffect = -1, .run = OpcodeRun::Arithmetic,
        .operation = [](const CComplex& top, const CComplex& second) { return second - top; }},
    {.code = OPC_MUL, .name = "MUL", .cells = 1, .stackEffect = -1, .run = OpcodeRun::Arithmetic,
        .operation = [](const CComplex& top, const CComplex& second) { return top * second; }},
    {.code = OPC_DIV, .name = "DIV", .cells = 1, .stackEffect = -1, .run = OpcodeRun::Arithmetic,
        .operation = [](const CComplex& top, const CComplex& second) { return second / top; }},
    {.code = OPC_PUSHCONST, .name = "PUSHCONST", .cells = 2, .stackEffect = +1, .run = OpcodeRun::Push,
        .operation = nullptr},
    {.code = OPC_PUSHVAR, .name = "PUSHVAR", .cells = 2, .stackEffect = +1, .run = OpcodeRun::Push,
        .operation = nullptr},
    {.code = OPC_NOP, .name = "NOP", .cells = 1, .stackEffect = 0, .run = OpcodeRun::Skip, .operation = nullptr},
};

constexpr bool OpcodeRowsInPlace()
{
    for (int i = 0; i < OPC_COUNT; ++i)
        if (g_Opcodes[i].code != i)
            return false;
    return true;
}

// The columns agree with each other: what a class does to the stack is
// what its rows say they do. (That exactly the arithmetic has an operation
// is a test's: a function pointer is no constant to every build.)
constexpr bool OpcodeRowsConsistent()
{
    for (const OpcodeInfo& op : g_Opcodes) {
        const bool push = op.run == OpcodeRun::Push;
        const int effect = op.run == OpcodeRun::Skip ? 0 : push ? +1 : -1;
        if (op.run == OpcodeRun::Stop || op.stackEffect != effect || op.cells != (push ? 2 : 1))
            return false;
    }
    return true;
}

static_assert(std::size(g_Opcodes) == OPC_COUNT, "one row per opcode");
static_assert(OpcodeRowsInPlace(), "each opcode's row stands at its number");
static_assert(OpcodeRowsConsistent(), "each row's cells and stack effect fit its class");

// The row of an opcode; null for a number outside the table, which only
// code cells written by hand hold.
inline constexpr const OpcodeInfo* FindOpcode(int opcode)
{
    return opcode >= 0 && opcode < OPC_COUNT ? &g_Opcodes[opcode] : nullptr;
}

// Type codes carried by every operand cell and stack slot. Arithmetic gives
// its result the larger code of its operands; the codes never change a value.
enum {
    VAL_INTEGER = 2,
    VAL_REAL = 3,
    VAL_COMPLEX = 4,
};
