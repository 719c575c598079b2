// The navigation commands and the click, on 1024 x 740 screen metrics
// (halfW 512, halfH 370) with the default viewport: centre 0 + 0i, size 2.
#include <QTest>

#include <cmath>
#include <ostream>
#include <vector>

#include "ViewFixture.h"
#include "fractal/FractalSettings.h"

namespace {

constexpr ScreenMetrics SCREEN{1024, 740};
// One more than the metrics each way: the grid runs over columns 0..1024 and rows 0..740, so the
// view holds it exactly.
const QSize VIEW_SIZE(1025, 741);

enum class Step { ZoomIn, ZoomOut, Acquire, Click };

// One step of a case; `at` is read only for Step::Click.
struct Action {
    Step step;
    QPoint at{};
};

// A run of actions and the state expected after it. The name becomes part of the test's name, so
// it must be unique and hold only letters, digits and underscores.
struct NavigationCase {
    const char* name;
    int type;
    int percentage;
    std::vector<Action> actions;
    CComplex centre;
    double size;
    CComplex constant;
    // The picture that Drawn makes beforehand is not included.
    int pictures;  // drawn by the actions
};

// Differs from the point under ACQUIRE_CLICK, so a case can tell a picked constant from an
// untouched one.
const CComplex SETTINGS_CONSTANT(0.3, -0.5);
// Each axis scales by size over its own half: (768 - 512) * 2 / 512 = 1 and (185 - 370) * 2 / 370
// = -1.
const QPoint ZOOM_CLICK(768, 185);    // the point 1 - 1i
const QPoint ACQUIRE_CLICK(256, 555); // the point -1 + 1i

// The zoom factor is percentage / 100 in whole numbers: 250 gives 2, so size 2 becomes 1, while
// 150 gives 1 and the click only moves the centre. A click serves a pending acquire before a
// pending zoom, and each command is used up by one click.
const NavigationCase NAVIGATION_CASES[] = {
    {"ZoomInMovesAndHalves", FRACTAL_MANDELBROT, 200, {{Step::ZoomIn}, {Step::Click, ZOOM_CLICK}},
     CComplex(1.0, -1.0), 1.0, SETTINGS_CONSTANT, 1},
    {"ZoomOutMovesAndDoubles", FRACTAL_MANDELBROT, 200, {{Step::ZoomOut}, {Step::Click, ZOOM_CLICK}},
     CComplex(1.0, -1.0), 4.0, SETTINGS_CONSTANT, 1},
    {"FactorIsAnIntegerQuotient", FRACTAL_MANDELBROT, 250, {{Step::ZoomIn}, {Step::Click, ZOOM_CLICK}},
     CComplex(1.0, -1.0), 1.0, SETTINGS_CONSTANT, 1},
    {"Percentage150OnlyMoves", FRACTAL_MANDELBROT, 150, {{Step::ZoomIn}, {Step::Click, ZOOM_CLICK}},
     CComplex(1.0, -1.0), 2.0, SETTINGS_CONSTANT, 1},
    {"LaterZoomCommandWins", FRACTAL_MANDELBROT, 200,
     {{Step::ZoomIn}, {Step::ZoomOut}, {Step::Click, ZOOM_CLICK}}, CComplex(1.0, -1.0), 4.0, SETTINGS_CONSTANT, 1},
    {"OneClickPerZoomCommand", FRACTAL_MANDELBROT, 200,
     {{Step::ZoomIn}, {Step::Click, ZOOM_CLICK}, {Step::Click, QPoint(0, 0)}}, CComplex(1.0, -1.0), 1.0,
     SETTINGS_CONSTANT, 1},
    {"ClickWithNothingArmedDoesNothing", FRACTAL_MANDELBROT, 200, {{Step::Click, ZOOM_CLICK}},
     CComplex(0.0, 0.0), 2.0, SETTINGS_CONSTANT, 0},
    {"AcquirePointPicksTheConstant", FRACTAL_MANDELBROT, 200, {{Step::Acquire}, {Step::Click, ACQUIRE_CLICK}},
     CComplex(0.0, 0.0), 2.0, CComplex(-1.0, 1.0), 0},
    {"AcquirePointWithMandelbrotGeneric", FRACTAL_MANDELBROT_GENERIC, 200,
     {{Step::Acquire}, {Step::Click, ACQUIRE_CLICK}}, CComplex(0.0, 0.0), 2.0, CComplex(-1.0, 1.0), 0},
    {"AcquirePointIgnoredForJulia", FRACTAL_JULIA, 200, {{Step::Acquire}, {Step::Click, ACQUIRE_CLICK}},
     CComplex(0.0, 0.0), 2.0, SETTINGS_CONSTANT, 0},
    {"AcquirePointIgnoredForJuliaGeneric", FRACTAL_JULIA_GENERIC, 200,
     {{Step::Acquire}, {Step::Click, ACQUIRE_CLICK}}, CComplex(0.0, 0.0), 2.0, SETTINGS_CONSTANT, 0},
    {"AcquirePointServedBeforeTheZoom", FRACTAL_MANDELBROT, 200,
     {{Step::ZoomIn}, {Step::Acquire}, {Step::Click, ACQUIRE_CLICK}, {Step::Click, ZOOM_CLICK}},
     CComplex(1.0, -1.0), 1.0, CComplex(-1.0, 1.0), 1},
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes. It
// has to stay in the namespace of NavigationCase.
void PrintTo(const NavigationCase& test, std::ostream* out)
{
    *out << test.name;
}

// Serves both the table-driven test and plain TEST_F tests. The latter have no parameter, so
// neither SetUp nor the helpers may call GetParam().
class ViewNavigationTest : public ViewTest, public ::testing::WithParamInterface<NavigationCase> {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        MakeView();
        ShowView(SCREEN, VIEW_SIZE);
    }

    // Starts a test from a finished picture of known settings. The settings are filled in before
    // OnFractalDraw, which takes them over, and the texts are cleared last so that DrawCount
    // covers only what the test does next.
    void Drawn(int type, int percentage)
    {
        g_Settings.Type = type;
        g_Settings.Percentage = percentage;
        g_Settings.Constant = SETTINGS_CONSTANT;
        m_pView->OnFractalDraw();
        Settle();
        m_StatusTexts.clear();
    }

    // Waits after the click, because a zoom is carried out later from the event loop; with nothing
    // armed the wait simply ends.
    void Click(QPoint at)
    {
        QTest::mouseClick(m_pView.get(), Qt::LeftButton, Qt::NoModifier, at);
        Settle();
    }

    // The centre is computed from a pixel position and gets a small tolerance; the size comes from
    // a whole factor and is compared almost exactly.
    void ExpectViewport(CComplex centre, double size)
    {
        EXPECT_NEAR(m_pView->m_XPos, centre.re, 1e-12);
        EXPECT_NEAR(m_pView->m_YPos, centre.im, 1e-12);
        EXPECT_DOUBLE_EQ(m_pView->m_Size, size);
    }
};

// Replays the case's actions, then checks the outcome. The constant is checked in both g_Settings
// and the view's fractal, since an acquired point has to reach the two of them. Each action list
// uses up what it arms, so both modes must be off at the end.
TEST_P(ViewNavigationTest, CommandsAndClicks)
{
    const NavigationCase& test = GetParam();
    Drawn(test.type, test.percentage);
    for (const Action& action : test.actions) {
        switch (action.step) {
        case Step::ZoomIn: m_pView->OnFractalZoomin(); break;
        case Step::ZoomOut: m_pView->OnFractalZoomout(); break;
        case Step::Acquire: m_pView->OnFractalAcquirepoint(); break;
        case Step::Click: Click(action.at); break;
        }
    }
    ExpectViewport(test.centre, test.size);
    EXPECT_NEAR(g_Settings.Constant.re, test.constant.re, 1e-12);
    EXPECT_NEAR(g_Settings.Constant.im, test.constant.im, 1e-12);
    EXPECT_NEAR(m_pView->m_Fractal.m_Constant.re, test.constant.re, 1e-12);
    EXPECT_NEAR(m_pView->m_Fractal.m_Constant.im, test.constant.im, 1e-12);
    EXPECT_EQ(DrawCount(), test.pictures);
    EXPECT_EQ(m_pView->m_bAcquirePoint, 0);
    EXPECT_EQ(m_pView->m_nZoomMode, 0);
    // Zooming never touches the settings the commands return to.
    EXPECT_EQ(g_Settings.XPos, 0.0);
    EXPECT_EQ(g_Settings.Size, 2.0);
}

// The generated names read like
// Screen1024x740/ViewNavigationTest.CommandsAndClicks/ZoomInMovesAndHalves.
INSTANTIATE_TEST_SUITE_P(Screen1024x740, ViewNavigationTest, ::testing::ValuesIn(NAVIGATION_CASES),
                         [](const ::testing::TestParamInfo<NavigationCase>& info) { return info.param.name; });

TEST_F(ViewNavigationTest, AcquiredPointIsRememberedAndNotWrittenToTheProfile)
{
    Drawn(FRACTAL_MANDELBROT, 200);
    // With "none" as the default, a key that is absent before and after also compares equal, and
    // one written by the click does not.
    const std::string stored = m_pProfile->GetProfileString(PROFILE_SECTION, PROFILE_KEY_CONSTANT, "none");
    m_pView->OnFractalAcquirepoint();
    Click(ACQUIRE_CLICK);
    EXPECT_NEAR(m_pView->m_AcquiredPoint.re, -1.0, 1e-12);
    EXPECT_NEAR(m_pView->m_AcquiredPoint.im, 1.0, 1e-12);
    EXPECT_EQ(m_pProfile->GetProfileString(PROFILE_SECTION, PROFILE_KEY_CONSTANT, "none"), stored);
}

// The reference uses the centre the view arrived at, so this checks the drawing alone;
// CommandsAndClicks checks the centre itself.
TEST_F(ViewNavigationTest, ZoomedPictureIsTheRenderersPictureOfTheNewViewport)
{
    Drawn(FRACTAL_MANDELBROT, 200);
    m_pView->OnFractalZoomin();
    Click(ZOOM_CLICK);
    EXPECT_EQ(CompareTopLeft(ReferencePicture(Viewport{m_pView->m_XPos, m_pView->m_YPos, 1.0}, SCREEN), Shown()), "");
}

TEST_F(ViewNavigationTest, ResetZoomReturnsToTheSettingsWithoutDrawing)
{
    Drawn(FRACTAL_MANDELBROT, 200);
    m_pView->OnFractalZoomin();
    Click(ZOOM_CLICK);
    // Kept from before the reset: the view must go on showing this picture although its viewport
    // and fractal change underneath.
    const QImage zoomed = Shown();
    m_StatusTexts.clear();
    // Reset Zoom also hands kind, bound and constant to the fractal.
    g_Settings.Type = FRACTAL_JULIA;
    // These values are copied, not computed, so the checks below can ask for exact equality.
    g_Settings.Bound = 3.0;
    g_Settings.Constant = CComplex(0.25, 0.5);
    m_pView->OnFractalResetzoom();
    Settle();
    ExpectViewport(CComplex(0.0, 0.0), 2.0);
    EXPECT_EQ(m_pView->m_Fractal.GetType(), FRACTAL_JULIA);
    EXPECT_EQ(m_pView->m_Fractal.m_Bound, 3.0);
    EXPECT_EQ(m_pView->m_Fractal.m_Constant.re, 0.25);
    EXPECT_EQ(m_pView->m_Fractal.m_Constant.im, 0.5);
    EXPECT_EQ(DrawCount(), 0);
    EXPECT_EQ(CompareTopLeft(zoomed, Shown()), "");
}

TEST_F(ViewNavigationTest, RedrawKeepsTheZoomAndDrawReturnsToTheSettings)
{
    Drawn(FRACTAL_MANDELBROT, 200);
    m_pView->OnFractalZoomin();
    Click(ZOOM_CLICK);
    // Redraw shows a changed kind with the zoomed viewport.
    g_Settings.Type = FRACTAL_JULIA;
    // The fractal is changed directly, because OnFractalDraw would hand over the settings but also
    // give up the zoom.
    m_pView->m_Fractal.SetType(FRACTAL_JULIA);
    m_pView->m_Fractal.SetConstant(g_Settings.Constant);
    m_pView->OnFractalRedraw();
    Settle();
    ExpectViewport(CComplex(1.0, -1.0), 1.0);
    EXPECT_EQ(CompareTopLeft(ReferencePicture(Viewport{m_pView->m_XPos, m_pView->m_YPos, 1.0}, SCREEN), Shown()), "");

    // The zoom never changed the position and size in g_Settings, so drawing from them leads back
    // to centre 0 + 0i and size 2.
    m_pView->OnFractalDraw();
    Settle();
    ExpectViewport(CComplex(0.0, 0.0), 2.0);
    EXPECT_EQ(CompareTopLeft(ReferencePicture(Viewport{0.0, 0.0, 2.0}, SCREEN), Shown()), "");
}

// Two commands before one click still zoom once: size 2 becomes 1, not 0.5.
TEST_F(ViewNavigationTest, RepeatedZoomCommandsDoNotStack)
{
    Drawn(FRACTAL_MANDELBROT, 200);
    m_pView->OnFractalZoomin();
    m_pView->OnFractalZoomin();
    Click(ZOOM_CLICK);
    ExpectViewport(CComplex(1.0, -1.0), 1.0);
}

// A window larger than the screen the grid was made for.
class ViewOffPictureTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        MakeView();
        ShowView(ScreenMetrics{200, 100}, QSize(400, 300));  // grid columns 0..200, rows 0..100
        m_pView->OnFractalDraw();
        Settle();
        m_StatusTexts.clear();
    }
};

