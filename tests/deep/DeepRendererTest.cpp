/*
 * Holds the deep renderer to a plain loop in MPFR, pixel by pixel, and then checks which views and
 * formulas it takes, how it stops, what it reports and what it refuses. The usual path is a
 * DeepCase that configures a CFractal, DeepRequest that turns both into a request, a render call
 * that fills a CCountsSink, and checks on the counts and the rows taken. The request refers to its
 * fractal, so the fractal must outlive it. Observers feed stops into a picture and record its
 * blocks and stages; questions and blocks may come from several threads at once, hence the atomics
 * and the thread-local licence.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <iostream>
#include <string>

#include "deep/DeepRender.h"
#include "DeepTestSupport.h"
#include "render/Renderer.h"

namespace {

// The counts of the plain loop in arbitrary precision against the deep
// renderer's, in every number type for the differences that holds the
// view's.
void ExpectMatchesPlainLoop(const DeepCase& test, const DeepOptions& options)
{
    CFractal fractal;
    ConfigureKind(fractal, test);
    const PictureRequest request = DeepRequest(fractal, test);
    // The sink starts with -2 in every pixel, so a pixel that no row delivers keeps a value of its
    // own instead of passing for a count of 0.
    CCountsSink sink(test.view.columns, test.view.rows);
    IRenderObserver observer;
    // A fatal failure here leaves only this helper, not the test that called it: the caller's loop
    // goes on to its next case.
    ASSERT_EQ(RenderDeep(request, sink, observer, options), RenderOutcome::Complete) << test.name;
    // The precision grows with the depth: a size of 1e-20 has the MPFR exponent -66 and gives 160
    // + 66 + 12 = 238 bits, and 1e-300 gives 160 + 996 + 12 = 1168.
    const std::vector<int> plain = MpfrPlainCounts(test.view, PlainPrecision(test.view));
    int differences = 0;
    int escaped = 0;
    std::string listed;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // A count of 0 or more is a point that escaped; a negative one is a point that stayed.
        escaped += plain[i] >= 0;
        if (plain[i] != sink.counts[i]) {
            ++differences;
            // The counts lie row by row, so the index splits into column and row: in a picture 16
            // wide, i = 37 is column 37 % 16 = 5 of row 37 / 16 = 2.
            listed += " (" + std::to_string(i % test.view.columns) + ", " + std::to_string(i / test.view.columns)
                    + "): plain " + std::to_string(plain[i]) + ", deep " + std::to_string(sink.counts[i]) + ";";
        }
    }
    // Differences are printed even when the case allows them, so that a passing run still shows
    // which pixels they are.
    if (differences > 0)
        std::cout << test.name << ": " << differences << " of " << plain.size() << " differ:" << listed << '\n';
    EXPECT_LE(differences, test.allowedDifferences) << test.name << ":" << listed;
    // A view whose every point stays or escapes at once shows nothing.
    EXPECT_GT(escaped, 0) << test.name;
}

// Small pictures of a few thousand steps, for every build.
const DeepCase SMALL_CASES[] = {
    {"mandelbrot at i, 1e-20", 0, {"0", "1", "1e-20", 16, 9, 3000}},
    {"mandelbrot at i, 1e-300", 0, {"0", "1", "1e-300", 16, 9, 3000}},
    {"mandelbrot off i, 1e-40", 0, {"-0.0000000000000000000000000000000000000003", "1.0000000000000000000000000000000000000002",
        "1e-40", 16, 9, 3000}},
    // Near a tiny copy of the set, where pixels' orbits pass by 0 far from
    // the reference's: without rebasing, a glitch.
    {"mandelbrot in the seahorse valley, 1e-22", 0, {"-0.743643887037158704752191506114774",
        "0.131825904205311970493132056385139", "1e-22", 16, 9, 15000}, 1},
    {"generic z*z+c at i, 1e-30", 2, {"0", "1", "1e-30", 16, 9, 3000}},
    {"julia of i at i, 1e-20", 1, {"0", "1", "1e-20", 16, 9, 3000, true, 0.0, 1.0}},
    {"julia of i at i, 1e-300", 1, {"0", "1", "1e-300", 16, 9, 3000, true, 0.0, 1.0}},
    {"generic julia of i at i, 1e-25", 3, {"0", "1", "1e-25", 16, 9, 3000, true, 0.0, 1.0}},
    {"mandelbrot at -0.75 + 0.1i (outside), 1e-18", 0, {"-0.75", "0.1", "1e-18", 16, 9, 2000}},
};

TEST(DeepRenderer, EqualsThePlainLoopInArbitraryPrecision)
{
    for (const DeepCase& test : SMALL_CASES)
        ExpectMatchesPlainLoop(test, DeepOptions());
}

TEST(DeepRenderer, EqualsThePlainLoopWithLongDoubleDifferencesWithAndWithoutTheTable)
{
    for (const bool table : {false, true}) {
        DeepOptions options;
        // Setting the type has a purpose only with the automatic choice off; the two lines belong
        // together wherever a test forces a type.
        options.chooseType = false;
        // Every small case runs here, the 1e-300 ones too: where long double is the 80-bit x87
        // type, even a squared difference near 1e-600 is far above its smallest normal number,
        // about 3.4e-4932.
        options.type = DeltaType::LongDouble;
        options.approximation = table;
        for (const DeepCase& test : SMALL_CASES)
            ExpectMatchesPlainLoop(test, options);
    }
}

TEST(DeepRenderer, EqualsThePlainLoopWithDoubleDifferencesWithAndWithoutTheTable)
{
    for (const bool table : {false, true}) {
        DeepOptions options;
        options.chooseType = false;
        options.type = DeltaType::Double;
        options.approximation = table;
        // The 1e-300 views are left out because a double cannot carry them: 16 columns over 2e-300
        // make a step of 1.25e-301, whose square underflows to 0. The filter compares the size's
        // text, so a new case as deep but written otherwise, such as 1e-301, would need a
        // condition of its own.
        for (const DeepCase& test : SMALL_CASES)
            if (test.view.size != std::string("1e-300"))
                ExpectMatchesPlainLoop(test, options);
    }
}

TEST(DeepRenderer, EqualsThePlainLoopWithoutTheTable)
{
    DeepOptions options;
    options.approximation = false;
    for (const DeepCase& test : SMALL_CASES)
        ExpectMatchesPlainLoop(test, options);
}

TEST(DeepRenderer, EqualsThePlainLoopWithExtendedExponentDifferences)
{
    // FloatExp keeps its exponent apart from the mantissa, so no case has to be left out for its
    // depth, unlike with double.
    DeepOptions options;
    options.chooseType = false;
    options.type = DeltaType::FloatExp;
    for (const DeepCase& test : SMALL_CASES)
        ExpectMatchesPlainLoop(test, options);
}

TEST(DeepRenderer, TakesTheWidestHardwareTypeThatHoldsTheStep)
{
    // Where long double has no more digits than double, as with MSVC, it gains nothing, and the
    // expected hardware type is double.
    const bool wide = std::numeric_limits<long double>::digits > std::numeric_limits<double>::digits;
    const DeltaType near = wide ? DeltaType::LongDouble : DeltaType::Double;
    EXPECT_EQ(DeltaTypeForStep(-60), near);
    EXPECT_EQ(DeltaTypeForStep(-900), near);
    // A double's normal numbers reach down to 2^-1022, yet at a step of 2^-1000 double is already
    // passed over, which leaves room below the step. The next values do the same for long double:
    // -3400 lies well within the x87 range, which ends near 2^-16382, and -17000 lies beyond it.
    EXPECT_EQ(DeltaTypeForStep(-1000), wide ? DeltaType::LongDouble : DeltaType::FloatExp);
    EXPECT_EQ(DeltaTypeForStep(-3400), wide ? DeltaType::LongDouble : DeltaType::FloatExp);
    EXPECT_EQ(DeltaTypeForStep(-17000), DeltaType::FloatExp);
    EXPECT_EQ(DeltaTypeForStep(-200000), DeltaType::FloatExp);
}

TEST(DeepRenderer, CoversTheSquareFormulaOnly)
{
    struct Formula {
        int kind;
        const char* text;
        bool covered;
    };
    // For the generic kinds 2 and 3 the wording decides, not the value: spaces do not matter, but
    // c + z * z and a trailing + 0 are refused although they compute the same. Kinds 0 and 1 never
    // look at the text.
    const Formula formulas[] = {
        {0, "z = z * z * z + c", true},  // the kind's own step, whatever the formula
        {1, "", true},
        {2, "z = z * z + c", true},
        {2, "z=z*z+c", true},
        {3, "  z = z*z + c ", true},
        {2, "z = z * z * z + c", false},
        {2, "z = c + z * z", false},
        {2, "z = z * z + c + 0", false},
        {3, "z = (z * z + c) / (z - c)", false},
    };
    for (const Formula& formula : formulas) {
        CFractal fractal;
        // ConfigureKind would give every generic kind z = z * z + c, so the steps are done by hand
        // here, with the variables defined before the formula that uses them is compiled.
        DefineIteratorVariables(fractal.m_Engine);
        fractal.SetType(formula.kind);
        fractal.m_CompiledFunction = formula.text;
        fractal.m_CompileResult = fractal.m_Engine.Compile(formula.text);
        EXPECT_EQ(DeepCoversFractal(fractal), formula.covered) << formula.kind << " " << formula.text;
    }
    CFractal failed;
    DefineIteratorVariables(failed.m_Engine);
    failed.SetType(2);
    failed.m_CompiledFunction = "z = z * z + c";
    // The text is one that is covered, so only the compile result, anything but ERR_NONE, can
    // cause the refusal.
    failed.m_CompileResult = ERR_NONE + 1;
    EXPECT_FALSE(DeepCoversFractal(failed));
    CFractal outside;
    outside.SetType(7);
    EXPECT_FALSE(DeepCoversFractal(outside));
}

// Views the double resolves are the double renderer's with deep zoom on:
// the same counts as with it off, byte for byte.
TEST(DeepRender, ViewsAboveTheLineAreTheDoublesOwn)
{
    struct View {
        int kind;
        Viewport viewport;
    };
    const View views[] = {
        {0, {-0.5, 0.0, 1.5}},
        {1, {0.0, 0.0, 1.5}},
        {0, {-0.743643887037151, 0.131825904205330, 1e-8}},
        {2, {0.0, 1.0, 1e-9}},
    };
    for (const View& view : views) {
        CFractal fractal;
        // ConfigureKind takes only the kind, the bound and the constant from this case; the texts
        // stay empty because the view drawn is the Viewport's.
        DeepCase test{"", view.kind, {"", "", "", 64, 36, 200, IsJuliaKind(view.kind), -0.4, 0.6}};
        ConfigureKind(fractal, test);
        const PictureGrid grid = ScreenPictureGrid(view.viewport, ScreenMetrics{64, 36});
        PictureRequest request(fractal, view.viewport, grid, ColorRule{});
        CCountsSink off(grid.columns, grid.rows);
        CCountsSink on(grid.columns, grid.rows);
        IRenderObserver observer;
        RenderAnyDepth(request, off, observer);
        // The same request draws both pictures and only this flag changes between them. The
        // smallest view, 1e-9 over at most 32 pixels to a half, has a step of about 3e-11 or more,
        // far above the line at 2^-52, about 2.2e-16.
        request.deepZoom = true;
        EXPECT_EQ(ChooseRenderer(request), RendererChoice::Doubles);
        RenderAnyDepth(request, on, observer);
        // The sizes must agree before memcmp runs, since it reads as many bytes from both.
        ASSERT_EQ(on.counts.size(), off.counts.size());
        EXPECT_EQ(std::memcmp(on.counts.data(), off.counts.data(), on.counts.size() * sizeof(int)), 0);
    }
}

TEST(DeepRender, ViewsBelowTheLineGoDeepWhereCovered)
{
    for (const int kind : {0, 1, 2, 3}) {
        CFractal fractal;
        DeepCase test{"", kind, {"0", "1", "1e-20", 16, 9, 500, IsJuliaKind(kind), 0.0, 1.0}};
        ConfigureKind(fractal, test);
        // The step is 2e-20 / 16 = 1.25e-21, below 2^-52, so a double cannot tell neighbouring
        // columns apart around i.
        PictureRequest request = DeepRequest(fractal, test);
        EXPECT_EQ(ChooseRenderer(request), RendererChoice::Deep) << kind;
        request.deepZoom = false;
        EXPECT_EQ(ChooseRenderer(request), RendererChoice::Doubles) << kind;
        request.deepZoom = true;
        // Only the generic kinds depend on the formula. The request sees the new one without being
        // rebuilt, because it refers to the fractal.
        if (IsGenericKind(kind)) {
            fractal.m_CompiledFunction = "z = z * z * z + c";
            fractal.m_CompileResult = fractal.m_Engine.Compile("z = z * z * z + c");
            EXPECT_EQ(ChooseRenderer(request), RendererChoice::DoublesNotCovered) << kind;
        }
    }
    // 1e-1000 is 0 as a double: only the exact text says there is a view.
    CFractal fractal;
    DeepCase deepest{"", 0, {"0", "1", "1e-1000", 16, 9, 500}};
    ConfigureKind(fractal, deepest);
    PictureRequest request = DeepRequest(fractal, deepest);
    EXPECT_EQ(ChooseRenderer(request), RendererChoice::Deep);
    // Without the text only the Viewport's size is left, which is 0 and pictures nothing, and such
    // a view stays with the doubles.
    request.exact.size.clear();
    EXPECT_EQ(ChooseRenderer(request), RendererChoice::Doubles);
}

// What a thread's last answer of ShouldStop allows: one block, when it said
// go on, and of this watch's picture only.
struct Licence {
    const void* owner = nullptr;
    bool granted = false;
};
// One for each thread: an answer given to one worker must not license a block on another.
thread_local Licence t_Licence;

// Stops the picture once `stopAfter` rows are taken; counts the blocks
// that began without a go-on answer just before them on their own thread.
class CStopWatch : public CCountsSink, public IRenderObserver {
public:
    CStopWatch(int columns, int rows, int stopAfter) : CCountsSink(columns, rows), m_StopAfter(stopAfter)
    {
        // With no rows to wait for, TakeRow would never set the stop, so it has to stand before
        // the picture begins.
        stop = stopAfter == 0;
    }
    void TakeRow(int row, const int* values, int columns) override
    {
        // The base class records the row first, so the size below counts this one: with stopAfter
        // 2 the stop is set during the second call.
        CCountsSink::TakeRow(row, values, columns);
        if (static_cast<int>(rowsTaken.size()) >= m_StopAfter)
            stop = true;
    }
    bool ShouldStop() override
    {
        // Read once, so that the answer and the licence agree even if another thread sets the stop
        // in between.
        const bool bStop = stop.load();
        t_Licence = Licence{this, !bStop};
        return bStop;
    }
    void BlockBegun(int) override
    {
        if (t_Licence.owner != this || !t_Licence.granted)
            ++unlicensed;
        // The licence is spent by the block: a second block on this thread without a new question
        // counts as unlicensed.
        t_Licence.granted = false;
        ++blocks;
    }
    void EndPicture() override { ++ended; }

    int m_StopAfter;
    // These three are atomic because workers touch them while rows are being taken. rowsTaken and
    // ended are plain, so TakeRow and EndPicture must not be called concurrently.
    std::atomic<bool> stop{false};
    std::atomic<int> unlicensed{0};
    std::atomic<int> blocks{0};
    int ended = 0;
};

TEST(DeepRenderer, BeginsNoBlockOnceStopped)
{
    // Wide enough for many pieces a row, slow enough a piece that the
    // stop comes while work remains.
    const DeepCase test{"", 0, {"0", "1", "1e-30", 256, 64, 4000}};
    // The bound on blocks at the end allows 8 to a row: for 2 rows and 4 threads it is (2 + 16 +
    // 1) * 8 = 152, against 512 for all 64 rows.
    for (const int stopAfter : {0, 2, 5}) {
        for (const int threads : {1, 4}) {
            CFractal fractal;
            ConfigureKind(fractal, test);
            PictureRequest request = DeepRequest(fractal, test);
            request.options.threads = threads;
            CStopWatch watch(test.view.columns, test.view.rows, stopAfter);
            EXPECT_EQ(RenderDeep(request, watch, watch), RenderOutcome::Stopped);
            EXPECT_EQ(watch.unlicensed.load(), 0) << stopAfter << " " << threads;
            // Exact, not a bound: rows that were finished but not yet handed over when the stop
            // came must stay behind.
            EXPECT_EQ(static_cast<int>(watch.rowsTaken.size()), stopAfter);
            // The end is told once for a stopped picture too, even if no row was taken.
            EXPECT_EQ(watch.ended, 1);
            // The rows taken and the ring of rows after them, no more.
            EXPECT_LE(watch.blocks.load(), (stopAfter + 4 * threads + 1) * 8) << stopAfter << " " << threads;
        }
    }
}

// Tells the stages as they come.
class CStageLog : public IRenderObserver {
public:
    void Stage(RenderStage stage, long long done, long long total) override
    {
        // There is no lock here, so the stages must be told one at a time.
        stages.push_back({stage, done, total});
    }
    struct Entry {
        RenderStage stage;
        long long done;
        long long total;
    };
    std::vector<Entry> stages;
};

// Says stop at its `limit`-th question, which the deep renderer also asks
// between the pixels of a piece: the stop falls inside one.
class CStopAtQuestion : public IRenderObserver {
public:
    explicit CStopAtQuestion(int limit) : m_Limit(limit) {}
    // The atomic increment gives each question its own number, whichever thread asks. With >= the
    // answer remains stop from the limit on, so no thread is told to go on after it.
    bool ShouldStop() override { return ++m_Questions >= m_Limit; }

private:
    const int m_Limit;
    std::atomic<int> m_Questions{0};
};

TEST(DeepRenderer, HandsOverNoRowThatAStopCutShort)
{
    const DeepCase test{"", 0, {"0", "1", "1e-30", 256, 8, 4000}};
    CFractal fractal;
    ConfigureKind(fractal, test);
    PictureRequest request = DeepRequest(fractal, test);
    request.options.threads = 4;
    CCountsSink whole(test.view.columns, test.view.rows);
    CStageLog quiet;
    ASSERT_EQ(RenderDeep(request, whole, quiet), RenderOutcome::Complete);
    // The limits move the stop from early to late in the picture, and the repeats vary how the
    // threads interleave. Each limit must stay below the number of questions a whole picture asks,
    // or the outcome would be Complete.
    for (const int limit : {20, 45, 300, 700, 1500}) {
        for (int repeat = 0; repeat < 4; ++repeat) {
            CCountsSink cut(test.view.columns, test.view.rows);
            CStopAtQuestion stop(limit);
            EXPECT_EQ(RenderDeep(request, cut, stop), RenderOutcome::Stopped) << limit;
            // Only rows handed over are compared, each with the same row of the whole picture; the
            // others still hold -2. Row 3, for example, starts at 3 * 256 = 768.
            for (const int row : cut.rowsTaken) {
                const auto first = static_cast<std::ptrdiff_t>(row) * test.view.columns;
                EXPECT_TRUE(std::equal(cut.counts.begin() + first, cut.counts.begin() + first + test.view.columns,
                    whole.counts.begin() + first))
                    << "row " << row << " after a stop at question " << limit;
            }
        }
    }
}

// Under an infinite bound no orbit escapes, and every difference grows
// until a double cannot hold it: each such pixel is drawn again in FloatExp
// (which overflows too, later), and the picture says how many there were.
TEST(DeepRenderer, TellsThePixelsDrawnAgainInAWiderType)
{
    // The orbit of i falls on the cycle -1 + i, -i, which repels: a difference grows about 2.4
    // times a step, since |4 * (-1 + i) * (-i)| is about 5.7 over two steps. From 2.5e-21 it
    // reaches the size of 1 in some 55 steps, and squaring then soon overflows, well within the
    // limit of 3000.
    DeepCase test{"unbounded", 0, {"0", "1", "1e-20", 8, 4, 3000}};
    test.view.bound = std::numeric_limits<double>::infinity();
    for (const DeltaType type : {DeltaType::Double, DeltaType::LongDouble}) {
        CFractal fractal;
        ConfigureKind(fractal, test);
        const PictureRequest request = DeepRequest(fractal, test);
        CCountsSink sink(8, 4);
        CStageLog log;
        DeepOptions options;
        options.chooseType = false;
        options.type = type;
        ASSERT_EQ(RenderDeep(request, sink, log, options), RenderOutcome::Complete);
        // Calling front or back on an empty vector is undefined, so this has to end the test.
        ASSERT_FALSE(log.stages.empty());
        EXPECT_EQ(log.stages.back().stage, RenderStage::Glitches);
        // The pixel at the centre is the reference itself.
        EXPECT_GE(log.stages.back().done, 31);
        // The last stage carries the pixels drawn again as done and the whole picture, 8 * 4 = 32,
        // as total. The centre's difference stays 0 and cannot overflow, so 31 is enough, and 32
        // is accepted as well.
        EXPECT_LE(log.stages.back().done, 32);
        EXPECT_EQ(log.stages.back().total, 32);
        EXPECT_EQ(sink.counts, MpfrPlainCounts(test.view, PlainPrecision(test.view)));
        EXPECT_EQ(log.stages.front().stage, RenderStage::Reference);
    }
    // A picture whose differences all fit has none.
    CFractal fractal;
    const DeepCase fits{"", 0, {"0", "1", "1e-20", 8, 4, 3000}};
    ConfigureKind(fractal, fits);
    const PictureRequest request = DeepRequest(fractal, fits);
    CCountsSink sink(8, 4);
    CStageLog log;
    ASSERT_EQ(RenderDeep(request, sink, log), RenderOutcome::Complete);
    ASSERT_FALSE(log.stages.empty());
    EXPECT_EQ(log.stages.back().stage, RenderStage::Glitches);
    // The stage is still told when there is nothing to draw again, with 0 as its count.
    EXPECT_EQ(log.stages.back().done, 0);
}

TEST(DeepRenderer, HandsTheRowsOverInOrderOnAnyThreads)
{
    const DeepCase test{"", 0, {"0", "1", "1e-25", 40, 30, 2000}};
    std::vector<int> first;
    for (const int threads : {1, 2, 7}) {
        CFractal fractal;
        ConfigureKind(fractal, test);
        PictureRequest request = DeepRequest(fractal, test);
        request.options.threads = threads;
        CCountsSink sink(test.view.columns, test.view.rows);
        IRenderObserver observer;
        ASSERT_EQ(RenderDeep(request, sink, observer), RenderOutcome::Complete);
        // Fatal, because the loop below indexes rowsTaken by row.
        ASSERT_EQ(static_cast<int>(sink.rowsTaken.size()), test.view.rows);
        for (int row = 0; row < test.view.rows; ++row)
            EXPECT_EQ(sink.rowsTaken[static_cast<std::size_t>(row)], row);
        // The picture on one thread becomes the reference for those on 2 and 7; its own comparison
        // holds trivially.
        if (first.empty())
            first = sink.counts;
        EXPECT_EQ(sink.counts, first) << threads;
    }
}

TEST(DeepRenderer, RefusesWhatItCannotDraw)
{
    struct Bad {
        const char* x;
        const char* y;
        const char* size;
    };
    // The doubles alone would hide some of these: strtod reads "1.." and "1e" as 1 and "x" as 0,
    // so the refusal has to come from the exact texts. "-1e-20" and "0" are proper numbers but no
    // size of a view, and the last exponent is too large for a 64-bit integer.
    const Bad bads[] = {{"x", "1", "1e-20"}, {"0", "1..", "1e-20"}, {"0", "1", "-1e-20"}, {"0", "1", "0"},
        {"0", "1", "1e"}, {"0", "1", "e5"}, {"0", "1", "1e-99999999999999999999"}};
    for (const Bad& bad : bads) {
        CFractal fractal;
        const DeepCase test{"", 0, {bad.x, bad.y, bad.size, 8, 4, 100}};
        ConfigureKind(fractal, test);
        PictureRequest request = DeepRequest(fractal, test);
        CCountsSink sink(8, 4);
        IRenderObserver observer;
        EXPECT_EQ(RenderDeep(request, sink, observer), RenderOutcome::Refused) << bad.x << " " << bad.y << " " << bad.size;
        EXPECT_TRUE(sink.rowsTaken.empty());
    }
}

} // namespace
