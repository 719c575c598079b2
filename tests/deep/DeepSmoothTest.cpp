// Smooth colouring asked of a deep picture: the deep renderer's counts,
// each row through the sink's call for fractions, every fraction 0, and
// the reason said.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "deep/DeepRender.h"
#include "tests/deep/DeepTestSupport.h"

namespace {

class CFractionsSink : public CCountsSink {
public:
    using CCountsSink::CCountsSink;
    void TakeSmoothRow(int row, const int* values, const float* fractions, int columns) override
    {
        ++smoothRows;
        for (int k = 0; k < columns; ++k)
            nonZero += fractions[k] != 0.0f;
        TakeRow(row, values, columns);
    }
    int smoothRows = 0;
    int nonZero = 0;
};

} // namespace

TEST(DeepSmooth, ADeepPictureHandsOutItsCountsWithFractionsOfZeroAndSaysWhy)
{
    CFractal fractal;
    DeepCase test{"", 0, {"-1.74999", "0", "1e-20", 16, 9, 300}};
    ConfigureKind(fractal, test);
    PictureRequest request = DeepRequest(fractal, test);
    ASSERT_EQ(ChooseRenderer(request), RendererChoice::Deep);
    IRenderObserver observer;
    CCountsSink whole(request.grid.columns, request.grid.rows);
    ASSERT_EQ(RenderAnyDepth(request, whole, observer), RenderOutcome::Complete);
    EXPECT_EQ(NoSmoothFractionReason(request) != nullptr, true);
    request.options.smooth = true;
    CFractionsSink smooth(request.grid.columns, request.grid.rows);
    ASSERT_EQ(RenderAnyDepth(request, smooth, observer), RenderOutcome::Complete);
    EXPECT_EQ(smooth.smoothRows, request.grid.rows);
    EXPECT_EQ(smooth.nonZero, 0);
    EXPECT_EQ(smooth.counts, whole.counts);
    // Above the line the doubles draw it, with fractions.
    request.deepZoom = false;
    EXPECT_EQ(NoSmoothFractionReason(request), nullptr);
}
