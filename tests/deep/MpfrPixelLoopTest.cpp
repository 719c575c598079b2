#include "tests/deep/MpfrPixelLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "fractal/Fractal.h"

namespace {

struct ShallowCase {
    const char* name;
    MpfrPixelPicture picture;
    double xd;
    double yd;
    double sized;
    // The most pixels whose double count may differ from the exact one.
    int mostDiffering;
};

// The double plain loop on the same grid: each pixel's point in doubles
// by the same formula, counted by CFractal::Iterate.
std::vector<int> DoubleCounts(const ShallowCase& c)
{
    CFractal fractal;
    fractal.SetType(c.picture.kind);
    fractal.SetBound(c.picture.bound);
    fractal.SetConstant(CComplex(c.picture.constantRe, c.picture.constantIm));
    const Viewport view{c.xd, c.yd, c.sized};
    std::vector<int> counts;
    for (int row = 0; row < 2 * c.picture.grid.halfH; ++row) {
        for (int column = 0; column < 2 * c.picture.grid.halfW; ++column) {
            const PlanePoint point = PixelToPlane(view, c.picture.grid, column, row);
            counts.push_back(fractal.Iterate(CComplex(point.re, point.im)));
        }
    }
    return counts;
}

}  // namespace

// At shallow views doubles and the exact loop count the same nearly
// everywhere; a double orbit that passes close to the bound or the
// boundary of the set can differ, and the test says how many did.
TEST(MpfrPixelLoopTest, CountsAsTheDoubleIteratorAtShallowViews)
{
    const GridHalves grid{32, 18};
    const ShallowCase cases[] = {
        {"default", {"0", "0", "2", grid}, 0.0, 0.0, 2.0, 2},
        {"seahorse", {"-0.75", "0.1", "0.05", grid}, -0.75, 0.1, 0.05, 2},
        {"julia", {"0", "0", "1.5", grid, FRACTAL_JULIA, -0.8, 0.156}, 0.0, 0.0, 1.5, 2},
        {"generic", {"-0.5", "0.5", "0.7", grid, FRACTAL_MANDELBROT_GENERIC}, -0.5, 0.5, 0.7, 2},
        {"bound 0.5", {"0", "0", "2", grid, FRACTAL_MANDELBROT, 0.0, 0.0, 0.5}, 0.0, 0.0, 2.0, 2},
        {"bound 0", {"0", "0", "2", grid, FRACTAL_MANDELBROT, 0.0, 0.0, 0.0}, 0.0, 0.0, 2.0, 0},
        {"bound -1", {"0", "0", "2", grid, FRACTAL_JULIA, 0.3, 0.0, -1.0}, 0.0, 0.0, 2.0, 0},
        {"bound nan", {"0", "0", "2", grid, FRACTAL_MANDELBROT, 0.0, 0.0, std::nan("")}, 0.0, 0.0, 2.0, 0},
        {"bound 100", {"0.25", "0", "0.01", grid, FRACTAL_MANDELBROT, 0.0, 0.0, 100.0}, 0.25, 0.0, 0.01, 2},
    };
    for (const ShallowCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShallowCase generic = c;
        if (c.picture.kind == FRACTAL_MANDELBROT_GENERIC) {
            // The generic kinds with z = z * z + c step as kind 0 does:
            // the double side counts with kind 0's loop.
            generic.picture.kind = FRACTAL_MANDELBROT;
        }
        const std::vector<int> exact = MpfrPixelCounts(c.picture);
        const std::vector<int> doubles = DoubleCounts(generic);
        ASSERT_EQ(exact.size(), doubles.size());
        int differing = 0, escaping = 0, staying = 0;
        for (std::size_t i = 0; i < exact.size(); ++i) {
            if (exact[i] != doubles[i]) {
                ++differing;
                std::printf("%s: pixel %zu exact %d doubles %d\n", c.name, i, exact[i], doubles[i]);
            }
            (exact[i] < 0 ? staying : escaping) += 1;
        }
        EXPECT_LE(differing, c.mostDiffering);
        RecordProperty(std::string("differing ") + c.name, differing);
        // The cases picture both kinds of pixel, but for the bounds that
        // decide every pixel alike.
        if (c.mostDiffering > 0) {
            EXPECT_GT(escaping, 50);
            EXPECT_GT(staying, 10);
        }
    }
}

// Four pixels worked out by hand: c = -i is periodic, c = 1 - i escapes
// at its second step (1 - 3i), and c = 1 reaches 2, which is not above the
// bound, and escapes a step later (5).
TEST(MpfrPixelLoopTest, CountsWorkedOutByHand)
{
    const MpfrPixelPicture picture{"1", "0", "1", GridHalves{1, 1}};
    EXPECT_EQ(MpfrPixelCounts(picture), (std::vector<int>{-1, 1, -1, 2}));
    MpfrPixelPicture julia = picture;
    julia.kind = FRACTAL_JULIA;
    julia.constantRe = -1.0;
    // z0 = -i: -2, 3; z0 = 1 - i: -1 - 2i, -4 + 4i; 0: -1, 0, -1 ...;
    // 1: 0, -1, 0 ...
    EXPECT_EQ(MpfrPixelCounts(julia), (std::vector<int>{1, 0, -1, -1}));
    julia.limit = 1;
    EXPECT_EQ(MpfrPixelCounts(julia), (std::vector<int>{-1, 0, -1, -1}));
}
