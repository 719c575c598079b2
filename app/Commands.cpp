/*
 * Holds two constant tables, one of menus and one of commands, and gives callers read-only access
 * to them. The frame walks the command table once to make an action per row, taking the action's
 * text from CommandText, its keys from the row and its slot from the row's view handler. It then
 * walks the table again for each menu row, picking the commands whose menu matches. A row without
 * a view handler gets no slot from the table; Exit, the bars and the manuals, for example, are
 * connected in the frame by identifier. Nothing here changes at run time, so the functions can be
 * called in any order.
 */
#include "app/Commands.h"

#include <QKeySequence>
#include <Qt>

#include "app/Resource.h"
#include "view/ZentavoView.h"

namespace {

// Packs the modifiers and the key into one int, because CommandInfo stores its chords as plain
// ints. QKeyCombination::fromCombined undoes this in CommandText and in the frame's AddCommand, so
// both sides must keep to Qt's combined form.
constexpr int Keys(QKeyCombination key) { return key.toCombined(); }

// Ctrl is 0x04000000 and A is 0x41 in Qt, so this chord is 0x04000041. No chord here comes out as
// 0, which leaves 0 free to mark an empty slot in a row's keys. A chord should stand in one row
// only: the actions share the window's shortcut context, and Qt triggers neither of two enabled
// actions whose shortcuts are the same.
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
// Without a modifier the combined value is simply that of Qt::Key_F6.
constexpr int F6 = Keys(QKeyCombination(Qt::Key_F6));
constexpr int SHIFT_F6 = Keys(Qt::SHIFT | Qt::Key_F6);
constexpr int ALT_LEFT = Keys(Qt::ALT | Qt::Key_Left);
constexpr int ALT_RIGHT = Keys(Qt::ALT | Qt::Key_Right);

// The name is the identifier's own spelling.
#define COMMAND(identifier) .id = identifier, .name = #identifier

using M = CommandMenu;
using V = CZentavoView;

// Each row becomes one menu, even if no command names it. A command whose menu value has no row
// here gets no item, though its keys still work, because the frame adds every action to itself as
// well. The ampersand marks the Alt letter: Fractal takes R, since File already has F.
const MenuInfo MENUS[] = {
    {.menu = M::File, .title = "&File"},
    {.menu = M::View, .title = "&View"},
    {.menu = M::Fractal, .title = "F&ractal"},
    {.menu = M::Settings, .title = "&Settings"},
    {.menu = M::Help, .title = "&Help"},
};

// The program's own commands and Print have no prompt; the keys without a
// command (Copy, Paste, Cut, Undo, the panes) are taken so that they do
// nothing.
const CommandInfo COMMANDS[] = {
    {COMMAND(ID_FILE_SAVE), .menu = M::File, .words = "&Save", .bKeyInText = true, .keys = {CTRL_S, 0},
        .prompt = "Save the active document", .tooltip = "Save", .viewHandler = &V::OnFileSave},
    {COMMAND(ID_APP_EXIT), .menu = M::File, .bSeparatorBefore = true, .words = "E&xit",
        .prompt = "Quit the application; prompts to save documents", .tooltip = "Exit"},
    // After Exit, beside the first commands: pictures larger than the screen.
    {COMMAND(ID_FILE_EXPORTPOSTER), .menu = M::File, .bSeparatorBefore = true, .words = "Export &Poster...",
        .prompt = "Draw the view as a picture of its own size into a file, in the background",
        .tooltip = "Export Poster", .viewHandler = &V::OnFileExportposter},
    {COMMAND(ID_FILE_EXPORTVIDEO), .menu = M::File, .words = "Export Zoom &Video...",
        .prompt = "Zoom from the view to another as a video file, in the background", .tooltip = "Export Zoom Video",
        .viewHandler = &V::OnFileExportvideo},
    {COMMAND(ID_VIEW_TOOLBAR), .menu = M::View, .words = "&Toolbar", .prompt = "Show or hide the toolbar",
        .tooltip = "Toggle ToolBar"},
    {COMMAND(ID_VIEW_STATUS_BAR), .menu = M::View, .words = "&Status Bar", .prompt = "Show or hide the status bar",
        .tooltip = "Toggle StatusBar"},
    {COMMAND(ID_FRACTAL_SETTINGS), .menu = M::Fractal, .words = "Settin&gs", .bKeyInText = true,
        .keys = {CTRL_G, 0}, .viewHandler = &V::OnFractalSettings},
    {COMMAND(ID_FRACTAL_DRAW), .menu = M::Fractal, .bSeparatorBefore = true, .words = "&Draw", .bKeyInText = true,
        .keys = {CTRL_F1, 0}, .viewHandler = &V::OnFractalDraw},
    {COMMAND(ID_FRACTAL_REDRAW), .menu = M::Fractal, .words = "&Redraw", .bKeyInText = true,
        .keys = {CTRL_F2, 0}, .viewHandler = &V::OnFractalRedraw},
    // The two zoom items read "Ctrl +" and "Ctrl -", as they always have.
    {COMMAND(ID_FRACTAL_ZOOMIN), .menu = M::Fractal, .bSeparatorBefore = true, .words = "Zoom &In",
        .keypad = {.key = Qt::Key_Plus, .text = "Ctrl +"}, .viewHandler = &V::OnFractalZoomin},
    {COMMAND(ID_FRACTAL_ZOOMOUT), .menu = M::Fractal, .words = "Zoom &Out",
        .keypad = {.key = Qt::Key_Minus, .text = "Ctrl -"}, .viewHandler = &V::OnFractalZoomout},
    {COMMAND(ID_FRACTAL_RESETZOOM), .menu = M::Fractal, .words = "Reset &Zoom", .bKeyInText = true,
        .keys = {CTRL_Z, 0}, .viewHandler = &V::OnFractalResetzoom},
    {COMMAND(ID_FRACTAL_ACQUIREPOINT), .menu = M::Fractal, .bSeparatorBefore = true, .words = "&Acquire Point",
        .bKeyInText = true, .keys = {CTRL_A, 0}, .viewHandler = &V::OnFractalAcquirepoint},
    // Added after the first commands, with prompts of their own; Qt shows
    // their keys beside the words.
    {COMMAND(ID_FRACTAL_BACK), .menu = M::Fractal, .bSeparatorBefore = true, .words = "&Back",
        .keys = {ALT_LEFT, 0}, .prompt = "Go back to the centre and size shown before the last move",
        .tooltip = "Back", .viewHandler = &V::OnFractalBack},
    {COMMAND(ID_FRACTAL_FORWARD), .menu = M::Fractal, .words = "&Forward", .keys = {ALT_RIGHT, 0},
        .prompt = "Go forward again to the centre and size left by Back", .tooltip = "Forward",
        .viewHandler = &V::OnFractalForward},
    // After Back and Forward, without keys: Copy View and Paste View leave
    // Ctrl+C, Ctrl+V and their Insert keys doing nothing.
    {COMMAND(ID_FRACTAL_DEEPZOOM), .menu = M::Fractal, .bSeparatorBefore = true, .words = "Deep Zoo&m",
        .prompt = "Draw views deeper than a double resolves, in arbitrary precision", .tooltip = "Deep Zoom",
        .viewHandler = &V::OnFractalDeepzoom},
    {COMMAND(ID_FRACTAL_LOCATION), .menu = M::Fractal, .words = "&Location...",
        .prompt = "Type or paste the centre, the size and the iteration limit, and draw there",
        .tooltip = "Location", .viewHandler = &V::OnFractalLocation},
    {COMMAND(ID_FRACTAL_COPYVIEW), .menu = M::Fractal, .bSeparatorBefore = true, .words = "&Copy View",
        .prompt = "Copy the view's text to the clipboard", .tooltip = "Copy View",
        .viewHandler = &V::OnFractalCopyview},
    {COMMAND(ID_FRACTAL_PASTEVIEW), .menu = M::Fractal, .words = "&Paste View",
        .prompt = "Go to the centre and size of the view text on the clipboard", .tooltip = "Paste View",
        .viewHandler = &V::OnFractalPasteview},
    {COMMAND(ID_SETTINGS_SAVINGMODE), .menu = M::Settings, .words = "Saving &Mode",
        .viewHandler = &V::OnSettingsSavingmode},
    {COMMAND(ID_SETTINGS_COLOURS), .menu = M::Settings, .bSeparatorBefore = true, .words = "&Colours...",
        .prompt = "Choose how the counts become colours: the multiplier or a palette, and anti-aliasing",
        .tooltip = "Colours", .viewHandler = &V::OnSettingsColours},
    {COMMAND(ID_SETTINGS_CYCLECOLOURS), .menu = M::Settings, .words = "C&ycle Colours",
        .prompt = "Move the palette's colours along, one stop a second, until the view moves or draws",
        .tooltip = "Cycle Colours", .viewHandler = &V::OnSettingsCyclecolours},
    {COMMAND(ID_HELP_USERMANUAL), .menu = M::Help, .words = "&User Manual"},
    {COMMAND(ID_APP_ABOUT), .menu = M::Help, .words = "&About Zentavo...",
        .prompt = "Display program information, version number and copyright", .tooltip = "About"},
    // User Manual looks in the current folder only; this one finds the
    // manual where the program is installed.
    {COMMAND(ID_HELP_INSTALLEDMANUAL), .menu = M::Help, .bSeparatorBefore = true, .words = "Installed &Manual",
        .prompt = "Open the user manual installed with the program", .tooltip = "Installed Manual"},
    {COMMAND(ID_FILE_NEW), .words = "New", .keys = {CTRL_N, 0}, .prompt = "Create a new document", .tooltip = "New"},
    {COMMAND(ID_FILE_OPEN), .words = "Open", .keys = {CTRL_O, 0}, .prompt = "Open an existing document",
        .tooltip = "Open"},
    {COMMAND(ID_EDIT_COPY), .keys = {CTRL_C, CTRL_INSERT}},
    {COMMAND(ID_EDIT_PASTE), .keys = {CTRL_V, SHIFT_INSERT}},
    {COMMAND(ID_EDIT_CUT), .keys = {SHIFT_DELETE, 0}},
    {COMMAND(ID_EDIT_UNDO), .keys = {ALT_BACKSPACE, 0}},
    {COMMAND(ID_NEXT_PANE), .keys = {F6, 0}},
    {COMMAND(ID_PREV_PANE), .keys = {SHIFT_F6, 0}},
    // A toolbar button only.
    {COMMAND(ID_FILE_PRINT)},
};

#undef COMMAND

}  // namespace

