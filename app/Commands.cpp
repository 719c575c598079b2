#include "app/Commands.h"

#include <Qt>

#include "app/Resource.h"
#include "view/ZentavoView.h"

namespace {

constexpr int Keys(QKeyCombination key) { return key.toCombined(); }

constexpr int CTRL_A = Keys(Qt::CTRL | Qt::Key_A);
constexpr int CTRL_C = Keys(Qt::CTRL | Qt::Key_C);
constexpr int CTRL_G = Keys(Qt::CTRL | Qt::Key_G);
constexpr int CTRL_N = Keys(Qt::CTRL | Qt::Key_N);
constexpr int CTRL_O = Keys(Qt::CTRL | Qt::Key_O);
constexpr int CTRL_S = Keys(Qt::CTRL | Qt::Key_S);
constexpr int CTRL_V = Keys(Qt::CTRL | Qt::Key_V);
constexpr int CTRL_Z = Keys(Qt::CTRL | Qt::Key_Z);
constexpr int CTRL_F1 = Keys(Qt::CTRL | Qt::Key_F1);
constexpr int CTRL_F2 = Keys(Qt::CTRL | Qt::Key_F2);
constexpr int CTRL_INSERT = Keys(Qt::CTRL | Qt::Key_Insert);
constexpr int SHIFT_INSERT = Keys(Qt::SHIFT | Qt::Key_Insert);
constexpr int SHIFT_DELETE = Keys(Qt::SHIFT | Qt::Key_Delete);
constexpr int ALT_BACKSPACE = Keys(Qt::ALT | Qt::Key_Backspace);
constexpr int F6 = Keys(QKeyCombination(Qt::Key_F6));
constexpr int SHIFT_F6 = Keys(Qt::SHIFT | Qt::Key_F6);
constexpr int ALT_LEFT = Keys(Qt::ALT | Qt::Key_Left);
constexpr int ALT_RIGHT = Keys(Qt::ALT | Qt::Key_Right);

// The name is the identifier's own spelling.
#define COMMAND(id) id, #id

using M = CommandMenu;
using V = CZentavoView;

const MenuInfo MENUS[] = {
    {M::File, "&File"},
    {M::View, "&View"},
    {M::Fractal, "F&ractal"},
    {M::Settings, "&Settings"},
    {M::Help, "&Help"},
};

// The two zoom items read "Ctrl +" and "Ctrl -", as they always have,
// though no key sequence of Qt's prints so. The program's own commands and
// Print have no prompt; the keys without a command (Copy, Paste, Cut, Undo,
// the panes) are taken so that they do nothing.
const CommandInfo COMMANDS[] = {
    {COMMAND(ID_FILE_SAVE), M::File, false, "&Save\tCtrl+S", {CTRL_S, 0}, 0,
        "Save the active document", "Save", &V::OnFileSave},
    {COMMAND(ID_APP_EXIT), M::File, true, "E&xit", {0, 0}, 0,
        "Quit the application; prompts to save documents", "Exit", nullptr},
    {COMMAND(ID_VIEW_TOOLBAR), M::View, false, "&Toolbar", {0, 0}, 0,
        "Show or hide the toolbar", "Toggle ToolBar", nullptr},
    {COMMAND(ID_VIEW_STATUS_BAR), M::View, false, "&Status Bar", {0, 0}, 0,
        "Show or hide the status bar", "Toggle StatusBar", nullptr},
    {COMMAND(ID_FRACTAL_SETTINGS), M::Fractal, false, "Settin&gs\tCtrl+G", {CTRL_G, 0}, 0,
        nullptr, nullptr, &V::OnFractalSettings},
    {COMMAND(ID_FRACTAL_DRAW), M::Fractal, true, "&Draw\tCtrl+F1", {CTRL_F1, 0}, 0,
        nullptr, nullptr, &V::OnFractalDraw},
    {COMMAND(ID_FRACTAL_REDRAW), M::Fractal, false, "&Redraw\tCtrl+F2", {CTRL_F2, 0}, 0,
        nullptr, nullptr, &V::OnFractalRedraw},
    {COMMAND(ID_FRACTAL_ZOOMIN), M::Fractal, true, "Zoom &In\tCtrl +", {0, 0}, Qt::Key_Plus,
        nullptr, nullptr, &V::OnFractalZoomin},
    {COMMAND(ID_FRACTAL_ZOOMOUT), M::Fractal, false, "Zoom &Out\tCtrl -", {0, 0}, Qt::Key_Minus,
        nullptr, nullptr, &V::OnFractalZoomout},
    {COMMAND(ID_FRACTAL_RESETZOOM), M::Fractal, false, "Reset &Zoom\tCtrl+Z", {CTRL_Z, 0}, 0,
        nullptr, nullptr, &V::OnFractalResetzoom},
    {COMMAND(ID_FRACTAL_ACQUIREPOINT), M::Fractal, true, "&Acquire Point\tCtrl+A", {CTRL_A, 0}, 0,
        nullptr, nullptr, &V::OnFractalAcquirepoint},
    // Added after the first commands, with prompts of their own; Qt shows
    // their keys beside the texts.
    {COMMAND(ID_FRACTAL_BACK), M::Fractal, true, "&Back", {ALT_LEFT, 0}, 0,
        "Go back to the centre and size shown before the last move", "Back", &V::OnFractalBack},
    {COMMAND(ID_FRACTAL_FORWARD), M::Fractal, false, "&Forward", {ALT_RIGHT, 0}, 0,
        "Go forward again to the centre and size left by Back", "Forward", &V::OnFractalForward},
    {COMMAND(ID_SETTINGS_SAVINGMODE), M::Settings, false, "Saving &Mode", {0, 0}, 0,
        nullptr, nullptr, &V::OnSettingsSavingmode},
    {COMMAND(ID_HELP_USERMANUAL), M::Help, false, "&User Manual", {0, 0}, 0,
        nullptr, nullptr, nullptr},
    {COMMAND(ID_APP_ABOUT), M::Help, false, "&About Zentavo...", {0, 0}, 0,
        "Display program information, version number and copyright", "About", nullptr},
    // User Manual looks in the current folder only; this one finds the
    // manual where the program is installed.
    {COMMAND(ID_HELP_INSTALLEDMANUAL), M::Help, true, "Installed &Manual", {0, 0}, 0,
        "Open the user manual installed with the program", "Installed Manual", nullptr},
    {COMMAND(ID_FILE_NEW), M::None, false, "New", {CTRL_N, 0}, 0,
        "Create a new document", "New", nullptr},
    {COMMAND(ID_FILE_OPEN), M::None, false, "Open", {CTRL_O, 0}, 0,
        "Open an existing document", "Open", nullptr},
    {COMMAND(ID_EDIT_COPY), M::None, false, "", {CTRL_C, CTRL_INSERT}, 0, nullptr, nullptr, nullptr},
    {COMMAND(ID_EDIT_PASTE), M::None, false, "", {CTRL_V, SHIFT_INSERT}, 0, nullptr, nullptr, nullptr},
    {COMMAND(ID_EDIT_CUT), M::None, false, "", {SHIFT_DELETE, 0}, 0, nullptr, nullptr, nullptr},
    {COMMAND(ID_EDIT_UNDO), M::None, false, "", {ALT_BACKSPACE, 0}, 0, nullptr, nullptr, nullptr},
    {COMMAND(ID_NEXT_PANE), M::None, false, "", {F6, 0}, 0, nullptr, nullptr, nullptr},
    {COMMAND(ID_PREV_PANE), M::None, false, "", {SHIFT_F6, 0}, 0, nullptr, nullptr, nullptr},
    // A toolbar button only.
    {COMMAND(ID_FILE_PRINT), M::None, false, "", {0, 0}, 0, nullptr, nullptr, nullptr},
};

#undef COMMAND

}  // namespace

std::span<const MenuInfo> MenuTable()
{
    return MENUS;
}

std::span<const CommandInfo> CommandTable()
{
    return COMMANDS;
}

const CommandInfo* FindCommand(int id)
{
    for (const CommandInfo& command : COMMANDS)
        if (command.id == id)
            return &command;
    return nullptr;
}
