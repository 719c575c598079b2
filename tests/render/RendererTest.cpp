#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "render/FastRenderer.h"
#include "render/Renderer.h"

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

struct ViewFractal : CFractal {
    ViewFractal(int kind = FRACTAL_MANDELBROT, double bound = 2.0)
    {
        DefineIteratorVariables(m_Engine);
        SetType(kind);
        SetBound(bound);
    }
};

struct Pixel {
    int column;
    int row;
    uint32_t color;
};

// Keeps every pixel and the order of the observer's calls around them.
class RecordingSink : public IRowSink, public IRenderObserver {
public:
    explicit RecordingSink(ScreenMetrics metrics) : m_Metrics(metrics) {}

    void BeginPicture(int) override { events.push_back("begin"); }
    void EndPicture() override { events.push_back("end"); }
    void TakeRow(int row, const int* counts, int columns) override
    {
        for (int column = 0; column < columns; ++column) {
            if (pixels.empty() || events.back() != "pixels")
                events.push_back("pixels");
            pixels.push_back({column, row, ColorForCount(counts[column], m_nColor)});
            maxColumn = std::max(maxColumn, column);
            maxRow = std::max(maxRow, row);
        }
    }

    uint32_t At(int column, int row) const
    {
        for (const Pixel& p : pixels)
            if (p.column == column && p.row == row)
                return p.color;
        ADD_FAILURE() << "no pixel at " << column << ", " << row;
        return 0xFFFFFFFFu;
    }

    std::vector<std::string> events;
    std::vector<Pixel> pixels;
    int maxColumn = -1;
    int maxRow = -1;

    ScreenMetrics m_Metrics;
    int m_nColor = 0;
};

const std::vector<std::string> FRAME_WITH_PIXELS = {"begin", "pixels", "end"};
const std::vector<std::string> FRAME_WITHOUT_PIXELS = {"begin", "end"};

using RenderFn = void (*)(CFractal&, const Viewport&, int, RecordingSink&);

// The picture of the sink's screen, through the renderer given.
template <RenderOutcome (*Render)(const PictureRequest&, IRowSink&, IRenderObserver&)>
void RenderOnScreen(CFractal& fractal, const Viewport& viewport, int color, RecordingSink& sink)
{
    sink.m_nColor = color;
    const PictureRequest request{fractal, viewport, ScreenPictureGrid(viewport, sink.m_Metrics), ColorRule{color}};
    EXPECT_EQ(Render(request, sink, sink), RenderOutcome::Complete);
}

struct Renderer {
    const char* name;
    RenderFn render;
};

const Renderer RENDERERS[] = {{"plain", RenderOnScreen<RenderPicturePlain>}, {"default", RenderOnScreen<RenderPicture>}};

TEST(RendererTest, GridOfA1024By740ScreenAtSize2)
{
    const ScreenMetrics screen{1024, 740};
    const ViewGrid grid = ComputeGrid(2.0, screen);
    EXPECT_EQ(grid.halfW, 512);
    EXPECT_EQ(grid.halfH, 370);
    EXPECT_EQ(grid.dx, 1.0 / 256);
    EXPECT_EQ(grid.dy, 2.0 / 370);

    const PictureGrid extent = ScreenPictureGrid(Viewport{0, 0, 2.0}, screen);
    EXPECT_EQ(extent.columns, 1024);
    EXPECT_EQ(extent.rows, 741);

    // Odd sizes drop the remainder.
    const ViewGrid odd = ComputeGrid(1.0, ScreenMetrics{1025, 741});
    EXPECT_EQ(odd.halfW, 512);
    EXPECT_EQ(odd.halfH, 370);
}

TEST(RendererTest, DrawsEveryPixelOfTheGridWithTheColourRule)
{
    for (const Renderer& renderer : RENDERERS) {
        SCOPED_TRACE(renderer.name);
        ViewFractal fractal;
        RecordingSink sink(ScreenMetrics{1024, 740});
        renderer.render(fractal, Viewport{0, 0, 2.0}, 0x1F0000, sink);

        EXPECT_EQ(sink.events, FRAME_WITH_PIXELS);
        ASSERT_EQ(sink.pixels.size(), 1024u * 741u);
        EXPECT_EQ(sink.maxColumn, 1023);
        EXPECT_EQ(sink.maxRow, 740);
        // Rows from the top down, columns left to right within a row.
        EXPECT_EQ(sink.pixels[1].column, 1);
        EXPECT_EQ(sink.pixels[1024].row, 1);

        auto at = [&](int column, int row) { return sink.pixels[static_cast<size_t>(row) * 1024 + column].color; };
        EXPECT_EQ(at(0, 0), 0u);       // -2 - 2i escapes at the first step
        EXPECT_EQ(at(512, 370), 0u);   // close to 0: never escapes
        EXPECT_EQ(at(256, 370), 0u);   // close to -1: the cycle -1, 0 attracts
        EXPECT_EQ(at(896, 370), 0x1F0000u);  // 1.5: 3.75 after the second step
    }
}

