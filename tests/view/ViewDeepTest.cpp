// Moving with deep zoom: above the line where doubles resolve the pixel
// step the moves are the doubles' own, so that on and off reach the same
// views; below it the same formulas in exact numbers at the view's
// precision, Back and Forward exact through every deep step, and the
// pointer's pane with the digits neighbouring pixels need. With deep zoom
// off, a move below the line makes the pane say that Deep Zoom goes
// further, until the next move. On 160 x 90 screen metrics (halfW 80,
// halfH 45) from centre 0 + 0i, size 2.
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <string>
#include <vector>

#include "ViewFixture.h"
#include "deep/DecimalText.h"
#include "fractal/ExactView.h"
#include "fractal/FractalKinds.h"
#include "fractal/FractalSettings.h"

namespace {

constexpr ScreenMetrics SCREEN{160, 90};
const QSize VIEW_SIZE(161, 91);
constexpr int NOTCH = 120;
constexpr GridHalves GRID{80, 45};
// Bits far beyond any the view uses: the moves' true results.
constexpr mpfr_prec_t TRUE_BITS = 2000;

class ViewDeepTest : public ViewTest {
protected:
    void Start(bool bDeepZoom, const Viewport& start = Viewport{0.0, 0.0, 2.0})
    {
        MakeView();
        g_Settings.DeepZoom = bDeepZoom;
        SetSettingsViewport(g_Settings, start);
        m_pView->SetHistoryClock([this] { return m_dNow; });
        ShowView(SCREEN, VIEW_SIZE);
        m_pView->OnFractalDraw();
        Settle();
    }

    // Served, and every picture drawn off the user-interface thread ended:
    // a deep picture that could not be drawn would take the view back to
    // the picture shown.
    void Settle()
    {
        ViewTest::Settle();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !m_pView->IsDrawing(); }, 60000)) << "a drawing never ended";
        QCoreApplication::processEvents();
    }

    // One wheel notch of its own: well apart from the one before.
    void Notch(QPoint at, int delta = NOTCH)
    {
        m_dNow += 1.0;
        SendWheel(at, delta);
        Settle();
    }

    void PointerAt(QPoint at)
    {
        QTest::mouseMove(m_pView->windowHandle(), m_pView->mapTo(m_pView->window(), at));
        QCoreApplication::processEvents();
    }

    double m_dNow = 100.0;
};

PreciseViewport Precise(const Viewport& view, mpfr_prec_t bits)
{
    return PreciseViewport{CPrecise(view.x, bits), CPrecise(view.y, bits), CPrecise(view.size, bits)};
}

bool SameExactly(const PreciseViewport& a, const PreciseViewport& b)
{
    return a.x == b.x && a.y == b.y && a.size == b.size && a.x.Bits() == b.x.Bits() && a.size.Bits() == b.size.Bits();
}

// |a - b| in pixel steps of `view`.
double PixelsApart(const CPrecise& a, const CPrecise& b, const PreciseViewport& view)
{
    return (abs(a - b) / PixelSpacing(view, GRID)).ToDouble();
}

const QPoint WHEEL_AT(37, 61);

} // namespace

TEST_F(ViewDeepTest, AboveTheLineOnAndOffReachTheSameViews)
{
    std::vector<Viewport> reached[2];
    for (const bool bDeepZoom : {false, true}) {
        Start(bDeepZoom);
        g_Settings.Percentage = 150;
        for (int notch = 0; notch < 20; ++notch)
            Notch(QPoint(11 + notch * 7, 80 - notch * 3));
        m_pView->OnFractalZoomin();
        QTest::mouseClick(m_pView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(101, 17));
        Settle();
        reached[bDeepZoom].push_back(Viewport{m_pView->m_XPos, m_pView->m_YPos, m_pView->m_Size});
        // The exact view is the doubles themselves.
        const PreciseViewport exact = m_pView->ExactViewport();
        EXPECT_EQ(exact.x.ToDouble(), m_pView->m_XPos);
        EXPECT_TRUE(exact.x == CPrecise(m_pView->m_XPos));
        EXPECT_TRUE(exact.size == CPrecise(m_pView->m_Size));
        m_pView.reset();
    }
    ASSERT_EQ(reached[0].size(), reached[1].size());
    for (std::size_t i = 0; i < reached[0].size(); ++i) {
        EXPECT_EQ(reached[0][i].x, reached[1][i].x);
        EXPECT_EQ(reached[0][i].y, reached[1][i].y);
        EXPECT_EQ(reached[0][i].size, reached[1][i].size);
    }
}

