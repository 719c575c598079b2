/*
 * Times the expression engine by itself on one formula, evaluating it repeatedly after a single
 * compile and, separately, compiling it.
 */
#include <benchmark/benchmark.h>

#include "expr/ExpressionEngine.h"
#include "fractal/Fractal.h"

namespace {

void BM_EvaluateSquarePlusC(benchmark::State& state)
{
    CExpressionEngine engine;
    DefineIteratorVariables(engine);
    engine.Compile("z = z * z + c");
    engine.SetVariable(1, VAL_COMPLEX, CComplex(-0.1, 0.2));
    CComplex z(0, 0);
    for (auto _ : state) {
        engine.SetVariable(0, VAL_COMPLEX, z);
        engine.Reset();
        z = engine.Evaluate();
        // Each result feeds the next evaluation. Once |z| passes 2 (its square passes 4.0) the
        // orbit restarts at 0, which keeps the numbers from growing to infinity.
        if (z.re * z.re + z.im * z.im > 4.0)
            z = CComplex(0, 0);
        benchmark::DoNotOptimize(z);
    }
}
BENCHMARK(BM_EvaluateSquarePlusC);

void BM_CompileSquarePlusC(benchmark::State& state)
{
    CExpressionEngine engine;
    DefineIteratorVariables(engine);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.Compile("z = z * z + c"));
}
BENCHMARK(BM_CompileSquarePlusC);

} // namespace
