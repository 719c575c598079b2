// Moving around without the armed modes: the wheel zooms around the point
// under the pointer, a left drag pans, Back and Forward step through the
// viewports, and the pointer's pane names the point under it. All on
// 1024 x 740 screen metrics (halfW 512, halfH 370), from centre 0 + 0i,
// size 2, with the events sent to the window as the platform sends them.
#include <QTest>
#include <QWindow>

#include <clocale>
#include <cmath>
#include <optional>
#include <ostream>
#include <vector>

#include "ViewFixture.h"
#include "fractal/FractalSettings.h"
#include "view/PointerText.h"

namespace {

// Sends real mouse and wheel events to a shown view and compares the resulting viewport, the
// number of drawings and the pixels with values worked out separately here. The fixture shows and
// draws the view once, then hands each test a clock it sets by hand, so that the grouping of wheel
// turns does not depend on real time. WheelNotch and Pan compute the expected viewports, and the
// Back and Forward tests replay the viewports noted on the way. Drawing has to settle before
// pictures or counts are compared. The last tests call the pointer text's formatter directly,
// without a window.
constexpr ScreenMetrics SCREEN{1024, 740};
// One pixel more than the metrics on each axis: the grid runs from 0 to 1024 and from 0 to 740
// inclusive, so pixel 512, 370 is the exact centre.
const QSize VIEW_SIZE(1025, 741);
constexpr int NOTCH = 120;

// The wheel's move as the user-facing rule states it, step by step in
// doubles, for one notch at grid pixel (x, y).
Viewport WheelNotch(const Viewport& from, int x, int y, double f, bool bIn, ScreenMetrics screen = SCREEN)
{
    const int halfW = screen.width / 2;
    const int halfH = screen.height / 2;
    // The plane point under the pixel before the zoom. At (768, 185) from centre 0 + 0i, size 2,
    // it is x = -2 + 768 * 2 / 512 = 1 and y = -2 + 185 * 2 / 370 = -1.
    const double px = (from.x - from.size) + x * (from.size / halfW);
    const double py = (from.y - from.size) + y * (from.size / halfH);
    const double size = bIn ? from.size / f : from.size * f;
    // Solves for the centre that puts that point back under the same pixel at the new size:
    // halving at (768, 185) gives x = (1 + 1) - 1.5 = 0.5 and y = (-1 + 1) - 0.5 = -0.5. Results
    // are compared exactly, so a regrouping that is equal on paper can fail in the last bit.
    return Viewport{(px + size) - x * (size / halfW), (py + size) - y * (size / halfH), size};
}

Viewport Pan(const Viewport& from, QPoint press, QPoint release)
{
    // The centre moves against the pointer, so that the picture goes with it: from size 2, 40
    // pixels to the right take 40 * 2 / 512 = 0.15625 off x. The size is passed through untouched.
    return Viewport{from.x - (release.x() - press.x()) * (from.size / (SCREEN.width / 2)),
                    from.y - (release.y() - press.y()) * (from.size / (SCREEN.height / 2)), from.size};
}

class ViewExploreTest : public ViewTest {
protected:
    // The order matters: the clock is in place before the first drawing, and the status texts are
    // cleared only once that drawing has settled, so the tests count drawings from zero.
    void SetUp() override
    {
        ViewTest::SetUp();
        MakeView();
        m_pView->SetHistoryClock([this] { return m_dNow; });
        ShowView(SCREEN, VIEW_SIZE);
        m_pView->OnFractalDraw();
        Settle();
        m_StatusTexts.clear();
    }

    Viewport Current() const { return Viewport{m_pView->m_XPos, m_pView->m_YPos, m_pView->m_Size}; }

    void ExpectViewport(const Viewport& expected)
    {
        // Bit for bit: the same operations in the same order.
        EXPECT_EQ(m_pView->m_XPos, expected.x);
        EXPECT_EQ(m_pView->m_YPos, expected.y);
        EXPECT_EQ(m_pView->m_Size, expected.size);
    }

    // Settles after each turn, so two calls that both zoom give two drawings, never one merged
    // drawing.
    void Wheel(QPoint at, int delta)
    {
        SendWheel(at, delta);
        Settle();
    }

