/*
 * Checks what Iterate returns for a point: the number of steps before the one whose modulus
 * exceeds the bound, or -1 when no step within the limit does. Tables of points run through a
 * ViewFractal, which gets a formula compiled into its engine where a test needs one, then Setup,
 * then Iterate. The fixed kinds work without a formula and the generic kinds run the engine, so
 * the two are also compared with each other. Edge cases cover negative and zero bounds,
 * infinities, NaN and the iteration limit.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "fractal/Fractal.h"

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
constexpr int KNOWN_KINDS[] = {FRACTAL_MANDELBROT, FRACTAL_JULIA, FRACTAL_MANDELBROT_GENERIC,
                               FRACTAL_JULIA_GENERIC};

// A fractal as the view sets it up: z is the engine's variable 0, c its 1.
struct ViewFractal : CFractal {
    // Defines the variables before a test can compile a formula, so that z and c in its text find
    // the operands the generic kinds fill.
    ViewFractal()
    {
        DefineIteratorVariables(m_Engine);
    }

    // Tests compile first and call this afterwards, so the compiled formula has to survive it. It
    // may be called again on the same object to switch the kind.
    void Setup(int kind, double bound, CComplex constant = CComplex(0, 0))
    {
        SetType(kind);
        SetBound(bound);
        SetConstant(constant);
    }
};

struct PointCase {
    const char* name;
    int kind;
    double bound;
    CComplex constant;
    CComplex point;
    // Steps completed before the escaping one: 0 means the first step escapes, -1 that none does.
    int expected;
};

TEST(IterateTest, FixedKindsCountTheStepsBeforeTheEscapingOne)
{
    // The comparison with the bound is strict. Mandelbrot 2 gives 2, which only equals the bound,
    // then 2*2 + 2 = 6, hence 1. Julia 0.5 with constant 1.5 gives 0.25 + 1.5 = 1.75, then 4.5625,
    // hence 1 as well. Mandelbrot -2 goes to 2 and stays there, hence -1.
    static const PointCase cases[] = {
        {"first step escapes", FRACTAL_MANDELBROT, 2.0, {0, 0}, {3, 0}, 0},
        {"modulus equal to the bound stays", FRACTAL_MANDELBROT, 2.0, {0, 0}, {2, 0}, 1},
        {"origin never escapes", FRACTAL_MANDELBROT, 2.0, {0, 0}, {0, 0}, -1},
        {"-2 cycles at the bound", FRACTAL_MANDELBROT, 2.0, {0, 0}, {-2, 0}, -1},
        {"Julia 1.5 squares past the bound", FRACTAL_JULIA, 2.0, {0, 0}, {1.5, 0}, 0},
        {"Julia 0.5 shrinks to 0", FRACTAL_JULIA, 2.0, {0, 0}, {0.5, 0}, -1},
        {"Julia constant is added", FRACTAL_JULIA, 2.0, {1.5, 0}, {0.5, 0}, 1},
        {"Julia point on the unit circle", FRACTAL_JULIA, 2.0, {0, 0}, {0, 1}, -1},
    };
    for (const PointCase& row : cases) {
        SCOPED_TRACE(row.name);
        ViewFractal fractal;
        fractal.Setup(row.kind, row.bound, row.constant);
        EXPECT_EQ(row.expected, fractal.Iterate(row.point));
    }
}

TEST(IterateTest, NegativeBoundMakesEveryPointOfEveryKnownKindEscapeAtOnce)
{
    // A modulus is at least 0 and so exceeds -0.5 whatever the point. The square of 1e-300
    // underflows to 0 in the Julia kinds, and that 0 still has to escape.
    static const CComplex points[] = {{0, 0}, {0.25, 0}, {-2, 0}, {1e-300, 0}, {10, -10}};
    for (int kind : KNOWN_KINDS) {
        ViewFractal fractal;
        fractal.m_Engine.Compile("z = z * z + c");
        fractal.Setup(kind, -0.5);
        for (const CComplex& p : points) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " point " << p.re << " " << p.im);
            EXPECT_EQ(0, fractal.Iterate(p));
        }
    }
}

TEST(IterateTest, NegativeBoundEscapesForGenericKindsEvenBeforeAnyCompile)
{
    for (int kind : {FRACTAL_MANDELBROT_GENERIC, FRACTAL_JULIA_GENERIC}) {
        SCOPED_TRACE(kind);
        ViewFractal fractal;
        fractal.Setup(kind, -1.0);
        // Without a formula a step still yields a value that is compared: 0 exceeds -1.0.
        // GenericKindsBeforeAnyCompileNeverEscape shows the other side, where the value does not
        // exceed a bound of 0.
        EXPECT_EQ(0, fractal.Iterate(CComplex(0.3, 0.1)));
    }
}

TEST(IterateTest, BoundZeroEscapesUnlessTheFirstStepIsExactlyZero)
{
    // Only an exact 0 fails to exceed a bound of 0. Julia i with constant 1 gives i*i + 1 = 0,
    // which stays, then 0*0 + 1 = 1, which escapes, hence 1.
    static const PointCase cases[] = {
        {"Mandelbrot origin stays at 0", FRACTAL_MANDELBROT, 0.0, {0, 0}, {0, 0}, -1},
        {"Mandelbrot small point", FRACTAL_MANDELBROT, 0.0, {0, 0}, {1e-100, 0}, 0},
        {"Julia origin with constant 0", FRACTAL_JULIA, 0.0, {0, 0}, {0, 0}, -1},
        {"Julia i with constant 1: 0, then 1", FRACTAL_JULIA, 0.0, {1, 0}, {0, 1}, 1},
        {"Julia point with constant 0", FRACTAL_JULIA, 0.0, {0, 0}, {0.5, 0}, 0},
        {"generic Mandelbrot origin", FRACTAL_MANDELBROT_GENERIC, 0.0, {0, 0}, {0, 0}, -1},
        {"generic Mandelbrot point", FRACTAL_MANDELBROT_GENERIC, 0.0, {0, 0}, {0.5, 0.5}, 0},
        {"generic Julia i with constant 1", FRACTAL_JULIA_GENERIC, 0.0, {1, 0}, {0, 1}, 1},
        {"generic Julia point", FRACTAL_JULIA_GENERIC, 0.0, {0, 0}, {0.5, 0}, 0},
    };
    for (const PointCase& row : cases) {
        SCOPED_TRACE(row.name);
        ViewFractal fractal;
        fractal.m_Engine.Compile("z = z * z + c");
        fractal.Setup(row.kind, row.bound, row.constant);
        EXPECT_EQ(row.expected, fractal.Iterate(row.point));
    }
}

TEST(IterateTest, UnknownKindsReturnMinusOneWithoutTouchingTheEngine)
{
    for (int kind : {5, -1, 4}) {
        SCOPED_TRACE(kind);
        ViewFractal fractal;
        fractal.m_Engine.Compile("z = z * z + c");
        // These marks differ in type and value from what a generic run leaves, which is
        // VAL_COMPLEX in both operands, so a write to either one shows below.
        fractal.m_Engine.SetVariable(VAR_Z, VAL_REAL, CComplex(7, 8));
        fractal.m_Engine.SetVariable(VAR_C, VAL_INTEGER, CComplex(9, 10));
        // Non-zero marks, so that a run of the engine that reset these two would be noticed.
        fractal.m_Engine.m_PC = 3;
        fractal.m_Engine.m_SP = 2;
        fractal.Setup(kind, -1.0);  // a bound every known kind escapes at once

        EXPECT_EQ(-1, fractal.Iterate(CComplex(0.5, 0.5)));
        // An unknown kind is kept as given, not replaced by a known one.
        EXPECT_EQ(kind, fractal.GetType());

        const CExpressionEngine& engine = fractal.m_Engine;
        EXPECT_EQ(VAL_REAL, engine.m_Operands[VAR_Z].type);
        EXPECT_EQ(7.0, engine.m_Operands[VAR_Z].value.re);
        EXPECT_EQ(8.0, engine.m_Operands[VAR_Z].value.im);
        EXPECT_EQ(VAL_INTEGER, engine.m_Operands[VAR_C].type);
        EXPECT_EQ(9.0, engine.m_Operands[VAR_C].value.re);
        EXPECT_EQ(10.0, engine.m_Operands[VAR_C].value.im);
        EXPECT_EQ(3, engine.m_PC);
        EXPECT_EQ(2, engine.m_SP);
    }
}

TEST(IterateTest, GenericKindsLeaveTheLastZAndCInTheEngine)
{
    ViewFractal fractal;
    fractal.m_Engine.Compile("z = z * z + c");
    // Marks z as a real, so the VAL_COMPLEX expected below can only come from the run.
    fractal.m_Engine.SetVariable(VAR_Z, VAL_REAL, CComplex(7, 8));

    // 0.5 + 0i under z*z + c: 0.5, 0.75, 1.0625, 1.62890625, then 3.153... escapes.
    fractal.Setup(FRACTAL_MANDELBROT_GENERIC, 2.0);
    ASSERT_EQ(4, fractal.Iterate(CComplex(0.5, 0)));
    const CExpressionEngine& engine = fractal.m_Engine;
    EXPECT_EQ(VAL_COMPLEX, engine.m_Operands[VAR_Z].type);
    // The operand holds the z that went into the escaping step, not the 3.153... that came out of
    // it, so the escaping result must not be stored back into the variable.
    EXPECT_EQ(1.62890625, engine.m_Operands[VAR_Z].value.re);
    EXPECT_EQ(VAL_COMPLEX, engine.m_Operands[VAR_C].type);
    EXPECT_EQ(0.5, engine.m_Operands[VAR_C].value.re);

    fractal.Setup(FRACTAL_JULIA_GENERIC, 2.0, CComplex(0.25, -0.5));
    fractal.Iterate(CComplex(0.5, 0));
    // For the Julia kind c is the constant, whereas the Mandelbrot kind above put the point there.
    EXPECT_EQ(0.25, engine.m_Operands[VAR_C].value.re);
    EXPECT_EQ(-0.5, engine.m_Operands[VAR_C].value.im);
}

// The generic kinds with the default formula must be the fixed kinds, to
// the last bit, or a generic picture would differ from its fixed twin.
TEST(IterateTest, GenericKindsWithTheSquareFormulaMatchTheFixedKindsOnAGrid)
{
    struct Pair {
        int fixedKind;
        int genericKind;
        CComplex constant;
    };
    static const Pair pairs[] = {
        {FRACTAL_MANDELBROT, FRACTAL_MANDELBROT_GENERIC, {0, 0}},
        {FRACTAL_JULIA, FRACTAL_JULIA_GENERIC, {-0.4, 0.6}},
        {FRACTAL_JULIA, FRACTAL_JULIA_GENERIC, {-0.12, 0.75}},
    };
    // Being odd, it puts index 30 on 0 in both directions. Dividing by N - 1 places the first and
    // last index on the edges, -2 to 2 across and -1.5 to 1.5 down.
    constexpr int N = 61;
    for (const Pair& pair : pairs) {
        ViewFractal fixed;
        fixed.Setup(pair.fixedKind, 2.0, pair.constant);
        // One object serves all 3721 points of the grid, so a z left in the engine by one point
        // must not reach the next.
        ViewFractal generic;
        ASSERT_EQ(ERR_NONE, generic.m_Engine.Compile("z = z * z + c"));
        generic.Setup(pair.genericKind, 2.0, pair.constant);

        int escaped = 0;
        int stayed = 0;
        for (int row = 0; row < N; ++row) {
            for (int col = 0; col < N; ++col) {
                const CComplex p(-2.0 + 4.0 * col / (N - 1), -1.5 + 3.0 * row / (N - 1));
                const int expected = fixed.Iterate(p);
                // Stops at the first difference instead of reporting thousands of them.
                ASSERT_EQ(expected, generic.Iterate(p))
                    << "kind " << pair.genericKind << " at " << p.re << " + " << p.im << "i";
                (expected < 0 ? stayed : escaped) += 1;
            }
        }
        // The grid must show both inside and outside, or the match means little.
        EXPECT_GT(escaped, 0);
        EXPECT_GT(stayed, 0);
    }
}

TEST(IterateTest, GenericKindsBeforeAnyCompileNeverEscape)
{
    static const CComplex points[] = {{0, 0}, {3, 0}, {-10, 10}, {1e300, 1e300}};
    for (int kind : {FRACTAL_MANDELBROT_GENERIC, FRACTAL_JULIA_GENERIC}) {
        for (double bound : {0.0, 2.0}) {
            ViewFractal fractal;
            // The constant's modulus is about 7.07, above both bounds, so a Julia kind that let it
            // into the step would escape and fail here.
            fractal.Setup(kind, bound, CComplex(5, 5));
            for (const CComplex& p : points) {
                SCOPED_TRACE(testing::Message() << "kind " << kind << " bound " << bound << " point "
                                                << p.re << " " << p.im);
                EXPECT_EQ(-1, fractal.Iterate(p));
            }
        }
    }
}

TEST(IterateTest, InfinityEscapesWhateverTheBound)
{
    // The count of 1 for 1e100 depends on how the modulus is formed. The second step's value is
    // about 1e200, itself below DBL_MAX, but squaring it for the modulus overflows to infinity. A
    // modulus taken with std::hypot would stay finite there and escape one step later.
    static const PointCase cases[] = {
        // The point itself is infinite: the first step is infinite.
        {"Mandelbrot infinite point", FRACTAL_MANDELBROT, DBL_MAX, {0, 0}, {INF, 0}, 0},
        // The modulus of 1e100 is finite; the next step squares it past DBL_MAX.
        {"Mandelbrot overflow at step 2", FRACTAL_MANDELBROT, DBL_MAX, {0, 0}, {1e100, 0}, 1},
        {"Julia overflow at step 1", FRACTAL_JULIA, DBL_MAX, {0, 0}, {0, 1e200}, 0},
        {"generic Mandelbrot overflow", FRACTAL_MANDELBROT_GENERIC, DBL_MAX, {0, 0}, {1e100, 0}, 1},
        {"generic Julia overflow", FRACTAL_JULIA_GENERIC, DBL_MAX, {0, 0}, {0, 1e200}, 0},
    };
    for (const PointCase& row : cases) {
        SCOPED_TRACE(row.name);
        ViewFractal fractal;
        fractal.m_Engine.Compile("z = z * z + c");
        fractal.Setup(row.kind, row.bound, row.constant);
        EXPECT_EQ(row.expected, fractal.Iterate(row.point));
    }
}

TEST(IterateTest, NotANumberNeverEscapesEvenBelowANegativeBound)
{
    // A comparison with NaN is false, so the escape has to be asked as "modulus greater than
    // bound"; the negated form "not less or equal" would let NaN escape. The row with inf + inf i
    // also rules out std::hypot, which returns infinity when one part is infinite and the other is
    // NaN.
    static const PointCase cases[] = {
        {"Mandelbrot NaN point", FRACTAL_MANDELBROT, -1.0, {0, 0}, {NOT_A_NUMBER, 0}, -1},
        {"Julia NaN constant", FRACTAL_JULIA, -1.0, {NOT_A_NUMBER, 0}, {0, 0}, -1},
        // inf*inf - inf*inf is NaN: the modulus is NaN although the imaginary part is infinite.
        {"Julia inf + inf i turns NaN", FRACTAL_JULIA, 2.0, {0, 0}, {INF, INF}, -1},
        {"generic Mandelbrot NaN point", FRACTAL_MANDELBROT_GENERIC, -1.0, {0, 0}, {0, NOT_A_NUMBER}, -1},
        {"generic Julia NaN point", FRACTAL_JULIA_GENERIC, -1.0, {0, 0}, {NOT_A_NUMBER, 1}, -1},
    };
    for (const PointCase& row : cases) {
        SCOPED_TRACE(row.name);
        ViewFractal fractal;
        fractal.m_Engine.Compile("z = z * z + c");
        fractal.Setup(row.kind, row.bound, row.constant);
        EXPECT_EQ(row.expected, fractal.Iterate(row.point));
    }
}

TEST(IterateTest, NewFractalIsMandelbrotWithBoundTwo)
{
    // No Setup here: the values checked are those of a newly constructed object.
    ViewFractal fractal;
    EXPECT_EQ(FRACTAL_MANDELBROT, fractal.GetType());
    EXPECT_EQ(2.0, fractal.m_Bound);
    EXPECT_EQ(0.0, fractal.m_Constant.re);
    EXPECT_EQ(0.0, fractal.m_Constant.im);
    // Mandelbrot with bound 2: 2 + 0i reaches the bound and escapes one step later.
    EXPECT_EQ(1, fractal.Iterate(CComplex(2, 0)));
    EXPECT_EQ(CFractal::MAX_ITERATIONS, fractal.GetIterationLimit());
}

// Under a limit of L steps a point whose count without a limit is n counts
// n when n < L and -1 otherwise; the iterator's own limit is the one
// Iterate takes by itself. Beside the parabolic points c = 1/4 (Mandelbrot)
// and z = 1/2 (Julia set of 1/4) the counts climb past any limit tested.
TEST(IterateTest, TheIterationLimitCutsTheCountsOff)
{
    struct Case {
        int kind;
        CComplex constant;
        double edge;
    };
    const Case cases[] = {
        {FRACTAL_MANDELBROT, {0, 0}, 0.25},
        {FRACTAL_JULIA, {0.25, 0}, 0.5},
        {FRACTAL_MANDELBROT_GENERIC, {0, 0}, 0.25},
        {FRACTAL_JULIA_GENERIC, {0.25, 0}, 0.5},
    };
    // Neighbouring limits such as 199, 200 and 201 expose a cut that is one step off: a count of
    // 200 is reported under 201 but becomes -1 under 200.
    const int limits[] = {1, 2, 3, 50, 199, 200, 201, 5000};
    for (const Case& c : cases) {
        ViewFractal unlimited;
        unlimited.m_Engine.Compile("z = z * z + c");
        unlimited.Setup(c.kind, 2.0, c.constant);
        // Far above the largest limit tested, so this object's count is the n of the rule above. A
        // point still inside after 20000 steps reads -1, which is right for the smaller limits
        // too.
        unlimited.SetIterationLimit(20000);
        ViewFractal fractal;
        fractal.m_Engine.Compile("z = z * z + c");
        fractal.Setup(c.kind, 2.0, c.constant);
        // Beside the Julia point 1/2 an offset d becomes d + d*d in one step. An offset of 1e-4
        // therefore needs about 10000 steps, beyond the limit of 5000, and 1e-6 about a million,
        // which is -1 even for the reference. Offsets 0.0 and -0.1 never escape.
        for (double offset : {3.0, 1.0, 0.3, 0.1, 1e-2, 1e-3, 1e-4, 1e-6, 0.0, -0.1}) {
            const CComplex point(c.edge + offset, 0.0);
            const int count = unlimited.Iterate(point);
            ASSERT_LT(count, 20000 - 1);
            for (int limit : limits) {
                SCOPED_TRACE(testing::Message() << "kind " << c.kind << " point " << point.re << " limit " << limit);
                const int expected = count >= 0 && count < limit ? count : -1;
                // Passed as an argument, the limit has to win over the object's own, which still
                // holds the value of the previous round. Afterwards the same count must come from
                // the stored limit.
                EXPECT_EQ(expected, fractal.Iterate(point, limit));
                fractal.SetIterationLimit(limit);
                EXPECT_EQ(limit, fractal.GetIterationLimit());
                EXPECT_EQ(expected, fractal.Iterate(point));
            }
        }
    }
}

TEST(IterateTest, IterationLimitsFromOneToAHundredMillion)
{
    for (int limit : {1, 2, 200, 100000000})
        EXPECT_TRUE(CFractal::IsIterationLimit(limit)) << limit;
    // 0 and 100000001 lie just outside the two ends of the accepted range.
    for (int limit : {0, -1, -200, 100000001, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()})
        EXPECT_FALSE(CFractal::IsIterationLimit(limit)) << limit;
}

} // namespace
