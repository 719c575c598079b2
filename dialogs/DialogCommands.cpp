#include "dialogs/DialogCommands.h"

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
