// FractalSettings: everything the user can set, in one plain record whose
// field names are also the profile keys. There is one instance, g_Settings.
// Values are not range-checked anywhere: the code that uses each one says
// what an odd value does.
#pragma once

#include <string>

#include "expr/Complex.h"
#include "fractal/Fractal.h"
#include "fractal/Profile.h"
#include "viewport/Viewport.h"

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

extern FractalSettings g_Settings;

// The settings' centre and size as a viewport, where Draw and Reset Zoom
// go; and a viewport put in their place (a saved picture's settings say
// where the view was, not where Draw goes).
Viewport SettingsViewport(const FractalSettings& settings);
void SetSettingsViewport(FractalSettings& settings, const Viewport& viewport);

// Reads every key from the profile's "Zentavo" section into `settings`,
// with its default when missing, and writes each value straight back, all
// the writes in one batch of the profile.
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

// The iterator set up for the settings: kind, bound and constant, and for a
// generic kind the formula compiled into its engine, whose z and c must be
// defined (DefineIteratorVariables). The one place that compiles a formula
// into the iterator: a text is compiled only when it is not the one the
// engine holds already (CFractal::m_CompiledFunction). Returns the
// compile's error code, ERR_NONE for the other kinds.
int ConfigureFractal(CFractal& fractal, const FractalSettings& settings);