    // The native window rather than the widget, so events take Qt's own route to the view. There
    // is one only once the view is shown.
    QWindow* Window() const { return m_pView->windowHandle(); }

    // Settles only after the release; what shows in the middle of a drag has to be tested by
    // sending the events one at a time.
    void Drag(QPoint from, const std::vector<QPoint>& moves, QPoint to)
    {
        QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, from);
        for (const QPoint& at : moves)
            QTest::mouseMove(Window(), at);
        QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, to);
        Settle();
    }

    // The reference is drawn with the kind in the global settings, so a test that changes the
    // view's fractal must set g_Settings.Type to match first.
    void ExpectPictureOf(const Viewport& viewport)
    {
        EXPECT_EQ(CompareTopLeft(ReferencePicture(viewport, SCREEN), m_pView->Picture()), "");
    }

    // Seconds, read by the view through the lambda given in SetUp. Time stands still unless a test
    // adds to it, so successive wheel turns count as one run by default.
    double m_dNow = 100.0;
};

struct WheelCase {
    const char* name;
    // The zoom rate in percent: 150 divides or multiplies the size by 1.5 for each notch.
    int percentage;
    QPoint at;
    std::vector<int> deltas;  // sent one after the other
    int pictures;             // drawn by them
};

// GoogleTest finds this by its name and argument type and prints the case's name in failures
// instead of the raw bytes.
void PrintTo(const WheelCase& test, std::ostream* out)
{
    *out << test.name;
}

// Whole notches reached within one turn share a drawing, and a turn that completes none draws
// nothing: 40 + 40 + 40 gives one picture, and so does 240 at once, while two separate notches
// give two.
const WheelCase WHEEL_CASES[] = {
    {"Rate150ZoomsByOneAndAHalf", 150, QPoint(100, 600), {NOTCH}, 1},
    {"Rate250Backward", 250, QPoint(1023, 0), {-NOTCH}, 1},
    {"Rate1000AtTheBottomLeftCorner", 1000, QPoint(0, 740), {NOTCH}, 1},
    {"TouchpadStepsAddUpToANotch", 200, QPoint(333, 222), {40, 40, 40}, 1},
    {"TwoNotchesInOneTurn", 200, QPoint(900, 50), {2 * NOTCH}, 1},
    {"ForwardThenBackward", 200, QPoint(500, 500), {NOTCH, -NOTCH}, 2},
    {"Rate130TwiceAtAnOddPixel", 130, QPoint(777, 333), {NOTCH, NOTCH}, 2},
};

class ViewWheelTest : public ViewExploreTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(ViewWheelTest, ZoomsAroundThePointerByTheRate)
{
    const WheelCase& test = GetParam();
    g_Settings.Percentage = test.percentage;
    const double f = test.percentage / 100.0;
    Viewport expected = Current();
    int remainder = 0;
    for (int delta : test.deltas) {
        // Keeps the part of a notch left over between turns: 40, 80, then 120, which makes one
        // zoom and leaves 0. A turn of 240 goes through the loop twice.
        remainder += delta;
        while (remainder >= NOTCH) {
            expected = WheelNotch(expected, test.at.x(), test.at.y(), f, true);
            remainder -= NOTCH;
        }
        while (remainder <= -NOTCH) {
            expected = WheelNotch(expected, test.at.x(), test.at.y(), f, false);
            remainder += NOTCH;
        }
    }
    // The plane's x under the pointer at the starting viewport, whose left edge is -2. It is
    // compared with a tolerance later, since zooming by 1.3, say, rounds.
    const double pointX = -2.0 + test.at.x() * (2.0 / 512);
    for (int delta : test.deltas)
        Wheel(test.at, delta);
    ExpectViewport(expected);
    // The point under the pointer stays there.
    EXPECT_NEAR((m_pView->m_XPos - m_pView->m_Size) + test.at.x() * (m_pView->m_Size / 512), pointX, 1e-12);
    EXPECT_EQ(DrawCount(), test.pictures);
    ExpectPictureOf(expected);
    // Only the view moved.
    EXPECT_EQ(g_Settings.XPos, 0.0);
    EXPECT_EQ(g_Settings.YPos, 0.0);
    EXPECT_EQ(g_Settings.Size, 2.0);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Screen1024x740, ViewWheelTest, ::testing::ValuesIn(WHEEL_CASES),
                         [](const ::testing::TestParamInfo<WheelCase>& info) { return info.param.name; });

