// The smooth count: the renderers' fractions beside unchanged counts, the
// fraction's own definition, and a palette on it without band edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "colour/Palette.h"
#include "fractal/FractalSettings.h"
#include "render/FastRenderer.h"
#include "render/Renderer.h"
#include "render/SmoothFraction.h"

namespace {

// Every row's counts and, where handed over, fractions, as they came.
class KeepingSink : public IRowSink {
public:
    void TakeRow(int row, const int* counts, int columns) override
    {
        ++plainRows;
        Keep(row, counts, nullptr, columns);
    }
    void TakeSmoothRow(int row, const int* counts, const float* fractions, int columns) override
    {
        ++smoothRows;
        Keep(row, counts, fractions, columns);
    }

    int columns = 0;
    int plainRows = 0;
    int smoothRows = 0;
    std::vector<int> counts;
    std::vector<float> fractions;

private:
    void Keep(int row, const int* rowCounts, const float* rowFractions, int n)
    {
        columns = n;
        counts.resize(static_cast<std::size_t>(row + 1) * n);
        fractions.resize(counts.size());
        std::copy(rowCounts, rowCounts + n, counts.begin() + static_cast<std::ptrdiff_t>(row) * n);
        if (rowFractions)
            std::copy(rowFractions, rowFractions + n, fractions.begin() + static_cast<std::ptrdiff_t>(row) * n);
    }
};

// A sink of the kind written before fractions: it takes counts alone.
class CountsOnlySink : public IRowSink {
public:
    void TakeRow(int, const int* counts, int n) override { kept.insert(kept.end(), counts, counts + n); }
    std::vector<int> kept;
};

struct Fixture {
    CFractal fractal;
    FractalSettings settings;
    Fixture(int kind, double bound, const char* formula, double size = 2.0)
    {
        DefineIteratorVariables(fractal.m_Engine);
        settings.Type = kind;
        settings.Bound = bound;
        settings.Size = size;
        settings.Function = formula;
        settings.Constant = CComplex(-0.8, 0.156);
        ConfigureFractal(fractal, settings);
    }
};

KeepingSink Draw(Fixture& f, const ScreenMetrics& screen, bool fast, bool smooth, int threads = 3)
{
    const Viewport viewport = SettingsViewport(f.settings);
    PictureRequest request(f.fractal, viewport, ScreenPictureGrid(viewport, screen), ColorRule{});
    request.options.fast = fast;
    request.options.smooth = smooth;
    request.options.threads = threads;
    KeepingSink sink;
    IRenderObserver observer;
    EXPECT_EQ(fast ? RenderPictureFast(request, sink, observer) : RenderPicturePlain(request, sink, observer),
        RenderOutcome::Complete);
    return sink;
}

bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct SmoothCase {
    const char* name;
    int kind;
    double bound;
    const char* formula;
    bool fractions;  // whether the fractal has them
};

class SmoothPicture : public ::testing::TestWithParam<SmoothCase> {};

} // namespace

// The counts stay those of the picture without fractions, bit for bit, on
// both renderers; the fast renderer's fractions are the plain
// definition's; every fraction lies in [0, 1), is 0 for a point that never
// escaped and for a fractal without fractions, and is not 0 everywhere
// where there are fractions.
TEST_P(SmoothPicture, CountsStayAndFractionsAreThePlainDefinitions)
{
    const SmoothCase& c = GetParam();
    Fixture f(c.kind, c.bound, c.formula);
    const ScreenMetrics screen{123, 77};
    const KeepingSink plainCounts = Draw(f, screen, false, false);
    const KeepingSink plain = Draw(f, screen, false, true);
    const KeepingSink fast = Draw(f, screen, true, true);
    const KeepingSink fastOne = Draw(f, screen, true, true, 1);
    ASSERT_GT(plain.counts.size(), 0u);
    EXPECT_EQ(plainCounts.smoothRows, 0);
    EXPECT_EQ(plain.plainRows, 0);
    EXPECT_EQ(fast.plainRows, 0);
    EXPECT_EQ(plain.counts, plainCounts.counts);
    EXPECT_EQ(fast.counts, plainCounts.counts);
    EXPECT_EQ(fastOne.counts, plainCounts.counts);
    int nonZero = 0;
    for (std::size_t k = 0; k < plain.counts.size(); ++k) {
        const float fraction = plain.fractions[k];
        ASSERT_TRUE(SameBits(fast.fractions[k], fraction)) << k << ": " << fast.fractions[k] << " " << fraction;
        ASSERT_TRUE(SameBits(fastOne.fractions[k], fraction)) << k;
        ASSERT_TRUE(fraction >= 0.0f && fraction < 1.0f) << k << ": " << fraction;
        if (plain.counts[k] == -1 || !c.fractions) {
            ASSERT_EQ(fraction, 0.0f) << k;
        }
        nonZero += fraction != 0.0f;
    }
    if (c.fractions) {
        EXPECT_GT(nonZero, static_cast<int>(plain.counts.size()) / 4);
    }
    EXPECT_EQ(NoSmoothFractionReason(f.fractal) == nullptr, c.fractions);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SmoothPicture,
    ::testing::Values(SmoothCase{"Mandelbrot", 0, 2.0, "z = z * z + c", true},
        SmoothCase{"Julia", 1, 2.0, "z = z * z + c", true},
        SmoothCase{"MandelbrotLargeBound", 0, 1e12, "z = z * z + c", true},
        SmoothCase{"GenericSquare", 2, 2.0, "z  =  z*z+c", true},
        SmoothCase{"GenericJuliaSquare", 3, 3.0, "z = z * z + c", true},
        SmoothCase{"GenericCube", 2, 2.0, "z = z * z * z + c", false},
        SmoothCase{"BoundZero", 0, 0.0, "z = z * z + c", false},
        SmoothCase{"BoundNegative", 1, -1.0, "z = z * z + c", false},
        SmoothCase{"BoundOne", 0, 1.0, "z = z * z + c", false}),
    [](const ::testing::TestParamInfo<SmoothCase>& info) { return std::string(info.param.name); });

