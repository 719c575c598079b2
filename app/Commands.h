// The main window's commands, written once: identifier, name, where the
// item stands in the menus, its words, its keys and whether its text shows
// them, the prompt the message pane shows while the item is highlighted and
// the toolbar button's tooltip. The frame builds its menus, accelerators
// and prompts from this table.
#pragma once

#include <cstddef>
#include <span>

#include <QString>

class CZentavoView;

enum class CommandMenu { None, File, View, Fractal, Settings, Help };

struct MenuInfo {
    CommandMenu menu;
    const char* title;
};

// Ctrl with a key of the keypad. Qt's shortcuts cannot tell the keypad
// apart on every platform (on X11 such a shortcut never fires), so the
// frame's key filter serves these, and no key sequence of Qt's prints the
// item's key text, which is written here.
struct KeypadKey {
    int key = 0;                 // Qt::Key_Plus, ...; 0 for none
    const char* text = nullptr;  // the menu item's key text, "Ctrl +"
};

struct CommandInfo {
    int id = 0;                    // ID_...
    const char* name = "";         // "ID_FRACTAL_DRAW": the action's object name
    CommandMenu menu = CommandMenu::None;  // None: keys (or a toolbar button) only
    bool bSeparatorBefore = false; // a separator line above the item
    const char* words = "";        // the item's text before its key text: "&Save"
    // The item's text ends in a tab and the first key's text ("Ctrl+S");
    // else Qt shows the keys beside the words by itself.
    bool bKeyInText = false;
    int keys[2] = {0, 0};          // key chords (Qt key combinations), 0 for none
    KeypadKey keypad = {};         // its text follows a tab, as the keys' does
    const char* prompt = nullptr;  // the message pane's text; null for none
    const char* tooltip = nullptr; // the toolbar button's tooltip, with a prompt
    void (CZentavoView::*viewHandler)() = nullptr;  // the view's handler, or null
};

// The action's text: the words, then a tab and the key text where the row
// writes one.
QString CommandText(const CommandInfo& command);

// The menus in menu bar order.
std::span<const MenuInfo> MenuTable();
// Every command, in the order their actions are made; a menu's items are
// its commands in this order.
std::span<const CommandInfo> CommandTable();
// The row of an identifier; null for an unknown one.
const CommandInfo* FindCommand(int id);