TEST_F(ViewExploreTest, NotchForwardAt768x185HalvesAroundOneMinusI)
{
    Wheel(QPoint(768, 185), NOTCH);
    // Written out by hand instead of taken from WheelNotch, so a mistake shared by the helper and
    // the view would still show.
    ExpectViewport(Viewport{0.5, -0.5, 1.0});
    EXPECT_EQ(DrawCount(), 1);
    const QImage rendered = RenderProgramPicture(Viewport{0.5, -0.5, 1.0}, SCREEN);
    ASSERT_FALSE(rendered.isNull());
    // The sizes are compared too, so a picture that agrees in its top left part but is larger or
    // smaller fails.
    EXPECT_EQ(rendered.size(), m_pView->Picture().size());
    EXPECT_EQ(CompareTopLeft(rendered, m_pView->Picture()), "");
}

TEST_F(ViewExploreTest, NotchBackwardAt768x185DoublesAroundOneMinusI)
{
    Wheel(QPoint(768, 185), -NOTCH);
    // The point 1 - 1i stays put: x = (1 + 4) - 768 * 4 / 512 = -1 and y = (-1 + 4) - 185 * 4 /
    // 370 = 1.
    ExpectViewport(Viewport{-1.0, 1.0, 4.0});
    EXPECT_EQ(DrawCount(), 1);
    const QImage rendered = RenderProgramPicture(Viewport{-1.0, 1.0, 4.0}, SCREEN);
    ASSERT_FALSE(rendered.isNull());
    EXPECT_EQ(rendered.size(), m_pView->Picture().size());
    EXPECT_EQ(CompareTopLeft(rendered, m_pView->Picture()), "");
}

TEST_F(ViewExploreTest, WheelDoesNothingAtRatesUpTo100OrShortOfANotch)
{
    // By the plain formula 100 would change nothing, 99 and 50 would turn the direction round, 0
    // would divide by zero and -200 would make the size negative; all of them must be ignored.
    for (int percentage : {100, 99, 50, 0, -200}) {
        g_Settings.Percentage = percentage;
        Wheel(QPoint(768, 185), NOTCH);
        Wheel(QPoint(768, 185), -NOTCH);
        ExpectViewport(Viewport{0.0, 0.0, 2.0});
    }
    g_Settings.Percentage = 200;
    // The rate is valid again, but 60 is short of the 120 that a notch takes.
    Wheel(QPoint(768, 185), NOTCH / 2);
    ExpectViewport(Viewport{0.0, 0.0, 2.0});
    EXPECT_EQ(DrawCount(), 0);
    EXPECT_FALSE(m_pView->CanGoBack());
}

TEST_F(ViewExploreTest, ArmedModesStayArmedThroughTheWheel)
{
    m_pView->OnFractalZoomin();
    m_pView->OnFractalAcquirepoint();
    Wheel(QPoint(768, 185), NOTCH);
    // Zoomed around the pointer, not centred on it as an armed click would do, which would give 1
    // - 1i.
    ExpectViewport(Viewport{0.5, -0.5, 1.0});
    EXPECT_EQ(m_pView->m_nZoomMode, 1);
    EXPECT_EQ(m_pView->m_bAcquirePoint, 1);
}

