// The colour step alone: rows of 1920 counts to rows of colours, under the
// multiplier and under a palette (with and without the logarithmic scale),
// to show what a palette costs a picture beside its counting.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "colour/BuiltinPalettes.h"
#include "render/ColorRule.h"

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

} // namespace