TEST_F(ViewDeepTest, BelowTheLineTheMovesAreExactAndBackGoesThroughEveryStep)
{
    // Below the line from the start: a pixel step of 2^-50 / 45 at -0.75.
    Start(true, Viewport{-0.75, 0.1, std::ldexp(1.0, -50)});
    std::vector<PreciseViewport> visited{m_pView->ExactViewport()};
    // A notch keeps the point under the pointer where it is.
    const PrecisePlanePoint fixed
        = PixelToPlane(Precise(Viewport{-0.75, 0.1, std::ldexp(1.0, -50)}, TRUE_BITS), GRID, WHEEL_AT.x(), WHEEL_AT.y());
    for (int notch = 0; notch < 60; ++notch) {
        Notch(WHEEL_AT);
        visited.push_back(m_pView->ExactViewport());
    }
    const PreciseViewport deep = visited.back();
    // 2^-110, a power of two in any precision.
    EXPECT_TRUE(deep.size == CPrecise(std::ldexp(1.0, -110)));
    // Sixty zooms by two later it is still under the pointer, to well
    // within a pixel of a view 2^60 times smaller.
    PreciseViewport widened = deep;
    widened.x = widened.x.Rounded(TRUE_BITS);
    widened.y = widened.y.Rounded(TRUE_BITS);
    const PrecisePlanePoint under = PixelToPlane(widened, GRID, WHEEL_AT.x(), WHEEL_AT.y());
    EXPECT_LT(PixelsApart(under.re, fixed.re, deep), 0.25);
    EXPECT_LT(PixelsApart(under.im, fixed.im, deep), 0.25);
    // Doubles alone would have lost it by many pixels down here.
    widened.x = CPrecise(deep.x.ToDouble(), TRUE_BITS);
    EXPECT_GT(PixelsApart(PixelToPlane(widened, GRID, WHEEL_AT.x(), WHEEL_AT.y()).re, fixed.re, deep), 1000.0);
    EXPECT_EQ(m_pView->m_XPos, deep.x.ToDouble());
    EXPECT_EQ(m_pView->m_Size, std::ldexp(1.0, -110));
    // The request's texts are the exact view.
    const ExactView texts = m_pView->ExactViewTexts();
    CPrecise read;
    std::string error;
    ASSERT_TRUE(ReadPreciseText(texts.x, deep.x.Bits(), &read, &error)) << error;
    EXPECT_TRUE(read == deep.x);

    for (int step = 59; step >= 0; --step) {
        ASSERT_TRUE(m_pView->CanGoBack()) << step;
        m_pView->OnFractalBack();
        Settle();
        EXPECT_TRUE(SameExactly(m_pView->ExactViewport(), visited[step])) << step;
    }
    EXPECT_EQ(m_pView->m_XPos, -0.75);
    EXPECT_EQ(m_pView->m_Size, std::ldexp(1.0, -50));
    for (int step = 1; step <= 60; ++step) {
        m_pView->OnFractalForward();
        Settle();
        EXPECT_TRUE(SameExactly(m_pView->ExactViewport(), visited[step])) << step;
    }
    // None of it reached the settings.
    EXPECT_EQ(g_Settings.Size, std::ldexp(1.0, -50));
    EXPECT_TRUE(g_Settings.ExactSize.empty());
}

TEST_F(ViewDeepTest, ClickAndDragBelowTheLineAreExact)
{
    Start(true);
    for (int notch = 0; notch < 60; ++notch)
        Notch(WHEEL_AT);
    PreciseViewport truth = m_pView->ExactViewport();
    const mpfr_prec_t bits = truth.x.Bits();
    truth.x = truth.x.Rounded(TRUE_BITS);
    truth.y = truth.y.Rounded(TRUE_BITS);
    truth.size = truth.size.Rounded(TRUE_BITS);
    EXPECT_GT(bits, 53);

    m_pView->OnFractalZoomin();
    QTest::mouseClick(m_pView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(123, 7));
    Settle();
    truth = ZoomAtClick(truth, GRID, 123, 7, 2, ZoomWay::In);
    QWindow* window = m_pView->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    QTest::mouseMove(window, QPoint(60, 30));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(63, 29));
    Settle();
    truth = PanByPixels(truth, GRID, 23, -11);
    const PreciseViewport deep = m_pView->ExactViewport();
    EXPECT_TRUE(deep.size == truth.size);
    EXPECT_LT(PixelsApart(deep.x, truth.x, deep), 1e-9);
    EXPECT_LT(PixelsApart(deep.y, truth.y, deep), 1e-9);
}

