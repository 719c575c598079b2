// Drawing: the view's pixels are the core renderer's, zentavo-render gives
// the same picture, and a repaint without a request draws nothing but
// keeps the picture.
#include <QTest>

#include <ostream>
#include <string>

#include "ViewFixture.h"
#include "expr/ComplexParser.h"
#include "fractal/FractalSettings.h"

namespace {

constexpr ScreenMetrics SMALL_SCREEN{240, 180};
const QSize SMALL_VIEW(241, 181);

struct KindCase {
    const char* name;
    int type;
    CComplex constant;
    const char* function;
    double size;
};

const KindCase KIND_CASES[] = {
    {"Mandelbrot", FRACTAL_MANDELBROT, CComplex(0.0, 0.0), "z = z * z + c", 2.0},
    {"Julia", FRACTAL_JULIA, CComplex(-0.7, 0.27015), "z = z * z + c", 1.5},
    {"MandelbrotGenericCubic", FRACTAL_MANDELBROT_GENERIC, CComplex(0.0, 0.0), "z = z * z * z + c", 1.5},
    {"JuliaGeneric", FRACTAL_JULIA_GENERIC, CComplex(0.3, -0.5), "z = z * z + c", 1.5},
};

void PrintTo(const KindCase& kind, std::ostream* out)
{
    *out << kind.name;
}

class ViewDrawKindTest : public ViewTest, public ::testing::WithParamInterface<KindCase> {
protected:
    // As at start-up: the view is built, the settings are loaded; then the
    // settings the case asks for, whose formula Draw compiles.
    void SetUpKind()
    {
        const KindCase& kind = GetParam();
        MakeView(true);
        g_Settings.Type = kind.type;
        g_Settings.Constant = kind.constant;
        g_Settings.Function = kind.function;
        g_Settings.Size = kind.size;
        g_Settings.XPos = -0.25;
        ShowView(SMALL_SCREEN, SMALL_VIEW);
        m_pView->OnFractalDraw();
        Settle();
    }

    Viewport SettingsViewport() const { return Viewport{g_Settings.XPos, g_Settings.YPos, g_Settings.Size}; }
};

TEST_P(ViewDrawKindTest, DrawShowsTheCoreRenderersPixels)
{
    SetUpKind();
    const QImage expected = ReferencePicture(SettingsViewport(), SMALL_SCREEN);
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(m_pView->Picture().size(), expected.size());
    EXPECT_EQ(CompareTopLeft(expected, Shown()), "");
    EXPECT_EQ(m_StatusTexts, QStringList({QString::fromUtf8(STATUS_DRAWING), QString::fromUtf8(STATUS_READY)}));
    EXPECT_EQ(m_MessageBoxes, QStringList());
}

TEST_P(ViewDrawKindTest, RenderProgramGivesTheSamePicture)
{
#ifndef ZENTAVO_RENDER_PATH
    GTEST_SKIP() << "zentavo-render is not part of this build";
#else
    SetUpKind();
    const QImage rendered = RenderProgramPicture(SettingsViewport(), SMALL_SCREEN);
    ASSERT_FALSE(rendered.isNull());
    EXPECT_EQ(rendered.size(), m_pView->Picture().size());
    EXPECT_EQ(CompareTopLeft(rendered, m_pView->Picture()), "");
#endif
}

INSTANTIATE_TEST_SUITE_P(Kinds, ViewDrawKindTest, ::testing::ValuesIn(KIND_CASES),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return info.param.name; });

TEST_F(ViewTest, StoredFormulaThatDoesNotCompileShowsNothing)
{
    MakeView(true);
    g_Settings.Type = 2;
    g_Settings.Function = "z = z * (";
    ShowView(SMALL_SCREEN, SMALL_VIEW);
    m_pView->OnFractalDraw();
    Settle();
    EXPECT_EQ(m_MessageBoxes, QStringList());
    EXPECT_EQ(m_StatusTexts, QStringList({QString::fromUtf8(STATUS_DRAWING), QString::fromUtf8(STATUS_READY)}));
}

TEST_F(ViewTest, RedrawBeforeTheFirstDrawShowsOnlyTheTexts)
{
    // Built before the load, the view holds size 0 until Draw or Reset Zoom.
    MakeView(true);
    ShowView(SMALL_SCREEN, SMALL_VIEW);
    m_pView->OnFractalRedraw();
    Settle();
    EXPECT_EQ(m_StatusTexts, QStringList({QString::fromUtf8(STATUS_DRAWING), QString::fromUtf8(STATUS_READY)}));
    EXPECT_TRUE(m_pView->Picture().isNull());
    QImage blank(Shown().size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(CompareTopLeft(blank, Shown()), "");
}

TEST_F(ViewTest, WaitTextComesOutsideAPaintSoTheStatusBarCanShowIt)
{
    ShowView(SMALL_SCREEN, SMALL_VIEW);
    // A status bar that paints its text at once, as the frame's does: a
    // paint of the whole window from inside the drawing must neither draw
    // the picture a second time nor lose the wait text.
    QStringList inPaint;
    m_pView->SetStatusTextHandler([&](const QString& text) {
        m_StatusTexts << text;
        if (m_pView->testAttribute(Qt::WA_WState_InPaintEvent))
            inPaint << text;
        else
            m_pView->repaint();
    });
    m_pView->OnFractalDraw();
    Settle();
    EXPECT_EQ(inPaint.join(QStringLiteral(" | ")).toStdString(), "");
    EXPECT_EQ(DrawCount(), 1);
    EXPECT_EQ(CompareTopLeft(ReferencePicture(Viewport{0.0, 0.0, 2.0}, SMALL_SCREEN), Shown()), "");
}

TEST_F(ViewTest, RepaintWithoutRequestKeepsThePictureAndDrawsNothing)
{
    ShowView(SMALL_SCREEN, SMALL_VIEW);
    m_pView->OnFractalDraw();
    Settle();
    const QImage picture = ReferencePicture(Viewport{0.0, 0.0, 2.0}, SMALL_SCREEN);
    ASSERT_EQ(CompareTopLeft(picture, Shown()), "");
    m_StatusTexts.clear();

    // Smaller than the grid: the top left of the picture shows.
    m_pView->resize(100, 80);
    QCoreApplication::processEvents();
    EXPECT_EQ(CompareTopLeft(picture.copy(0, 0, 100, 80), Shown()), "");
    // Covered and uncovered, then back to its size: the picture is still there.
    m_pView->hide();
    m_pView->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pView.get()));
    m_pView->resize(SMALL_VIEW);
    m_pView->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(CompareTopLeft(picture, Shown()), "");
    EXPECT_EQ(m_StatusTexts, QStringList());
}

