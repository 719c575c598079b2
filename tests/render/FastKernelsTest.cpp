// The row kernels of both instruction sets against the plain arithmetic,
// down to the last bit of z.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "render/EscapeThreshold.h"
#include "render/FastKernels.h"
#include "fractal/Fractal.h"

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

struct Kernel {
    const char* name;
    RowKernelFn fn;
};

std::vector<Kernel> Kernels()
{
    std::vector<Kernel> kernels = {{"baseline", fastkernels_base::IterateRow}};
    if (CpuHasAvx2())
        kernels.push_back({"avx2", fastkernels_avx2::IterateRow});
    return kernels;
}

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct ViewFractal : CFractal {
    ViewFractal(int kind, double bound, CComplex constant, const char* formula)
    {
        DefineIteratorVariables(m_Engine);
        SetType(kind);
        SetBound(bound);
        SetConstant(constant);
        if (formula)
            m_Engine.Compile(formula);
    }
};

TEST(FastKernelsTest, CountsOfEveryKernelAreThoseOfIterate)
{
    struct Case {
        int kind;
        double bound;
        CComplex constant;
        const char* formula;
    };
    const Case cases[] = {
        {0, 2.0, {}, nullptr},
        {1, 2.0, {-0.8, 0.156}, nullptr},
        {0, 0.7, {}, nullptr},
        {1, 100.0, {0.25, 0.0}, nullptr},
        {2, 2.0, {}, "z = z * z + c"},
        {3, 2.0, {-0.1226, 0.7449}, "z = z * z + c"},
        {2, 10.0, {}, "z = z*z*z/(z - c) + c/(z*z)"},
        {3, INF, {0.3, 0.2}, "z = z/c/c"},
        {2, 2.0, {}, "z = z * ("},
        {7, 2.0, {}, nullptr},
    };
    const std::unique_ptr<KernelScratch> scratch(new KernelScratch);
    std::vector<double> xs;
    for (int k = 0; k < 203; ++k)  // not a multiple of any lane count
        xs.push_back(-2.0 + k * (4.0 / 203));
    std::vector<int> counts(xs.size());
    for (const Kernel& kernel : Kernels()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kernel.name) + " kind " + std::to_string(c.kind) + " "
                + (c.formula ? c.formula : ""));
            ViewFractal fractal(c.kind, c.bound, c.constant, c.formula);
            BatchProgram program;
            BuildBatchProgram(fractal.m_Engine, program);
            for (double y : {-1.1, -0.3, 0.0, 0.6180339887}) {
                RowTask task;
                task.type = c.kind;
                task.xs = xs.data();
                task.n = static_cast<int>(xs.size());
                task.y = y;
                task.constant = c.constant;
                task.threshold = EscapeThreshold(c.bound);
                task.program = &program;
                kernel.fn(task, *scratch, counts.data());
                for (size_t k = 0; k < xs.size(); ++k)
                    ASSERT_EQ(counts[k], fractal.Iterate(CComplex(xs[k], y))) << "x " << xs[k] << " y " << y;
            }
        }
    }
}

// One step of every kernel, read back bit for bit: bound 0 lets the first
// step escape, and the kernel reports the z it escaped with.
CComplex OneStep(const Kernel& kernel, int kind, CComplex z, CComplex c, const char* formula)
{
    ViewFractal fractal(kind, 0.0, c, formula);
    BatchProgram program;
    BuildBatchProgram(fractal.m_Engine, program);
    const std::unique_ptr<KernelScratch> scratch(new KernelScratch);
    RowTask task;
    task.type = kind;
    task.xs = &z.re;
    task.n = 1;
    task.y = z.im;
    task.constant = c;
    task.threshold = EscapeThreshold(0.0);
    task.program = &program;
    double re = 0.0;
    double im = 0.0;
    task.lastRe = &re;
    task.lastIm = &im;
    int count = -2;
    kernel.fn(task, *scratch, &count);
    EXPECT_EQ(count, 0);
    return CComplex(re, im);
}

CComplex FusedDivide(CComplex a, CComplex b)
{
    const double d = std::fma(b.re, b.re, b.im * b.im);
    return CComplex(std::fma(a.re, b.re, a.im * b.im) / d, std::fma(a.im, b.re, -(a.re * b.im)) / d);
}