TEST_F(ViewExploreTest, DragMovesThePictureAtOnceAndPansOnRelease)
{
    const Viewport start = Current();
    // A copy with pixels of its own, so that later drawing cannot change what the test compares
    // against.
    const QImage before = m_pView->Picture().copy();
    const QPoint press(500, 300);
    QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseMove(Window(), QPoint(510, 305));
    // Not drawn yet: the last picture moved along, the strip it left empty.
    EXPECT_EQ(DrawCount(), 0);
    const QImage shown = Shown();
    // The pointer moved by (10, 5), so pixel (0, 0) of the old picture must now show at (10, 5).
    EXPECT_EQ(CompareOverlap(before.copy(0, 0, 1000, 700), shown.copy(10, 5, 1000, 700)), "");
    // One point in the empty columns 0 to 9, one in the empty rows 0 to 4, and the corner where
    // they meet. The mask drops the alpha byte.
    for (const QPoint at : {QPoint(9, 400), QPoint(300, 4), QPoint(0, 0)})
        EXPECT_EQ(shown.pixel(at) & 0xFFFFFF, 0xFFFFFFu) << at.x() << ", " << at.y();
    // The centre was not white before, so the white strip cannot pass merely because the whole
    // picture was white.
    EXPECT_NE(before.pixel(512, 370) & 0xFFFFFF, 0xFFFFFFu);

    const QPoint release(540, 320);
    QTest::mouseMove(Window(), release);
    QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, release);
    Settle();
    // Counted from the press, not from the last move: (40, 20) pixels, whatever the pointer did in
    // between.
    const Viewport expected = Pan(start, press, release);
    ExpectViewport(expected);
    EXPECT_EQ(DrawCount(), 1);
    ExpectPictureOf(expected);
    // Back in place once the panned picture is there.
    EXPECT_EQ(CompareTopLeft(m_pView->Picture(), Shown()), "");
    EXPECT_EQ(g_Settings.XPos, 0.0);
    EXPECT_EQ(g_Settings.Size, 2.0);
}

TEST_F(ViewExploreTest, ShortPressIsAPlainClick)
{
    // Two device pixels on each axis is still a click: nothing is armed, so
    // nothing happens.
    Drag(QPoint(500, 300), {QPoint(502, 302), QPoint(498, 298)}, QPoint(502, 298));
    ExpectViewport(Viewport{0.0, 0.0, 2.0});
    EXPECT_EQ(DrawCount(), 0);
    EXPECT_FALSE(m_pView->CanGoBack());
    // Three along one axis pans.
    Drag(QPoint(500, 300), {QPoint(500, 303)}, QPoint(500, 303));
    ExpectViewport(Pan(Viewport{0.0, 0.0, 2.0}, QPoint(500, 300), QPoint(500, 303)));
    EXPECT_EQ(DrawCount(), 1);
}

TEST_F(ViewExploreTest, ArmedZoomTakesThePressAsItsClick)
{
    m_pView->OnFractalZoomin();
    // The press is 132 pixels away from the release, far enough to pan had no mode been armed.
    Drag(QPoint(768, 185), {QPoint(800, 200), QPoint(900, 300)}, QPoint(900, 300));
    // The centre goes to the point under the press, 1 - 1i, and the later moves count for nothing.
    // The mode is used up by this one click.
    ExpectViewport(Viewport{1.0, -1.0, 1.0});
    EXPECT_EQ(m_pView->m_nZoomMode, 0);
    EXPECT_EQ(DrawCount(), 1);
    ExpectPictureOf(Viewport{1.0, -1.0, 1.0});
}

