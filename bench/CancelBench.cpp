// From a stop to the end of a picture: the window asks a picture drawn off
// its user-interface thread to stop (Escape, a new move) by setting the
// flag its observer's ShouldStop reads; the time until the drawing's
// thread has ended, every worker done with its block, is what the user
// waits for before the new view begins. The picture is the interior view
// on a 1920 x 1080 screen, where every point takes the whole limit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "BenchPictures.h"
#include "deep/DeepRender.h"
#include "deep/DeepRenderer.h"

namespace {

class NullSink : public CColoringRowSink {
public:
    explicit NullSink(const ColorRule& rule, int columns) : CColoringRowSink(rule, columns) {}
    void TakeColors(int, const uint32_t*, int) override {}
};

// The window's observer as far as the stop goes.
class StopFlag : public IRenderObserver {
public:
    bool ShouldStop() override { return stop.load(); }
    void BlockBegun(int) override { ++blocksBegun; }
    void Stage(RenderStage stage, long long, long long) override
    {
        if (stage == RenderStage::Reference)
            referenceBegun = true;
    }
    // Until `blocks` have begun, or the picture has ended without them.
    void WaitForBlocks(int blocks) const
    {
        while (blocksBegun.load() < blocks && !ended.load())
            std::this_thread::yield();
    }
    std::atomic<bool> ended{false};  // the renderer has returned
    std::atomic<bool> stop{false};
    std::atomic<int> blocksBegun{0};
    std::atomic<bool> referenceBegun{false};
};

// Arguments: the iteration limit, and the blocks of work to let begin
// before the stop (past the threads, every thread is inside a block).
// Each iteration starts a picture, lets it run that far, stops it and
// times the stop alone.
void BM_StopADrawing(benchmark::State& state)
{
    CFractal fractal;
    bench::SetUpFractal(fractal, 0);
    const Viewport viewport = bench::VIEWS[1];
    PictureRequest request{fractal, viewport, ScreenPictureGrid(viewport, ScreenMetrics{1920, 1080}), ColorRule{0x1F0000}};
    request.iterationLimit = static_cast<int>(state.range(0));
    const int blocksBefore = static_cast<int>(state.range(1));
    NullSink sink(request.color, request.grid.columns);
    int stoppedEarly = 0;
    for (auto _ : state) {
        StopFlag observer;
        RenderOutcome outcome = RenderOutcome::Complete;
        std::thread drawing([&] {
            outcome = RenderAnyDepth(request, sink, observer);
            observer.ended = true;
        });
        observer.WaitForBlocks(blocksBefore);
        const auto asked = std::chrono::steady_clock::now();
        observer.stop = true;
        drawing.join();
        const auto ended = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(ended - asked).count());
        stoppedEarly += outcome == RenderOutcome::Stopped;
    }
    // Every picture must have been stopped, not finished.
    state.counters["stopped"] = benchmark::Counter(stoppedEarly, benchmark::Counter::kAvgIterations);
    state.counters["cores"] = std::thread::hardware_concurrency();
}
BENCHMARK(BM_StopADrawing)
    ->ArgNames({"limit", "blocks"})
    ->Args({100000, 64})
    ->Args({100000, 1000})
    ->Args({1000000, 64})
    ->Args({10000000, 64})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(9)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });

// The same for a deep picture: the public benchmark location (size 2e-50,
// 263,010 steps) on a 1920 x 1080 screen, stopped once `blocks` pieces of
// rows have begun (its reference orbit kept from the picture before, as the
// window keeps it while only the view's pixels change), or, with blocks 0,
// while its reference orbit is being computed.
void BM_StopADeepDrawing(benchmark::State& state)
{
    CFractal fractal;
    bench::SetUpFractal(fractal, 0);
    const ExactView exact{
        "-0.0494700290631040937516922267273536301187457124882248793181049402326421947726869034279915499747594190000000"
        "000000000000",
        "-0.6747875758446753640113920531305976563347707068224034806979997947909941983454845111514208499540310299999999"
        "999999999880",
        "2e-50"};
    const Viewport viewport{std::stod(exact.x), std::stod(exact.y), 2e-50};
    PictureRequest request{fractal, viewport, PosterPictureGrid(viewport, 1920, 1080, PixelShape::Stretched),
                           ColorRule{0x1F0000}};
    request.iterationLimit = 263010;
    request.deepZoom = true;
    request.exact = exact;
    const int blocksBefore = static_cast<int>(state.range(0));
    NullSink sink(request.color, request.grid.columns);
    int stoppedEarly = 0;
    for (auto _ : state) {
        if (blocksBefore == 0)
            ForgetDeepReferences();
        StopFlag observer;
        RenderOutcome outcome = RenderOutcome::Complete;
        std::thread drawing([&] {
            outcome = RenderAnyDepth(request, sink, observer);
            observer.ended = true;
        });
        if (blocksBefore == 0)
            while (!observer.referenceBegun.load() && !observer.ended.load())
                std::this_thread::yield();
        else
            observer.WaitForBlocks(blocksBefore);
        const auto asked = std::chrono::steady_clock::now();
        observer.stop = true;
        drawing.join();
        const auto ended = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(ended - asked).count());
        stoppedEarly += outcome == RenderOutcome::Stopped;
    }
    state.counters["stopped"] = benchmark::Counter(stoppedEarly, benchmark::Counter::kAvgIterations);
    state.counters["cores"] = std::thread::hardware_concurrency();
}
BENCHMARK(BM_StopADeepDrawing)
    ->ArgNames({"blocks"})
    ->Arg(0)
    ->Arg(64)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(9)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });

} // namespace
