// On a screen scaled by two (this program runs with QT_SCALE_FACTOR=2) the
// grid counts device pixels: the picture is sharp and fills the view, and
// clicks map through the same scale.
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "ViewFixture.h"
#include "fractal/FractalSettings.h"

namespace {

constexpr ScreenMetrics DEVICE_SCREEN{240, 180};

class ViewHiDpiTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
        MakeView();
        ShowView(DEVICE_SCREEN, QSize(121, 91));
        ASSERT_EQ(m_pView->devicePixelRatio(), 2);
        m_pView->OnFractalDraw();
        Settle();
    }
};

TEST_F(ViewHiDpiTest, PictureHasOneGridPixelPerDevicePixel)
{
    const QImage shown = Shown();
    EXPECT_EQ(shown.size(), QSize(242, 182));
    EXPECT_EQ(CompareTopLeft(ReferencePicture(Viewport{0.0, 0.0, 2.0}, DEVICE_SCREEN), shown), "");
}

TEST_F(ViewHiDpiTest, ClickMapsThroughTheScale)
{
    m_pView->OnFractalZoomin();
    // Logical (90, 45) is device pixel (180, 90): the point 1 + 0i.
    QTest::mouseClick(m_pView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(90, 45));
    Settle();
    EXPECT_NEAR(m_pView->m_XPos, 1.0, 1e-12);
    EXPECT_NEAR(m_pView->m_YPos, 0.0, 1e-12);
    EXPECT_EQ(m_pView->m_Size, 1.0);
}

TEST_F(ViewHiDpiTest, WheelAndDragMapThroughTheScale)
{
    // Logical (90, 45) is device pixel (180, 90), the point 1 + 0i; a notch
    // forward halves the size around it.
    SendWheel(QPoint(90, 45), 120);
    Settle();
    EXPECT_EQ(m_pView->m_XPos, 0.5);
    EXPECT_EQ(m_pView->m_YPos, 0.0);
    EXPECT_EQ(m_pView->m_Size, 1.0);
    // Ten logical pixels are twenty device pixels of the grid.
    QWindow* window = m_pView->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(60, 40));
    QTest::mouseMove(window, QPoint(70, 40));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(70, 40));
    Settle();
    EXPECT_EQ(m_pView->m_XPos, 0.5 - 20 * (1.0 / 120));
    EXPECT_EQ(m_pView->m_YPos, 0.0);
    EXPECT_EQ(CompareTopLeft(ReferencePicture(Viewport{m_pView->m_XPos, 0.0, 1.0}, DEVICE_SCREEN), Shown()), "");
}

TEST_F(ViewHiDpiTest, SaveWritesDevicePixels)
{
    g_Settings.SavingMode = 1;
    g_Settings.SavingFolder = m_Dir.path().toStdString();
    m_pView->OnFileSave();
    const QStringList files = QDir(m_Dir.path()).entryList({QStringLiteral("*.bmp")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QImage saved = QImage(QDir(m_Dir.path()).filePath(files[0])).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(saved.size(), QSize(242, 182));
    EXPECT_EQ(CompareTopLeft(Shown(), saved), "");
}

TEST_F(ViewHiDpiTest, PrimaryScreenIsMeasuredInDevicePixels)
{
    m_pView->SetFixedScreenMetrics(std::nullopt);
    m_pView->hide();
    const QSize logical = QGuiApplication::primaryScreen()->availableGeometry().size();
    const ScreenMetrics metrics = m_pView->GetScreenMetrics();
    EXPECT_EQ(metrics.width, 2 * logical.width());
    EXPECT_EQ(metrics.height, 2 * logical.height());
}

}  // namespace

// How the platform hands over a press and a release at a window position
// in logical pixels that need not be whole (QTest's own entry point).
void PlatformClick(QWindow* window, QPointF at)
{
    const QPointF global = window->mapToGlobal(at.toPoint()) + (at - at.toPoint());
    qt_handleMouseEvent(window, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
        Qt::NoModifier, 0);
    qt_handleMouseEvent(window, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
        Qt::NoModifier, 0);
}

TEST_F(ViewHiDpiTest, ClickOnAnOddDevicePixelMapsToThatPixel)
{
    // 1024 x 740 device pixels, centre 0 + 0i, size 2: device pixel
    // (768, 185) is the point 1 - 1i. Its row is half a logical pixel.
    ShowView(ScreenMetrics{1024, 740}, QSize(513, 371));
    m_pView->OnFractalDraw();
    Settle();
    ASSERT_EQ(m_pView->m_Size, 2.0);
    ASSERT_EQ(m_pView->m_XPos, 0.0);
    ASSERT_EQ(m_pView->m_YPos, 0.0);
    m_pView->OnFractalZoomin();
    QWindow* window = m_pView->window()->windowHandle();
    const QPointF at = QPointF(m_pView->mapTo(m_pView->window(), QPoint(0, 0))) + QPointF(768, 185) / 2.0;
    PlatformClick(window, at);
    Settle();
    EXPECT_EQ(m_pView->m_XPos, 1.0);
    EXPECT_EQ(m_pView->m_YPos, -1.0);
    EXPECT_EQ(m_pView->m_Size, 1.0);
}
