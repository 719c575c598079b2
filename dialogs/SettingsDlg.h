// CSettingsDlg "Zentavo - Settings": every drawing setting at once.
//
// The dialog only holds values and checks that the numeric fields hold
// numbers; the caller fills and reads the values (CSettingsValues). The
// Constant box is live only for the two Julia kinds, and the function text
// is a click-to-edit formula: its placeholder words are links that open the
// Expression dialog.
#pragma once

#include "dialogs/Dialog.h"
#include "dialogs/RichEditCtrl.h"
#include "dialogs/SettingsValues.h"
#include "dialogs/SpinButtonCtrl.h"

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The words of the formula that stand for something still to be chosen,
// searched in this order.
inline constexpr int PLACEHOLDER_COUNT = 3;
extern const char* const g_placeholderWords[];

class CSettingsDlg : public CDialog, public CSettingsValues {
public:
    explicit CSettingsDlg(QWidget* parent);

    CRichEditCtrl* m_ctrlFunction;
    CSpinButtonCtrl* m_ctrlZoomSpin;

    // Members to controls (`bSave` false) or back, in one fixed order;
    // false when a numeric field fails (reported, focused, and the later
    // fields not read).
    bool DoDataExchange(bool bSave);
    bool OnInitDialog() override;
    void OnOK() override;

    void OnMandelbrot();
    void OnJulia();
    void OnMandelbrotGeneric();
    void OnJuliaGeneric();
    void OnResetFunction();
    void EnableConstant();
    void HighlightPlaceholders();
    // A mouse message over a link run of the function text.
    void OnLinkFunction(const ENLINK& link, long* pResult);

private:
    void SetType(int type);

    QButtonGroup* m_pKinds;
    QGroupBox* m_pConstantGroup;
    QLineEdit* m_pConstant;
    QLineEdit* m_pColor;
    QLineEdit* m_pX;
    QLineEdit* m_pY;
    QLineEdit* m_pSize;
    QLineEdit* m_pBound;
    QLineEdit* m_pZoomRate;
    QPushButton* m_pResetFunction;
};