TEST_F(ViewOffPictureTest, ZoomClickBesideThePictureKeepsTheZoomArmed)
{
    m_pView->OnFractalZoomin();
    // Column 201 is the first one past the grid.
    QTest::mouseClick(m_pView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(201, 50));
    Settle();
    EXPECT_EQ(m_pView->m_nZoomMode, 1);
    EXPECT_EQ(m_pView->m_Size, 2.0);
    EXPECT_EQ(DrawCount(), 0);
    // The last column and row of the grid still count.
    QTest::mouseClick(m_pView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    Settle();
    EXPECT_EQ(m_pView->m_nZoomMode, 0);
    // The corner pixel (200, 100) maps to (200 - 100) * 2 / 100 = 2 and (100 - 50) * 2 / 50 = 2.
    EXPECT_NEAR(m_pView->m_XPos, 2.0, 1e-12);
    EXPECT_NEAR(m_pView->m_YPos, 2.0, 1e-12);
    EXPECT_EQ(m_pView->m_Size, 1.0);
    EXPECT_EQ(DrawCount(), 1);
}

// Unlike a zoom, acquiring does not stay armed after a miss: the mode ends and the constant is
// kept. Column 50 is on the grid, but row 200 lies below its last row, 100.
TEST_F(ViewOffPictureTest, AcquireClickBelowThePictureEndsAcquirePoint)
{
    g_Settings.Constant = CComplex(0.125, 0.25);
    m_pView->OnFractalAcquirepoint();
    QTest::mouseClick(m_pView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 200));
    Settle();
    EXPECT_EQ(m_pView->m_bAcquirePoint, 0);
    EXPECT_EQ(g_Settings.Constant.re, 0.125);
    EXPECT_EQ(g_Settings.Constant.im, 0.25);
}

