// The plain loop over the benchmark pictures, built at -O2 as a plain
// program would be: the kernels' reference in lane-steps per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchPictures.h"
#include "PlainLoop.h"
#include "fractal/Fractal.h"

namespace {

using namespace bench;

// The plain definition, point by point, straight into an array of counts:
// written out for kind 0, CFractal::Iterate for the formula kind.
// Arguments: view (0 default, 1 interior), kind.
void BM_PlainLoop(benchmark::State& state)
{
    const Grid grid = MakeGrid(VIEWS[state.range(0)]);
    CFractal fractal;
    SetUpFractal(fractal, static_cast<int>(state.range(1)));
    // One row's counts at a time, into a buffer that stays in cache.
    std::vector<int> counts;
    std::vector<int> rowCounts(grid.xs.size());
    bool first = true;
    for (auto _ : state) {
        for (double y : grid.ys) {
            int* out = rowCounts.data();
            for (double x : grid.xs) {
                *out++ = fractal.GetType() == FRACTAL_MANDELBROT
                    ? PlainCount(CComplex(0.0, 0.0), CComplex(x, y), fractal.m_Bound)
                    : fractal.Iterate(CComplex(x, y));
            }
            benchmark::DoNotOptimize(rowCounts.data());
            if (first)
                counts.insert(counts.end(), rowCounts.begin(), rowCounts.end());
        }
        first = false;
    }
    ReportLaneSteps(state, LaneSteps(counts));
}
BENCHMARK(BM_PlainLoop)
    ->ArgNames({"view", "kind"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 2})
    ->Unit(benchmark::kMillisecond);

} // namespace
