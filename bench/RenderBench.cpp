// Whole pictures on a 1920 x 1080 screen (a full-screen client area of
// 1920 x 1031): the plain per-pixel loop and the fast renderer, built from
// the same sources and run side by side.
#include <benchmark/benchmark.h>

#include <thread>

#include "BenchPictures.h"
#include "render/PictureRequest.h"

namespace {

// Colours every row, as the window and zentavo-render do, and keeps a sum.
class NullSink : public CColoringRowSink {
public:
    NullSink(const ColorRule& rule, int columns) : CColoringRowSink(rule, columns) {}
    void TakeColors(int, const uint32_t* colorrefs, int count) override
    {
        for (int k = 0; k < count; ++k)
            m_Sum += colorrefs[k];
    }
    uint64_t m_Sum = 0;
};

// Arguments: kind (0 Mandelbrot, 2 Mandelbrot generic with z = z * z + c),
// renderer (0 plain, 1 fast), threads for the fast one (0: one per core).
void BM_RenderDefaultPicture(benchmark::State& state)
{
    CFractal fractal;
    bench::SetUpFractal(fractal, static_cast<int>(state.range(0)));
    const Viewport viewport{0.0, 0.0, 2.0};
    PictureRequest request{fractal, viewport, ScreenPictureGrid(viewport, ScreenMetrics{1920, 1031}), ColorRule{0x1F0000}};
    request.options.fast = state.range(1) != 0;
    request.options.threads = static_cast<int>(state.range(2));
    NullSink sink(request.color, request.grid.columns);
    IRenderObserver unwatched;
    for (auto _ : state)
        RenderPicture(request, sink, unwatched);
    benchmark::DoNotOptimize(sink.m_Sum);
    state.counters["cores"] = std::thread::hardware_concurrency();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1920 * 1031);
}
BENCHMARK(BM_RenderDefaultPicture)
    ->ArgNames({"kind", "fast", "threads"})
    ->Args({0, 0, 1})
    ->Args({0, 1, 1})
    ->Args({0, 1, 2})
    ->Args({0, 1, 4})
    ->Args({0, 1, 8})
    ->Args({0, 1, 0})
    ->Args({2, 0, 1})
    ->Args({2, 1, 1})
    ->Args({2, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