// z = z/c/c is where a fused multiply-add shows: one rounding fewer in the
// divisions changes the last bit. Whatever flags built the kernels, they
// must give what the plain evaluator gives.
TEST(FastKernelsTest, NoFusedMultiplyAddInTheFormulaKernel)
{
    const CComplex z(0.5, 0.25);
    const CComplex c(0.1, 0.2);
    CExpressionEngine engine;
    DefineIteratorVariables(engine);
    ASSERT_EQ(engine.Compile("z = z/c/c"), 0);
    engine.SetVariable(0, VAL_COMPLEX, z);
    engine.SetVariable(1, VAL_COMPLEX, c);
    engine.Reset();
    const CComplex plain = engine.Evaluate();
    EXPECT_NEAR(plain.re, -2.0, 1e-12);
    EXPECT_NEAR(plain.im, -11.0, 1e-12);

    // The case can tell the two apart.
    const CComplex fused = FusedDivide(FusedDivide(z, c), c);
    EXPECT_FALSE(SameBits(fused.re, plain.re) && SameBits(fused.im, plain.im));

    for (const Kernel& kernel : Kernels()) {
        SCOPED_TRACE(kernel.name);
        const CComplex fast = OneStep(kernel, FRACTAL_JULIA_GENERIC, z, c, "z = z/c/c");
        EXPECT_TRUE(SameBits(fast.re, plain.re)) << fast.re << " vs " << plain.re;
        EXPECT_TRUE(SameBits(fast.im, plain.im)) << fast.im << " vs " << plain.im;
    }
}

// The same for the fixed step z*z + c, at a point where fusing the product
// into the sum changes the result.
TEST(FastKernelsTest, NoFusedMultiplyAddInTheFixedKernel)
{
    const CComplex c(-0.75, 0.1);
    CComplex z(0.1, 0.1);
    CComplex plain;
    bool found = false;
    for (int i = 0; i < 1000 && !found; ++i) {
        z = CComplex(0.1 + i * 0.0013, 0.7 - i * 0.0007);
        plain = z * z + c;
        const CComplex fused(std::fma(z.re, z.re, -(z.im * z.im)) + c.re, std::fma(z.im, z.re, z.re * z.im) + c.im);
        found = !SameBits(fused.re, plain.re) || !SameBits(fused.im, plain.im);
    }
    ASSERT_TRUE(found);
    for (const Kernel& kernel : Kernels()) {
        SCOPED_TRACE(kernel.name);
        const CComplex fast = OneStep(kernel, FRACTAL_JULIA, z, c, nullptr);
        EXPECT_TRUE(SameBits(fast.re, plain.re));
        EXPECT_TRUE(SameBits(fast.im, plain.im));
        const CComplex generic = OneStep(kernel, FRACTAL_JULIA_GENERIC, z, c, "z = z * z + c");
        EXPECT_TRUE(SameBits(generic.re, plain.re));
        EXPECT_TRUE(SameBits(generic.im, plain.im));
    }
}

TEST(FastKernelsTest, ThisMachineGetsAVX2WhereItHasIt)
{
    __builtin_cpu_init();
    const RowKernelFn expected = __builtin_cpu_supports("avx2") ? fastkernels_avx2::IterateRow
                                                                : fastkernels_base::IterateRow;
    EXPECT_EQ(SelectRowKernel(), expected);
}

// The trace of a program: what the evaluator would compute, nothing more.
TEST(FastKernelsTest, TracedPrograms)
{
    ViewFractal square(2, 2.0, {}, "z = z * z + c");
    BatchProgram program;
    BuildBatchProgram(square.m_Engine, program);
    ASSERT_EQ(program.opCount, 2);
    EXPECT_EQ(program.ops[0].opcode, OPC_MUL);
    EXPECT_EQ(program.ops[0].top, REG_Z);
    EXPECT_EQ(program.ops[0].second, REG_Z);
    EXPECT_EQ(program.ops[1].opcode, OPC_ADD);
    EXPECT_EQ(program.ops[1].top, REG_C);
    EXPECT_EQ(program.ops[1].second, program.ops[0].dst);
    EXPECT_EQ(program.result, program.ops[1].dst);
    EXPECT_EQ(program.uniformCount, 0);

    // "z = " leaves the push of z: the result is z itself.
    ViewFractal partial(2, 2.0, {}, "z = ");
    BuildBatchProgram(partial.m_Engine, program);
    EXPECT_EQ(program.opCount, 0);
    EXPECT_EQ(program.result, REG_Z);

    // Nothing compiled: slot 0 as it is, the same for every point.
    ViewFractal empty(2, 2.0, {}, nullptr);
    empty.m_Engine.m_Stack[0].value = CComplex(0.5, -0.5);
    BuildBatchProgram(empty.m_Engine, program);
    EXPECT_EQ(program.opCount, 0);
    ASSERT_EQ(program.uniformCount, 1);
    EXPECT_EQ(program.result, REG_UNIFORM);
    EXPECT_EQ(program.uniforms[0].re, 0.5);
    EXPECT_EQ(program.uniforms[0].im, -0.5);

    // A partial program whose pending operand the result does not use.
    ViewFractal pending(2, 2.0, {}, "z = z * (c + 3");
    BuildBatchProgram(pending.m_Engine, program);
    EXPECT_EQ(program.result, REG_Z);
    EXPECT_EQ(program.opCount, 0);
}

} // namespace
