/*
 * Runs the whole program inside the test process and resets shared state around each test. SetUp
 * restores g_Settings and installs hooks that record message boxes and opened URLs. A test may
 * then Seed the profile, and has to call Start before it presses keys or settles, since those work
 * on the frame and view that Start creates. TearDown takes the program down first and the hooks
 * after it.
 */
#include "AppFixture.h"

#include <QApplication>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "app/MainFrame.h"
#include "dialogs/MessageBox.h"
#include "profile/QSettingsProfile.h"
#include "app/UserManual.h"
#include "fractal/Fractal.h"
#include "fractal/FractalSettings.h"
#include "view/ZentavoView.h"

void AppTest::SetUp()
{
    ASSERT_TRUE(m_Dir.isValid());
    g_Settings = FractalSettings{};
    // Both hooks capture this fixture, so they must not outlive the test; TearDown replaces them
    // with empty ones.
    SetMessageBoxHook([this](const QString& text) { m_MessageBoxes << text; });
    SetUrlOpener([this](const QUrl& url) {
        m_OpenedUrls << url;
        return true;
    });
}

void AppTest::TearDown()
{
    // The program goes first, while the recording hooks and the fixture members they fill still
    // exist.
    m_pApp.reset();
    SetMessageBoxHook({});
    SetUrlOpener({});
    g_Settings = FractalSettings{};
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "a long operation kept the cursor hidden";
    // One leftover override would leak into the next test, so the whole stack is popped after the
    // failure is recorded.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

QString AppTest::ProfilePath() const
{
    return m_Dir.filePath(QStringLiteral("profile.ini"));
}

void AppTest::Seed(const char* key, const QVariant& value)
{
    QSettings settings(ProfilePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Zentavo/") + QString::fromLatin1(key), value);
    // Written out at once, so that another QSettings object on the same path reads the value.
    settings.sync();
}

std::unique_ptr<QSettings> AppTest::ReadProfile() const
{
    return std::make_unique<QSettings>(ProfilePath(), QSettings::IniFormat);
}

void AppTest::Start(const QStringList& args)
{
    // With TEST_SCREEN at 1024 by 740 this gives "zentavo --screen 1024x740", followed by the
    // test's own arguments.
    QStringList commandLine{QStringLiteral("zentavo"), QStringLiteral("--screen"),
        QStringLiteral("%1x%2").arg(TEST_SCREEN.width).arg(TEST_SCREEN.height)};
    commandLine << args;
    AppOptions options;
    QString error;
    ASSERT_TRUE(ParseAppArguments(commandLine, &options, &error)) << error.toStdString();
    m_pApp = std::make_unique<CZentavoApp>(
        std::make_unique<CQSettingsProfile>(m_strProfileAt.isEmpty() ? ProfilePath() : m_strProfileAt));
    ASSERT_TRUE(m_pApp->InitInstance(options));
    ASSERT_NE(Frame(), nullptr);
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    QCoreApplication::processEvents();
}

CMainFrame* AppTest::Frame() const
{
    // Null before Start and after TearDown's reset; View passes the null on.
    return m_pApp ? m_pApp->GetMainFrame() : nullptr;
}

CZentavoView* AppTest::View() const
{
    return Frame() ? Frame()->GetView() : nullptr;
}

void AppTest::Press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // Keys reach the frame's commands while it is the active window, as
    // they do again once a modal dialog has closed.
    if (QApplication::activeWindow() != Frame()) {
        Frame()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Frame()));
    }
    // Through the window, as the keyboard's keys arrive.
    QTest::keyClick(Frame()->windowHandle(), key, modifiers);
    QCoreApplication::processEvents();
}

void AppTest::Settle()
{
    CZentavoView* view = View();
    // The wait runs the event loop, which lets pending draws and zooms finish, and gives up after
    // Qt's default timeout.
    ASSERT_TRUE(QTest::qWaitFor([view] { return !view->m_bDrawPending && !view->m_bZoomPending; }))
        << "the view never repainted";
    QCoreApplication::processEvents();
}
