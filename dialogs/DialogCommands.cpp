#include "dialogs/DialogCommands.h"

// Placeholder until the dialogs exist: the commands do nothing yet.
void OnFractalSettingsCommand(QWidget*, CFractal&, IProfile&) {}
void OnSettingsSavingmodeCommand(QWidget*, IProfile&) {}
