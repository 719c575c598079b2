// Command identifiers and the texts of the main window's resources: the
// status bar and the document template string. The commands' names, menu
// texts, keys and prompts are in Commands.cpp.
#pragma once

// All main-window resources share this identifier.
inline constexpr int IDR_MAINFRAME = 128;

enum : int {
    ID_FRACTAL_SETTINGS = 32771,
    ID_FRACTAL_DRAW = 32772,
    ID_FRACTAL_ZOOMIN = 32774,
    ID_FRACTAL_ZOOMOUT = 32775,
    ID_FRACTAL_RESETZOOM = 32776,
    ID_FRACTAL_REDRAW = 32777,
    ID_FRACTAL_ACQUIREPOINT = 32778,
    ID_HELP_USERMANUAL = 32779,
    ID_SETTINGS_SAVINGMODE = 32781,
    // Beyond the first commands' range: moving back and forth through the
    // views.
    ID_FRACTAL_BACK = 32782,
    ID_FRACTAL_FORWARD = 32783,
    // The manual installed with the program, wherever it is started.
    ID_HELP_INSTALLEDMANUAL = 32784,
    // Deeper than a double goes, and the view as text.
    ID_FRACTAL_DEEPZOOM = 32785,
    ID_FRACTAL_LOCATION = 32786,
    ID_FRACTAL_COPYVIEW = 32787,
    ID_FRACTAL_PASTEVIEW = 32788,
    // The colours beyond the multiplier, well clear of the ids above.
    ID_SETTINGS_COLOURS = 32800,
    ID_SETTINGS_CYCLECOLOURS = 32801,
    // The File menu's exports, well apart from the ids above.
    ID_FILE_EXPORTPOSTER = 32810,
    ID_FILE_EXPORTVIDEO = 32811,

    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_PRINT = 57607,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
};

// The document template string, seven substrings separated by line breaks:
// window title, document name, new-document type name, open filter name,
// extension, registered type identifier, registered type name.
inline constexpr const char* IDS_DOCTEMPLATE =
    "Zentavo\n\nFractal\nZentavo Files (*.ztv)\n.ztv\nZentavo.Document\nZentavo Document";

inline constexpr const char* IDS_APP_TITLE = "Zentavo";
inline constexpr const char* IDS_IDLEMESSAGE = "Ready";
inline constexpr const char* IDS_UNTITLED = "Untitled";
inline constexpr const char* IDS_INDICATOR_CAPS = "CAP";
inline constexpr const char* IDS_INDICATOR_NUM = "NUM";
inline constexpr const char* IDS_INDICATOR_SCRL = "SCRL";
