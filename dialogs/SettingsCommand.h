// The Settings command's two halves around the dialog: filling the values
// from the settings record, and taking accepted values over into the record,
// the fractal and the profile. Neither needs the dialog to run.
#pragma once

#include "dialogs/SettingsValues.h"

struct FractalSettings;
class CFractal;
class IProfile;

void FillSettingsValues(CSettingsValues& values, const FractalSettings& settings);

// Stores the accepted values, hands kind, bound and (Julia kinds) constant
// to `fractal`, writes the changed keys, and for the generic kinds compiles
// the formula. A formula that does not compile is reported in a message box
// and the previous one is compiled again and kept, in the record and the
// profile alike; everything else is taken over all the same.
void TakeOverSettings(const CSettingsValues& values, FractalSettings& settings, CFractal& fractal,
    IProfile& profile);
