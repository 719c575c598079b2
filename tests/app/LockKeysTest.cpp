// The CAP, NUM and SCRL panes show the locks as the platform holds them:
// at start, after any key in any window of the program, and when the
// program gets the keyboard back. The platform is played by a reader
// whose state the test sets.
#include <QCoreApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QWindow>

#include "AppFixture.h"
#include "app/LockKeys.h"
#include "app/MainFrame.h"
#include "tests/support/VirtualDisplay.h"

namespace {

class CFakeLockKeys : public ILockKeyReader {
public:
    explicit CFakeLockKeys(std::shared_ptr<LockKeyState> state) : m_pState(std::move(state)) {}
    bool Read(LockKeyState* state) override
    {
        *state = *m_pState;
        return true;
    }

private:
    std::shared_ptr<LockKeyState> m_pState;
};

class LockKeysTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_pState = std::make_shared<LockKeyState>();
        SetLockKeyReaderFactory([state = m_pState] { return std::make_unique<CFakeLockKeys>(state); });
    }
    void TearDown() override
    {
        AppTest::TearDown();
        SetLockKeyReaderFactory({});
    }

    // The three panes' texts, "CAP|NUM|SCRL" with the ones off empty.
    QString Panes() const
    {
        QStringList texts;
        for (const char* name : {"ID_INDICATOR_CAPS", "ID_INDICATOR_NUM", "ID_INDICATOR_SCRL"}) {
            auto* pane = Frame()->statusBar()->findChild<QLabel*>(QString::fromLatin1(name));
            texts << (pane != nullptr ? pane->text() : QStringLiteral("?"));
        }
        return texts.join(QLatin1Char('|'));
    }

    std::shared_ptr<LockKeyState> m_pState;
};

TEST_F(LockKeysTest, PanesShowThePlatformsLocks)
{
    // Num Lock was on before the program started.
    m_pState->bNum = true;
    Start();
    EXPECT_EQ(Panes(), QStringLiteral("|NUM|"));

    // Caps Lock pressed while a dialog has the keyboard.
    bool bSeen = false;
    WhenModal("QDialog", [&](QWidget* dialog) {
        bSeen = dialog->windowTitle() == QStringLiteral("Zentavo - Settings");
        m_pState->bCaps = true;
        QTest::keyClick(dialog->windowHandle(), Qt::Key_CapsLock);
        EXPECT_EQ(Panes(), QStringLiteral("CAP|NUM|"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("IDCANCEL")), Qt::LeftButton);
    });
    Press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(bSeen);
    EXPECT_EQ(Panes(), QStringLiteral("CAP|NUM|"));

    // Any key at all reads the locks again, not only a lock key.
    m_pState->bNum = false;
    Press(Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(Panes(), QStringLiteral("CAP||"));

    // Changed while another window had the keyboard: read when the frame
    // gets it back.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    m_pState->bCaps = false;
    m_pState->bScroll = true;
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    QCoreApplication::processEvents();
    EXPECT_EQ(Panes(), QStringLiteral("||SCRL"));
}

// Without a reader of the platform's locks (as on the offscreen platform)
// the panes count the lock keys' presses. A held key repeats its press
// until it is let go, through the window as the keyboard sends it: only
// the first press is the user's, and the pane toggles once.
TEST_F(AppTest, AHeldLockKeyTogglesItsPaneOnce)
{
    Start();
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    QWindow* window = Frame()->windowHandle();
    const struct {
        Qt::Key key;
        const char* pane;
        const char* text;
    } locks[] = {
        {Qt::Key_CapsLock, "ID_INDICATOR_CAPS", "CAP"},
        {Qt::Key_NumLock, "ID_INDICATOR_NUM", "NUM"},
        {Qt::Key_ScrollLock, "ID_INDICATOR_SCRL", "SCRL"},
    };
    for (const auto& lock : locks) {
        SCOPED_TRACE(lock.text);
        auto* label = Frame()->statusBar()->findChild<QLabel*>(QString::fromLatin1(lock.pane));
        ASSERT_NE(label, nullptr);
        ASSERT_EQ(label->text(), QString());
        // Held: the first press, then three repeats (each a release and a
        // press marked as repeated), then the release.
        qt_handleKeyEvent(window, QEvent::KeyPress, lock.key, Qt::NoModifier, QString(), false);
        for (int i = 0; i < 3; ++i) {
            qt_handleKeyEvent(window, QEvent::KeyRelease, lock.key, Qt::NoModifier, QString(), true);
            qt_handleKeyEvent(window, QEvent::KeyPress, lock.key, Qt::NoModifier, QString(), true);
        }
        qt_handleKeyEvent(window, QEvent::KeyRelease, lock.key, Qt::NoModifier, QString(), false);
        QCoreApplication::processEvents();
        EXPECT_EQ(label->text().toStdString(), lock.text);
        // A second press turns it off again.
        Press(lock.key, Qt::NoModifier);
        EXPECT_EQ(label->text(), QString());
    }
}

#ifdef ZENTAVO_LOCKKEYS_PROBE

TEST(LockKeysX11Test, ReaderFollowsTheXServersLocks)
{
    CVirtualDisplay display;
    if (!display.HasServer())
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it)";
    ASSERT_FALSE(display.Display().isEmpty()) << "no X server could be started";
    QProcess probe;
    probe.setProcessEnvironment(display.ProgramEnvironment());
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QStringLiteral(ZENTAVO_LOCKKEYS_PROBE), {});
    ASSERT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);
    // All off, Caps on, off, Num on, off.
    EXPECT_EQ(QString::fromLatin1(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
        (QStringList{"000", "100", "000", "010", "000"}));
}

#endif

} // namespace
