// The row kernels in lane-steps per second (see BenchPictures.h), and the
// bare arithmetic of a step: the machine's own limit for these kernels.
#include <benchmark/benchmark.h>

#include <immintrin.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchPictures.h"
#include "fractal/Fractal.h"
#include "render/EscapeThreshold.h"
#include "render/FastKernels.h"
#include "render/FormulaJit.h"

namespace {

using namespace bench;

// The row kernel this processor gets (or the baseline one), one thread.
// Arguments: view, kind, isa (0 the selected kernel, 1 the baseline).
void BM_RowKernel(benchmark::State& state)
{
    const Grid grid = MakeGrid(VIEWS[state.range(0)]);
    CFractal fractal;
    SetUpFractal(fractal, static_cast<int>(state.range(1)));
    BatchProgram program;
    BuildBatchProgram(fractal.m_Engine, program);
    const std::unique_ptr<KernelScratch> scratch(new KernelScratch);
    const RowKernelFn kernel = state.range(2) == 0 ? SelectRowKernel() : fastkernels_base::IterateRow;
    RowTask task;
    task.type = fractal.GetType();
    task.xs = grid.xs.data();
    task.n = static_cast<int>(grid.xs.size());
    task.constant = fractal.m_Constant;
    task.threshold = EscapeThreshold(2.0);
    task.program = &program;
    // The whole picture once for its lane-steps; then, as the renderer
    // does, one row's counts at a time into a buffer that stays in cache.
    std::vector<int> counts(grid.xs.size() * grid.ys.size());
    for (size_t row = 0; row < grid.ys.size(); ++row) {
        task.y = grid.ys[row];
        kernel(task, *scratch, counts.data() + row * grid.xs.size());
    }
    std::vector<int> rowCounts(grid.xs.size());
    for (auto _ : state) {
        for (double y : grid.ys) {
            task.y = y;
            kernel(task, *scratch, rowCounts.data());
            benchmark::DoNotOptimize(rowCounts.data());
        }
    }
    ReportLaneSteps(state, LaneSteps(counts));
    state.counters["avx2"] = state.range(2) == 0 && CpuHasAvx2();
}
BENCHMARK(BM_RowKernel)
    ->ArgNames({"view", "kind", "isa"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 2, 0})
    ->Args({1, 2, 0})
    ->Args({0, 1, 0})
    ->Args({0, 0, 1})
    ->Args({1, 0, 1})
    ->Unit(benchmark::kMillisecond);

// The row kernel under iteration limits other than the default, one thread:
// the points that never escape take the whole limit, those at the edge
// some of it. Arguments: view, limit.
void BM_RowKernelLimit(benchmark::State& state)
{
    const Grid grid = MakeGrid(VIEWS[state.range(0)]);
    const int limit = static_cast<int>(state.range(1));
    CFractal fractal;
    SetUpFractal(fractal, FRACTAL_MANDELBROT);
    BatchProgram program;
    BuildBatchProgram(fractal.m_Engine, program);
    const std::unique_ptr<KernelScratch> scratch(new KernelScratch);
    const RowKernelFn kernel = SelectRowKernel();
    RowTask task;
    task.type = FRACTAL_MANDELBROT;
    task.xs = grid.xs.data();
    task.n = static_cast<int>(grid.xs.size());
    task.threshold = EscapeThreshold(2.0);
    task.limit = limit;
    task.program = &program;
    // Every eighth row: the long limits would take long for the whole picture.
    std::vector<double> ys;
    for (size_t row = 0; row < grid.ys.size(); row += 8)
        ys.push_back(grid.ys[row]);
    std::vector<int> counts(grid.xs.size() * ys.size());
    for (size_t row = 0; row < ys.size(); ++row) {
        task.y = ys[row];
        kernel(task, *scratch, counts.data() + row * grid.xs.size());
    }
    std::vector<int> rowCounts(grid.xs.size());
    for (auto _ : state) {
        for (double y : ys) {
            task.y = y;
            kernel(task, *scratch, rowCounts.data());
            benchmark::DoNotOptimize(rowCounts.data());
        }
    }
    ReportLaneSteps(state, LaneSteps(counts, limit));
}
BENCHMARK(BM_RowKernelLimit)
    ->ArgNames({"view", "limit"})
    ->ArgsProduct({{0, 1}, {2, 50, 200, 1000, 10000}})
    ->Unit(benchmark::kMillisecond);

// Formulas that are not z*z + c: the per-operation kernel of the traced
// program, or the program's machine code where there is one. Arguments:
// view; formula (0 "z = z * z * z + c", 1 "z = (z * z + c) / (z - c)");
// code (0 the per-operation kernel, 1 the machine code).
const char* const FORMULAS[] = {"z = z * z * z + c", "z = (z * z + c) / (z - c)"};

void BM_FormulaKernel(benchmark::State& state)
{
    const Grid grid = MakeGrid(VIEWS[state.range(0)]);
    CFractal fractal;
    SetUpFractal(fractal, FRACTAL_MANDELBROT_GENERIC);
    fractal.m_Engine.Compile(FORMULAS[state.range(1)]);
    BatchProgram program;
    BuildBatchProgram(fractal.m_Engine, program);
    const FormulaCodePtr code = state.range(2) != 0 ? CompileFormula(program) : nullptr;
    if (state.range(2) != 0 && !code) {
        state.SkipWithError("no machine code for formulas in this build or on this processor");
        return;
    }
    const RowKernelFn kernel = code ? IterateFormulaRow : SelectRowKernel();
    const std::unique_ptr<KernelScratch> scratch(new KernelScratch);
    RowTask task;
    task.type = FRACTAL_MANDELBROT_GENERIC;
    task.xs = grid.xs.data();
    task.n = static_cast<int>(grid.xs.size());
    task.threshold = EscapeThreshold(2.0);
    task.program = &program;
    task.code = code.get();
    std::vector<int> counts(grid.xs.size() * grid.ys.size());
    for (size_t row = 0; row < grid.ys.size(); ++row) {
        task.y = grid.ys[row];
        kernel(task, *scratch, counts.data() + row * grid.xs.size());
    }
    std::vector<int> rowCounts(grid.xs.size());
    for (auto _ : state) {
        for (double y : grid.ys) {
            task.y = y;
            kernel(task, *scratch, rowCounts.data());
            benchmark::DoNotOptimize(rowCounts.data());
        }
    }
    ReportLaneSteps(state, LaneSteps(counts));
    state.counters["vectors"] = code ? FormulaCodeVectors(*code) : 0;
}
BENCHMARK(BM_FormulaKernel)
    ->ArgNames({"view", "formula", "code"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// What compiling a formula's program into machine code costs, the first
// time a picture of it is drawn: the programs of the formula plus 1, 2 ...
// in turn, more of them than the code kept. Argument: formula, as for
// BM_FormulaKernel.
void BM_CompileFormulaCode(benchmark::State& state)
{
    constexpr int PROGRAMS = 8;
    std::vector<BatchProgram> programs(PROGRAMS);
    CFractal fractal;
    SetUpFractal(fractal, FRACTAL_MANDELBROT_GENERIC);
    for (int k = 0; k < PROGRAMS; ++k) {
        const std::string formula = std::string(FORMULAS[state.range(0)]) + " + " + std::to_string(k + 1);
        fractal.m_Engine.Compile(formula.c_str());
        BuildBatchProgram(fractal.m_Engine, programs[k]);
    }
    if (!CompileFormula(programs[0])) {
        state.SkipWithError("no machine code for formulas in this build or on this processor");
        return;
    }
    int k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CompileFormula(programs[k]));
        k = (k + 1) % PROGRAMS;
    }
}
BENCHMARK(BM_CompileFormulaCode)->ArgName("formula")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
typedef double v4 __attribute__((vector_size(32)));
typedef long long m4 __attribute__((vector_size(32)));

// The arithmetic of one step and nothing else: 3 multiplies, 5 adds or
// subtracts and the escape compare on V independent 4-lane vectors, without
// branch or counter (the compare's result is kept with one OR, so that it
// is not dropped). No kernel that takes exactly these steps can beat it on
// the same machine, so it reads off the machine's own limit.
template <int V>
__attribute__((target("avx2"), noinline)) void BareSteps(int64_t steps, double* state)
{
    v4 zr[V], zi[V];
    m4 seen[V];
    const v4 cr = v4{-0.1, -0.11, -0.09, -0.105};
    const v4 ci = v4{0.01, 0.02, 0.0, -0.01};
    const v4 threshold = v4{} + 4.0;
    for (int v = 0; v < V; ++v) {
        zr[v] = v4{} + state[v];
        zi[v] = v4{};
        seen[v] = m4{};
    }
    for (int64_t s = 0; s < steps; ++s) {
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            const v4 rr = zr[v] * zr[v];
            const v4 ii = zi[v] * zi[v];
            const v4 p = zr[v] * zi[v];
            seen[v] |= (rr + ii) >= threshold;
            zr[v] = (rr - ii) + cr;
            zi[v] = (p + p) + ci;
        }
    }
    for (int v = 0; v < V; ++v)
        state[v] = zr[v][0] + zi[v][1] + static_cast<double>(seen[v][2]);
}

template <int V>
void BM_BareStep(benchmark::State& state)
{
    if (!CpuHasAvx2()) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    constexpr int64_t STEPS_PER_RUN = 1 << 20;
    double values[V];
    for (int v = 0; v < V; ++v)
        values[v] = 0.01 * v;
    for (auto _ : state) {
        BareSteps<V>(STEPS_PER_RUN, values);
        benchmark::DoNotOptimize(values);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * STEPS_PER_RUN * 4 * V);
}
BENCHMARK_TEMPLATE(BM_BareStep, 4);
BENCHMARK_TEMPLATE(BM_BareStep, 5);
BENCHMARK_TEMPLATE(BM_BareStep, 6);
#endif

} // namespace
