// Back and Forward as Fractal menu items with their keys and prompts, and
// the pane with the point under the pointer, in the whole program.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include "AppFixture.h"
#include "app/Commands.h"
#include "app/MainFrame.h"
#include "app/Resource.h"
#include "fractal/FractalSettings.h"
#include "view/ZentavoView.h"

namespace {

class ExploreCommandsTest : public AppTest {
protected:
    // Where a pixel of the view lies in the frame's window.
    QPoint InWindow(QPoint inView) const { return View()->mapTo(Frame(), inView); }

    // A wheel notch over the view, as the platform hands it to the window.
    void Wheel(QPoint inView, int delta)
    {
        QWindow* window = Frame()->windowHandle();
        const QPointF local(InWindow(inView));
        QWheelEvent event(local, window->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&event);
        QCoreApplication::sendEvent(window, &event);
        Settle();
    }

    void ExpectViewport(double x, double y, double size)
    {
        EXPECT_EQ(View()->m_XPos, x);
        EXPECT_EQ(View()->m_YPos, y);
        EXPECT_EQ(View()->m_Size, size);
    }
};

} // namespace

TEST_F(ExploreCommandsTest, BackAndForwardStandOutsideTheFirstCommandsWithPrompts)
{
    Start();
    for (int id : {ID_FRACTAL_BACK, ID_FRACTAL_FORWARD}) {
        EXPECT_TRUE(id < ID_FRACTAL_SETTINGS || id > ID_SETTINGS_SAVINGMODE) << id;
        const CommandInfo* command = FindCommand(id);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->menu, CommandMenu::Fractal);
        QAction* action = Frame()->GetAction(id);
        ASSERT_NE(action, nullptr);
        EXPECT_FALSE(action->statusTip().isEmpty()) << command->name;
        // Nowhere to go yet.
        EXPECT_FALSE(action->isEnabled()) << command->name;
    }
    EXPECT_EQ(Frame()->GetAction(ID_FRACTAL_BACK)->text(), QStringLiteral("&Back"));
    EXPECT_EQ(Frame()->GetAction(ID_FRACTAL_FORWARD)->text(), QStringLiteral("&Forward"));
    EXPECT_EQ(Frame()->GetAction(ID_FRACTAL_BACK)->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Left));
    EXPECT_EQ(Frame()->GetAction(ID_FRACTAL_FORWARD)->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Right));
}

TEST_F(ExploreCommandsTest, AltLeftAndAltRightStepThroughTheViews)
{
    Start();
    Press(Qt::Key_F1, Qt::ControlModifier);
    Settle();
    // Disabled, Alt+Left does nothing.
    Press(Qt::Key_Left, Qt::AltModifier);
    Settle();
    ExpectViewport(0.0, 0.0, 2.0);

    // The point -1 - 1i is under the pointer: a notch forward halves the size
    // around it.
    Wheel(QPoint(256, 185), 120);
    ExpectViewport(-0.5, -0.5, 1.0);
    QAction* back = Frame()->GetAction(ID_FRACTAL_BACK);
    QAction* forward = Frame()->GetAction(ID_FRACTAL_FORWARD);
    EXPECT_TRUE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());

    Press(Qt::Key_Left, Qt::AltModifier);
    Settle();
    ExpectViewport(0.0, 0.0, 2.0);
    EXPECT_FALSE(back->isEnabled());
    EXPECT_TRUE(forward->isEnabled());
    const QImage start = ReferencePicture(Viewport{0.0, 0.0, 2.0}, TEST_SCREEN);
    EXPECT_EQ(CompareTopLeft(start, View()->Picture()), "");

    Press(Qt::Key_Right, Qt::AltModifier);
    Settle();
    ExpectViewport(-0.5, -0.5, 1.0);
    EXPECT_EQ(CompareTopLeft(ReferencePicture(Viewport{-0.5, -0.5, 1.0}, TEST_SCREEN), View()->Picture()), "");

    // The menu item is the same command.
    back->trigger();
    Settle();
    ExpectViewport(0.0, 0.0, 2.0);
    // None of it reached the settings or the profile.
    EXPECT_EQ(g_Settings.XPos, 0.0);
    EXPECT_EQ(g_Settings.Size, 2.0);
    EXPECT_EQ(ReadProfile()->value(QStringLiteral("Zentavo/Size")).toString(), QStringLiteral("2.000000"));
}

TEST_F(ExploreCommandsTest, PointerPaneStandsLeftOfCapAndNamesThePointUnderThePointer)
{
    Start();
    Press(Qt::Key_F1, Qt::ControlModifier);
    Settle();
    QLabel* pane = Frame()->GetPointerPane();
    ASSERT_NE(pane, nullptr);
    auto* caps = Frame()->statusBar()->findChild<QLabel*>(QStringLiteral("ID_INDICATOR_CAPS"));
    ASSERT_NE(caps, nullptr);
    EXPECT_LT(Frame()->GetMessagePane()->x(), pane->x());
    EXPECT_LT(pane->x(), caps->x());
    EXPECT_EQ(pane->text(), QString());

    QTest::mouseMove(Frame()->windowHandle(), InWindow(QPoint(256, 185)));
    EXPECT_EQ(pane->text().toStdString(), "-1.000000 - 1.000000i  size 2");
    QTest::mouseMove(Frame()->windowHandle(), InWindow(QPoint(512, 370)));
    EXPECT_EQ(pane->text().toStdString(), "0.000000 + 0.000000i  size 2");
    // Over the status bar the pointer is off the picture.
    QTest::mouseMove(Frame()->windowHandle(), caps->mapTo(Frame(), QPoint(2, 2)));
    EXPECT_EQ(pane->text(), QString());
}
