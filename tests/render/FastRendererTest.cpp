// The fast renderer against the plain per-pixel loop: every pixel, and the
// state the fractal is left in, on one thread and on several.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "render/FastRenderer.h"
#include "render/Renderer.h"

namespace {

// Draws a table of pictures twice, with the plain loop as the reference and with the fast
// renderer, and compares the pixels, the observer's events and the bits left in the expression
// engine. A PictureCase describes one picture, ViewFractal turns it into a fractal ready to draw,
// and a recording sink, often also the observer, keeps what the renderer hands over. Drawing
// changes the fractal's engine, so the two sides of a comparison each build their own ViewFractal
// from the same case. Further tests cover row order, simultaneous pictures and a throwing sink;
// the RequestTest group runs stopping, iteration limits and custom grids once for each renderer
// choice.
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// The whole picture in one array, and the order the rows came in.
class PictureSink : public CColoringRowSink, public IRenderObserver {
public:
    // The fill value marks a pixel that was not written, so a missed row stands out against the
    // reference picture. `extent` in the initialisers is the parameter, which hides the member of
    // the same name; the base class can therefore use it before the member exists.
    PictureSink(int color, PictureGrid extent)
        : CColoringRowSink(ColorRule{color}, extent.columns), extent(extent),
          pixels(static_cast<size_t>(extent.columns) * extent.rows, 0xDEADBEEF)
    {
    }

    void BeginPicture(int rows) override { events.push_back("begin " + std::to_string(rows)); }
    void RowDone(int row) override
    {
        // TakeColors sets lastRow, so by the time a row is announced the two must agree. Only a
        // mismatch is logged, which keeps a good run's list down to its begin and end entries,
        // such as "begin 9", "end".
        if (row != lastRow)
            events.push_back("row not taken");
    }
    void EndPicture() override { events.push_back("end"); }
    void TakeColors(int row, const uint32_t* colorrefs, int count) override
    {
        // A row must come whole and lie inside the picture. Returning before the write keeps the
        // index below within `pixels`; lastRow stays as it was, so RowDone reports such a row as
        // well.
        if (count != extent.columns || row < 0 || row >= extent.rows) {
            ++outside;
            return;
        }
        // Catches a row that is repeated or comes late. A skipped row passes here, but then `set`
        // falls short of the reference.
        if (row <= lastRow)
            ++outOfOrder;
        lastRow = row;
        for (int column = 0; column < count; ++column) {
            // Rows lie one after the other: with 13 columns, row 2, column 3 is at 2 * 13 + 3 =
            // 29.
            pixels[static_cast<size_t>(row) * extent.columns + column] = colorrefs[column];
            ++set;
        }
    }

