// The pictures the kernel benchmarks draw, and their unit: one lane-step
// is one point taking one step, what every kernel does, so the plain loop,
// the row kernels and the bare arithmetic of a step can be set side by
// side. Pictures are those of a 1920 x 1080 screen: the default view,
// whose points mostly escape within a few steps, and the interior view
// (x -0.1, size 0.2), where every point takes all 200 steps.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "fractal/Fractal.h"
#include "fractal/FractalSettings.h"
#include "render/Renderer.h"

namespace bench {

struct Grid {
    std::vector<double> xs;
    std::vector<double> ys;
};

// The points of the picture, as the drawing loop adds them up.
inline Grid MakeGrid(const Viewport& viewport)
{
    const ScreenMetrics screen{1920, 1080};
    const ViewGrid grid = ComputeGrid(viewport.size, screen);
    Grid points;
    for (double x = viewport.x - viewport.size; viewport.x + viewport.size > x; x += grid.dx)
        points.xs.push_back(x);
    for (double y = viewport.y - viewport.size; viewport.y + viewport.size > y; y += grid.dy)
        points.ys.push_back(y);
    return points;
}

inline const Viewport VIEWS[] = {{0.0, 0.0, 2.0}, {-0.1, 0.0, 0.2}};

inline int64_t LaneSteps(const std::vector<int>& counts, int limit = CFractal::MAX_ITERATIONS)
{
    int64_t steps = 0;
    for (int count : counts)
        steps += count < 0 ? limit : count + 1;
    return steps;
}

inline void ReportLaneSteps(benchmark::State& state, int64_t stepsPerPicture)
{
    state.counters["lane_steps"] = static_cast<double>(stepsPerPicture);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * stepsPerPicture);
}

inline void SetUpFractal(CFractal& fractal, int kind)
{
    DefineIteratorVariables(fractal.m_Engine);
    FractalSettings settings;
    settings.Type = kind;
    settings.Bound = 2.0;
    settings.Constant = CComplex(-0.8, 0.156);
    settings.Function = "z = z * z + c";
    ConfigureFractal(fractal, settings);
}

} // namespace bench
