// A grid of exactly the columns and rows asked for: its points against the
// mapping computed here, point by point, and the pictures of the plain and
// the fast renderer against the iterator run on those points.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "render/FastRenderer.h"
#include "render/Renderer.h"

namespace {

struct GridCase {
    const char* name;
    Viewport viewport;
    int columns;
    int rows;
    PixelShape shape;
};

const GridCase GRID_CASES[] = {
    {"WideStretched", {-0.5, 0.0, 1.5}, 37, 11, PixelShape::Stretched},
    {"TallStretched", {0.25, -0.125, 0.75}, 9, 31, PixelShape::Stretched},
    {"OneByOne", {-0.75, 0.1, 2.0}, 1, 1, PixelShape::Stretched},
    {"OneRow", {-0.3, 0.6, 1.25}, 45, 1, PixelShape::Stretched},
    {"WideSquare", {-0.5, 0.0, 1.5}, 37, 11, PixelShape::Square},
    {"TallSquare", {0.25, -0.125, 0.75}, 9, 31, PixelShape::Square},
    {"OneColumnSquare", {-1.2, 0.05, 0.3}, 1, 17, PixelShape::Square},
    // The step below the spacing of the doubles about the centre: points
    // repeat and move on again.
    {"BelowTheDoublesSpacing", {1.0, 0.0, 4e-16}, 23, 7, PixelShape::Stretched},
};

// The mapping as the option promises it, written out here: pixel (k, r) at
// x - w + k * (2 * size / columns), y - size + r * (2 * size / rows), the
// top row first; w is the size when stretched, size * columns / rows for
// square pixels, whose step across is the step down.
CComplex ExpectedPoint(const GridCase& c, int k, int r)
{
    const double size = c.viewport.size;
    const double down = 2.0 * size / c.rows;
    const bool square = c.shape == PixelShape::Square;
    const double across = square ? down : 2.0 * size / c.columns;
    const double halfWidth = square ? size * (static_cast<double>(c.columns) / c.rows) : size;
    return CComplex(c.viewport.x - halfWidth + static_cast<double>(k) * across,
                    c.viewport.y - size + static_cast<double>(r) * down);
}

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(PosterGrid, HasExactlyTheColumnsAndRowsAndThePointsOfTheMapping)
{
    for (const GridCase& c : GRID_CASES) {
        SCOPED_TRACE(c.name);
        const PictureGrid grid = PosterPictureGrid(c.viewport, c.columns, c.rows, c.shape);
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_EQ(grid.rows, c.rows);
        EXPECT_TRUE(GridIsDrawable(grid));
        const std::vector<double> xs = GridAxis(grid.left, grid.dx, grid.columns, grid.steps);
        const std::vector<double> ys = GridAxis(grid.top, grid.dy, grid.rows, grid.steps);
        ASSERT_EQ(xs.size(), static_cast<std::size_t>(c.columns));
        ASSERT_EQ(ys.size(), static_cast<std::size_t>(c.rows));
        for (int k = 0; k < c.columns; ++k)
            EXPECT_TRUE(SameBits(xs[static_cast<std::size_t>(k)], ExpectedPoint(c, k, 0).re)) << "column " << k;
        for (int r = 0; r < c.rows; ++r)
            EXPECT_TRUE(SameBits(ys[static_cast<std::size_t>(r)], ExpectedPoint(c, 0, r).im)) << "row " << r;
    }
}

TEST(PosterGrid, SquarePixelsOfASquarePictureAreTheStretchedOnes)
{
    const Viewport viewport{-0.6, 0.2, 1.3};
    const PictureGrid square = PosterPictureGrid(viewport, 27, 27, PixelShape::Square);
    const PictureGrid stretched = PosterPictureGrid(viewport, 27, 27, PixelShape::Stretched);
    EXPECT_TRUE(SameBits(square.left, stretched.left));
    EXPECT_TRUE(SameBits(square.dx, stretched.dx));
    EXPECT_TRUE(SameBits(square.top, stretched.top));
    EXPECT_TRUE(SameBits(square.dy, stretched.dy));
}

TEST(PosterGrid, ASizeOrAPointThatIsNoFiniteNumberIsNoPicture)
{
    constexpr double INF = std::numeric_limits<double>::infinity();
    constexpr double BIG = std::numeric_limits<double>::max();
    const struct {
        const char* name;
        Viewport viewport;
    } cases[] = {
        {"ZeroSize", {0.0, 0.0, 0.0}},
        {"NegativeSize", {0.0, 0.0, -1.0}},
        {"NotANumberSize", {0.0, 0.0, std::numeric_limits<double>::quiet_NaN()}},
        {"InfiniteSize", {0.0, 0.0, INF}},
        {"InfiniteCentre", {INF, 0.0, 1.0}},
        {"StepOverflows", {0.0, 0.0, BIG}},
        {"FarEdgeOverflows", {BIG, 0.0, BIG / 4}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(GridIsDrawable(PosterPictureGrid(c.viewport, 5, 3, PixelShape::Stretched))) << c.name;
    EXPECT_TRUE(GridIsDrawable(PosterPictureGrid({BIG / 2, 0.0, BIG / 4}, 5, 3, PixelShape::Stretched)));
}

struct CountSink : IRowSink, IRenderObserver {
    explicit CountSink(const PictureGrid& grid) : grid(grid) {}
    void TakeRow(int row, const int* counts, int columns) override
    {
        rows.push_back(row);
        if (columns != grid.columns)
            ++wrongWidth;
        else
            pixels.insert(pixels.end(), counts, counts + columns);
    }
    PictureGrid grid;
    std::vector<int> rows;
    std::vector<int> pixels;
    int wrongWidth = 0;
};

struct Renderer {
    const char* name;
    bool fast;
    int threads;
};

// Each kind: a formula whose count tells points 1e-16 apart about 1, so that a
// point copied from its neighbour instead of computed shows.
TEST(PosterGrid, EveryRendererDrawsTheIteratorsCountsAtTheMappedPoints)
{
    const Renderer renderers[] = {{"Plain", false, 1}, {"FastOneThread", true, 1}, {"FastFourThreads", true, 4}};
    const struct {
        int kind;
        const char* formula;
    } kinds[] = {{FRACTAL_MANDELBROT, "z = z * z + c"}, {FRACTAL_JULIA, "z = z * z + c"},
                 {FRACTAL_MANDELBROT_GENERIC, "z = (c - 1) * 50000000 * 50000000 + z * z"}};
    for (const GridCase& c : GRID_CASES) {
        for (const auto& kind : kinds) {
            CFractal reference;
            DefineIteratorVariables(reference.m_Engine);
            reference.SetType(kind.kind);
            reference.SetConstant(CComplex(-0.8, 0.156));
            ASSERT_EQ(reference.m_Engine.Compile(kind.formula), ERR_NONE);
            std::vector<int> expected;
            for (int r = 0; r < c.rows; ++r)
                for (int k = 0; k < c.columns; ++k)
                    expected.push_back(reference.Iterate(ExpectedPoint(c, k, r)));
            for (const Renderer& renderer : renderers) {
                SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(kind.kind) + " " + renderer.name);
                CFractal fractal;
                DefineIteratorVariables(fractal.m_Engine);
                fractal.SetType(kind.kind);
                fractal.SetConstant(CComplex(-0.8, 0.156));
                ASSERT_EQ(fractal.m_Engine.Compile(kind.formula), ERR_NONE);
                const PictureGrid grid = PosterPictureGrid(c.viewport, c.columns, c.rows, c.shape);
                PictureRequest request(fractal, c.viewport, grid, ColorRule{1});
                request.options.fast = renderer.fast;
                request.options.threads = renderer.threads;
                CountSink sink(grid);
                ASSERT_EQ(RenderPicture(request, sink, sink), RenderOutcome::Complete);
                EXPECT_EQ(sink.wrongWidth, 0);
                ASSERT_EQ(sink.rows.size(), static_cast<std::size_t>(c.rows));
                for (int r = 0; r < c.rows; ++r)
                    EXPECT_EQ(sink.rows[static_cast<std::size_t>(r)], r);
                EXPECT_EQ(sink.pixels, expected);
            }
        }
    }
}

// A band of rows cut from a poster's grid and drawn alone has the counts
// of those rows in the whole picture, by every renderer: a poster drawn in
// bands, or continued, is the same picture.
TEST(PosterGrid, RowsCutFromTheGridAreThoseRowsOfTheWhole)
{
    const Renderer renderers[] = {{"Plain", false, 1}, {"FastOneThread", true, 1}, {"FastFourThreads", true, 4}};
    const GridCase c = GRID_CASES[1];  // 9 x 31, stretched
    const struct {
        int first;
        int count;
    } bands[] = {{0, 31}, {0, 1}, {7, 13}, {30, 1}, {12, 19}};
    CFractal reference;
    DefineIteratorVariables(reference.m_Engine);
    std::vector<int> whole;
    for (int r = 0; r < c.rows; ++r)
        for (int k = 0; k < c.columns; ++k)
            whole.push_back(reference.Iterate(ExpectedPoint(c, k, r)));
    const PictureGrid grid = PosterPictureGrid(c.viewport, c.columns, c.rows, c.shape);
    for (const auto& band : bands) {
        const PictureGrid cut = GridRows(grid, band.first, band.count);
        EXPECT_TRUE(GridIsDrawable(cut));
        for (const Renderer& renderer : renderers) {
            SCOPED_TRACE(std::to_string(band.first) + "+" + std::to_string(band.count) + " " + renderer.name);
            CFractal fractal;
            DefineIteratorVariables(fractal.m_Engine);
            PictureRequest request(fractal, c.viewport, cut, ColorRule{1});
            request.options.fast = renderer.fast;
            request.options.threads = renderer.threads;
            CountSink sink(cut);
            ASSERT_EQ(RenderPicture(request, sink, sink), RenderOutcome::Complete);
            ASSERT_EQ(sink.rows.size(), static_cast<std::size_t>(band.count));
            const auto from = whole.begin() + static_cast<std::ptrdiff_t>(band.first) * c.columns;
            EXPECT_EQ(sink.pixels, std::vector<int>(from, from + static_cast<std::ptrdiff_t>(band.count) * c.columns));
        }
    }
}

// The case below the doubles' spacing only shows a copied point if its
// counts differ from column to column; they must, or the test above
// proves nothing there.
TEST(PosterGrid, TheCaseBelowTheDoublesSpacingHasCountsThatTellItsColumnsApart)
{
    const GridCase& c = GRID_CASES[std::size(GRID_CASES) - 1];
    CFractal fractal;
    DefineIteratorVariables(fractal.m_Engine);
    fractal.SetType(FRACTAL_MANDELBROT_GENERIC);
    ASSERT_EQ(fractal.m_Engine.Compile("z = (c - 1) * 50000000 * 50000000 + z * z"), ERR_NONE);
    bool repeatsThenMoves = false;
    for (int r = 0; r < c.rows; ++r) {
        for (int k = 2; k < c.columns; ++k) {
            const CComplex before = ExpectedPoint(c, k - 1, r);
            const CComplex point = ExpectedPoint(c, k, r);
            if (SameBits(ExpectedPoint(c, k - 2, r).re, before.re) && !SameBits(before.re, point.re)
                && fractal.Iterate(before) != fractal.Iterate(point))
                repeatsThenMoves = true;
        }
    }
    EXPECT_TRUE(repeatsThenMoves);
}

} // namespace