TEST_F(ViewExploreTest, BackAndForwardWalkTheViewportsExactly)
{
    EXPECT_FALSE(m_pView->CanGoBack());
    EXPECT_FALSE(m_pView->CanGoForward());
    std::vector<Viewport> visited{Current()};
    Wheel(QPoint(768, 185), NOTCH);
    visited.push_back(Current());
    // Moves on past the half second within which wheel turns are joined into one step.
    m_dNow += 1.0;
    Drag(QPoint(400, 400), {QPoint(450, 380)}, QPoint(450, 380));
    visited.push_back(Current());
    m_pView->OnFractalZoomout();
    QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    Settle();
    visited.push_back(Current());
    ASSERT_EQ(visited.size(), 4u);
    // Checks that the noted viewports come from real moves; otherwise Back and Forward could pass
    // by walking through equal ones.
    const Viewport wheeled = WheelNotch(visited[0], 768, 185, 2.0, true);
    EXPECT_EQ(visited[1].x, wheeled.x);
    EXPECT_EQ(visited[2].x, Pan(visited[1], QPoint(400, 400), QPoint(450, 380)).x);
    EXPECT_EQ(visited[3].size, 2.0 * visited[2].size);

    // What Back restores is the viewport alone.
    m_pView->m_Fractal.SetType(FRACTAL_JULIA);
    g_Settings.Color = 0x123456;
    m_StatusTexts.clear();
    // Four viewports were visited and the view stands at index 3, so three steps lead back to
    // index 0.
    for (int step = 2; step >= 0; --step) {
        ASSERT_TRUE(m_pView->CanGoBack());
        m_pView->OnFractalBack();
        Settle();
        ExpectViewport(visited[step]);
        EXPECT_TRUE(m_pView->CanGoForward());
    }
    EXPECT_FALSE(m_pView->CanGoBack());
    // One Back too many: the viewport stays, and the count of 3 below shows that it draws nothing
    // either.
    m_pView->OnFractalBack();
    Settle();
    ExpectViewport(visited[0]);
    EXPECT_EQ(DrawCount(), 3);
    EXPECT_EQ(m_pView->m_Fractal.GetType(), FRACTAL_JULIA);
    EXPECT_EQ(g_Settings.Type, FRACTAL_MANDELBROT);
    EXPECT_EQ(g_Settings.Color, 0x123456);
    EXPECT_EQ(g_Settings.XPos, 0.0);
    EXPECT_EQ(g_Settings.Size, 2.0);
    // The picture is the kind the fractal holds, at the restored viewport.
    g_Settings.Type = FRACTAL_JULIA;
    ExpectPictureOf(visited[0]);

    for (int step = 1; step <= 3; ++step) {
        m_pView->OnFractalForward();
        Settle();
        ExpectViewport(visited[step]);
    }
    EXPECT_FALSE(m_pView->CanGoForward());
    m_pView->OnFractalForward();
    Settle();
    ExpectViewport(visited[3]);

    // A new move after Back drops the steps ahead.
    m_pView->OnFractalBack();
    // The second Back comes before the first one's drawing has settled and must still count,
    // leading from index 3 to index 1.
    m_pView->OnFractalBack();
    Settle();
    ExpectViewport(visited[1]);
    m_dNow += 1.0;
    Wheel(QPoint(10, 10), -NOTCH);
    EXPECT_FALSE(m_pView->CanGoForward());
    // The new move took the place of indexes 2 and 3 right after index 1, so one Back returns to
    // index 1.
    m_pView->OnFractalBack();
    Settle();
    ExpectViewport(visited[1]);
}

// A drag along one axis changes one part of the centre only; each is a
// step of its own to go back to.
struct StraightDragCase {
    const char* name;
    QPoint release;  // from a press at (500, 300)
};

void PrintTo(const StraightDragCase& test, std::ostream* out)
{
    *out << test.name;
}

// StraightDown moves 4 pixels, just past the 2 that still count as a click; the others go 100 and
// 120.
const StraightDragCase STRAIGHT_DRAG_CASES[] = {
    {"StraightUp", QPoint(500, 200)},
    {"StraightDown", QPoint(500, 304)},
    {"StraightLeft", QPoint(380, 300)},
};

class ViewStraightDragTest : public ViewExploreTest, public ::testing::WithParamInterface<StraightDragCase> {};

TEST_P(ViewStraightDragTest, IsAStepThatBackUndoes)
{
    const QPoint press(500, 300);
    const QPoint release = GetParam().release;
    const Viewport start = Current();
    Drag(press, {release}, release);
    const Viewport panned = Pan(start, press, release);
    ExpectViewport(panned);
    // Makes sure the case is what it claims to be: one coordinate exactly unchanged, the other
    // changed. A history that compared only one coordinate would miss some of these steps.
    ASSERT_TRUE(release.x() == press.x() ? panned.x == start.x && panned.y != start.y
                                         : panned.y == start.y && panned.x != start.x);
    ASSERT_TRUE(m_pView->CanGoBack());
    m_pView->OnFractalBack();
    Settle();
    ExpectViewport(start);
    EXPECT_FALSE(m_pView->CanGoBack());
    // One drawing for the pan and one for Back.
    EXPECT_EQ(DrawCount(), 2);
    ExpectPictureOf(start);
    m_pView->OnFractalForward();
    Settle();
    ExpectViewport(panned);
}

INSTANTIATE_TEST_SUITE_P(Screen1024x740, ViewStraightDragTest, ::testing::ValuesIn(STRAIGHT_DRAG_CASES),
                         [](const ::testing::TestParamInfo<StraightDragCase>& info) { return info.param.name; });

