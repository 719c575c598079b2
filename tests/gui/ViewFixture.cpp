/*
 * Gives each view test a settings profile in a temporary folder, fresh global settings, and a
 * CZentavoView whose message boxes and status texts are collected in lists. A test calls MakeView,
 * or ShowView, which calls it when there is no view yet. Settle then waits until no draw or zoom
 * is pending, so that Shown and DrawCount see a finished picture.
 */
#include "ViewFixture.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

#include "app/MessageBox.h"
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
    // The view goes before the hook is taken away and the settings are reset.
    m_pView.reset();
    SetMessageBoxHook({});
    g_Settings = FractalSettings{};
    // Every long operation must have given the cursor back.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Leftover cursors are taken off one by one, or the next test would inherit them.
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
    // Drops the texts of the first showing, so DrawCount counts later draws.
    m_StatusTexts.clear();
}

void ViewTest::Settle()
{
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
