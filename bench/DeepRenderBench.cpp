// The deep renderer on the pictures its speed is measured on: the public
// benchmark location at 2e-50 on a 1024 x 1024 screen with 263,010 steps,
// and the Mandelbrot set at i at 1e-1000 on 1920 x 1080 with 5,000. A
// picture's time includes its reference orbit (forgotten before each).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "deep/DeepRenderer.h"
#include "fractal/Fractal.h"

namespace {

struct DeepView {
    const char* x;
    const char* y;
    const char* size;
    int columns;
    int rows;
    int limit;
};

const DeepView DEEP_VIEWS[] = {
    {"-0.0494700290631040937516922267273536301187457124882248793181049402326421947726869034279915499747594190000000000000000000",
        "-0.6747875758446753640113920531305976563347707068224034806979997947909941983454845111514208499540310299999999999999999880",
        "2e-50", 1024, 1024, 263010},
    {"0", "1", "1e-1000", 1920, 1080, 5000},
};

// Sums the steps the pixels took: one lane-step is one point's step.
class CStepSink : public IRowSink {
public:
    explicit CStepSink(int limit) : m_Limit(limit) {}
    void TakeRow(int, const int* counts, int columns) override
    {
        for (int k = 0; k < columns; ++k)
            steps += counts[k] < 0 ? m_Limit : counts[k] + 1;
    }
    int m_Limit;
    int64_t steps = 0;
};

// Arguments: the view (0 the benchmark location, 1 the set at i at
// 1e-1000), threads (0: one per CPU), the differences' type (0 the
// renderer's choice, 1 double), the approximation table (1 on).
void BM_DeepPicture(benchmark::State& state)
{
    const DeepView& view = DEEP_VIEWS[state.range(0)];
    CFractal fractal;
    DefineIteratorVariables(fractal.m_Engine);
    fractal.SetType(0);
    fractal.SetBound(2.0);
    const double size = std::strtod(view.size, nullptr);
    const Viewport viewport{std::strtod(view.x, nullptr), std::strtod(view.y, nullptr), size};
    PictureRequest request(fractal, viewport, PosterPictureGrid(viewport, view.columns, view.rows, PixelShape::Stretched),
        ColorRule{});
    request.iterationLimit = view.limit;
    request.deepZoom = true;
    request.exact = ExactView{view.x, view.y, view.size};
    request.options.threads = static_cast<int>(state.range(1));
    DeepOptions options;
    options.chooseType = state.range(2) == 0;
    options.type = DeltaType::Double;
    options.approximation = state.range(3) != 0;
    IRenderObserver unwatched;
    int64_t steps = 0;
    for (auto _ : state) {
        ForgetDeepReferences();
        CStepSink sink(view.limit);
        if (RenderDeep(request, sink, unwatched, options) != RenderOutcome::Complete)
            state.SkipWithError("the picture was not drawn");
        steps = sink.steps;
    }
    state.counters["lane_steps"] = static_cast<double>(steps);
    state.counters["lane_steps_per_s"] =
        benchmark::Counter(static_cast<double>(steps) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpus"] = std::thread::hardware_concurrency();
}
BENCHMARK(BM_DeepPicture)
    ->ArgNames({"view", "threads", "double", "table"})
    ->Args({0, 0, 0, 1})
    ->Args({0, 0, 0, 0})
    ->Args({0, 0, 1, 1})
    ->Args({0, 0, 1, 0})
    ->Args({0, 1, 0, 1})
    ->Args({1, 0, 0, 1})
    ->Args({1, 1, 0, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime();

} // namespace
