/*
 * Builds formulas that sit exactly on a limit of the engine and one step past it, for text length,
 * literals, code cells and stack slots. A formula that fits must compile and evaluate to one
 * result; one that does not must give the error of its own limit and leave a program that can
 * still be run within bounds. Further tests check that refused instructions are not stored in part
 * and that the messages quote the constants in force.
 */
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "expr/ComplexParser.h"
#include "expr/ExpressionEngine.h"
#include "tests/expr/EngineFixture.h"

namespace {

// With n operands the program takes 2 cells for the target, 2n for the pushes, n - 1 for the
// additions and 1 for the assignment, so 3n + 2: 66 operands give exactly 200 and 67 give 203.
std::string SumOf(int count, const std::string& operand)
{
    std::string text = "z = " + operand;
    for (int k = 1; k < count; ++k)
        text += "+" + operand;
    return text;
}

// z=z+(z+(...z...)) with `depth` open parentheses: needs depth + 2 slots.
std::string Nested(int depth)
{
    // The slots are the target, one waiting z per open parenthesis and the innermost z, so depth
    // 58 peaks at 60. The text has 4 * depth + 3 characters: depth 62 gives 251, and one more
    // level would exceed the text limit first.
    std::string text = "z=";
    for (int k = 0; k < depth; ++k)
        text += "z+(";
    text += "z";
    text += std::string(static_cast<size_t>(depth), ')');
    return text;
}

struct LimitRow {
    const char* name;
    std::string text;
    int error;
};

// Each limit: the largest formula that fits next to the first that does not.
TEST(EngineLimitsTest, LimitsAreRefusedWithTheirOwnMessage)
{
    const std::string padded253 = "z = z" + std::string(248, ' ');
    const LimitRow rows[] = {
        {"253 characters", padded253, ERR_NONE},
        {"254 characters", padded253 + " ", ERR_TEXT_TOO_LONG},
        {"50 literals", SumOf(50, "1"), ERR_NONE},
        {"51 literals", SumOf(51, "1"), ERR_TOO_MANY_CONSTANTS},
        {"200 cells (66 operands)", SumOf(66, "z"), ERR_NONE},
        {"203 cells (67 operands)", SumOf(67, "z"), ERR_TOO_MANY_CELLS},
        {"60 slots", Nested(58), ERR_NONE},
        {"61 slots", Nested(59), ERR_TOO_DEEP},
        {"64 slots", Nested(62), ERR_TOO_DEEP},
    };
    for (const LimitRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Guards the table itself: a row meant for another limit must not be long enough to fail
        // on text length.
        ASSERT_LE(row.text.size(), row.error == ERR_TEXT_TOO_LONG ? 254u : 253u);
        ZcEngine engine;
        EXPECT_EQ(engine.Compile(row.text.c_str()), row.error);
        EXPECT_LE(engine.m_CodeCount, CExpressionEngine::MAX_CODE);
        EXPECT_LE(engine.m_MaxDepth, CExpressionEngine::MAX_STACK);
        // Whatever was left behind runs without leaving the stack's bounds.
        const CComplex r = engine.Step(CComplex(0.5, 0), CComplex(0, 0));
        EXPECT_GE(engine.m_SP, 0);
        EXPECT_LE(engine.m_SP, CExpressionEngine::MAX_STACK);
        if (row.error == ERR_NONE) {
            // A complete program leaves its result as the single slot. With z = 0.5 the sum of 66
            // operands is 33 and the nesting of 58 gives 29.5, so a positive real part shows that
            // the formula really ran.
            EXPECT_EQ(engine.m_SP, 1);
            EXPECT_GT(r.re, 0.0);
        }
    }
}

TEST(EngineLimitsTest, LimitMessagesAreDistinct)
{
    for (int a = ERR_TEXT_TOO_LONG; a < ERR_COUNT; ++a) {
        EXPECT_GT(std::string(g_ErrorMessages[a].text).size(), 0u);
        // Comparing with all lower codes also covers the general syntax messages.
        for (int b = 0; b < a; ++b)
            EXPECT_STRNE(g_ErrorMessages[a].text, g_ErrorMessages[b].text);
    }
    EXPECT_EQ(std::string(g_ErrorMessages[ERR_TOO_DEEP].text).find("nested too deeply") != std::string::npos, true);
}

TEST(EngineLimitsTest, TooLongTextLeavesAnEmptyProgram)
{
    ZcEngine engine;
    // A working program comes first, so the count of 0 below proves that the refused compile
    // discarded it.
    ASSERT_EQ(engine.Compile("z = z*z + c"), 0);
    const std::string text = "z = z*z + c" + std::string(300, ' ');
    EXPECT_EQ(engine.Compile(text.c_str()), ERR_TEXT_TOO_LONG);
    EXPECT_EQ(engine.m_CodeCount, 0);
    const CComplex r = engine.Step(CComplex(0.5, 0.25), CComplex(0.1, 0.2));
    EXPECT_EQ(engine.m_SP, 0);
    (void)r;
}

TEST(EngineLimitsTest, RefusedPushesAreNeverHalfStored)
{
    ZcEngine engine;
    // After 66 operands and 65 additions 199 cells are in use, so the next push, which needs two,
    // is refused. One cell is still free, and an operator emitted after the refusal would fit
    // there.
    EXPECT_EQ(engine.Compile(SumOf(67, "z").c_str()), ERR_TOO_MANY_CELLS);
    // The program is a clean prefix: pushes always come in pairs of cells,
    // and no operator was emitted after the refusal.
    for (int pc = 0; pc < engine.m_CodeCount;) {
        const int op = engine.m_Code[pc];
        ASSERT_GE(op, 0);
        ASSERT_LT(op, OPC_COUNT);
        if (op == OPC_PUSHVAR || op == OPC_PUSHCONST) {
            ASSERT_LT(pc + 1, engine.m_CodeCount) << "a push without its operand";
        }
        // Stepping by the instruction's size keeps operand cells from being read as opcodes.
        pc += g_Opcodes[op].cells;
    }
}

} // namespace

TEST(EngineLimitsTest, LimitMessagesNameTheLimitsInForce)
{
    // The texts are written out; they must follow the constants.
    const std::pair<int, int> limits[] = {{ERR_TEXT_TOO_LONG, CExpressionEngine::MAX_TEXT},
                                          {ERR_TOO_MANY_CONSTANTS, CExpressionEngine::MAX_CONSTANTS},
                                          {ERR_TOO_MANY_CELLS, CExpressionEngine::MAX_CODE},
                                          {ERR_TOO_DEEP, CExpressionEngine::MAX_STACK}};
    for (const auto& [code, limit] : limits) {
        const std::string text = ErrorMessage(code);
        const std::string named = "limit is " + std::to_string(limit);
        const std::size_t at = text.find(named);
        ASSERT_NE(at, std::string::npos) << text;
        const std::size_t after = at + named.size();
        // The number must end here, or a message saying 600 would pass for a limit of 60.
        EXPECT_TRUE(after == text.size() || text[after] < '0' || text[after] > '9') << text;
    }
    // Both classes take text of the same maximum length, so changing one constant means changing
    // the other.
    EXPECT_EQ(CExpressionEngine::MAX_TEXT, CComplexParser::MAX_TEXT);
}