TEST(RendererTest, ColourRule)
{
    EXPECT_EQ(ColorForCount(-1, 0x1F0000), 0u);
    EXPECT_EQ(ColorForCount(0, 0x1F0000), 0u);
    EXPECT_EQ(ColorForCount(1, 0x1F0000), 0x1F0000u);
    EXPECT_EQ(ColorForCount(8, 0x1F0000), 0xF80000u);
    EXPECT_EQ(ColorForCount(9, 0x1F0000), 0x1170000u);
    EXPECT_EQ(ColorForCount(199, 0), 0u);
    // The 32-bit product wraps.
    EXPECT_EQ(ColorForCount(199, 0x7FFFFFFF), 0x7FFFFF39u);
    EXPECT_EQ(ColorForCount(2, -1), 0xFFFFFFFEu);
    EXPECT_EQ(ColorForCount(3, static_cast<int>(0x80000000u)), 0x80000000u);
}

// The colour step of whole rows gives what the rule gives each count.
TEST(RendererTest, ColourRowIsTheRuleForEveryCount)
{
    std::vector<int> counts;
    for (int count = -3; count <= CFractal::MAX_ITERATIONS + 1; ++count)
        counts.push_back(count);
    for (int color : {0x1F0000, 1, 0, -1, 0x7FFFFFFF, static_cast<int>(0x80000000u), 0x010203}) {
        std::vector<uint32_t> colors(counts.size(), 0xDEADBEEFu);
        ColorRow(ColorRule{color}, counts.data(), static_cast<int>(counts.size()), colors.data());
        for (size_t k = 0; k < counts.size(); ++k)
            ASSERT_EQ(colors[k], ColorForCount(counts[k], color)) << "count " << counts[k] << " colour " << color;
    }
}

// With a palette the row's colours are the palette's: the interior colour
// for -1, and for the other counts, 0 too, the stop at the count.
TEST(RendererTest, ColourRowWithAPaletteGivesTheStopsAndTheInterior)
{
    auto palette = std::make_shared<PaletteRule>(PaletteRule{Palette("two", {Rgb8{1, 2, 3}, Rgb8{4, 5, 6}})});
    palette->interior = 0xABCDEF;
    const std::vector<int> counts = {-1, 0, 1, 2, 3, CFractal::MAX_ITERATIONS};
    std::vector<uint32_t> colors(counts.size(), 0xDEADBEEFu);
    ColorRow(ColorRule{0x1F0000, palette}, counts.data(), static_cast<int>(counts.size()), colors.data());
    const uint32_t first = 0x030201;
    const uint32_t second = 0x060504;
    EXPECT_EQ(colors, (std::vector<uint32_t>{0xABCDEF, first, second, first, second,
                                             CFractal::MAX_ITERATIONS % 2 == 0 ? first : second}));
}

// The sink's colours are the plain rule's, count for count, whatever
// counts come after which: counts that share a slot of its memo too.
TEST(RendererTest, ColouringSinkWithAPaletteGivesThePlainRulesColours)
{
    auto palette = std::make_shared<PaletteRule>(PaletteRule{Palette("three", {Rgb8{200, 0, 0}, Rgb8{0, 90, 0},
                                                                                Rgb8{10, 20, 250}})});
    palette->density = 0.3;
    palette->offset = 0.7;
    palette->interior = 0x445566;
    const ColorRule rule{0, palette};
    std::vector<std::vector<int>> rows;
    std::mt19937 pick(7);
    const int special[] = {-1, 0, 4096, 8192, -4097, INT_MIN, INT_MAX, 4095, 1, 4097};
    for (int r = 0; r < 6; ++r) {
        std::vector<int> row;
        for (int k = 0; k < 300; ++k)
            row.push_back(k % 3 == 0 ? special[pick() % 10] : static_cast<int>(pick() % 20000) - 1);
        rows.push_back(row);
    }
    class CKeepingSink : public CColoringRowSink {
    public:
        using CColoringRowSink::CColoringRowSink;
        void TakeColors(int, const uint32_t* colorrefs, int columns) override
        {
            m_Rows.emplace_back(colorrefs, colorrefs + columns);
        }
        std::vector<std::vector<uint32_t>> m_Rows;
    } sink(rule, 300);
    for (size_t r = 0; r < rows.size(); ++r)
        sink.TakeRow(static_cast<int>(r), rows[r].data(), 300);
    ASSERT_EQ(sink.m_Rows.size(), rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        std::vector<uint32_t> plain(300);
        ColorRow(rule, rows[r].data(), 300, plain.data());
        EXPECT_EQ(sink.m_Rows[r], plain) << "row " << r;
    }
}