// Builds the text once for each action, when the frame creates it. Save gives "&Save", a tab and
// "Ctrl+S"; Zoom In gives "Zoom &In", a tab and "Ctrl +"; Back, which has neither a keypad text
// nor the flag, stays "&Back".
QString CommandText(const CommandInfo& command)
{
    // A row that sets no words starts from the empty default, so Copy or Print ends up with an
    // empty text.
    QString text = QString::fromLatin1(command.words);
    // The keypad text is tested first and wins if a row also sets bKeyInText. Such a row needs its
    // text written out, as its keys array holds no chord to print.
    if (command.keypad.text != nullptr) {
        text += u'\t' + QString::fromLatin1(command.keypad.text);
    } else if (command.bKeyInText) {
        // The portable form is the same in every locale.
        const QKeySequence key(QKeyCombination::fromCombined(command.keys[0]));
        // Only the first chord is printed, so a row that sets bKeyInText must also fill keys[0]. A
        // second chord would work without being shown.
        text += u'\t' + key.toString(QKeySequence::PortableText);
    }
    return text;
}

// The span points at the static array, so it stays valid for the whole run and the caller frees
// nothing.
std::span<const MenuInfo> MenuTable()
{
    return MENUS;
}

// Row order matters to the callers. A separator belongs to its row, so moving the row moves the
// line with it. The frame's key filter also scans this table and triggers the first row whose
// keypad key matches, so a keypad key should appear in one row only.
std::span<const CommandInfo> CommandTable()
{
    return COMMANDS;
}

// The pointer leads into the static table, so it stays valid and is not the caller's to delete.
const CommandInfo* FindCommand(int id)
{
    // A plain scan in table order; if two rows had the same identifier, the first would be
    // returned.
    for (const CommandInfo& command : COMMANDS)
        if (command.id == id)
            return &command;
    // An identifier of 0 ends here too, as every row sets a nonzero one.
    return nullptr;
}
