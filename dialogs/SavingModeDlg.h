// CSavingModeDlg "Zentavo - Saving Mode": whether Save asks for a path each
// time or saves into a folder, and which folder. The folder is not checked
// here; Save deals with one that does not exist.
#pragma once

#include <string>

#include "dialogs/Dialog.h"

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;

class CSavingModeDlg : public CDialog {
public:
    explicit CSavingModeDlg(QWidget* parent);

    std::string m_strFolder;
    int m_nSavingMode = -1;  // index of the checked mode button, -1 for none

    void DoDataExchange(bool bSave);
    bool OnInitDialog() override;
    void OnOK() override;

    // The folder is live only in automatic mode; Browse works in both.
    void EnableFolder();
    void OnAskPath();
    void OnAutoSave();
    void OnBrowse();

private:
    QButtonGroup* m_pModes;
    QGroupBox* m_pFolderBox;
    QLineEdit* m_pFolder;
};
