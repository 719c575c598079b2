// A picture asked to stop: no block of work begins after the observer has
// said stop, on any thread, and the rows handed over are those before it.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <ostream>
#include <vector>

#include "render/FastRenderer.h"
#include "render/RowPipeline.h"

namespace {

// What a thread's last answer of ShouldStop allows: one block, when it said
// go on, and of this watch's picture only.
struct Licence {
    const void* owner = nullptr;
    bool granted = false;
};
thread_local Licence t_Licence;

// Sink and observer of a picture that is stopped by setting `stop`; counts
// every block that began without a go-on answer just before it on its own
// thread, and every block that began at all.
class BlockWatch : public IRowSink, public IRenderObserver {
public:
    void TakeRow(int row, const int*, int) override
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            taken.push_back(row);
        }
        if (row == stopAtRow)
            stop = true;
    }
    bool ShouldStop() override
    {
        const bool bStop = stop.load();
        t_Licence = Licence{this, !bStop};
        if (bStop)
            answeredStop = true;
        return bStop;
    }
    void BlockBegun(int) override
    {
        if (t_Licence.owner != this || !t_Licence.granted)
            ++unlicensed;
        t_Licence.granted = false;
        ++blocks;
        if (bStopAtFirstBlock)
            stop = true;
    }

    int stopAtRow = -1;
    bool bStopAtFirstBlock = false;
    std::atomic<bool> stop{false};
    std::atomic<bool> answeredStop{false};
    std::atomic<int> unlicensed{0};
    std::atomic<int> blocks{0};
    std::vector<int> taken;

private:
    std::mutex m_Mutex;
};

// The columns of a block at the Parts' limit.
const int BLOCK = BlockColumns(CFractal::MAX_ITERATIONS);

struct StopCase {
    const char* name;
    int columns;
    int rows;
    int threads;
    int stopAtRow;         // -1: at the first block instead
    int rowsTaken;
    int mostBlocks;        // blocks that may begin in all, 0 for any number
};

// Rows of three blocks: a stop at the first block ends the picture inside
// its first row.
const StopCase STOP_CASES[] = {
    {"AfterTenRowsOnOneThread", 160, 90, 1, 9, 10, 0},
    {"AfterTenRowsOnTwoThreads", 160, 90, 2, 9, 10, 0},
    {"AfterTenRowsOnEightThreads", 160, 90, 8, 9, 10, 0},
    {"AtTheFirstRowOnEightThreads", 160, 90, 8, 0, 1, 0},
    {"BeforeTheLastRowOnEightThreads", 160, 90, 8, 88, 89, 0},
    {"InsideAWideRowOnOneThread", 3 * BLOCK, 3, 1, -1, 0, 1},
    {"InsideAWideRowOnThreeThreads", 3 * BLOCK, 3, 3, -1, 0, 3},
};

void PrintTo(const StopCase& c, std::ostream* out)
{
    *out << c.name;
}

class RenderStopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(RenderStopTest, NoBlockBeginsAfterTheStopAndTheRowsBeforeItAreHandedOver)
{
    const StopCase& c = GetParam();
    CFractal fractal;
    fractal.SetType(0);
    fractal.SetBound(2.0);
    // Inside the main cardioid: every point takes all the steps.
    const Viewport viewport{-0.2, 0.0, 0.25};
    const PictureGrid grid = PosterPictureGrid(viewport, c.columns, c.rows, PixelShape::Stretched);
    PictureRequest request(fractal, viewport, grid, ColorRule{1});
    request.options.threads = c.threads;
    BlockWatch watch;
    watch.stopAtRow = c.stopAtRow;
    watch.bStopAtFirstBlock = c.stopAtRow < 0;

    EXPECT_EQ(RenderPicture(request, watch, watch), RenderOutcome::Stopped);
    EXPECT_TRUE(watch.answeredStop.load());
    EXPECT_EQ(watch.unlicensed.load(), 0);
    std::vector<int> expected;
    for (int row = 0; row < c.rowsTaken; ++row)
        expected.push_back(row);
    EXPECT_EQ(watch.taken, expected);
    EXPECT_GT(watch.blocks.load(), 0);
    if (c.mostBlocks > 0) {
        EXPECT_LE(watch.blocks.load(), c.mostBlocks);
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, RenderStopTest, ::testing::ValuesIn(STOP_CASES),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// A picture that is not stopped asks before every block all the same, and
// begins every block it computes after such an answer.
TEST(RenderStop, EveryBlockOfAWholePictureBeginsAfterAGoOn)
{
    CFractal fractal;
    fractal.SetType(0);
    fractal.SetBound(2.0);
    const Viewport viewport{-0.5, 0.0, 1.5};
    const PictureGrid grid = PosterPictureGrid(viewport, 2 * BLOCK + 5, 7, PixelShape::Stretched);
    PictureRequest request(fractal, viewport, grid, ColorRule{1});
    request.options.threads = 4;
    BlockWatch watch;
    EXPECT_EQ(RenderPicture(request, watch, watch), RenderOutcome::Complete);
    EXPECT_EQ(watch.unlicensed.load(), 0);
    EXPECT_EQ(watch.blocks.load(), 3 * 7);
    EXPECT_EQ(watch.taken.size(), 7u);
}

} // namespace