TEST_F(ViewTest, ColourAboveFFFFFFShowsItsLow24Bits)
{
    ShowView(SMALL_SCREEN, SMALL_VIEW);
    // Every count n gives n * 0x1000001: above 0xFFFFFF, low bits n (red n).
    g_Settings.Color = 0x1000001;
    m_pView->OnFractalDraw();
    Settle();
    g_Settings.Color = 1;
    const QImage lowBits = ReferencePicture(Viewport{0.0, 0.0, 2.0}, SMALL_SCREEN);
    EXPECT_EQ(CompareTopLeft(lowBits, Shown()), "");
    // Not a blank picture that would match anything.
    bool coloured = false;
    for (int y = 0; y < lowBits.height() && !coloured; ++y)
        for (int x = 0; x < lowBits.width() && !coloured; ++x)
            coloured = qRed(lowBits.pixel(x, y)) > 1;
    EXPECT_TRUE(coloured);
}

TEST_F(ViewTest, ViewLargerThanTheGridShowsBackgroundBeyondIt)
{
    ShowView(ScreenMetrics{60, 40}, QSize(100, 80));
    m_pView->OnFractalDraw();
    Settle();
    const QImage shown = Shown();
    const QImage picture = ReferencePicture(Viewport{0.0, 0.0, 2.0}, ScreenMetrics{60, 40});
    EXPECT_EQ(CompareTopLeft(picture, shown), "");
    EXPECT_EQ(shown.pixel(99, 79) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(shown.pixel(picture.width(), 0) & 0xFFFFFF, 0xFFFFFFu);
}

// The window keeps to the renderer's pixel limit, and a picture it cannot
// make room for is told as well: either way the picture shown stays, with
// the viewport it shows, so that clicks still land where they point.
TEST_F(ViewTest, APictureTooBigOrWithoutMemoryLeavesThePreviousOne)
{
    MakeView();
    ShowView(SMALL_SCREEN, SMALL_VIEW);
    m_pView->OnFractalDraw();
    Settle();
    const QImage first = m_pView->Picture().copy();
    ASSERT_FALSE(first.isNull());
    const double x = m_pView->m_XPos;
    const double size = m_pView->m_Size;

    // Over the limit: a zoom is refused.
    m_pView->SetMaxPicturePixels(static_cast<long long>(first.width()) * first.height() - 1);
    m_pView->OnFractalZoomin();
    QTest::mouseClick(m_pView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 40));
    Settle();
    QCoreApplication::processEvents();
    ASSERT_EQ(m_MessageBoxes.size(), 1);
    EXPECT_TRUE(m_MessageBoxes.first().contains(QStringLiteral("%1x%2").arg(first.width()).arg(first.height())))
        << m_MessageBoxes.first().toStdString();
    EXPECT_TRUE(m_MessageBoxes.first().contains(QStringLiteral("the previous picture stays")));
    EXPECT_EQ(m_pView->Picture(), first);
    EXPECT_EQ(m_pView->m_XPos, x);
    EXPECT_EQ(m_pView->m_Size, size);
    // The refused zoom left no step back to the picture still shown.
    EXPECT_FALSE(m_pView->CanGoBack());

    // No memory for a picture of another size: refused too.
    m_MessageBoxes.clear();
    m_pView->SetMaxPicturePixels(MAX_PICTURE_PIXELS);
    int asked = 0;
    m_pView->SetPictureAllocator([&asked](int, int) {
        ++asked;
        return QImage();
    });
    m_pView->SetFixedScreenMetrics(ScreenMetrics{200, 150});
    m_pView->OnFractalDraw();
    Settle();
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(m_MessageBoxes.size(), 1);
    EXPECT_TRUE(m_MessageBoxes.first().contains(QStringLiteral("memory"))) << m_MessageBoxes.first().toStdString();
    EXPECT_EQ(m_pView->Picture(), first);
    EXPECT_EQ(CompareTopLeft(first, Shown()), "");

    // With room again the new picture comes.
    m_MessageBoxes.clear();
    m_pView->SetPictureAllocator({});
    m_pView->OnFractalDraw();
    Settle();
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_MessageBoxes.isEmpty());
    EXPECT_EQ(CompareTopLeft(ReferencePicture(Viewport{x, 0.0, size}, ScreenMetrics{200, 150}), m_pView->Picture()), "");
}

}  // namespace
