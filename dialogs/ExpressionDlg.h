// CExpressionDlg "Zentavo - Expresion": what may replace a clicked
// placeholder of the formula. The mode says which part of the dialog is
// live: the list of expression forms, the Complex edit or the Constant edit.
#pragma once

#include <string>

#include "dialogs/Dialog.h"

class QComboBox;
class QGroupBox;
class QLineEdit;

enum {
    EXPRESSION_MODE_EXPRESSION = 0,
    EXPRESSION_MODE_COMPLEX = 1,
    EXPRESSION_MODE_CONSTANT = 2,
};

// The list's entries, in the list's order: the click handler takes the
// replacement from here by the index the dialog returns.
inline constexpr int EXPRESSION_CHOICE_COUNT = 9;
extern const char* const g_strExpressionChoices[];

class CExpressionDlg : public CDialog {
public:
    explicit CExpressionDlg(QWidget* parent);

    int m_nMode = EXPRESSION_MODE_EXPRESSION;  // set by the caller before DoModal
    QComboBox* m_ctrlExpression;
    std::string m_strComplex;
    std::string m_strConstant;
    int m_nExpression = -1;  // selected entry of the list, -1 for none

    void DoDataExchange(bool bSave);
    bool OnInitDialog() override;
    void OnOK() override;
    void EnableControls();

private:
    QGroupBox* m_pExpressionBox;
    QGroupBox* m_pComplexBox;
    QLineEdit* m_pComplex;
    QGroupBox* m_pConstantBox;
    QLineEdit* m_pConstant;
};