TEST_F(ViewOffPictureTest, OtherButtonsDoNothing)
{
    m_pView->OnFractalZoomin();
    // The position is on the picture, where a left click would have zoomed to 1 + 0i; only the
    // button makes the difference.
    QTest::mouseClick(m_pView.get(), Qt::RightButton, Qt::NoModifier, QPoint(150, 50));
    Settle();
    EXPECT_EQ(m_pView->m_nZoomMode, 1);
    EXPECT_EQ(m_pView->m_Size, 2.0);
}

// Fifty Zoom In clicks go far below the spacing of doubles; every picture
// must still come to an end, and show what the renderer gives.
TEST_F(ViewTest, DeepZoomingKeepsDrawing)
{
    constexpr ScreenMetrics screen{80, 60};
    ShowView(screen, QSize(81, 61));
    m_pView->OnFractalDraw();
    Settle();
    for (int click = 0; click < 50; ++click) {
        // Armed anew in each round, because a click uses the command up.
        m_pView->OnFractalZoomin();
        // Off centre by -15/40 and 1/30 of the current size, so the centre moves each time by half
        // as much as before, from -0.75 at first towards about -1.5 + 0.133i.
        QTest::mouseClick(m_pView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(25, 31));
        Settle();
    }
    // One picture from OnFractalDraw and one for each of the fifty clicks.
    EXPECT_EQ(DrawCount(), 51);
    // Halving a double is exact here, so the size is precisely 2^-49. A grid column is then about
    // 4.4e-17 wide, while doubles near 1.5 lie 2.2e-16 apart, so neighbouring columns fall on the
    // same coordinate.
    EXPECT_EQ(m_pView->m_Size, std::ldexp(2.0, -50));
    const QImage expected = ReferencePicture(Viewport{m_pView->m_XPos, m_pView->m_YPos, m_pView->m_Size}, screen);
    EXPECT_EQ(m_pView->Picture().size(), expected.size());
    EXPECT_EQ(CompareTopLeft(expected, m_pView->Picture()), "");
}

}  // namespace
