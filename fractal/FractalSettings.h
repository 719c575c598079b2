// FractalSettings: everything the user can set, in one plain record whose
// field names are also the profile keys. There is one instance, g_Settings.
// Values are not range-checked anywhere: the code that uses each one says
// what an odd value does.
#pragma once

#include <string>
#include <string_view>

#include "expr/Complex.h"
#include "fractal/Fractal.h"
#include "fractal/Profile.h"
#include "viewport/Viewport.h"

// How the counts become colours (ColorRule): the multiplier's rule, or a
// palette's (render/ColourSettings.h makes the rule of the fields below).
inline constexpr int COLOR_RULE_PARTS = 0;
inline constexpr int COLOR_RULE_PALETTE = 1;

struct FractalSettings {
    int Type = 0;            // fractal kind 0 to 3
    int Percentage = 0;      // zoom rate; the zoom factor is Percentage / 100
    double XPos = 0.0;       // centre, real part
    double YPos = 0.0;       // centre, imaginary part
    double Size = 0.0;       // half extent of the pictured square
    double Bound = 0.0;      // escape bound on the modulus
    std::string Function;    // the generic formula, "z = ..."
    CComplex Constant;       // Julia constant of kinds 1 and 3
    int Color = 0;           // colour multiplier, a COLORREF 0x00BBGGRR
    int SavingMode = 0;      // 0 asks for a path, 1 saves into SavingFolder
    std::string SavingFolder;

    // Beside those eleven, each with a key of its own that is read after
    // theirs and written only when it changes (SaveChangedSettings).
    int Iterations = CFractal::MAX_ITERATIONS;  // steps before a point counts as not escaping
    bool DeepZoom = false;   // a view below the double's resolution goes to the deep renderer
    // The exact view (fractal/ExactView.h): XPos, YPos and Size as decimal
    // texts of any length, each empty or rounding to its double.
    std::string ExactX;
    std::string ExactY;
    std::string ExactSize;
    // A poster's pixels (zentavo-render's --width and --height, the window's
    // Export Poster): false stretches the viewport's square over the
    // picture as the screen's grid does, true makes them as wide as high.
    // The window's own picture keeps the screen's grid either way.
    bool SquarePixels = false;

    // The colours beside the multiplier, the same way: read after those,
    // written only when changed.
    int ColorRule = COLOR_RULE_PARTS;
    // A built-in palette's name, or a palette's stops as text
    // (colour/PaletteText.h); empty for the default palette.
    std::string Palette;
    double Density = 1.0;     // palette stops one step of the count moves along
    double Offset = 0.0;      // the stop the count 0 takes
    bool LogScale = false;    // ln(1 + count) in the count's place
    bool Smooth = false;      // the count's fraction from the orbit past its escape
    int Interior = 0;         // 0x00BBGGRR of the points that never escape
    int Supersample = 1;      // samples a side of each pixel, 1 to MAX_SUPERSAMPLE
};

// The profile keys (one per field, named after it) and the values a
// missing key is read as. The Settings command and the Saving Mode command
// write the same keys.
inline constexpr const char* PROFILE_KEY_TYPE = "Type";
inline constexpr const char* PROFILE_KEY_PERCENTAGE = "Percentage";
inline constexpr const char* PROFILE_KEY_XPOS = "XPos";
inline constexpr const char* PROFILE_KEY_YPOS = "YPos";
inline constexpr const char* PROFILE_KEY_SIZE = "Size";
inline constexpr const char* PROFILE_KEY_BOUND = "Bound";
inline constexpr const char* PROFILE_KEY_FUNCTION = "Function";
inline constexpr const char* PROFILE_KEY_CONSTANT = "Constant";
inline constexpr const char* PROFILE_KEY_COLOR = "Color";
inline constexpr const char* PROFILE_KEY_SAVINGMODE = "SavingMode";
inline constexpr const char* PROFILE_KEY_SAVINGFOLDER = "SavingFolder";
inline constexpr const char* PROFILE_KEY_ITERATIONS = "Iterations";
inline constexpr const char* PROFILE_KEY_DEEPZOOM = "DeepZoom";
inline constexpr const char* PROFILE_KEY_EXACTX = "ExactX";
inline constexpr const char* PROFILE_KEY_EXACTY = "ExactY";
inline constexpr const char* PROFILE_KEY_EXACTSIZE = "ExactSize";
inline constexpr const char* PROFILE_KEY_SQUAREPIXELS = "SquarePixels";
inline constexpr const char* PROFILE_KEY_COLORRULE = "ColorRule";
inline constexpr const char* PROFILE_KEY_PALETTE = "Palette";
inline constexpr const char* PROFILE_KEY_DENSITY = "Density";
inline constexpr const char* PROFILE_KEY_OFFSET = "Offset";
inline constexpr const char* PROFILE_KEY_LOGSCALE = "LogScale";
inline constexpr const char* PROFILE_KEY_SMOOTH = "Smooth";
inline constexpr const char* PROFILE_KEY_INTERIOR = "Interior";
inline constexpr const char* PROFILE_KEY_SUPERSAMPLE = "Supersample";