    PictureGrid extent;
    std::vector<uint32_t> pixels;
    std::vector<std::string> events;
    // Counts writes, not distinct pixels, so a row drawn twice raises it even when the colours are
    // the same.
    int set = 0;
    int outside = 0;
    int outOfOrder = 0;
    // Starts below row 0 so that the first row counts as in order. A sink that is used for a
    // second picture needs it set back to -1.
    int lastRow = -1;
};

struct PictureCase {
    std::string name;
    // In the cases below 0 and 2 are Mandelbrot pictures, 1 and 3 Julia pictures of `constant`,
    // and 2 and 3 run the compiled formula. Values outside 0 to 3 are tried too.
    int kind;
    double bound;
    CComplex constant;
    Viewport viewport;
    ScreenMetrics screen;
    const char* formula;  // compiled for every kind when not null
    std::function<void(CExpressionEngine&)> tamper;  // changes the engine after the compile
};

// The order of the constructor matters: the variables must be defined before a formula that names
// them is compiled, and `tamper` comes last because it edits what the compile left. The outcome of
// Compile is not looked at, since some formulas are meant to fail and their leftover program is
// what gets drawn.
struct ViewFractal : CFractal {
    explicit ViewFractal(const PictureCase& c)
    {
        DefineIteratorVariables(m_Engine);
        SetType(c.kind);
        SetBound(c.bound);
        SetConstant(c.constant);
        if (c.formula)
            m_Engine.Compile(c.formula);
        if (c.tamper)
            c.tamper(m_Engine);
    }
};

bool SameBits(double a, double b)
{
    // Bits are compared because == would call two equal NaNs different and would take 0.0 and -0.0
    // for the same.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameBits(const CComplex& a, const CComplex& b)
{
    return SameBits(a.re, b.re) && SameBits(a.im, b.im);
}

// What Iterate leaves in the engine must be the same after both loops.
void ExpectSameEngineState(const CExpressionEngine& plain, const CExpressionEngine& fast)
{
    EXPECT_EQ(plain.m_PC, fast.m_PC);
    EXPECT_EQ(plain.m_SP, fast.m_SP);
    for (int k = 0; k < CExpressionEngine::MAX_OPERANDS; ++k) {
        EXPECT_EQ(plain.m_Operands[k].type, fast.m_Operands[k].type) << "cell " << k;
        EXPECT_TRUE(SameBits(plain.m_Operands[k].value, fast.m_Operands[k].value)) << "cell " << k;
    }
    // The whole stack is compared, not just the part below m_SP: a program without code can pick
    // up what an earlier run left there, as one of the pictures arranges.
    for (int k = 0; k < CExpressionEngine::MAX_STACK; ++k) {
        EXPECT_EQ(plain.m_Stack[k].type, fast.m_Stack[k].type) << "slot " << k;
        EXPECT_TRUE(SameBits(plain.m_Stack[k].value, fast.m_Stack[k].value)) << "slot " << k;
    }
}

// Builds the table anew on each call. The formula pointers stay valid after the return because
// they point at string literals, not at the local arrays.
std::vector<PictureCase> Pictures()
{
    std::vector<PictureCase> cases;
    // 61 is prime, so a row of this width never divides evenly into groups of lanes and the
    // leftover columns are exercised too.
    const ScreenMetrics screen{61, 41};
    const Viewport whole{0, 0, 2.0};
    const char* square = "z = z * z + c";
    const CComplex dendrite(0.0, 1.0);
    // The odd bounds are where rewritten comparisons part: with NaN both "greater" and "less or
    // equal" are false, so one is no longer the opposite of the other, and -1 becomes 1 when
    // squared.
    const double bounds[] = {2.0, 0.0, -1.0, 0.7, 100.0, INF, NOT_A_NUMBER};
    for (int kind = 0; kind < 4; ++kind) {
        for (double bound : bounds) {
            cases.push_back({"kind " + std::to_string(kind) + " bound " + std::to_string(bound), kind, bound,
                dendrite, whole, screen, square, nullptr});
        }
    }
    // Odd widths, and a screen narrower than one group of lanes.
    cases.push_back({"odd 77x45", 0, 2.0, {}, {-0.5, 0.0, 1.5}, {77, 45}, nullptr, nullptr});
    cases.push_back({"odd 3x9", 1, 2.0, {-0.8, 0.156}, whole, {3, 9}, nullptr, nullptr});
    cases.push_back({"odd 5x5 generic", 2, 2.0, {}, whole, {5, 5}, square, nullptr});
    // Deep zooms: near the spacing of doubles, and below it.
    cases.push_back({"deep zoom", 0, 2.0, {}, {-0.743643887037151, 0.131825904205330, 3e-14}, {45, 31}, nullptr,
        nullptr});
    cases.push_back({"deep generic", 2, 2.0, {}, {-0.743643887037151, 0.131825904205330, 3e-14}, {45, 31},
        square, nullptr});
    // Doubles near 0.3 are about 5.6e-17 apart, while a column step here is near 1e-17. Adding it
    // rounds back to the same x, so the columns share one coordinate. Computing left + k * dx
    // instead would reach other points and other counts.
    cases.push_back({"stuck additions", 0, 2.0, {}, {0.3, 0.1, 1e-16}, {21, 15}, nullptr, nullptr});
    cases.push_back({"stuck additions generic", 3, 2.0, {-0.1, 0.65}, {0.3, 0.1, 1e-16}, {21, 15}, square,
        nullptr});
    // Infinite edges and steps can add up to NaN coordinates, which both loops must treat alike.
    cases.push_back({"infinite size", 0, 2.0, {}, {0, 0, INF}, screen, nullptr, nullptr});
    // Constants near the boundary of the Mandelbrot set.
    const std::vector<CComplex> constants = {CComplex(0.25, 0.0), CComplex(0.2500001, 0.0), CComplex(-0.75, 0.0),
        CComplex(-0.7454, 0.1130), CComplex(-2.0, 0.0), CComplex(-0.1226, 0.7449)};
    for (const CComplex& constant : constants) {
        const std::string name = std::to_string(constant.re) + " " + std::to_string(constant.im);
        // Each constant is drawn by the built-in Julia kind and, on the next line, by the formula
        // kind with the same equation, so both paths meet the same slow orbits.
        cases.push_back({"julia " + name, 1, 2.0, constant, {0, 0, 1.6}, screen, nullptr, nullptr});
        cases.push_back({"julia generic " + name, 3, 2.0, constant, {0, 0, 1.6}, screen, square, nullptr});
    }
    // Formulas with division by zero, overflow to infinity and NaN.
    const char* formulas[] = {
        "z = z/0",
        "z = z/(z-z) + c",
        "z = (z*z + c)/z",
        "z = z/c/c",
        "z = z*z*z*z*z*z*z*z*z*z*z*z*z*z*z*z + c",
        "z = (z*z*z*z*z*z*z*z*z*z*z*z + c)/(z*z*z*z*z*z*z*z*z*z*z*z*z*z - c)",
        "z = 1/(z*z*z*z*z*z*z*z*z*z*z*z*z*z*z*z*z*z*z*z - z*z*z*z*z*z*z*z*z*z*z*z*z*z*z*z*z*z*z*z)",
        "z = 2i*z + c - 1.5",
        "z = 2*3+4i",
        "c = z*z + c",
        "z = c",
        "z = z",
        "z = (z + c)*(z - c)",
        "z = c + z*z",
        "z = z*z + 0.3i",
        "z = z*z - 0.75",
    };
    for (const char* formula : formulas) {
        cases.push_back({std::string("mandelbrot ") + formula, 2, 2.0, {}, whole, screen, formula, nullptr});
        // The larger bound lets values grow further before the loop leaves, and changes the ending
        // of some formulas: "z = 2*3+4i" gives 6 + 4i, of magnitude about 7.2, which is past the
        // bound 2 above but within 100.
        cases.push_back({std::string("julia ") + formula, 3, 100.0, {0.3, -0.4}, whole, screen, formula, nullptr});
    }
    // Programs left by failed compiles, no program, and code the evaluator stops.
    for (const char* partial : {"z = ", "z = z * (c", "z = z * q", "z = c + (", "", "z = z + c)"}) {
        cases.push_back({std::string("partial ") + partial, 2, 2.0, {}, whole, screen, partial, nullptr});
        cases.push_back({std::string("partial julia ") + partial, 3, 2.0, {0.5, 0.5}, whole, screen, partial,
            nullptr});
    }
    cases.push_back({"nothing compiled", 2, 2.0, {}, whole, screen, nullptr, nullptr});
    cases.push_back({"nothing compiled, negative bound", 3, -1.0, {}, whole, screen, nullptr, nullptr});
    cases.push_back({"stack bottom left by an earlier run", 2, 1.0, {}, whole, screen, square,
        [](CExpressionEngine& e) {
            // Runs the formula once before the picture so that the stack holds a result. With z =
            // 1.25 - 0.5i and c = 0.5 + 0.25i, z * z + c is 1.8125 - i.
            e.SetVariable(0, VAL_COMPLEX, CComplex(1.25, -0.5));
            e.SetVariable(1, VAL_COMPLEX, CComplex(0.5, 0.25));
            e.Reset();
            e.Evaluate();
            // Drops the program but leaves the stack alone, so the picture starts with no code and
            // that old value at the bottom.
            e.m_CodeCount = 0;
        }});
    // This case and the next two overwrite one int of the compiled program, where a push takes two
    // ints, opcode then cell, and an operator one. Indexes 0 and 4 fall on opcodes and 3 on a cell
    // number, so the cases depend on the layout Compile gives `square`; if that changes, the
    // indexes must follow.
    cases.push_back({"operator on an empty stack", 2, 2.0, {}, whole, screen, square,
        [](CExpressionEngine& e) { e.m_Code[0] = OPC_MUL; }});
    cases.push_back({"unknown opcode midway", 3, 2.0, {0.2, 0.1}, whole, screen, square,
        [](CExpressionEngine& e) { e.m_Code[4] = 99; }});
    cases.push_back({"operand cell out of range", 2, 2.0, {}, whole, screen, square,
        [](CExpressionEngine& e) { e.m_Code[3] = 60; }});
    cases.push_back({"no-operations and another variable", 2, 2.0, {}, whole, screen, nullptr,
        [](CExpressionEngine& e) {
            e.SetVariable(5, VAL_REAL, CComplex(-0.5, 0.0));
            // Hand-written code for z = z * z + v5 + c, with variable 5 set to -0.5 above and
            // no-operations mixed in. The push after the assignment leaves c on top of the stack
            // instead of the assigned value.
            const int code[] = {OPC_NOP, OPC_PUSHVAR, 0, OPC_EMPTY, OPC_PUSHVAR, 0, OPC_PUSHVAR, 0, OPC_MUL,
                OPC_PUSHVAR, 5, OPC_ADD, OPC_PUSHVAR, 1, OPC_ADD, OPC_ASSIGN, OPC_PUSHVAR, 1};
            std::memcpy(e.m_Code, code, sizeof code);
            // m_CodeCount is in ints, not bytes: 18 here.
            e.m_CodeCount = static_cast<int>(sizeof code / sizeof code[0]);
        }});
    // A NaN divisor gives 0 + 0i, not NaN: the literal 7 made infinite.
    cases.push_back({"division by NaN", 2, 2.0, {}, whole, screen, "z = z*z + c + c/(z*7*0)",
        [](CExpressionEngine& e) { e.m_Operands[CExpressionEngine::MAX_VARIABLES].value = CComplex(INF, 0.0); }});
    // Kinds outside 0 to 3. Whatever the plain loop makes of them, the fast renderer must make the
    // same.
    cases.push_back({"kind 5", 5, 2.0, {}, whole, screen, square, nullptr});
    cases.push_back({"kind -1", -1, 2.0, {}, whole, screen, nullptr, nullptr});
    return cases;
}

// Draws each case with both renderers and compares the results. `threads` goes to the fast
// renderer alone; the reference is the same for any value.
void CompareWithPlain(int threads)
{
    for (const PictureCase& c : Pictures()) {
        SCOPED_TRACE(c.name + ", threads " + std::to_string(threads));
        const PictureGrid extent = ScreenPictureGrid(c.viewport, c.screen);
        ViewFractal plainFractal(c);
        PictureSink plain(0x010203, extent);
        RenderPicturePlain(PictureRequest{plainFractal, c.viewport, extent, ColorRule{0x010203}}, plain, plain);

        ViewFractal fastFractal(c);
        PictureSink fast(0x010203, extent);
        PictureRequest request{fastFractal, c.viewport, extent, ColorRule{0x010203}};
        request.options.threads = threads;
        RenderPicture(request, fast, fast);

        EXPECT_EQ(fast.events, plain.events);
        EXPECT_EQ(plain.outside, 0);
        EXPECT_EQ(fast.outside, 0);
        EXPECT_EQ(fast.outOfOrder, 0);
        // Equal pixels alone would not show a row drawn twice, or one that both sides missed and
        // left at the fill value.
        EXPECT_EQ(fast.set, plain.set);
        // The loop below indexes both arrays by the size of one, so a mismatch has to end the
        // function here.
        ASSERT_EQ(fast.pixels.size(), plain.pixels.size());
        int differing = 0;
        for (size_t i = 0; i < plain.pixels.size(); ++i) {
            // The increment runs for each differing pixel but for no equal one, so the total is
            // complete while just the first three are printed.
            if (fast.pixels[i] != plain.pixels[i] && differing++ < 3) {
                ADD_FAILURE() << "pixel " << i % extent.columns << ", " << i / extent.columns << ": fast "
                              << fast.pixels[i] << ", plain " << plain.pixels[i];
            }
        }
        EXPECT_EQ(differing, 0);
        ExpectSameEngineState(plainFractal.m_Engine, fastFractal.m_Engine);
    }
}

TEST(FastRendererTest, EveryPixelAsThePlainLoopOnOneThread)
{
    CompareWithPlain(1);
}

TEST(FastRendererTest, EveryPixelAsThePlainLoopOnSeveralThreads)
{
    CompareWithPlain(4);
    CompareWithPlain(0);
}

// The pictures above would pass with a renderer that draws nothing on both
// sides; make sure they show something.
TEST(FastRendererTest, ThePicturesHaveDetail)
{
    int withDetail = 0;
    const std::vector<PictureCase> cases = Pictures();
    for (const PictureCase& c : cases) {
        ViewFractal fractal(c);
        const PictureGrid extent = ScreenPictureGrid(c.viewport, c.screen);
        PictureSink sink(1, extent);
        RenderPicture(PictureRequest{fractal, c.viewport, extent, ColorRule{1}}, sink, sink);
        std::vector<bool> seen(256, false);
        int distinct = 0;
        // Values from 256 up would index past `seen`. The fill value of an unwritten pixel is
        // among them, so it does not count as detail.
        for (uint32_t p : sink.pixels)
            if (p < 256 && !seen[p]) {
                seen[p] = true;
                ++distinct;
            }
        if (distinct >= 5)
            ++withDetail;
    }
    // Many cases are flat by design, such as failed compiles, hence a third and not the whole
    // table. With its 102 cases the limit is 34, so at least 35 must show five colours or more.
    EXPECT_GT(withDetail, static_cast<int>(cases.size()) / 3);
}

// The sink gets every row once, whole, from the top down, and the observer
// hears of each after the sink has it.
TEST(FastRendererTest, RowsGoToTheSinkInOrder)
{
    struct RowSink : IRowSink, IRenderObserver {
        void TakeRow(int row, const int*, int count) override
        {
            rows.push_back(row);
            width = count;
        }
        void BeginPicture(int count) override { begun = count; }
        void RowDone(int row) override { done.push_back(row); }
        // -1 tells a BeginPicture that was not called from one that announced 0 rows.
        int begun = -1;
        int width = 0;
        std::vector<int> rows;
        std::vector<int> done;
    };
    for (int threads : {1, 4}) {
        RowSink sink;
        PictureCase c{"", 0, 2.0, {}, {0, 0, 2.0}, {40, 30}, nullptr, nullptr};
        ViewFractal fractal(c);
        PictureRequest request{fractal, c.viewport, ScreenPictureGrid(c.viewport, c.screen), ColorRule{0x1F0000}};
        request.options.threads = threads;
        EXPECT_EQ(RenderPicture(request, sink, sink), RenderOutcome::Complete);
        EXPECT_EQ(sink.width, 40);
        EXPECT_EQ(sink.begun, request.grid.rows);
        ASSERT_EQ(sink.rows.size(), static_cast<size_t>(request.grid.rows));
        for (size_t r = 0; r < sink.rows.size(); ++r)
            EXPECT_EQ(sink.rows[r], static_cast<int>(r));
        // Compares the two lists as a whole: same rows, same order. That a row is taken before it
        // is announced is checked by PictureSink::RowDone.
        EXPECT_EQ(sink.done, sink.rows);
    }
}

// Pictures drawn at the same time from different threads share the pool:
// whichever does not get it draws on its own thread, with the same pixels.
TEST(FastRendererTest, PicturesAtTheSameTimeFromTwoThreads)
{
    PictureCase c{"", 1, 2.0, {-0.8, 0.156}, {0, 0, 1.6}, {90, 70}, nullptr, nullptr};
    const PictureGrid extent = ScreenPictureGrid(c.viewport, c.screen);
    ViewFractal plainFractal(c);
    PictureSink plain(1, extent);
    RenderPicturePlain(PictureRequest{plainFractal, c.viewport, extent, ColorRule{1}}, plain, plain);

    std::vector<std::unique_ptr<PictureSink>> sinks;
    std::vector<std::thread> threads;
    // The sinks exist before the first thread starts, so the vector does not grow while threads
    // read from it.
    for (int t = 0; t < 4; ++t)
        sinks.emplace_back(new PictureSink(1, extent));
    for (int t = 0; t < 4; ++t) {
        // `t` is captured by value because the loop goes on changing it. Each thread has its own
        // fractal, since drawing writes to the engine, and its own sink; the case and the grid are
        // shared but just read.
        threads.emplace_back([&, t] {
            ViewFractal fractal(c);
            PictureSink& sink = *sinks[static_cast<size_t>(t)];
            for (int repeat = 0; repeat < 5; ++repeat) {
                // The sink is used five times over; without this, row 0 of the next picture would
                // count as out of order.
                sink.lastRow = -1;
                RenderPicture(PictureRequest{fractal, c.viewport, extent, ColorRule{1}}, sink, sink);
            }
        });
    }
    // Joining comes before the comparison so that the pixels are no longer being written, and
    // because destroying a joinable std::thread ends the program.
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& sink : sinks)
        EXPECT_EQ(sink->pixels, plain.pixels);
}

// A sink that gives up midway: its exception reaches the caller, and no
// worker thread is left running (which would end the program).
TEST(FastRendererTest, AThrowingSinkStopsThePicture)
{
    struct ThrowingSink : IRowSink {
        void TakeRow(int row, const int*, int) override
        {
            if (row == 5)
                throw std::runtime_error("disk full");
            // Reached just for rows taken in full: rows 0 to 4 make 5, and the throwing row is not
            // counted.
            ++rows;
        }
        int rows = 0;
    };
    for (int threads : {1, 4}) {
        ThrowingSink sink;
        // Large enough that plenty of rows are still to be drawn when row 5 throws, so the workers
        // have to be stopped in the middle of their work.
        PictureCase c{"", 0, 2.0, {}, {0, 0, 2.0}, {200, 200}, nullptr, nullptr};
        ViewFractal fractal(c);
        PictureRequest request{fractal, c.viewport, ScreenPictureGrid(c.viewport, c.screen), ColorRule{1}};
        request.options.threads = threads;
        IRenderObserver unwatched;
        EXPECT_THROW(RenderPicture(request, sink, unwatched), std::runtime_error);
        EXPECT_EQ(sink.rows, 5);
    }
}

} // namespace