TEST_F(ViewExploreTest, MouseBackAndForwardButtonsStep)
{
    Wheel(QPoint(768, 185), NOTCH);
    QTest::mouseClick(Window(), Qt::BackButton, Qt::NoModifier, QPoint(300, 300));
    Settle();
    ExpectViewport(Viewport{0.0, 0.0, 2.0});
    QTest::mouseClick(Window(), Qt::ForwardButton, Qt::NoModifier, QPoint(300, 300));
    Settle();
    ExpectViewport(Viewport{0.5, -0.5, 1.0});
    ExpectPictureOf(Viewport{0.5, -0.5, 1.0});
}

TEST_F(ViewExploreTest, AWheelRunIsOneStep)
{
    const Viewport start = Current();
    // Each notch less than half a second after the one before.
    for (double gap : {0.0, 0.3, 0.4, 0.49}) {
        m_dNow += gap;
        Wheel(QPoint(700, 300), NOTCH);
    }
    const Viewport afterFirstRun = Current();
    // A gap of half a second already begins a new step.
    m_dNow += 0.5;
    Wheel(QPoint(700, 300), NOTCH);
    m_dNow += 0.1;
    // Neither another direction nor another pointer position ends a run. The size returns to what
    // it was, but the centre does not, since the two notches zoom around different points; so
    // there is still a step to undo.
    Wheel(QPoint(200, 300), -NOTCH);
    EXPECT_EQ(m_pView->m_Size, afterFirstRun.size);

    m_pView->OnFractalBack();
    Settle();
    ExpectViewport(afterFirstRun);
    m_pView->OnFractalBack();
    Settle();
    ExpectViewport(start);
    EXPECT_FALSE(m_pView->CanGoBack());
}

TEST_F(ViewExploreTest, DrawAndResetZoomRecordOnlyWhenTheViewportChanges)
{
    m_pView->OnFractalDraw();
    Settle();
    // Both commands leave the viewport as it is here, so neither may add a step that Back would
    // appear to do nothing with.
    m_pView->OnFractalResetzoom();
    EXPECT_FALSE(m_pView->CanGoBack());

    Wheel(QPoint(768, 185), NOTCH);
    m_pView->OnFractalBack();
    Settle();
    // At the settings' viewport again: Draw changes nothing, so the step
    // ahead stays.
    m_pView->OnFractalDraw();
    Settle();
    EXPECT_TRUE(m_pView->CanGoForward());
    EXPECT_FALSE(m_pView->CanGoBack());

    m_pView->OnFractalForward();
    Settle();
    // This time the reset really changes the viewport, from size 1 to size 2, so it is recorded
    // and Back leads to the zoomed view.
    m_pView->OnFractalResetzoom();
    ExpectViewport(Viewport{0.0, 0.0, 2.0});
    EXPECT_FALSE(m_pView->CanGoForward());
    m_pView->OnFractalBack();
    Settle();
    ExpectViewport(Viewport{0.5, -0.5, 1.0});
}

TEST_F(ViewTest, NoStepLeadsBackToTheEmptyViewportBeforeTheFirstDraw)
{
    // Built before the settings are loaded, the view holds size 0.
    MakeView(true);
    ShowView(SCREEN, VIEW_SIZE);
    m_pView->OnFractalDraw();
    Settle();
    EXPECT_EQ(m_pView->m_Size, 2.0);
    EXPECT_FALSE(m_pView->CanGoBack());
    m_pView->OnFractalBack();
    Settle();
    EXPECT_EQ(m_pView->m_Size, 2.0);
}

TEST_F(ViewExploreTest, PointerPaneNamesThePointUnderThePointer)
{
    QStringList texts;
    m_pView->SetPointerTextHandler([&texts](const QString& text) { texts << text; });
    // Column 256 is x = -2 + 256 * 2 / 512 = -1 and row 555 is y = -2 + 555 * 2 / 370 = 1: the
    // imaginary part grows downwards.
    QTest::mouseMove(Window(), QPoint(256, 555));
    EXPECT_EQ(m_pView->PointerText().toStdString(), "-1.000000 + 1.000000i  size 2");
    QTest::mouseMove(Window(), QPoint(768, 185));
    EXPECT_EQ(m_pView->PointerText().toStdString(), "1.000000 - 1.000000i  size 2");
    // The wheel keeps the point under the pointer and tells the new size.
    Wheel(QPoint(768, 185), NOTCH);
    EXPECT_EQ(m_pView->PointerText().toStdString(), "1.000000 - 1.000000i  size 1");
    // The handler must have been told of the wheel's change as well, although the pointer did not
    // move.
    EXPECT_EQ(texts.constLast(), m_pView->PointerText());

    // Beyond the grid's last column: off the picture.
    m_pView->resize(1100, 741);
    QCoreApplication::processEvents();
    QTest::mouseMove(Window(), QPoint(1030, 100));
    EXPECT_EQ(m_pView->PointerText(), QString());
    EXPECT_EQ(texts.constLast(), QString());
}

