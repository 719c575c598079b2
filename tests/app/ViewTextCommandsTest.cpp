// The Fractal menu's items for deep zoom and the view as text, in the whole
// program: they stand after Back and Forward outside the first commands'
// numbers, take no keys and no mnemonic of another item; Deep Zoom's check
// mark is the setting, stored in the profile; and Ctrl+C, Ctrl+V,
// Ctrl+Insert and Shift+Insert still do nothing.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSettings>
#include <QTest>

#include "AppFixture.h"
#include "app/Commands.h"
#include "app/MainFrame.h"
#include "app/Resource.h"
#include "fractal/FractalSettings.h"
#include "render/ViewText.h"
#include "view/ZentavoView.h"

namespace {

// The commands this file is about.
constexpr int VIEW_TEXT_COMMANDS[] = {ID_FRACTAL_DEEPZOOM, ID_FRACTAL_LOCATION, ID_FRACTAL_COPYVIEW,
                                      ID_FRACTAL_PASTEVIEW};

QMenu* FractalMenu(CMainFrame* frame)
{
    for (QAction* action : frame->menuBar()->actions())
        if (action->text() == QStringLiteral("F&ractal"))
            return action->menu();
    return nullptr;
}

// The letter after the one '&' of an item's words, in lower case; a null
// character for none.
QChar Mnemonic(const QString& words)
{
    const qsizetype at = words.indexOf(QLatin1Char('&'));
    return at < 0 || at + 1 >= words.size() ? QChar() : words.at(at + 1).toLower();
}

class ViewTextCommandsTest : public AppTest {
protected:
    void Viewport(double x, double y, double size)
    {
        EXPECT_EQ(View()->m_XPos, x);
        EXPECT_EQ(View()->m_YPos, y);
        EXPECT_EQ(View()->m_Size, size);
    }
};

} // namespace

TEST_F(ViewTextCommandsTest, StandAfterBackAndForwardWithoutKeys)
{
    Start();
    QMenu* menu = FractalMenu(Frame());
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> items = menu->actions();
    const qsizetype forward = items.indexOf(Frame()->GetAction(ID_FRACTAL_FORWARD));
    ASSERT_GE(forward, 0);
    for (int id : VIEW_TEXT_COMMANDS) {
        const CommandInfo* command = FindCommand(id);
        ASSERT_NE(command, nullptr) << id;
        EXPECT_TRUE(id < ID_FRACTAL_SETTINGS || id > ID_SETTINGS_SAVINGMODE) << command->name;
        QAction* action = Frame()->GetAction(id);
        EXPECT_GT(items.indexOf(action), forward) << command->name;
        EXPECT_TRUE(action->shortcuts().isEmpty()) << command->name;
        EXPECT_FALSE(action->statusTip().isEmpty()) << command->name;
        EXPECT_TRUE(action->isEnabled()) << command->name;
    }
}

TEST_F(ViewTextCommandsTest, EveryFractalItemHasAMnemonicOfItsOwn)
{
    Start();
    QMenu* menu = FractalMenu(Frame());
    ASSERT_NE(menu, nullptr);
    QSet<QChar> seen;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        const QChar letter = Mnemonic(action->text());
        ASSERT_FALSE(letter.isNull()) << action->text().toStdString();
        EXPECT_FALSE(seen.contains(letter)) << action->text().toStdString();
        seen.insert(letter);
    }
    // Seen through the menu as the user sees it: Alt+R, then the letter.
    EXPECT_EQ(Mnemonic(Frame()->GetAction(ID_FRACTAL_DEEPZOOM)->text()), QLatin1Char('m'));
    EXPECT_EQ(Mnemonic(Frame()->GetAction(ID_FRACTAL_LOCATION)->text()), QLatin1Char('l'));
    EXPECT_EQ(Mnemonic(Frame()->GetAction(ID_FRACTAL_COPYVIEW)->text()), QLatin1Char('c'));
    EXPECT_EQ(Mnemonic(Frame()->GetAction(ID_FRACTAL_PASTEVIEW)->text()), QLatin1Char('p'));
}