namespace {

// The renderers the request can choose, each held to the same rules.
struct RendererCase {
    // Becomes the end of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    bool fast;
    int threads;
};

const RendererCase RENDERER_CASES[] = {{"Plain", false, 1}, {"FastOneThread", true, 1}, {"FastFourThreads", true, 4}};

class RequestTest : public ::testing::TestWithParam<RendererCase> {
protected:
    // Builds a request for the renderer under test. The iteration limit stays as the constructor
    // set it, so a limit meant to come from the fractal has to be set before this call.
    PictureRequest Request(CFractal& fractal, const Viewport& viewport, const PictureGrid& grid) const
    {
        PictureRequest request(fractal, viewport, grid, ColorRule{1});
        request.options.fast = GetParam().fast;
        request.options.threads = GetParam().threads;
        return request;
    }
};

// Counts every row and every call of the observer; asks to stop once
// `stopAfter` rows are done.
struct CountingObserver : IRowSink, IRenderObserver {
    void TakeRow(int row, const int*, int) override { taken.push_back(row); }
    void BeginPicture(int) override { ++begun; }
    void RowDone(int) override { ++done; }
    bool ShouldStop() override { return done >= stopAfter; }
    void EndPicture() override { ++ended; }
    // More rows than any picture here has, so a test that does not set it is never stopped.
    int stopAfter = 1 << 30;
    int begun = 0;
    std::atomic<int> done = 0;  // ShouldStop reads it on the workers
    int ended = 0;
    std::vector<int> taken;
};

TEST_P(RequestTest, TheObserverStopsThePictureBetweenRows)
{
    PictureCase c{"", 0, 2.0, {}, {0, 0, 2.0}, {60, 40}, nullptr, nullptr};
    ViewFractal fractal(c);
    CountingObserver observer;
    observer.stopAfter = 3;
    EXPECT_EQ(RenderPicture(Request(fractal, c.viewport, ScreenPictureGrid(c.viewport, c.screen)), observer, observer),
              RenderOutcome::Stopped);
    // ShouldStop turns true once rows 0, 1 and 2 are done. No further row may reach the sink after
    // that, even if a worker has already computed it.
    EXPECT_EQ(observer.taken, std::vector<int>({0, 1, 2}));
    EXPECT_EQ(observer.begun, 1);
    // A stopped picture is still closed with EndPicture, once.
    EXPECT_EQ(observer.ended, 1);
}

TEST_P(RequestTest, AnIterationLimitOutOfRangeIsRefused)
{
    PictureCase c{"", 0, 2.0, {}, {0, 0, 2.0}, {60, 40}, nullptr, nullptr};
    ViewFractal fractal(c);
    // One step outside either end of the range 1 to MAX_ITERATION_LIMIT, and the extremes of int.
    for (int limit : {0, -1, MAX_ITERATION_LIMIT + 1, std::numeric_limits<int>::min(),
             std::numeric_limits<int>::max()}) {
        PictureRequest request = Request(fractal, c.viewport, ScreenPictureGrid(c.viewport, c.screen));
        request.iterationLimit = limit;
        CountingObserver observer;
        EXPECT_EQ(RenderPicture(request, observer, observer), RenderOutcome::Refused) << limit;
        EXPECT_TRUE(observer.taken.empty());
        // Refusal has to come before BeginPicture, so that an observer sees nothing of the
        // picture.
        EXPECT_EQ(observer.begun, 0);
    }
}

// Any limit in range: the request's, which is the iterator's own unless
// the caller sets another, gives every pixel its count under that limit,
// at the set's edge where the counts reach it, for every kind.
TEST_P(RequestTest, EveryIterationLimitInRangeIsDrawnWithIt)
{
    struct CountSink : IRowSink {
        // -2 is neither a count nor the -1 of a point that does not escape, so a pixel left
        // unwritten fails the comparison.
        explicit CountSink(const PictureGrid& grid)
            : columns(grid.columns), counts(static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows), -2)
        {
        }
        void TakeRow(int row, const int* rowCounts, int count) override
        {
            for (int k = 0; k < count; ++k)
                counts[static_cast<size_t>(row * columns + k)] = rowCounts[k];
        }
        int columns;
        std::vector<int> counts;
    };
    const PictureCase cases[] = {
        {"", 0, 2.0, {}, {}, {19, 11}, nullptr, nullptr},
        {"", 1, 2.0, {0.25, 0.0}, {}, {19, 11}, nullptr, nullptr},
        {"", 2, 2.0, {}, {}, {19, 11}, "z = z * z + c * 1", nullptr},
        {"", 3, 2.0, {0.25, 0.0}, {}, {19, 11}, "z = z * z + c", nullptr},
    };
    // Each case is copied because the loop fills in its viewport for every limit.
    for (PictureCase c : cases) {
        for (int limit : {1, 2, 33, 97, 199, 200, 201, 1000, 5000}) {
            SCOPED_TRACE("kind " + std::to_string(c.kind) + " limit " + std::to_string(limit));
            // Beside a parabolic point, where the counts reach the limit:
            // c = 1/4 + e, some pi / sqrt(e) steps, for the Mandelbrot
            // kinds, and z = 1/2 + e, some 1 / e, for the Julia set of c = 1/4.
            const bool julia = c.kind % 2 == 1;
            // With limit 1000, a Mandelbrot kind gets e = 0.00314159 squared, about 9.87e-6, and
            // pi / sqrt(e) is 1000 steps again; a Julia kind gets e = 0.001 and 1 / e = 1000.
            const double e = julia ? 1.0 / limit : (3.14159 / limit) * (3.14159 / limit);
            // Below 10 the formula gives no close-up: limit 1 would put e near 9.87, far outside
            // the set, so the whole set is viewed instead. Otherwise the view is centred e from
            // the point and has size e, which brings in pixels closer to the point that need more
            // steps.
            c.viewport = limit < 10 ? Viewport{0.0, 0.0, 2.0} : Viewport{(julia ? 0.5 : 0.25) + e, 0.0, e};
            const PictureGrid grid = ScreenPictureGrid(c.viewport, c.screen);
            ViewFractal fractal(c);
            ViewFractal reference(c);
            CountSink sink(grid);
            IRenderObserver unwatched;
            // Set on the iterator or on the request alone.
            const bool onTheIterator = limit % 2 == 1;
            // Odd limits go on the iterator before the request is made, and the request must pick
            // them up; even ones are set on the finished request and must win over the iterator's
            // own.
            if (onTheIterator)
                fractal.SetIterationLimit(limit);
            PictureRequest request = Request(fractal, c.viewport, grid);
            if (!onTheIterator)
                request.iterationLimit = limit;
            EXPECT_EQ(request.iterationLimit, limit);
            ASSERT_EQ(RenderPicture(request, sink, unwatched), RenderOutcome::Complete);
            int most = -1;
            bool never = false;
            // x starts again at the left edge for each row while y moves on once a row, so the
            // reference visits the renderer's points in the same order.
            GridWalk y(grid.top, grid.dy, grid.steps);
            for (int row = 0; row < grid.rows; ++row, y.Next()) {
                GridWalk x(grid.left, grid.dx, grid.steps);
                for (int column = 0; column < grid.columns; ++column, x.Next()) {
                    // The limit is passed in directly, so the reference does not depend on where
                    // the tested fractal got its own.
                    const int expected = reference.Iterate(CComplex(x.Value(), y.Value()), limit);
                    ASSERT_EQ(sink.counts[static_cast<size_t>(row * grid.columns + column)], expected)
                        << column << ", " << row;
                    most = expected > most ? expected : most;
                    never |= expected == -1;
                }
            }
            // Points that take every step, and others that escape near
            // the limit's last ones.
            EXPECT_TRUE(never);
            // Points that do not escape count as -1 and do not raise `most`. In whole numbers,
            // limit 1000 asks for a count of at least 999 * 3 / 4 = 749, while limits 1 and 2 ask
            // for 0.
            EXPECT_GE(most, (limit - 1) * 3 / 4);
        }
    }
}

