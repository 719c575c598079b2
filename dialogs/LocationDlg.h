// CLocationDlg "Zentavo - Location": the centre, the size and the iteration
// limit as texts of any length, typed or pasted (a deep view's centre has
// as many digits as its depth needs). The dialog holds the texts and checks
// them on OK (CheckLocationValues); the caller fills and reads them.
#pragma once

#include "dialogs/Dialog.h"
#include "dialogs/LocationValues.h"

class QLineEdit;

class CLocationDlg : public CDialog, public CLocationValues {
public:
    explicit CLocationDlg(QWidget* parent);

    // Whether deep zoom is on: a size below every double needs it.
    bool m_bDeepZoom = false;

    void DoDataExchange(bool bSave);
    bool OnInitDialog() override;
    // Reads the texts; the first that fails is told and takes the focus,
    // and the dialog stays open.
    void OnOK() override;

private:
    QLineEdit* m_pX;
    QLineEdit* m_pY;
    QLineEdit* m_pSize;
    QLineEdit* m_pIterations;
};