// The generic kind with the formula z = z * z + c has the fractions of the
// Mandelbrot kind.
TEST(SmoothFractionTest, TheGenericSquareFormulaHasTheMandelbrotsFractions)
{
    Fixture generic(2, 2.0, "z = z * z + c");
    Fixture fixed(0, 2.0, "z = z * z * z + c");
    const KeepingSink a = Draw(generic, {97, 61}, true, true);
    const KeepingSink b = Draw(fixed, {97, 61}, true, true);
    EXPECT_EQ(a.counts, b.counts);
    EXPECT_EQ(a.fractions, b.fractions);
}

// A sink that knows only counts gets them with smooth on, the same.
TEST(SmoothFractionTest, ASinkOfCountsAloneTakesTheSameCountsWithSmoothOn)
{
    Fixture f(0, 2.0, "z = z * z + c");
    const Viewport viewport = SettingsViewport(f.settings);
    std::vector<int> kept[2];
    for (int smooth = 0; smooth < 2; ++smooth) {
        for (bool fast : {false, true}) {
            PictureRequest request(f.fractal, viewport, ScreenPictureGrid(viewport, {64, 48}), ColorRule{});
            request.options.fast = fast;
            request.options.smooth = smooth != 0;
            CountsOnlySink sink;
            IRenderObserver observer;
            RenderPicture(request, sink, observer);
            if (fast) {
                EXPECT_EQ(sink.kept, kept[smooth]);
            }
            kept[smooth] = sink.kept;
        }
    }
    EXPECT_FALSE(kept[0].empty());
    EXPECT_EQ(kept[0], kept[1]);
}

// The fraction's definition on single orbits: near 1 where the escaping
// step only just passed the bound, near 0 where the step before only just
// stayed within it (so count + fraction runs on across the edge), and the
// fraction of a point read where |z| already passed the radius.
TEST(SmoothFractionTest, TheFractionRunsOnAcrossTheEdgeBetweenTwoCounts)
{
    // z = 0, c real: the orbit of c on the real line.
    const auto countAndFraction = [](double c, double bound) {
        double z = 0.0;
        for (int n = 0; n < 1000; ++n) {
            z = z * z + c;
            if (std::fabs(z) > bound)
                return n + static_cast<double>(SmoothFraction(z, 0.0, CComplex(c, 0.0), bound));
        }
        return -1.0;
    };
    // The walk stops short of 1/4, where the orbit's slope grows without
    // bound; the counts 0 to 4 have their edges on the way (at c = 2, 1,
    // 0.68..., 0.53... for the bound 2).
    for (const double bound : {2.0, 10.0, 1e6}) {
        constexpr double STEP = 1.0 - 1.0 / 4096;
        double previous = countAndFraction(bound * 1.5, bound);
        int edges = 0;
        for (double c = bound * 1.5 * STEP; c > 0.4; c *= STEP) {
            const double now = countAndFraction(c, bound);
            ASSERT_GE(now, 0.0) << c;
            EXPECT_LT(std::fabs(now - previous), 0.05) << "bound " << bound << " c " << c;
            edges += std::floor(now) != std::floor(previous);
            previous = now;
        }
        EXPECT_GE(edges, 3) << "bound " << bound;
    }
    // Past the radius already: no step is taken, the formula is read there.
    const double bound = 1e12;
    const double z = 1e18;
    EXPECT_FLOAT_EQ(SmoothFraction(z, 0.0, CComplex(), bound), static_cast<float>(1.0 - std::log2(1.5)));
    EXPECT_EQ(SmoothFraction(INFINITY, 0.0, CComplex(), bound), 0.0f);
    EXPECT_EQ(SmoothFraction(NAN, 0.0, CComplex(), bound), 0.0f);
}

