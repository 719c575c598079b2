// The main window's commands, written once: identifier, name, where the
// item stands in the menus, its text, its keys, the prompt the message pane
// shows while the item is highlighted and the toolbar button's tooltip.
// The frame builds its menus, accelerators and prompts from this table.
#pragma once

#include <cstddef>
#include <span>

class CZentavoView;

enum class CommandMenu { None, File, View, Fractal, Settings, Help };

struct MenuInfo {
    CommandMenu menu;
    const char* title;
};

struct CommandInfo {
    int id;                   // ID_...
    const char* name;         // "ID_FRACTAL_DRAW": the action's object name
    CommandMenu menu;         // None: keys (or a toolbar button) only
    bool bSeparatorBefore;    // a separator line above the item
    const char* text;         // the menu item's text, exactly as shown
    int keys[2];              // key chords (Qt key combinations), 0 for none
    // Ctrl with this key of the keypad (Qt::Key_Plus, ...), 0 for none. Qt's
    // shortcuts cannot tell the keypad apart on every platform (on X11 such
    // a shortcut never fires), so the frame's key filter serves these.
    int keypadKey;
    const char* prompt;       // the message pane's text; null for none
    const char* tooltip;      // the toolbar button's tooltip, with a prompt
    void (CZentavoView::*viewHandler)();  // the view's handler, or null
};

// The menus in menu bar order.
std::span<const MenuInfo> MenuTable();
// Every command, in the order their actions are made; a menu's items are
// its commands in this order.
std::span<const CommandInfo> CommandTable();
// The row of an identifier; null for an unknown one.
const CommandInfo* FindCommand(int id);