// A grid the caller makes, not the screen's: its columns and rows, column k
// at its left edge plus k additions of dx, row k likewise from its top.
TEST_P(RequestTest, AGridOfTheCallersOwnIsDrawnAsItSays)
{
    for (int kind : {0, 3}) {
        PictureCase c{"", kind, 2.0, {-0.8, 0.156}, {-0.5, 0.25, 1.5}, {}, "z = z * z + c", nullptr};
        // The steps differ between the axes, so mixing them up would show: x runs from -2.0 to
        // about 1.72 in 13 columns, y from -1.25 to about -1.034 in 9 rows. The case's empty
        // screen is not used.
        PictureGrid grid;
        grid.columns = 13;
        grid.rows = 9;
        grid.dx = 0.31;
        grid.dy = 0.027;
        grid.left = c.viewport.x - c.viewport.size;
        grid.top = c.viewport.y - c.viewport.size;
        ViewFractal fractal(c);
        PictureSink sink(1, grid);
        EXPECT_EQ(RenderPicture(Request(fractal, c.viewport, grid), sink, sink), RenderOutcome::Complete);
        ViewFractal reference(c);
        double y = c.viewport.y - c.viewport.size;
        // Coordinates are found by repeated addition, as the grid defines them; k * dx can round
        // differently and change a count.
        for (int row = 0; row < grid.rows; ++row, y += grid.dy) {
            double x = c.viewport.x - c.viewport.size;
            for (int column = 0; column < grid.columns; ++column, x += grid.dx)
                ASSERT_EQ(sink.pixels[static_cast<size_t>(row * grid.columns + column)],
                          ColorForCount(reference.Iterate(CComplex(x, y)), 1))
                    << "kind " << kind << " at " << column << ", " << row;
        }
        // Also shows that each announced row had been taken, since PictureSink would have logged
        // it here otherwise.
        EXPECT_EQ(sink.events, std::vector<std::string>({"begin 9", "end"}));
    }
}

// Names each run after its renderer, so a failure reads as RequestTest with the test's name
// followed by, for example, FastOneThread.
INSTANTIATE_TEST_SUITE_P(Renderers, RequestTest, ::testing::ValuesIn(RENDERER_CASES),
                         [](const ::testing::TestParamInfo<RendererCase>& info) { return info.param.name; });

} // namespace
