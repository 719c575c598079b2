// FractalSettings: everything the user can set, in one plain record whose
// field names are also the profile keys. There is one instance, g_Settings.
// Values are not range-checked anywhere: the code that uses each one says
// what an odd value does.
#pragma once

#include <string>

#include "expr/Complex.h"
#include "fractal/Profile.h"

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

extern FractalSettings g_Settings;

// Reads every key from the profile's "Zentavo" section into `settings`,
// with its default when missing, and writes each value straight back.
void LoadSettings(FractalSettings& settings, IProfile& profile);
