// The CAP, NUM and SCRL panes show the locks as the platform holds them:
// at start, after any key in any window of the program, and when the
// program gets the keyboard back. The platform is played by a reader
// whose state the test sets.
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QWindow>

#include "AppFixture.h"
#include "app/LockKeys.h"
#include "app/MainFrame.h"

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

} // namespace