TEST(RendererTest, ColourOneGivesTheCountsAsReds)
{
    for (const Renderer& renderer : RENDERERS) {
        SCOPED_TRACE(renderer.name);
        ViewFractal fractal;
        RecordingSink sink(ScreenMetrics{320, 200});
        renderer.render(fractal, Viewport{-0.5, 0, 1.5}, 1, sink);
        std::vector<bool> seen(200, false);
        for (const Pixel& p : sink.pixels) {
            ASSERT_LT(p.color, 200u);
            seen[p.color] = true;
        }
        EXPECT_TRUE(seen[0]);
        EXPECT_TRUE(seen[1]);
        EXPECT_TRUE(seen[2]);
        EXPECT_TRUE(seen[50]);
    }
}

TEST(RendererTest, ColourZeroDrawsBlack)
{
    for (const Renderer& renderer : RENDERERS) {
        SCOPED_TRACE(renderer.name);
        ViewFractal fractal;
        RecordingSink sink(ScreenMetrics{64, 48});
        renderer.render(fractal, Viewport{0, 0, 2.0}, 0, sink);
        const PictureGrid extent = ScreenPictureGrid(Viewport{0, 0, 2.0}, ScreenMetrics{64, 48});
        ASSERT_EQ(sink.pixels.size(), static_cast<size_t>(extent.columns) * extent.rows);
        ASSERT_GT(sink.pixels.size(), 64u * 48u - 1);
        for (const Pixel& p : sink.pixels)
            ASSERT_EQ(p.color, 0u);
    }
}

TEST(RendererTest, NoPixelsWithoutAPositiveSizeButTheTextsAndTheCursorStill)
{
    for (const Renderer& renderer : RENDERERS) {
        for (double size : {0.0, -0.0, -1.0, -INF, NOT_A_NUMBER}) {
            SCOPED_TRACE(std::string(renderer.name) + " size " + std::to_string(size));
            ViewFractal fractal;
            RecordingSink sink(ScreenMetrics{64, 48});
            renderer.render(fractal, Viewport{0.3, 0.1, size}, 0x1F0000, sink);
            EXPECT_EQ(sink.events, FRAME_WITHOUT_PIXELS);
        }
    }
}

