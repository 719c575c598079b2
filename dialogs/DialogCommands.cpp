/*
 * Runs the Settings, Location, Saving Mode and Colours dialogs over the shared g_Settings. Each
 * command fills a dialog that lives for the call, runs it modally and, on IDOK, takes its values
 * over and hands the profile on for storing. The colours command also writes live changes while
 * its dialog is open, and so keeps a copy to go back to.
 */
#include "dialogs/DialogCommands.h"

#include "dialogs/ColoursDlg.h"
#include "dialogs/DialogIds.h"
#include "dialogs/LocationDlg.h"
#include "dialogs/SavingModeDlg.h"
#include "dialogs/SettingsCommand.h"
#include "dialogs/SettingsDlg.h"
#include "fractal/FractalSettings.h"
#include "fractal/Profile.h"

bool OnFractalSettingsCommand(QWidget* parent, CFractal& fractal, IProfile& profile)
{
    CSettingsDlg dlg(parent);
    FillSettingsValues(dlg, g_Settings);
    if (dlg.DoModal() != IDOK)
        return false;
    TakeOverSettings(dlg, g_Settings, fractal, profile);
    return true;
}

bool OnFractalLocationCommand(QWidget* parent, IProfile& profile)
{
    CLocationDlg dlg(parent);
    FillLocationValues(dlg, g_Settings);
    dlg.m_bDeepZoom = g_Settings.DeepZoom;
    if (dlg.DoModal() != IDOK)
        return false;
    TakeOverLocation(dlg, g_Settings, profile);
    return true;
}

void OnSettingsSavingmodeCommand(QWidget* parent, IProfile& profile)
{
    CSavingModeDlg dlg(parent);
    dlg.m_nSavingMode = g_Settings.SavingMode;
    dlg.m_strFolder = g_Settings.SavingFolder;
    if (dlg.DoModal() != IDOK)
        return;
    g_Settings.SavingMode = dlg.m_nSavingMode;
    g_Settings.SavingFolder = dlg.m_strFolder;
    SaveSavingSettings(g_Settings, profile);
}

bool OnSettingsColoursCommand(QWidget* parent, IProfile& profile, const std::function<void()>& recolour,
                              const std::function<QString(QWidget*)>& askFile)
{
    // The state before the dialog: Cancel restores from it, and OK compares with it.
    const FractalSettings previous = g_Settings;
    CColoursDlg dlg(parent, g_Settings);
    dlg.m_AskPaletteFile = askFile;
    dlg.m_OnChange = [&recolour](const FractalSettings& colours) {
        // Spares a recolouring when the change leaves the live colours equal.
        if (SameLiveColours(colours, g_Settings))
            return;
        CopyLiveColours(colours, g_Settings);
        recolour();
    };
    if (dlg.DoModal() != IDOK) {
        if (!SameLiveColours(previous, g_Settings)) {
            CopyLiveColours(previous, g_Settings);
            recolour();
        }
        return false;
    }
    CopyColours(dlg.Colours(), g_Settings);
    if (!SameLiveColours(previous, g_Settings))
        recolour();
    SaveChangedSettings(previous, g_Settings, profile);
    // False does not mean Cancel: changed colours were already shown through `recolour`, and only
    // a new factor needs more.
    return g_Settings.Supersample != previous.Supersample;
}
