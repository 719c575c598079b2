/*
 * Gives each view test a real view widget over a throwaway profile, drives it through the Qt event
 * loop, and gets comparison pictures by running the separate render program. Setup resets the
 * global settings and routes message boxes into a list. ShowView builds a view if there is none,
 * waits for its first paint and empties the recorded status texts, so later counts start at zero.
 * Input goes in as events, and its effects can be read once Settle has seen both pending flags
 * clear.
 */
#include "ViewFixture.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <memory>
#include <vector>

#include "dialogs/MessageBox.h"
#include "expr/ComplexParser.h"
#include "fractal/Fractal.h"
#include "fractal/FractalSettings.h"

void ViewTest::SetUp()
{
    ASSERT_TRUE(m_Dir.isValid());
    m_pProfile = std::make_unique<CQSettingsProfile>(m_Dir.filePath(QStringLiteral("profile.ini")));
    g_Settings = FractalSettings{};
    SetMessageBoxHook([this](const QString& text) { m_MessageBoxes << text; });
}

void ViewTest::TearDown()
{
    // The view was built on *m_pProfile and its status handler captures this, so it goes while
    // both still exist.
    m_pView.reset();
    SetMessageBoxHook({});
    g_Settings = FractalSettings{};
    // Every long operation must have given the cursor back.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Override cursors stack, so each leftover is popped; a failure here does not spill into the
    // next test.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void ViewTest::MakeView(bool bBeforeLoad)
{
    if (!bBeforeLoad)
        LoadSettings(g_Settings, *m_pProfile);
    m_pView = std::make_unique<CZentavoView>(*m_pProfile);
    m_pView->SetStatusTextHandler([this](const QString& text) { m_StatusTexts << text; });
    if (bBeforeLoad)
        LoadSettings(g_Settings, *m_pProfile);
}

void ViewTest::ShowView(ScreenMetrics metrics, QSize logicalSize)
{
    if (!m_pView)
        MakeView();
    m_pView->SetFixedScreenMetrics(metrics);
    m_pView->resize(logicalSize);
    m_pView->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pView.get()));
    Settle();
    m_StatusTexts.clear();
}

void ViewTest::Settle()
{
    // Both flags must be clear in the same check, since either request can be waiting without the
    // other. qWaitFor runs events between checks and gives up after its default timeout.
    const bool served = QTest::qWaitFor([this] { return !m_pView->m_bDrawPending && !m_pView->m_bZoomPending; });
    ASSERT_TRUE(served) << "the view never repainted";
    QCoreApplication::processEvents();
}

QImage ViewTest::Shown() const
{
    QImage image = m_pView->grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1.0);
    return image;
}

int ViewTest::DrawCount() const
{
    return static_cast<int>(m_StatusTexts.count(QString::fromUtf8(STATUS_DRAWING)));
}

void ViewTest::SendWheel(QPoint at, int angleDelta)
{
    QWindow* window = m_pView->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPointF local = window->mapFromGlobal(m_pView->mapToGlobal(QPointF(at)));
    QWheelEvent event(local, window->mapToGlobal(local), QPoint(), QPoint(0, angleDelta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Qt marks events from the window system as spontaneous; without this the turn would look like
    // one the program sent itself.
    QSpontaneKeyEvent::setSpontaneous(&event);
    QCoreApplication::sendEvent(window, &event);
}

QImage ViewTest::RenderProgramPicture(const Viewport& viewport, ScreenMetrics metrics)
{
    // Seventeen significant digits bring a double back unchanged from text, so the program gets
    // exactly this viewport and bound.
    const auto number = [](double value) { return QString::number(value, 'g', 17); };
    CComplexParser parser;
    return RenderProgram({QStringLiteral("--no-profile"), QStringLiteral("--screen"),
                          QStringLiteral("%1x%2").arg(metrics.width).arg(metrics.height),
                          QStringLiteral("--type"), QString::number(g_Settings.Type),
                          QStringLiteral("--x"), number(viewport.x), QStringLiteral("--y"), number(viewport.y),
                          QStringLiteral("--size"), number(viewport.size), QStringLiteral("--bound"), number(g_Settings.Bound),
                          QStringLiteral("--color"), QString::number(static_cast<unsigned>(g_Settings.Color), 16),
                          QStringLiteral("--constant"), QString::fromStdString(parser.Format(g_Settings.Constant)),
                          QStringLiteral("--function"), QString::fromStdString(g_Settings.Function)});
}

QImage ViewTest::RenderProgramPictureFrom(const QString& viewFile)
{
    return RenderProgram({QStringLiteral("--no-profile"), QStringLiteral("--view-from"), viewFile});
}

QImage ViewTest::RenderProgram([[maybe_unused]] const QStringList& options)
{
#ifndef ZENTAVO_RENDER_PATH
    ADD_FAILURE() << "zentavo-render is not part of this build";
    return QImage();
#else
    const QString output = m_Dir.filePath(QStringLiteral("render.bmp"));
    // A picture left by an earlier call would otherwise be read as this one's if the program wrote
    // nothing.
    QFile::remove(output);
    QProcess render;
    render.start(QStringLiteral(ZENTAVO_RENDER_PATH), options + QStringList{QStringLiteral("--output"), output});
    // exitCode means something only after a normal exit, so exitStatus is tested first.
    if (!render.waitForFinished(120000) || render.exitStatus() != QProcess::NormalExit || render.exitCode() != 0) {
        ADD_FAILURE() << "zentavo-render failed: " << render.readAllStandardError().toStdString();
        return QImage();
    }
    return QImage(output).convertToFormat(QImage::Format_RGB32);
#endif
}
