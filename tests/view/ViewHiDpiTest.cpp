// On a screen scaled by two (this program runs with QT_SCALE_FACTOR=2) the
// grid counts device pixels: the picture is sharp and fills the view, and
// clicks map through the same scale.
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include "ViewFixture.h"
#include "fractal/FractalSettings.h"
#include "tests/support/VirtualDisplay.h"

#include <bit>
#include <cstdint>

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

// How the X server's platform hands over a wheel turn at a window position
// in logical pixels that need not be whole: to the window, at the position
// rounded to whole logical pixels, with the exact global position beside
// it; the window gives it to the widget under it.
void PlatformWheel(QWindow* window, QPointF at, int angleDelta)
{
    QWheelEvent event(QPointF(at.toPoint()), window->mapToGlobal(at), QPoint(), QPoint(0, angleDelta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QCoreApplication::sendEvent(window, &event);
}

TEST_F(ViewHiDpiTest, WheelOnAnOddDevicePixelZoomsAboutThatPixel)
{
    // Device pixel (301, 151) lies half a logical pixel right of and below
    // a whole one; rounded it would be (302, 152).
    constexpr GridHalves GRID{512, 370};
    ShowView(ScreenMetrics{1024, 740}, QSize(513, 371));
    m_pView->OnFractalDraw();
    Settle();
    const Viewport home{0.0, 0.0, 2.0};
    ASSERT_TRUE(SameViewport(m_pView->m_Viewport, home));
    QWindow* window = m_pView->window()->windowHandle();
    const QPointF at = QPointF(m_pView->mapTo(m_pView->window(), QPoint(0, 0))) + QPointF(301, 151) / 2.0;
    PlatformWheel(window, at, 120);
    Settle();
    const Viewport expected = ZoomAtWheelNotch(home, GRID, 301, 151, 2.0, ZoomWay::In);
    EXPECT_EQ(m_pView->m_XPos, expected.x);
    EXPECT_EQ(m_pView->m_YPos, expected.y);
    EXPECT_EQ(m_pView->m_Size, 1.0);
    // The point under the pointer stayed there.
    const PlanePoint before = PixelToPlane(home, GRID, 301, 151);
    const PlanePoint after = PixelToPlane(m_pView->m_Viewport, GRID, 301, 151);
    EXPECT_NEAR(after.re, before.re, 1e-12);
    EXPECT_NEAR(after.im, before.im, 1e-12);
}

#ifdef ZENTAVO_VIEW_POINTER_PROBE

// The same under a real X server, which reports the pointer in device
// pixels: xdotool puts the pointer on a device pixel of a view of its own
// and turns the wheel there, then clicks there with Zoom In armed; the
// notch must zoom about that pixel, and the click move the centre to it.
TEST(ViewX11ScaleTest, WheelAndClickTakeTheDevicePixelUnderThePointer)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    CVirtualDisplay display(QSize(1280, 1024));
    if (!display.HasServer() || xdotool.isEmpty())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup.sh installs both)";
    ASSERT_FALSE(display.Display().isEmpty()) << "no X server could be started";
    QProcessEnvironment env = display.ProgramEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    // Odd on both axes, even on both, and odd beside the far corner.
    const QPoint pixels[] = {QPoint(301, 151), QPoint(300, 150), QPoint(1, 739), QPoint(1023, 3)};
    QStringList arguments{xdotool};
    for (const QPoint& at : pixels)
        arguments << QStringLiteral("%1,%2").arg(at.x()).arg(at.y());
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QStringLiteral(ZENTAVO_VIEW_POINTER_PROBE), arguments);
    ASSERT_TRUE(probe.waitForFinished(120000));
    ASSERT_EQ(probe.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(probe.exitCode(), 0);
    const QStringList lines =
        QString::fromLatin1(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(2 * std::size(pixels)));
    const Viewport home{0.0, 0.0, 2.0};
    constexpr GridHalves GRID{512, 370};
    for (std::size_t i = 0; i < 2 * std::size(pixels); ++i) {
        const QPoint at = pixels[i / 2];
        const bool bWheel = i % 2 == 0;
        SCOPED_TRACE(QStringLiteral("%1 at device pixel %2, %3")
                         .arg(QLatin1String(bWheel ? "wheel" : "click"))
                         .arg(at.x())
                         .arg(at.y())
                         .toStdString());
        const QStringList words = lines[static_cast<qsizetype>(i)].split(QLatin1Char(' '));
        ASSERT_EQ(words.size(), 3) << lines[static_cast<qsizetype>(i)].toStdString();
        double got[3] = {};
        for (int k = 0; k < 3; ++k) {
            bool ok = false;
            got[k] = std::bit_cast<double>(static_cast<std::uint64_t>(words[k].toULongLong(&ok, 16)));
            ASSERT_TRUE(ok) << words[k].toStdString();
        }
        const Viewport expected = bWheel ? ZoomAtWheelNotch(home, GRID, at.x(), at.y(), 2.0, ZoomWay::In)
                                         : ZoomAtClick(home, GRID, at.x(), at.y(), 2, ZoomWay::In);
        EXPECT_EQ(got[0], expected.x);
        EXPECT_EQ(got[1], expected.y);
        EXPECT_EQ(got[2], expected.size);
    }
}

#endif
