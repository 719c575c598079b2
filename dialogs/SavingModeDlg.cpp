/*
 * Lets the user choose between being asked for a path and saving into a folder. OnInitDialog
 * writes the members to the controls, and OK reads the controls back before closing; Cancel closes
 * without that read. The mode handlers update m_nSavingMode at the click itself, because
 * EnableFolder and OnBrowse work from the member and not from the buttons.
 */
#include "dialogs/SavingModeDlg.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "dialogs/BrowseDlg.h"
#include "dialogs/DialogIds.h"

CSavingModeDlg::CSavingModeDlg(QWidget* parent) : CDialog(parent, QStringLiteral("Zentavo - Saving Mode"), 177, 137)
{
    QPushButton* ok = AddButton(CONTROL(IDOK), QStringLiteral("OK"), 20, 116, 50, 14);
    QPushButton* cancel = AddButton(CONTROL(IDCANCEL), QStringLiteral("Cancel"), 110, 116, 50, 14);
    QGroupBox* modeBox = AddGroupBox(STATIC_CONTROL, QStringLiteral("Choose mode"), 7, 3, 163, 43);
    m_pModes = new QButtonGroup(this);
    QRadioButton* askPath = AddRadio(m_pModes, 0, CONTROL(IDC_ASKPATH), QStringLiteral("Ask each time for a path"), 35,
        15, 93, 10);
    QRadioButton* autoSave = AddRadio(m_pModes, 1, CONTROL(IDC_AUTOSAVE),
        QStringLiteral("Automatically save into folder"), 35, 30, 107, 10);
    m_pFolderBox = AddGroupBox(CONTROL(IDC_FOLDERBOX), QStringLiteral("Folder"), 7, 48, 163, 60);
    m_pFolder = AddEdit(CONTROL(IDC_FOLDER), 20, 62, 140, 14);
    QPushButton* browse = AddButton(CONTROL(IDC_BROWSE), QStringLiteral("&Browse"), 110, 83, 50, 14);
    // The group boxes go to the bottom of the stacking order so that they do not cover the
    // controls they frame.
    modeBox->lower();
    m_pFolderBox->lower();

    MakeOneTabStop(m_pModes);
    ok->setDefault(true);
    QWidget* order[] = {ok, cancel, askPath, autoSave, m_pFolder, browse};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(askPath, &QRadioButton::clicked, this, [this] { OnAskPath(); });
    connect(autoSave, &QRadioButton::clicked, this, [this] { OnAutoSave(); });
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

void CSavingModeDlg::DoDataExchange(bool bSave)
{
    DDX_Text(bSave, m_pFolder, m_strFolder);
    DDX_Radio(bSave, m_pModes, m_nSavingMode);
}

bool CSavingModeDlg::OnInitDialog()
{
    DoDataExchange(false);
    EnableFolder();
    return true;
}

void CSavingModeDlg::OnOK()
{
    // The folder is read even while its edit is disabled.
    DoDataExchange(true);
    accept();
}

void CSavingModeDlg::EnableFolder()
{
    // Only mode 0 turns the folder off; -1, no button checked, leaves it enabled just as 1 does.
    const bool enable = m_nSavingMode != 0;
    m_pFolder->setEnabled(enable);
    m_pFolderBox->setEnabled(enable);
}

void CSavingModeDlg::OnAskPath()
{
    m_nSavingMode = 0;
    EnableFolder();
}

void CSavingModeDlg::OnAutoSave()
{
    m_nSavingMode = 1;
    EnableFolder();
}

void CSavingModeDlg::OnBrowse()
{
    CBrowseDlg dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    m_strFolder = dlg.GetPath().toStdString();
    // This writes both members out, so m_nSavingMode must already match the checked button; the
    // click handlers see to that. Folder text typed before is replaced by the chosen path.
    DoDataExchange(false);
}
