// The command table: one row per command, and the frame made from it.
#include <QAction>
#include <QKeySequence>

#include <set>
#include <string>

#include "AppFixture.h"
#include "app/Commands.h"
#include "app/MainFrame.h"
#include "app/Resource.h"

// Checks the rows of CommandTable() first as plain data, then against the running program. The
// data tests need no window: they walk the rows and compare each with its own fields,
// FindCommand() and MenuTable(). The last test starts the program and looks up the frame's action
// for each row by its identifier. Failures carry the row's name, so one run can report several bad
// rows.
TEST(CommandTableTest, IdentifiersAndNamesAreEachUsedOnce)
{
    std::set<int> ids;
    std::set<std::string> names;
    for (const CommandInfo& command : CommandTable()) {
        EXPECT_TRUE(ids.insert(command.id).second) << command.name;
        EXPECT_TRUE(names.insert(command.name).second) << command.name;
        EXPECT_EQ(std::string(command.name).rfind("ID_", 0), 0u) << command.name;
        // Comparing addresses shows that the lookup returns this very row, not a copy or another
        // row with the same identifier.
        EXPECT_EQ(FindCommand(command.id), &command) << command.name;
        // A prompt comes with its tooltip, and only then.
        EXPECT_EQ(command.prompt == nullptr, command.tooltip == nullptr) << command.name;
    }
    EXPECT_EQ(FindCommand(0), nullptr);
}

TEST(CommandTableTest, EveryMenuOfARowIsInTheMenuBar)
{
    for (const CommandInfo& command : CommandTable()) {
        if (command.menu == CommandMenu::None)
            continue;
        bool found = false;
        for (const MenuInfo& menu : MenuTable())
            found = found || menu.menu == command.menu;
        EXPECT_TRUE(found) << command.name;
    }
}

// A row that writes a key text into its item has that key, and only menu
// items write one; a keypad key comes with its text.
TEST(CommandTableTest, AKeyTextHasItsKey)
{
    for (const CommandInfo& command : CommandTable()) {
        const bool keypad = command.keypad.key != 0;
        // A keypad key and its text are both set or both absent.
        EXPECT_EQ(keypad, command.keypad.text != nullptr) << command.name;
        EXPECT_FALSE(keypad && command.bKeyInText) << command.name;
        // Read as an implication: a row without bKeyInText passes whatever its keys are.
        EXPECT_TRUE(!command.bKeyInText || command.keys[0] != 0) << command.name;
        EXPECT_TRUE(!(keypad || command.bKeyInText) || command.menu != CommandMenu::None) << command.name;
    }
}

TEST_F(AppTest, EachCommandOfTheTableHasItsActionWithItsKeys)
{
    Start();
    for (const CommandInfo& command : CommandTable()) {
        QAction* action = Frame()->GetAction(command.id);
        ASSERT_NE(action, nullptr) << command.name;
        EXPECT_EQ(action->objectName().toStdString(), command.name);
        EXPECT_EQ(action->data().toInt(), command.id) << command.name;
        QList<QKeySequence> keys;
        // A zero marks an unused key slot and is skipped, so a row without keys expects an empty
        // shortcut list.
        for (int key : command.keys)
            if (key != 0)
                keys << QKeySequence(QKeyCombination::fromCombined(key));
        EXPECT_EQ(action->shortcuts(), keys) << command.name;
        EXPECT_EQ(action->statusTip().toStdString(), command.prompt ? command.prompt : "") << command.name;
    }
    EXPECT_EQ(Frame()->GetAction(ID_FILE_SAVE)->statusTip(), QStringLiteral("Save the active document"));
    EXPECT_EQ(Frame()->GetAction(ID_APP_EXIT)->toolTip(), QStringLiteral("Exit"));
}
