// The two view commands that run dialogs: Settings and Saving Mode.
// The view calls these; they own the dialogs for the length of the command.
#pragma once

#include <QString>

#include <functional>

class QWidget;
class CFractal;
class IProfile;

// Fills the Settings dialog from g_Settings, runs it, and when it is
// accepted takes the values over into g_Settings, `fractal` and `profile`,
// compiling the formula of the generic kinds into fractal.m_Engine; true
// when it was accepted.
bool OnFractalSettingsCommand(QWidget* parent, CFractal& fractal, IProfile& profile);

// Fills the Location dialog from g_Settings and runs it; when it is
// accepted takes the texts over into g_Settings and `profile` as a Settings
// OK takes its fields (TakeOverLocation) and returns true, for the caller
// to draw there.
bool OnFractalLocationCommand(QWidget* parent, IProfile& profile);

// Runs the Saving Mode dialog; on OK stores SavingMode and SavingFolder in
// g_Settings and the profile.
void OnSettingsSavingmodeCommand(QWidget* parent, IProfile& profile);

// Runs the Colours dialog over g_Settings' colours: each change the dialog
// tells goes into g_Settings and `recolour` runs (the picture shows it);
// on OK every colour, the anti-aliasing factor too, stays in g_Settings
// and the changed keys go to `profile`, and the result says whether the
// factor changed (the caller draws the picture again); Cancel puts the
// colours back as they were and runs `recolour` once more. `askFile`, when
// there is one, picks the palette file in place of the file dialog.
bool OnSettingsColoursCommand(QWidget* parent, IProfile& profile, const std::function<void()>& recolour,
                              const std::function<QString(QWidget*)>& askFile = {});
