// CFractal::Iterate, the plain per-point definition, for each kind over one
// row of the default picture.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchPictures.h"
#include "fractal/Fractal.h"

namespace {

void BM_Iterate(benchmark::State& state)
{
    CFractal fractal;
    bench::SetUpFractal(fractal, static_cast<int>(state.range(0)));
    // The row through 0.3i of the default picture on a 1920-pixel screen.
    std::vector<CComplex> points;
    for (double x = -2.0; 2.0 > x; x += 2.0 / 960)
        points.emplace_back(x, 0.3);
    long steps = 0;
    for (auto _ : state) {
        for (const CComplex& p : points) {
            const int n = fractal.Iterate(p);
            steps += n < 0 ? CFractal::MAX_ITERATIONS : n + 1;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(points.size()));
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Iterate)->ArgName("kind")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

} // namespace
