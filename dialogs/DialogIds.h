// Resource numbers of the dialogs and their controls. Each control also
// carries its identifier as its object name, so tests and tools can find it:
// the builders take CONTROL(IDC_...), which gives the number and the name
// from the one identifier.
#pragma once

// A control's number and its name, the identifier's own spelling.
struct ControlId {
    int id;
    const char* name;
};
#define CONTROL(identifier) ControlId{identifier, #identifier}
// A frame or text without an identifier of its own, and without a name.
inline constexpr ControlId STATIC_CONTROL{-1, nullptr};

enum {
    IDOK = 1,
    IDCANCEL = 2,
};

enum {
    IDD_ABOUTBOX = 100,
    IDD_SETTINGS = 130,
    IDD_EXPRESSION = 132,
    IDD_SAVINGMODE = 133,
    IDD_BROWSE = 134,
    IDD_LOCATION = 135,
    IDD_COLOURS = 136,
    IDD_EXPORTPOSTER = 140,
    IDD_EXPORTVIDEO = 141,
};

// Settings dialog.
enum {
    IDC_XCOORD = 1000,
    IDC_YCOORD = 1001,
    IDC_SIZE = 1002,
    IDC_BOUND = 1003,
    IDC_MANDELBROT = 1004,
    IDC_JULIA = 1005,
    IDC_ZOOMRATE = 1006,
    IDC_ZOOMSPIN = 1007,
    IDC_CONSTANT = 1008,
    IDC_CONSTANTGROUP = 1009,
    IDC_COLOR = 1012,
    IDC_MANDELBROT_GENERIC = 1016,
    IDC_JULIA_GENERIC = 1017,
    IDC_FUNCTION = 1019,
    IDC_RESETFUNCTION = 1020,
};

// Expression dialog (its Constant edit shares 1008 with the Settings dialog).
enum {
    IDC_EXPRESSIONLIST = 1022,
    IDC_COMPLEX = 1023,
    IDC_EXPRESSIONBOX = 1024,
    IDC_COMPLEXBOX = 1025,
    IDC_CONSTANTBOX = 1026,
};

// Saving mode dialog and folder browser.
enum {
    IDC_ASKPATH = 1004,
    IDC_AUTOSAVE = 1005,
    IDC_FOLDERBOX = 1024,
    IDC_FOLDER = 1027,
    IDC_DRIVE = 1030,
    IDC_BROWSE = 1032,
    IDC_FOLDERLIST = 1034,
    IDC_FOLDERPATH = 1035,  // the folder browser's path line
};

// Location dialog.
enum {
    IDC_LOCATION_X = 1040,
    IDC_LOCATION_Y = 1041,
    IDC_LOCATION_SIZE = 1042,
    IDC_ITERATIONS = 1043,
};

// Colours dialog.
enum {
    IDC_COLOURRULE_PARTS = 1050,
    IDC_COLOURRULE_PALETTE = 1051,
    IDC_PALETTE = 1052,
    IDC_LOADPALETTE = 1053,
    IDC_PALETTEPREVIEW = 1054,
    IDC_DENSITY = 1055,
    IDC_OFFSET = 1056,
    IDC_LOGSCALE = 1057,
    IDC_SMOOTH = 1058,
    IDC_INTERIOR = 1059,
    IDC_SUPERSAMPLE = 1060,
};

// Export Poster dialog.
enum {
    IDC_POSTER_WIDTH = 1100,
    IDC_POSTER_HEIGHT = 1101,
    IDC_POSTER_STRETCHED = 1102,
    IDC_POSTER_SQUARE = 1103,
    IDC_POSTER_PNG = 1104,
    IDC_POSTER_BITMAP = 1105,
    IDC_POSTER_FILE = 1106,
    IDC_POSTER_BROWSE = 1107,
};

// Export Zoom Video dialog.
enum {
    IDC_VIDEO_TOTEXT = 1070,
    IDC_VIDEO_PASTE = 1071,
    IDC_VIDEO_VIEWTEXT = 1072,
    IDC_VIDEO_TOPICTURE = 1073,
    IDC_VIDEO_PICTURE = 1074,
    IDC_VIDEO_BROWSEPICTURE = 1075,
    IDC_VIDEO_BACKOUT = 1076,
    IDC_VIDEO_SECONDS = 1077,
    IDC_VIDEO_FPS = 1078,
    IDC_VIDEO_WIDTH = 1079,
    IDC_VIDEO_HEIGHT = 1080,
    IDC_VIDEO_FILE = 1081,
    IDC_VIDEO_BROWSEFILE = 1082,
};
