/*
 * Shows the four location texts in line edits and hands them back once they pass the check. The
 * texts live in the inherited CLocationValues: OnInitDialog copies them into the edits, OnOK
 * copies them back and lets CheckLocationValues judge them. A refused OK has already overwritten
 * them, so the caller should read them only after the dialog was accepted.
 */
#include "dialogs/LocationDlg.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <iterator>
#include <limits>

#include "dialogs/DialogIds.h"

CLocationDlg::CLocationDlg(QWidget* parent) : CDialog(parent, QStringLiteral("Zentavo - Location"), 276, 123)
{
    QGroupBox* viewGroup = AddGroupBox(STATIC_CONTROL, QStringLiteral("Centre and size"), 7, 3, 262, 70);
    AddLabel(QStringLiteral("X coordinate"), 14, 17, 50, 8);
    m_pX = AddEdit(CONTROL(IDC_LOCATION_X), 70, 14, 192, 14);
    AddLabel(QStringLiteral("Y coordinate"), 14, 35, 50, 8);
    m_pY = AddEdit(CONTROL(IDC_LOCATION_Y), 70, 32, 192, 14);
    AddLabel(QStringLiteral("Size"), 14, 53, 50, 8);
    m_pSize = AddEdit(CONTROL(IDC_LOCATION_SIZE), 70, 50, 192, 14);
    // Keeps the frame behind the edits and labels that lie within it.
    viewGroup->lower();
    AddLabel(QStringLiteral("Iteration limit"), 14, 83, 50, 8);
    m_pIterations = AddEdit(CONTROL(IDC_ITERATIONS), 70, 80, 60, 14);

    QPushButton* ok = AddButton(CONTROL(IDOK), QStringLiteral("OK"), 7, 102, 50, 14);
    QPushButton* cancel = AddButton(CONTROL(IDCANCEL), QStringLiteral("Cancel"), 219, 102, 50, 14);
    ok->setDefault(true);

    // A line edit keeps 32767 characters unless told otherwise; a deep
    // centre may have more digits than that.
    for (QLineEdit* edit : {m_pX, m_pY, m_pSize, m_pIterations})
        edit->setMaxLength(std::numeric_limits<int>::max());

    // Each entry is chained to the one before it, so a new control takes its place in the tab
    // order by its place here.
    QWidget* order[] = {m_pX, m_pY, m_pSize, m_pIterations, ok, cancel};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // OK must pass through OnOK, which may refuse; Cancel closes without reading the edits.
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// True copies from the edits to the texts, false from the texts to the edits.
void CLocationDlg::DoDataExchange(bool bSave)
{
    DDX_Text(bSave, m_pX, m_strX);
    DDX_Text(bSave, m_pY, m_strY);
    DDX_Text(bSave, m_pSize, m_strSize);
    DDX_Text(bSave, m_pIterations, m_strIterations);
}

bool CLocationDlg::OnInitDialog()
{
    DoDataExchange(false);
    // The start of each text in sight: a long centre shows its leading
    // digits, not its last ones.
    for (QLineEdit* edit : {m_pX, m_pY, m_pSize, m_pIterations})
        edit->setCursorPosition(0);
    m_pX->setFocus(Qt::OtherFocusReason);
    return true;
}

void CLocationDlg::OnOK()
{
    DoDataExchange(true);
    const LocationFault fault = CheckLocationValues(*this, m_bDeepZoom);
    // Stays null only for LocationField::None, and that case returns, so FailDialogField gets the
    // edit at fault.
    QLineEdit* failing = nullptr;
    switch (fault.field) {
    case LocationField::None: accept(); return;
    case LocationField::X: failing = m_pX; break;
    case LocationField::Y: failing = m_pY; break;
    case LocationField::Size: failing = m_pSize; break;
    case LocationField::Iterations: failing = m_pIterations; break;
    }
    FailDialogField(failing, QString::fromStdString(fault.message));
}
