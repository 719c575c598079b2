/*
 * Runs compiled formulas and hand-written code cells through the engine and checks the result
 * together with the state a run leaves behind: the stack, m_SP and m_PC. Most tests go through
 * Step, which stores c and z, calls Reset and then Evaluate, so a program starts from its first
 * cell. A test that calls Evaluate itself has to call Reset first, because Evaluate goes on from
 * the current m_PC. Compiling replaces the program, so one engine can serve several formulas in a
 * test.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "tests/expr/EngineFixture.h"

namespace {

// The expected parts hold for z = 0.5+0.25i and c = 0.1+0.2i, the values the loop in ResultsTable
// passes to Step.
struct EvalRow {
    const char* text;
    double re;
    double im;
};

TEST(EvaluatorTest, ResultsTable)
{
    // First row: z*z is 0.1875+0.25i, and adding c gives 0.2875+0.45i. The chain z/c/c groups from
    // the left: z/c is 2-1.5i, and dividing by c again gives -2-11i. A literal such as 3+4i is one
    // operand, so 2*3+4i is 2*(3+4i) = 6+8i, and z - 1.5-2i takes away the whole of 1.5-2i.
    // Division by zero gives zero.
    const EvalRow rows[] = {
        {"z = z*z + c", 0.2875, 0.45},
        {"z = (z+c)*(z-c)", 0.2175, 0.21},
        {"z = z-c-c", 0.3, -0.15},
        {"z = z/c/c", -2.0, -11.0},
        {"z = z/0", 0.0, 0.0},
        {"z = 2i*z", -0.5, 1.0},
        {"z = c*i", -0.2, 0.1},
        {"z = 2*3+4i", 6.0, 8.0},
        {"c = z*z + c", 0.2875, 0.45},
        {"z = z", 0.5, 0.25},
        {"z = 1.5 + z", 2.0, 0.25},
        // A negative imaginary part right after a fraction, with and without
        // its own digits, and after a fraction of its own.
        {"z = 1.5-2i", 1.5, -2.0},
        {"z = 0.5-i", 0.5, -1.0},
        {"z = 2.25 - 0.5i", 2.25, -0.5},
        {"z = z - 1.5-2i", -1.0, 2.25},
    };
    for (const EvalRow& row : rows) {
        SCOPED_TRACE(row.text);
        ZcEngine engine;
        ASSERT_EQ(engine.Compile(row.text), 0);
        const CComplex r = engine.Step(CComplex(0.5, 0.25), CComplex(0.1, 0.2));
        EXPECT_NEAR(r.re, row.re, 1e-12);
        EXPECT_NEAR(r.im, row.im, 1e-12);
        // Only the assigned value is left on the stack, and m_PC at the end shows that no cell was
        // left unrun.
        EXPECT_EQ(engine.m_SP, 1);
        EXPECT_EQ(engine.m_PC, engine.m_CodeCount);
    }
}

// The evaluator must give exactly what unfused double arithmetic in the
// written order gives; a fused multiply-add would change the last bits.
TEST(EvaluatorTest, DivisionChainIsBitExactWithUnfusedArithmetic)
{
    ZcEngine engine;
    ASSERT_EQ(engine.Compile("z = z/c/c"), 0);
    const CComplex r = engine.Step(CComplex(0.5, 0.25), CComplex(0.1, 0.2));

    // Every product below is rounded into its own volatile before the
    // next operation, so no contraction can happen here.
    auto div = [](double are, double aim, double bre, double bim, double* qre, double* qim) {
        // The quotient is a times the conjugate of b, over |b| squared. For c that divisor is 0.01
        // + 0.04 = 0.05.
        volatile double p1 = bre * bre, p2 = bim * bim;
        volatile double d = p1 + p2;
        volatile double n1 = are * bre, n2 = aim * bim;
        volatile double n3 = aim * bre, n4 = are * bim;
        volatile double sr = n1 + n2, si = n3 - n4;
        *qre = sr / d;
        *qim = si / d;
    };
    double q1re, q1im, q2re, q2im;
    // The first quotient is fed back in as the dividend, in the order the formula is written.
    div(0.5, 0.25, 0.1, 0.2, &q1re, &q1im);
    div(q1re, q1im, 0.1, 0.2, &q2re, &q2im);
    // Exact equality is meant here. The two loose checks after it tie the reference itself to the
    // known answer, -2-11i.
    EXPECT_EQ(r.re, q2re);
    EXPECT_EQ(r.im, q2im);
    EXPECT_NEAR(r.re, -2.0, 1e-12);
    EXPECT_NEAR(r.im, -11.0, 1e-12);
}

TEST(EvaluatorTest, TypeCodesTravelWithValuesButNeverChangeThem)
{
    ZcEngine engine;
    ASSERT_EQ(engine.Compile("z = 2*3"), 0);
    // Compile is followed by Reset here because Evaluate is called without Step.
    engine.Reset();
    const CComplex r = engine.Evaluate();
    EXPECT_EQ(r.re, 6.0);
    // Two integers give an integer, and an integer with a real gives a real, as 2*1.5 shows below.
    EXPECT_EQ(engine.m_Stack[0].type, VAL_INTEGER);
    ASSERT_EQ(engine.Compile("z = 2*1.5"), 0);
    engine.Reset();
    EXPECT_EQ(engine.Evaluate().re, 3.0);
    EXPECT_EQ(engine.m_Stack[0].type, VAL_REAL);
    // The vacated slot is cleared to a complex zero.
    EXPECT_EQ(engine.m_Stack[1].type, VAL_COMPLEX);
    // Slot 1 held the product until the assignment moved it down to slot 0.
    EXPECT_EQ(engine.m_Stack[1].value.re, 0.0);
}

TEST(EvaluatorTest, EvaluateWithoutResetRunsNothing)
{
    ZcEngine engine;
    ASSERT_EQ(engine.Compile("z = z*z + c"), 0);
    const CComplex first = engine.Step(CComplex(0.5, 0.25), CComplex(0.1, 0.2));
    // Were the program run again, z = 9+9i would give 0.1+162.2i instead of the first result.
    engine.SetVariable(0, VAL_COMPLEX, CComplex(9, 9));
    const int pcBefore = engine.m_PC;
    const CComplex second = engine.Evaluate();
    EXPECT_EQ(second.re, first.re);
    EXPECT_EQ(second.im, first.im);
    EXPECT_EQ(engine.m_PC, pcBefore);
}

TEST(EvaluatorTest, BeforeAnyCompileTheResultIsZero)
{
    ZcEngine engine;
    const CComplex r = engine.Step(CComplex(0.5, 0.25), CComplex(0.1, 0.2));
    EXPECT_EQ(r.re, 0.0);
    EXPECT_EQ(r.im, 0.0);
}

TEST(EvaluatorTest, PartialProgramsRunUnchanged)
{
    ZcEngine engine;
    // "z =" leaves the single push of z: the result is the current z.
    ASSERT_EQ(engine.Compile("z ="), 6);
    // The compile reported an error, yet the cells it had already produced still run.
    CComplex r = engine.Step(CComplex(0.5, 0.25), CComplex(0.1, 0.2));
    EXPECT_EQ(r.re, 0.5);
    EXPECT_EQ(r.im, 0.25);
    // Without the final assignment slot 0 still holds the pushed z.
    ASSERT_EQ(engine.Compile("z = z*z + c;"), 3);
    r = engine.Step(CComplex(0.5, 0.25), CComplex(0.1, 0.2));
    EXPECT_EQ(r.re, 0.5);
    // The two slots are the pushed z and the value of z*z + c, which no assignment has merged.
    EXPECT_EQ(engine.m_SP, 2);
}

TEST(EvaluatorTest, SetVariableChecksOnlyTheIndexRange)
{
    ZcEngine engine;
    // Indexes 10 and -1 are refused with 0, and operand entry 10 keeps its zero. Index 5 is
    // accepted although the fixture added only variables 0 and 1.
    EXPECT_EQ(engine.SetVariable(10, VAL_COMPLEX, CComplex(1, 1)), 0);
    EXPECT_EQ(engine.SetVariable(-1, VAL_COMPLEX, CComplex(1, 1)), 0);
    EXPECT_EQ(engine.m_Operands[10].value.re, 0.0);
    EXPECT_EQ(engine.SetVariable(5, VAL_REAL, CComplex(3, 0)), 1);
    EXPECT_EQ(engine.m_Operands[5].type, VAL_REAL);
    EXPECT_EQ(engine.m_Operands[5].value.re, 3.0);
}

TEST(EvaluatorTest, OverflowAndNaNPropagate)
{
    const double inf = std::numeric_limits<double>::infinity();
    ZcEngine engine;
    ASSERT_EQ(engine.Compile("z = z*z"), 0);
    // 1e200 squared is 1e400, past the largest double, so the real part becomes infinity.
    CComplex r = engine.Step(CComplex(1e200, 0), CComplex(0, 0));
    EXPECT_EQ(r.re, inf);
    ASSERT_EQ(engine.Compile("z = z/c"), 0);
    // A NaN divisor gives zero, just as a zero divisor does, while a NaN in the dividend comes
    // through.
    r = engine.Step(CComplex(1, 1), CComplex(std::nan(""), 0));
    EXPECT_EQ(r.re, 0.0);
    EXPECT_EQ(r.im, 0.0);
    r = engine.Step(CComplex(std::nan(""), 0), CComplex(1, 0));
    EXPECT_TRUE(std::isnan(r.re));
}

// Code cells written by hand that the compiler would never produce: the
// run stops instead of touching memory outside the tables.
TEST(EvaluatorTest, ExactlyTheArithmeticOpcodesHaveAnOperation)
{
    // The check works both ways: an arithmetic opcode without a function fails, and so does any
    // other opcode that has one.
    for (const OpcodeInfo& op : g_Opcodes) {
        SCOPED_TRACE(op.name);
        EXPECT_EQ(op.operation != nullptr, op.run == OpcodeRun::Arithmetic);
    }
}

TEST(EvaluatorTest, MalformedProgramsStopSafely)
{
    struct Program {
        const char* name;
        // An empty list stands for the sixty-one pushes, which the loop below builds.
        std::vector<int> cells;
    };
    const Program programs[] = {
        {"operator on an empty stack", {OPC_ADD, OPC_MUL}},
        {"assign on one slot", {OPC_PUSHVAR, 0, OPC_ASSIGN, OPC_ASSIGN}},
        {"operand cell out of range", {OPC_PUSHCONST, 60}},
        {"negative operand cell", {OPC_PUSHVAR, -1}},
        {"unknown opcode", {42}},
        {"sixty-one pushes", std::vector<int>()},
    };
    for (const Program& p : programs) {
        SCOPED_TRACE(p.name);
        ZcEngine engine;
        std::vector<int> cells = p.cells;
        if (cells.empty())
            for (int k = 0; k < 61; ++k)
                cells.insert(cells.end(), {OPC_PUSHVAR, 0});
        // The pushes take 61 * 2 = 122 cells, so the cap of 200 cuts none of them.
        cells.resize(std::min<size_t>(cells.size(), 200));
        for (size_t k = 0; k < cells.size(); ++k)
            engine.m_Code[k] = cells[k];
        // The count is set by hand because no Compile ran to set it.
        engine.m_CodeCount = static_cast<int>(cells.size());
        engine.Step(CComplex(1, 0), CComplex(0, 0));
        EXPECT_GE(engine.m_SP, 0);
        EXPECT_LE(engine.m_SP, CExpressionEngine::MAX_STACK);
        // A run that stops early leaves m_PC at the end, as a finished one does.
        EXPECT_EQ(engine.m_PC, engine.m_CodeCount);
    }
}

} // namespace
