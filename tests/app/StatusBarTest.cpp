// The message pane: a menu item's prompt shows in the pane where "Ready"
// stands, so the text does not jump, and "Ready" comes back after.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>

#include "AppFixture.h"
#include "app/MainFrame.h"
#include "app/Resource.h"

TEST_F(AppTest, MenuPromptsShowInTheMessagePaneWhereReadyStands)
{
    Start();
    QStatusBar* bar = Frame()->statusBar();
    QLabel* pane = Frame()->GetMessagePane();
    ASSERT_EQ(pane->text(), QStringLiteral("Ready"));
    const QImage ready = bar->grab().toImage();

    // A prompt of the same text looks exactly like the pane's own.
    QStatusTipEvent same(QStringLiteral("Ready"));
    QApplication::sendEvent(Frame(), &same);
    EXPECT_TRUE(bar->currentMessage().isEmpty());
    EXPECT_EQ(bar->grab().toImage(), ready);

    // Hovering a menu item shows its prompt in the pane.
    QMenu* file = Frame()->menuBar()->actions().value(0)->menu();
    ASSERT_NE(file, nullptr);
    QAction* save = Frame()->GetAction(ID_FILE_SAVE);
    file->popup(Frame()->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    QTest::mouseMove(file, file->actionGeometry(save).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->text(), save->statusTip());
    EXPECT_FALSE(save->statusTip().isEmpty());
    EXPECT_TRUE(bar->currentMessage().isEmpty());

    file->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->text(), QStringLiteral("Ready"));
}