TEST_F(ViewTextCommandsTest, DeepZoomsCheckMarkIsTheSettingInTheProfile)
{
    Start();
    QAction* deepZoom = Frame()->GetAction(ID_FRACTAL_DEEPZOOM);
    EXPECT_TRUE(deepZoom->isCheckable());
    EXPECT_FALSE(deepZoom->isChecked());
    EXPECT_FALSE(g_Settings.DeepZoom);
    // Never changed, never written.
    EXPECT_FALSE(ReadProfile()->contains(QStringLiteral("Zentavo/DeepZoom")));

    deepZoom->trigger();
    EXPECT_TRUE(deepZoom->isChecked());
    EXPECT_TRUE(g_Settings.DeepZoom);
    EXPECT_EQ(ReadProfile()->value(QStringLiteral("Zentavo/DeepZoom")).toString(), QStringLiteral("1"));
    // Nothing is drawn by it.
    EXPECT_EQ(View()->m_bDrawPending, 0);

    // The next start finds it on.
    m_pApp.reset();
    g_Settings = FractalSettings{};
    Start();
    deepZoom = Frame()->GetAction(ID_FRACTAL_DEEPZOOM);
    EXPECT_TRUE(g_Settings.DeepZoom);
    EXPECT_TRUE(deepZoom->isChecked());
    deepZoom->trigger();
    EXPECT_FALSE(deepZoom->isChecked());
    EXPECT_FALSE(g_Settings.DeepZoom);
    EXPECT_EQ(ReadProfile()->value(QStringLiteral("Zentavo/DeepZoom")).toString(), QStringLiteral("0"));
    EXPECT_TRUE(m_MessageBoxes.isEmpty());
}

TEST_F(ViewTextCommandsTest, CopyAndPasteThroughTheMenuItems)
{
    Start();
    Press(Qt::Key_F1, Qt::ControlModifier);
    Settle();
    Press(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(768, 185));
    Settle();
    Viewport(1.0, -1.0, 1.0);

    QGuiApplication::clipboard()->clear();
    Frame()->GetAction(ID_FRACTAL_COPYVIEW)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              FormatViewText(g_Settings, ::Viewport{1.0, -1.0, 1.0}, TEST_SCREEN));

    Press(Qt::Key_F1, Qt::ControlModifier);
    Settle();
    Viewport(0.0, 0.0, 2.0);
    Frame()->GetAction(ID_FRACTAL_PASTEVIEW)->trigger();
    Settle();
    Viewport(1.0, -1.0, 1.0);
    EXPECT_EQ(CompareTopLeft(ReferencePicture(::Viewport{1.0, -1.0, 1.0}, TEST_SCREEN), View()->Picture()), "");
    EXPECT_TRUE(Frame()->GetAction(ID_FRACTAL_BACK)->isEnabled());
    EXPECT_EQ(ReadProfile()->value(QStringLiteral("Zentavo/XPos")).toString(), QStringLiteral("0.000000"));
    EXPECT_TRUE(m_MessageBoxes.isEmpty()) << m_MessageBoxes.join(QLatin1Char('|')).toStdString();
}

TEST_F(ViewTextCommandsTest, TheEditKeysStillDoNothing)
{
    Start();
    Press(Qt::Key_F1, Qt::ControlModifier);
    Settle();
    // A view elsewhere on the clipboard: the paste keys must not go there,
    // and the copy keys must not replace it.
    const QString elsewhere = QString::fromStdString(FormatViewText(g_Settings, ::Viewport{-1.5, 0.25, 0.5}, TEST_SCREEN));
    QGuiApplication::clipboard()->setText(elsewhere);
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_C, Qt::ControlModifier},
        {Qt::Key_Insert, Qt::ControlModifier},
        {Qt::Key_V, Qt::ControlModifier},
        {Qt::Key_Insert, Qt::ShiftModifier},
    };
    for (const auto& [key, modifiers] : keys) {
        Press(key, modifiers);
        Settle();
        Viewport(0.0, 0.0, 2.0);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), elsewhere) << key;
    }
    EXPECT_FALSE(Frame()->GetAction(ID_FRACTAL_BACK)->isEnabled());
    EXPECT_TRUE(m_MessageBoxes.isEmpty());
}
