/*
 * Compiles short formulas and checks the error code, the emitted cells and the stored literals,
 * then fills the engine's tables directly to their capacity. A formula becomes postfix cells: the
 * target is pushed first, operands and operators follow, and cell 1, the assignment, closes a
 * successful program. A failed compile leaves the cells emitted up to that point, so the table
 * pins those prefixes too. Variables occupy operand cells from 0 and literals those from 10, which
 * lets a compile drop old literals while keeping the variables.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expr/ExpressionEngine.h"
#include "tests/expr/EngineFixture.h"
#include "tests/support/Disassembler.h"

namespace {

// Expected content of one literal's operand cell. The cell is an absolute index into m_Operands,
// so a formula's first literal is at 10.
struct Constant {
    int cell;
    int type;
    double re;
    double im;
};

// With an empty constants list the literal checks and the count check are both skipped for the
// row.
struct CompileRow {
    const char* text;
    int error;
    std::vector<int> code;
    std::vector<Constant> constants = {};
};

TEST(CompilerTest, CompileTable)
{
    // Push z as target, push z twice, multiply, push c, add, assign. A 7 takes a variable index
    // from the next cell, as a 6 takes a literal's cell.
    const std::vector<int> square = {7, 0, 7, 0, 7, 0, 4, 7, 1, 2, 1};
    // In 2*3+4i the text 3+4i is one literal, so the row has a multiply and no add, whereas 1+2
    // stays two literals joined by an add. Text from $ on is ignored and the program still closes,
    // but a trailing semicolon gives error 3 and no closing 1.
    const CompileRow rows[] = {
        {"z = z * z + c", 0, square},
        {"z=z*z+c", 0, square},
        {"z = (z+c)*(z-c)", 0, {7, 0, 7, 0, 7, 1, 2, 7, 0, 7, 1, 3, 4, 1}},
        {"z = z-c-c", 0, {7, 0, 7, 0, 7, 1, 3, 7, 1, 3, 1}},
        {"z = 2*3+4i", 0, {7, 0, 6, 10, 6, 11, 4, 1}, {{10, 2, 2, 0}, {11, 4, 3, 4}}},
        {"z = 1+2", 0, {7, 0, 6, 10, 6, 11, 2, 1}, {{10, 3, 1, 0}, {11, 2, 2, 0}}},
        {"c = z*z + c", 0, {7, 1, 7, 0, 7, 0, 4, 7, 1, 2, 1}},
        {"z = z $ + 1", 0, {7, 0, 7, 0, 1}},
        {"z = z/c", 0, {7, 0, 7, 0, 7, 1, 5, 1}},
        {"", 1, {}},
        {"2 = z", 1, {}},
        {"z + 1", 2, {7, 0}},
        {"z == z", 6, {7, 0}},
        {"z = z*z + c;", 3, {7, 0, 7, 0, 7, 0, 4, 7, 1, 2}},
        {"z = z 2", 3, {7, 0, 7, 0}},
        {"z = (z", 4, {7, 0, 7, 0}},
        {"x = z", 5, {}},
        {"Z = z", 5, {}},
        {"z = z * w", 5, {7, 0, 7, 0}},
        {"z c = z", 5, {}},
        {"z =", 6, {7, 0}},
        {"z = z +", 6, {7, 0, 7, 0}},
        {"z = -z", 6, {7, 0}},
        {"z = ()", 6, {7, 0}},
        {"z = 1.", 6, {7, 0}},
        {"z = Expression", 5, {7, 0}},
    };
    for (const CompileRow& row : rows) {
        SCOPED_TRACE(std::string("formula \"") + row.text + "\"");
        ZcEngine engine;
        EXPECT_EQ(engine.Compile(row.text), row.error);
        EXPECT_EQ(engine.m_Error, row.error);
        // The disassembly comes first for a readable failure; the raw cells are compared as well.
        EXPECT_EQ(Disassemble(ProgramCells(engine)), Disassemble(row.code));
        EXPECT_EQ(ProgramCells(engine), row.code);
        for (const Constant& k : row.constants) {
            EXPECT_EQ(engine.m_Operands[k.cell].type, k.type) << "cell " << k.cell;
            EXPECT_EQ(engine.m_Operands[k.cell].value.re, k.re) << "cell " << k.cell;
            EXPECT_EQ(engine.m_Operands[k.cell].value.im, k.im) << "cell " << k.cell;
        }
        if (!row.constants.empty()) {
            EXPECT_EQ(engine.m_ConstCount, static_cast<int>(row.constants.size()));
        }
    }
}

TEST(CompilerTest, EachCompileReplacesProgramAndConstantsButKeepsVariables)
{
    ZcEngine engine;
    engine.SetVariable(1, VAL_COMPLEX, CComplex(0.25, 0.5));
    ASSERT_EQ(engine.Compile("z = 1 + 2 + 3"), 0);
    EXPECT_EQ(engine.m_ConstCount, 3);
    ASSERT_EQ(engine.Compile("z = z"), 0);
    EXPECT_EQ(ProgramCells(engine), (std::vector<int>{7, 0, 7, 0, 1}));
    EXPECT_EQ(engine.m_ConstCount, 0);
    EXPECT_EQ(engine.m_Operands[10].type, VAL_COMPLEX);
    EXPECT_EQ(engine.m_Operands[10].value.re, 0.0);
    // The new program fills cells 0 to 4. Cell 5 was used by the longer first program and must
    // have been cleared.
    EXPECT_EQ(engine.m_Code[5], OPC_EMPTY);
    EXPECT_EQ(engine.m_VarCount, 2);
    EXPECT_EQ(engine.FindVariable("c"), 1);
    EXPECT_EQ(engine.m_Operands[1].value.im, 0.5);
}

TEST(CompilerTest, NullTextIsTheEmptyText)
{
    ZcEngine engine;
    EXPECT_EQ(engine.Compile(nullptr), 1);
    EXPECT_EQ(engine.m_CodeCount, 0);
}

TEST(CompilerTest, ErrorMessagesKeepTheirWording)
{
    const char* expected[] = {"No error encountered", "Identifier missing", "Assigning operator missing",
        "End of text expected", "Closing paranthesis expected", "Unkown Identifier", "Error in expression"};
    for (int code = 0; code < 7; ++code)
        EXPECT_STREQ(g_ErrorMessages[code].text, expected[code]);
    EXPECT_STREQ(ErrorMessage(5), "Unkown Identifier");
    // Codes on either side of the table get the fallback text.
    EXPECT_STREQ(ErrorMessage(-1), "Unknown error");
    EXPECT_STREQ(ErrorMessage(ERR_COUNT), "Unknown error");
}

TEST(EngineTablesTest, VariableTable)
{
    CExpressionEngine engine;
    EXPECT_EQ(engine.FindVariable("z"), -1);
    // Names are v followed by k + 1 letters a, so they differ in length alone; vaaa is added at k
    // = 2 and must be found at index 2.
    for (int k = 0; k < 10; ++k) {
        std::string name(static_cast<size_t>(k + 2), 'a');
        name[0] = 'v';
        EXPECT_EQ(engine.AddVariable(name.c_str(), VAL_COMPLEX, CComplex(k, 0)), 1);
    }
    EXPECT_EQ(engine.AddVariable("full", VAL_COMPLEX, CComplex(0, 0)), 0);
    EXPECT_EQ(engine.m_VarCount, 10);
    EXPECT_EQ(engine.FindVariable("vaaa"), 2);
    EXPECT_EQ(engine.FindVariable("VAAA"), -1);

    CExpressionEngine other;
    // A name must leave room for its zero byte in the 25-character slot.
    EXPECT_EQ(other.AddVariable(std::string(24, 'x').c_str(), VAL_COMPLEX, CComplex(0, 0)), 1);
    EXPECT_EQ(other.AddVariable(std::string(25, 'y').c_str(), VAL_COMPLEX, CComplex(0, 0)), 0);
    EXPECT_EQ(other.m_VarCount, 1);
}

TEST(EngineTablesTest, CodeAndConstantTablesRefuseWhenFull)
{
    CExpressionEngine engine;
    for (int k = 0; k < 50; ++k)
        ASSERT_EQ(engine.AddConstant(VAL_REAL, CComplex(k, 0)), 1);
    EXPECT_EQ(engine.AddConstant(VAL_REAL, CComplex(99, 0)), 0);
    // Literal k goes to cell 10 + k, so the fiftieth, with value 49, sits in cell 59, untouched by
    // the refused one.
    EXPECT_EQ(engine.m_Operands[59].value.re, 49.0);

    for (int k = 0; k < 199; ++k)
        ASSERT_EQ(engine.Emit(OPC_NOP), 1);
    // One cell left: a two-cell instruction does not fit and is not split.
    EXPECT_EQ(engine.EmitWithOperand(OPC_PUSHVAR, 0), 0);
    EXPECT_EQ(engine.m_CodeCount, 199);
    // The refused pair must leave the last cell free for a one-cell instruction.
    EXPECT_EQ(engine.Emit(OPC_ADD), 1);
    EXPECT_EQ(engine.Emit(OPC_ADD), 0);
    EXPECT_EQ(engine.m_CodeCount, 200);
}

} // namespace