TEST_F(ViewDeepTest, PaneShowsTheDigitsNeighbouringPixelsNeed)
{
    Start(true);
    for (int notch = 0; notch < 100; ++notch)
        Notch(WHEEL_AT);
    PointerAt(QPoint(50, 20));
    const std::string here = m_pView->PointerText().toStdString();
    PointerAt(QPoint(51, 20));
    const std::string right = m_pView->PointerText().toStdString();
    PointerAt(QPoint(51, 21));
    const std::string below = m_pView->PointerText().toStdString();
    EXPECT_NE(here, right);
    EXPECT_NE(right, below);
    // The real part with as many decimals as a step of 2^-100 / 80 needs,
    // some 32 of them.
    const std::string re = right.substr(0, right.find(' '));
    ASSERT_NE(re.find('.'), std::string::npos) << right;
    EXPECT_GE(re.size() - re.find('.') - 1, 32u) << right;
    // It reads back as the pixel's point, to within a step.
    const PreciseViewport view = m_pView->ExactViewport();
    const PrecisePlanePoint point = PixelToPlane(view, GRID, 51, 20);
    CPrecise read;
    std::string error;
    ASSERT_TRUE(ReadPreciseText(re, view.x.Bits(), &read, &error)) << error;
    EXPECT_LT(PixelsApart(read, point.re, view), 1.0);
    EXPECT_NE(right.find("size 1.57772"), std::string::npos) << right;
}

TEST_F(ViewDeepTest, WithoutDeepZoomThePaneSaysWhereToGoFurtherUntilTheNextMove)
{
    Start(false);
    for (int notch = 0; notch < 30; ++notch)
        Notch(WHEEL_AT);
    PointerAt(QPoint(50, 20));
    ASSERT_EQ(m_pView->PointerText().indexOf(QStringLiteral("Deep Zoom")), -1);
    QString below;
    for (int notch = 0; notch < 20 && below.isEmpty(); ++notch) {
        Notch(WHEEL_AT);
        PointerAt(QPoint(50 + notch % 2, 20));
        if (m_pView->PointerText().contains(QStringLiteral("Deep Zoom")))
            below = m_pView->PointerText();
    }
    ASSERT_FALSE(below.isEmpty()) << "no move went below the line";
    // The message pane keeps its texts.
    EXPECT_EQ(m_StatusTexts.last(), QStringLiteral("Ready"));
    // Back above the line, the pane names points again.
    m_pView->OnFractalBack();
    Settle();
    PointerAt(QPoint(52, 22));
    EXPECT_EQ(m_pView->PointerText().indexOf(QStringLiteral("Deep Zoom")), -1);
    EXPECT_NE(m_pView->PointerText().indexOf(QStringLiteral("size")), -1);
    // And with deep zoom on, the same depth shows its point.
    g_Settings.DeepZoom = true;
    m_pView->OnFractalForward();
    Settle();
    PointerAt(QPoint(50, 20));
    EXPECT_EQ(m_pView->PointerText().indexOf(QStringLiteral("Deep Zoom")), -1);
}

TEST_F(ViewDeepTest, DrawTakesTheSettingsExactView)
{
    const std::string x = "-0.7436438870371587047521915061147750000000123";
    const std::string size = "1.5e-40";
    Start(true);
    double dx = 0.0;
    double dsize = 0.0;
    std::string plain;
    ASSERT_TRUE(ReadDecimalText(x, &plain, &dx));
    ASSERT_TRUE(ReadDecimalText(size, &plain, &dsize));
    g_Settings.XPos = dx;
    g_Settings.ExactX = x;
    g_Settings.Size = dsize;
    g_Settings.ExactSize = size;
    m_pView->OnFractalDraw();
    Settle();
    const PreciseViewport view = m_pView->ExactViewport();
    CPrecise expected;
    std::string error;
    ASSERT_TRUE(ReadPreciseText(x, view.x.Bits(), &expected, &error));
    EXPECT_TRUE(view.x == expected);
    EXPECT_EQ(m_pView->m_XPos, dx);
    EXPECT_EQ(m_pView->m_Size, dsize);
    EXPECT_TRUE(m_MessageBoxes.isEmpty()) << m_MessageBoxes.join(QLatin1Char('|')).toStdString();
    // Without deep zoom, the doubles.
    g_Settings.DeepZoom = false;
    m_pView->OnFractalResetzoom();
    EXPECT_TRUE(m_pView->ExactViewport().x == CPrecise(dx));
}