// How much the smooth count changes across `spacing` of the plane at c,
// from the orbit's derivative: the count's slope is 1 / (ln 2 * d), d the
// distance estimate |z| ln|z| / |dz/dc| read where |z| is large; near the
// set, where d shrinks, the slope grows without bound. Infinity for a point
// that does not pass the radius.
double SmoothCountChange(CComplex c, double spacing)
{
    CComplex z;
    CComplex dz;
    for (int n = 0; n < 1000; ++n) {
        dz = CComplex(2.0, 0.0) * z * dz + CComplex(1.0, 0.0);
        z = z * z + c;
        const double modulus = z.Modulus();
        if (modulus > SMOOTH_RADIUS)
            return spacing / (std::log(2.0) * modulus * std::log(modulus) / dz.Modulus());
    }
    return INFINITY;
}

// No band edges: on the default view at 1920 x 1080, with density 1 and a
// palette of eight stops, neighbouring pixels whose counts are below 50
// have indices less than a stop apart around the cycle; with smooth off
// the index is the count's. Where the plane itself changes by more than a
// stop from one pixel to the next (the filaments by the set) a difference
// of a stop or more is the slope, not an edge: only there is it allowed,
// and at the tip of the set's spike (below).
TEST(SmoothFractionTest, ThePaletteIndexOfTheDefaultViewHasNoBandEdges)
{
    Fixture f(0, DEFAULT_BOUND, DEFAULT_FUNCTION, DEFAULT_SIZE);
    const Viewport viewport = SettingsViewport(f.settings);
    const PictureGrid grid = ScreenPictureGrid(viewport, {1920, 1080});
    const KeepingSink picture = Draw(f, {1920, 1080}, true, true, 0);
    PaletteRule rule{Palette("eight", std::vector<Rgb8>(8))};
    rule.density = 1.0;
    rule.smooth = true;
    PaletteRule banded = rule;
    banded.smooth = false;
    const int columns = picture.columns;
    const int rows = static_cast<int>(picture.counts.size()) / columns;
    ASSERT_EQ(columns, grid.columns);
    ASSERT_EQ(rows, grid.rows);
    ASSERT_GE(columns, 1920);
    ASSERT_GE(rows, 1080);
    const auto cyclic = [](double a, double b) {
        const double d = std::fmod(std::fabs(a - b), 8.0);
        return std::min(d, 8.0 - d);
    };
    // The grid's points, as the renderer has them (Added steps).
    const std::vector<double> xs = GridAxis(grid.left, grid.dx, grid.columns, grid.steps);
    const std::vector<double> ys = GridAxis(grid.top, grid.dy, grid.rows, grid.steps);
    long long pairs = 0;
    long long edges = 0;
    long long steep = 0;
    const auto compare = [&](int k, int r, int k2, int r2) {
        const std::size_t p = static_cast<std::size_t>(r) * columns + k;
        const std::size_t q = static_cast<std::size_t>(r2) * columns + k2;
        const int a = picture.counts[p];
        const int b = picture.counts[q];
        if (a < 0 || b < 0 || a >= 50 || b >= 50)
            return;
        ++pairs;
        edges += a != b;
        ASSERT_EQ(banded.IndexOf(a, picture.fractions[p]), static_cast<double>(a));
        const double d = cyclic(rule.IndexOf(a, picture.fractions[p]), rule.IndexOf(b, picture.fractions[q]));
        if (d < 1.0)
            return;
        ++steep;
        // Only where the plane itself changes by half a stop or more from
        // one pixel to the other, or by the tip: c = -2 sends z to 2, on
        // the bound, for ever, so that there the edges of every count meet
        // in a point and each band thins to nothing; no fraction of [0, 1)
        // on the counts of a bound of 2 smooths that.
        const CComplex from(xs[static_cast<std::size_t>(k)], ys[static_cast<std::size_t>(r)]);
        const CComplex to(xs[static_cast<std::size_t>(k2)], ys[static_cast<std::size_t>(r2)]);
        const double spacing = std::hypot(to.re - from.re, to.im - from.im);
        const double slope = std::max(SmoothCountChange(from, spacing), SmoothCountChange(to, spacing));
        if (std::hypot(from.re + 2.0, from.im) < 0.3 && std::hypot(to.re + 2.0, to.im) < 0.3)
            return;
        ASSERT_GE(slope * rule.density, 0.5) << "pixels (" << k << ", " << r << ") and (" << k2 << ", " << r2
                                             << "), counts " << a << " and " << b << ", " << d << " stops apart";
    };
    for (int r = 0; r < rows; ++r) {
        for (int k = 0; k < columns; ++k) {
            if (k + 1 < columns)
                compare(k, r, k + 1, r);
            if (r + 1 < rows)
                compare(k, r, k, r + 1);
        }
    }
    EXPECT_GT(pairs, 1000000);
    EXPECT_GT(edges, 10000);
    // Nearly all pairs are less than a stop apart outright.
    EXPECT_LT(steep * 50, pairs) << steep << " steep pairs of " << pairs;
}