inline constexpr int DEFAULT_TYPE = 0;
inline constexpr int DEFAULT_PERCENTAGE = 200;
inline constexpr double DEFAULT_XPOS = 0.0;
inline constexpr double DEFAULT_YPOS = 0.0;
inline constexpr double DEFAULT_SIZE = 2.0;
inline constexpr double DEFAULT_BOUND = 2.0;
inline constexpr const char* DEFAULT_FUNCTION = "z = z * z + c";
inline const CComplex DEFAULT_CONSTANT(0.0, 0.0);
inline constexpr int DEFAULT_COLOR = 0x1F0000;  // blue 31
inline constexpr int DEFAULT_SAVINGMODE = 0;
inline constexpr const char* DEFAULT_SAVINGFOLDER = "";
inline constexpr int DEFAULT_ITERATIONS = CFractal::MAX_ITERATIONS;
inline constexpr bool DEFAULT_DEEPZOOM = false;
inline constexpr bool DEFAULT_SQUAREPIXELS = false;
inline constexpr int DEFAULT_COLORRULE = COLOR_RULE_PARTS;
inline constexpr const char* DEFAULT_PALETTE = "";
inline constexpr double DEFAULT_DENSITY = 1.0;
inline constexpr double DEFAULT_OFFSET = 0.0;
inline constexpr bool DEFAULT_LOGSCALE = false;
inline constexpr bool DEFAULT_SMOOTH = false;
inline constexpr int DEFAULT_INTERIOR = 0;
inline constexpr int DEFAULT_SUPERSAMPLE = 1;
inline constexpr int MAX_SUPERSAMPLE = 4;
inline constexpr int MAX_INTERIOR = 0xFFFFFF;

// An iteration limit's text, as zentavo-render, the view text and the
// Location dialog take it: decimal digits only, no sign, no blanks, from
// MIN_ITERATION_LIMIT to MAX_ITERATION_LIMIT. False leaves *out alone.
bool ReadIterationLimit(std::string_view text, int* out);

extern FractalSettings g_Settings;

// The settings' centre and size as a viewport, where Draw and Reset Zoom
// go; and a viewport put in their place (a saved picture's settings say
// where the view was, not where Draw goes).
Viewport SettingsViewport(const FractalSettings& settings);
void SetSettingsViewport(FractalSettings& settings, const Viewport& viewport);

// Reads every key from the profile's "Zentavo" section into `settings`,
// with its default when missing, and writes each of the eleven first ones
// straight back, all the writes in one batch of the profile. The keys
// after them are read and never written here, so that a profile whose new
// settings were never changed keeps its bytes: Iterations (an integer; one
// outside MIN_ITERATION_LIMIT to MAX_ITERATION_LIMIT reads as the default),
// DeepZoom (an integer, 0 off and anything else on), then ExactX, ExactY
// and ExactSize (texts). An exact key counts only with deep zoom on and
// while ExactKeyCounts holds against the text of its Parts' key (XPos,
// YPos, Size); then it gives the double too. Otherwise the exact text is
// empty and the Parts' key rules, as it always has. Then the colours:
// ColorRule (an integer, COLOR_RULE_PALETTE for the palette, anything else
// the multiplier's rule), Palette (a text, taken as it is), Density and
// Offset (decimal texts; one that is none, or not finite, reads as the
// default), LogScale and Smooth (integers, 0 off and anything else on),
// Interior (an integer from 0 to MAX_INTERIOR) and Supersample (1 to
// MAX_SUPERSAMPLE), either outside its range read as the default.
void LoadSettings(FractalSettings& settings, IProfile& profile);

// The writes of the commands that change settings, each in the profile's
// text forms (those LoadSettings reads), in the order they have always gone
// out. The Settings command: SaveDrawingSettings (Type, Percentage, XPos,
// YPos, Size, Bound, Color), then for a Julia kind SaveConstant, then for a
// generic kind whose formula compiled SaveFunction. The Saving Mode
// command: SaveSavingSettings (SavingMode, SavingFolder).
void SaveDrawingSettings(const FractalSettings& settings, IProfile& profile);
void SaveConstant(const FractalSettings& settings, IProfile& profile);
void SaveFunction(const FractalSettings& settings, IProfile& profile);
void SaveSavingSettings(const FractalSettings& settings, IProfile& profile);

// A Settings OK's rule for the exact view: `settings` holds the doubles the
// dialog brought back, `previous` the record before it; each exact text
// becomes ExactAfterChange of its own.
void KeepExactView(const FractalSettings& previous, FractalSettings& settings);

// The writes of the keys after the eleven, each only when its value differs
// from `previous`'s (the record before the command), after the Parts'
// writes of the same command: Iterations, DeepZoom, ExactX, ExactY,
// ExactSize, then the colours' keys in the order LoadSettings reads them
// (Density and Offset as their shortest texts). An exact text left empty while its double changed also
// clears a key the profile still holds that would count for the new double.
void SaveChangedSettings(const FractalSettings& previous, const FractalSettings& settings, IProfile& profile);

// The colour fields of `from` into `to`: those a picture's counts can be
// coloured with again (all but Supersample), and with it every one; and
// whether two records have the same of the former.
void CopyLiveColours(const FractalSettings& from, FractalSettings& to);
void CopyColours(const FractalSettings& from, FractalSettings& to);
bool SameLiveColours(const FractalSettings& a, const FractalSettings& b);

// The iterator set up for the settings: kind, bound and constant, and for a
// generic kind the formula compiled into its engine, whose z and c must be
// defined (DefineIteratorVariables). The one place that compiles a formula
// into the iterator: a text is compiled only when it is not the one the
// engine holds already (CFractal::m_CompiledFunction). Returns the
// compile's error code, ERR_NONE for the other kinds.
int ConfigureFractal(CFractal& fractal, const FractalSettings& settings);