TEST_F(ViewDeepTest, CopyAndPasteCarryTheDeepViewToItsLastDigit)
{
    Start(true, Viewport{-0.75, 0.1, std::ldexp(1.0, -40)});
    for (int notch = 0; notch < 30; ++notch)
        Notch(WHEEL_AT);
    const PreciseViewport deep = m_pView->ExactViewport();
    m_pView->OnFractalCopyview();
    const QString text = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(text.contains(QStringLiteral("ExactX="))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("DeepZoom=on"))) << text.toStdString();

    m_pView->OnFractalDraw();
    Settle();
    ASSERT_FALSE(SameExactly(m_pView->ExactViewport(), deep));
    m_pView->OnFractalPasteview();
    Settle();
    EXPECT_TRUE(SameExactly(m_pView->ExactViewport(), deep));
    EXPECT_TRUE(m_MessageBoxes.isEmpty()) << m_MessageBoxes.join(QLatin1Char('|')).toStdString();

    // A size below every double, which only its exact text gives.
    QGuiApplication::clipboard()->setText(QStringLiteral("XPos=0.25\nYPos=0\nSize=0\nExactSize=1e-400\n"));
    m_pView->OnFractalPasteview();
    Settle();
    CPrecise tiny;
    std::string error;
    ASSERT_TRUE(ReadPreciseText("1e-400", m_pView->ExactViewport().size.Bits(), &tiny, &error));
    EXPECT_TRUE(m_pView->ExactViewport().size == tiny);
    EXPECT_EQ(m_pView->m_XPos, 0.25);
    EXPECT_TRUE(m_MessageBoxes.isEmpty()) << m_MessageBoxes.join(QLatin1Char('|')).toStdString();
    // Back goes to the deep view, exactly.
    m_pView->OnFractalBack();
    Settle();
    EXPECT_TRUE(SameExactly(m_pView->ExactViewport(), deep));

    // Without deep zoom the same text is refused: its doubles picture nothing.
    g_Settings.DeepZoom = false;
    QGuiApplication::clipboard()->setText(QStringLiteral("XPos=0.25\nYPos=0\nSize=0\nExactSize=1e-400\n"));
    m_pView->OnFractalPasteview();
    QCoreApplication::processEvents();
    ASSERT_EQ(m_MessageBoxes.size(), 1);
    EXPECT_TRUE(m_MessageBoxes[0].contains(QStringLiteral("pictures nothing")));
}

TEST_F(ViewDeepTest, BelowTheLineAFormulaDeepZoomDoesNotDrawIsSaidUntilTheNextMove)
{
    MakeView();
    g_Settings.DeepZoom = true;
    g_Settings.Type = FRACTAL_MANDELBROT_GENERIC;
    g_Settings.Function = "z = z * z * z + c";
    SetSettingsViewport(g_Settings, Viewport{-0.75, 0.1, std::ldexp(1.0, -50)});
    m_pView->SetHistoryClock([this] { return m_dNow; });
    ShowView(SCREEN, VIEW_SIZE);
    m_pView->OnFractalDraw();
    Settle();
    PointerAt(QPoint(50, 20));
    EXPECT_TRUE(m_pView->PointerText().contains(QStringLiteral("does not cover"))) << m_pView->PointerText().toStdString();
    // Back to a view above the line: the point again.
    m_pView->OnFractalBack();
    Settle();
    PointerAt(QPoint(51, 20));
    EXPECT_FALSE(m_pView->PointerText().contains(QStringLiteral("does not cover")));
    EXPECT_TRUE(m_pView->PointerText().contains(QStringLiteral("size"))) << m_pView->PointerText().toStdString();
    // The formula deep zoom draws says nothing of the kind below the line.
    g_Settings.Function = "z = z * z + c";
    m_pView->OnFractalForward();
    Settle();
    m_pView->OnFractalDraw();
    Settle();
    PointerAt(QPoint(50, 21));
    EXPECT_FALSE(m_pView->PointerText().contains(QStringLiteral("does not cover"))) << m_pView->PointerText().toStdString();
}
