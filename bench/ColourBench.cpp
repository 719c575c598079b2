// The colour step alone: rows of 1920 counts to rows of colours, under the
// multiplier and under a palette (with and without the logarithmic scale),
// to show what a palette costs a picture beside its counting.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "colour/BuiltinPalettes.h"
#include "fractal/FractalSettings.h"
#include "render/ColorRule.h"
#include "render/FastRenderer.h"
#include "render/Recolour.h"

namespace {

// Argument: 0 the multiplier, 1 the classic palette, 2 the same on the
// logarithmic scale.
void BM_ColorRow(benchmark::State& state)
{
    constexpr int COLUMNS = 1920;
    // Counts as a picture's edge has them: mostly small, some large, some
    // points that never escape.
    std::vector<int> counts(COLUMNS);
    for (int k = 0; k < COLUMNS; ++k)
        counts[static_cast<size_t>(k)] = k % 17 == 0 ? -1 : (k * 7919) % (k % 5 == 0 ? 5000 : 60);
    ColorRule rule{0x1F0000};
    if (state.range(0) != 0) {
        auto palette = std::make_shared<PaletteRule>(PaletteRule{DefaultPalette()});
        palette->density = 0.37;
        palette->logScale = state.range(0) == 2;
        rule.palette = palette;
    }
    // Through the sink, as pictures are coloured, and kept for the next
    // row: a picture's rows share one sink.
    class CNullSink : public CColoringRowSink {
    public:
        using CColoringRowSink::CColoringRowSink;
        void TakeColors(int, const uint32_t* colorrefs, int) override { benchmark::DoNotOptimize(colorrefs); }
    } sink(rule, COLUMNS);
    for (auto _ : state) {
        sink.TakeRow(0, counts.data(), COLUMNS);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * COLUMNS);
}
BENCHMARK(BM_ColorRow)->ArgName("rule")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The window's recolouring: the kept samples of the default view at 1920 x
// 1080 (drawn once, with fractions, at `factor` samples a side) made into
// pixels under the smooth classic palette on every CPU, as a change of
// density or offset does it; no orbit is followed. Argument: the factor.
void BM_RecolourPicture(benchmark::State& state)
{
    const int factor = static_cast<int>(state.range(0));
    CFractal fractal;
    DefineIteratorVariables(fractal.m_Engine);
    FractalSettings settings;
    settings.Bound = DEFAULT_BOUND;
    settings.Size = DEFAULT_SIZE;
    settings.Function = DEFAULT_FUNCTION;
    ConfigureFractal(fractal, settings);
    const Viewport viewport = SettingsViewport(settings);
    PictureRequest request(fractal, viewport, ScreenPictureGrid(viewport, {1920 * factor, 1080 * factor}), ColorRule{});
    request.options.smooth = true;
    PictureSamples samples;
    CSampleSink keep(samples, request.grid.columns, request.grid.rows);
    IRenderObserver observer;
    if (RenderPicture(request, keep, observer) != RenderOutcome::Complete) {
        state.SkipWithError("the picture was not drawn");
        return;
    }
    auto palette = std::make_shared<PaletteRule>(PaletteRule{DefaultPalette()});
    palette->smooth = true;
    palette->density = 0.37;
    const ColorRule rule{0, palette};
    std::vector<uint32_t> pixels(static_cast<size_t>(SupersampledSide(samples.columns, factor))
        * SupersampledSide(samples.rows, factor));
    for (auto _ : state) {
        // A new offset each time, as a dragged slider gives.
        palette->offset += 0.01;
        ColourSamples(rule, samples, factor, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = static_cast<double>(pixels.size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(samples.counts.size()));
}
BENCHMARK(BM_RecolourPicture)->ArgName("factor")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