// Pictures whose loops, as the plain rule writes them, would never end or
// run through awkward steps: they must end, and draw what the rule draws.
TEST(RendererTest, EndsForDegenerateSizes)
{
    const ScreenMetrics screen{64, 48};
    const int capColumns = MaxGridSteps(32);
    const int capRows = MaxGridSteps(24);
    for (const Renderer& renderer : RENDERERS) {
        SCOPED_TRACE(renderer.name);
        {
            // Tiny but representable: the ordinary grid.
            ViewFractal fractal;
            RecordingSink sink(screen);
            renderer.render(fractal, Viewport{0, 0, 1e-300}, 0x1F0000, sink);
            EXPECT_EQ(sink.maxColumn, 63);
            EXPECT_GE(sink.maxRow, 47);
            EXPECT_LE(sink.maxRow, 48);
            for (const Pixel& p : sink.pixels)
                ASSERT_EQ(p.color, 0u);
        }
        {
            // Narrower than the spacing of doubles at 0.3 + 0.1i: both edges
            // round to the centre, and no column is strictly left of the edge.
            ViewFractal fractal;
            RecordingSink sink(screen);
            renderer.render(fractal, Viewport{0.3, 0.1, 1e-17}, 1, sink);
            EXPECT_EQ(sink.events, FRAME_WITHOUT_PIXELS);
        }
        {
            // Two spacings wide: x + dx == x and y + dy == y, so the plain
            // loops would repeat the left edge forever; the picture is that
            // point, cut at the cap.
            ViewFractal fractal;
            RecordingSink sink(screen);
            renderer.render(fractal, Viewport{0.3, 0.1, 1e-16}, 1, sink);
            EXPECT_EQ(sink.events, FRAME_WITH_PIXELS);
            EXPECT_EQ(sink.maxColumn, capColumns - 1);
            EXPECT_EQ(sink.maxRow, capRows - 1);
            EXPECT_EQ(sink.pixels.size(), static_cast<size_t>(capColumns) * capRows);
            ViewFractal reference;
            const double left = 0.3 - 1e-16;
            const double top = 0.1 - 1e-16;
            const uint32_t expected = ColorForCount(reference.Iterate(CComplex(left, top)), 1);
            for (const Pixel& p : sink.pixels)
                ASSERT_EQ(p.color, expected);
        }
        {
            // An infinite size: -inf + inf is NaN after the first column and row.
            ViewFractal fractal;
            RecordingSink sink(screen);
            renderer.render(fractal, Viewport{0, 0, INF}, 0x1F0000, sink);
            ASSERT_EQ(sink.pixels.size(), 1u);
            EXPECT_EQ(sink.pixels[0].column, 0);
            EXPECT_EQ(sink.pixels[0].row, 0);
            EXPECT_EQ(sink.pixels[0].color, 0u);  // -inf - inf i: an infinite modulus escapes at once
        }
        {
            // A left edge at -infinity never moves.
            ViewFractal fractal;
            RecordingSink sink(screen);
            renderer.render(fractal, Viewport{-1e308, 0, 1e308}, 0x1F0000, sink);
            EXPECT_EQ(sink.maxColumn, capColumns - 1);
        }
        {
            // A screen without width: the step is infinite, one column.
            ViewFractal fractal;
            RecordingSink sink(ScreenMetrics{1, 48});
            renderer.render(fractal, Viewport{0, 0, 2.0}, 0x1F0000, sink);
            EXPECT_EQ(sink.maxColumn, 0);
            EXPECT_GE(sink.maxRow, 47);
        }
        {
            // A negative width walks away from the edge: cut at the cap.
            ViewFractal fractal;
            RecordingSink sink(ScreenMetrics{-6, 4});
            renderer.render(fractal, Viewport{0, 0, 2.0}, 0x1F0000, sink);
            EXPECT_EQ(sink.maxColumn, MaxGridSteps(-3) - 1);
            EXPECT_EQ(sink.maxRow, 3);
        }
    }
}

// The cap must never cut a picture whose loops end by themselves. The
// steps that come closest are those near the spacing of doubles, where each
// addition rounds to whole spacings: search for them.
TEST(RendererTest, TheCapNeverCutsALoopThatEnds)
{
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> centre(-3.0, 3.0);
    std::uniform_real_distribution<double> spacings(0.3, 3.0);
    std::uniform_int_distribution<int> halves(0, 40);
    int longest = 0;
    int beyondTwice = 0;
    for (int i = 0; i < 20000; ++i) {
        const int half = halves(random);
        const double x = i % 10 == 0 ? 0.0 : centre(random);
        const double ulp = std::nextafter(std::fabs(x) + 1e-300, INF) - std::fabs(x);
        const double size = (x == 0.0 ? 1e-300 : ulp * spacings(random)) * std::max(half, 1) * (i % 3 + 1);
        const ViewGrid grid = ComputeGrid(size, ScreenMetrics{2 * half, 2 * half});
        const int unbounded = 1000 * (half + 1);
        const int steps = CountGridSteps(x - size, x + size, grid.dx, unbounded);
        if (steps == unbounded)
            continue;  // would never end
        longest = std::max(longest, steps - 4 * half);
        if (steps > 2 * half + 2)
            ++beyondTwice;
        ASSERT_LT(steps, MaxGridSteps(half)) << "x " << x << " size " << size << " half " << half;
    }
    // The search did reach pictures wider than the ordinary grid.
    EXPECT_GT(beyondTwice, 0);
    RecordProperty("longest_beyond_4half", longest);
}

} // namespace

TEST(ColorrefToRgb, SwapsRedAndBlueAndKeepsTheLow24Bits)
{
    EXPECT_EQ(ColorrefToRgb(0x000000FFu), 0x00FF0000u);
    EXPECT_EQ(ColorrefToRgb(0x0000FF00u), 0x0000FF00u);
    EXPECT_EQ(ColorrefToRgb(0x00FF0000u), 0x000000FFu);
    EXPECT_EQ(ColorrefToRgb(0x00123456u), 0x00563412u);
    EXPECT_EQ(ColorrefToRgb(0xAB123456u), 0x00563412u);
    EXPECT_EQ(ColorrefToRgb(0u), 0u);
}