TEST_F(ViewExploreTest, PointerPaneFollowsAPan)
{
    QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, QPoint(256, 555));
    QTest::mouseMove(Window(), QPoint(300, 500));
    // The picture moved with the pointer, so the point under it is the one
    // it took hold of.
    EXPECT_EQ(m_pView->PointerText().toStdString(), "-1.000000 + 1.000000i  size 2");
    // From here the text comes from the panned viewport instead of the moved picture: x =
    // -0.171875 - 2 + 300 * 2 / 512 is again -1.
    QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 500));
    Settle();
    EXPECT_EQ(m_pView->PointerText().toStdString(), "-1.000000 + 1.000000i  size 2");
}

// The texts themselves, away from any window.
TEST(PointerTextTest, FixedDecimalsTellNeighbouringPixelsApart)
{
    // The arguments are the real part, the imaginary part, the distance between two pixels and the
    // size. Here the distance is about 0.000003, which six decimals can still tell apart.
    EXPECT_EQ(FormatPointerText(-0.743644, 0.131826, 0.0015 / 512, 0.0015), "-0.743644 + 0.131826i  size 0.0015");
    EXPECT_EQ(FormatPointerText(0.25, -0.0, 2.0 / 512, 2.0), "0.250000 + 0.000000i  size 2");
    EXPECT_EQ(FormatPointerText(-0.0, -0.5, 2.0 / 512, 1e-20), "0.000000 - 0.500000i  size 1e-20");
    // What shows as zero shows no sign.
    EXPECT_EQ(FormatPointerText(-1e-9, -1e-9, 2.0 / 512, 2.0), "0.000000 + 0.000000i  size 2");
    // Wherever the pixels lie, two neighbours read differently, as long as
    // they are different doubles at all.
    int distinct = 0;
    for (const double re : {-0.743643887037151, 1.0e-25, -3.0}) {
        for (int exponent = 1; exponent <= 30; ++exponent) {
            const double size = 2.0 * std::pow(10.0, -exponent);
            const double step = size / 512;
            const double next = re + step;
            // Below the spacing of doubles around re the sum rounds back to re, and no text could
            // tell the two apart.
            if (next == re)
                continue;
            SCOPED_TRACE(std::to_string(re) + " at size 2e-" + std::to_string(exponent));
            ++distinct;
            // The first pair differs only in the real part, the second only in the imaginary part,
            // so each has to carry enough digits by itself.
            EXPECT_NE(FormatPointerText(re, next, step, size), FormatPointerText(next, next, step, size));
            EXPECT_NE(FormatPointerText(re, re, step, size), FormatPointerText(re, next, step, size));
        }
    }
    // Guards against the loop skipping nearly everything. The centre 1.0e-25 gives 30 pairs by
    // itself, so the larger centres must add more than 10.
    EXPECT_GT(distinct, 40);
    // No more digits than a double holds: seventeen significant ones.
    EXPECT_EQ(FormatPointerText(-0.743643887037151, 0.0, 1e-25, 1e-22).substr(0, 21), "-0.74364388703715101 ");
}

TEST(PointerTextTest, CommaLocaleChangesNothing)
{
    const std::string expected = FormatPointerText(-1.5, 0.25, 1e-7, 1.5e-4);
    // Stops the test if this locale is not installed, since the comparison would then prove
    // nothing.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    const std::string underComma = FormatPointerText(-1.5, 0.25, 1e-7, 1.5e-4);
    // The locale belongs to the whole process, so it is set back before the checks and before
    // other tests run.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(underComma, expected);
    // Equality alone would also hold if both texts had a comma.
    EXPECT_EQ(expected.find(','), std::string::npos);
}

}  // namespace
