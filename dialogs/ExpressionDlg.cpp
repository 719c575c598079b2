/*
 * Lets the user choose an expression form or type a complex value or a constant, with m_nMode
 * deciding which of the three is enabled. The caller sets the mode and the texts before DoModal,
 * whose OnInitDialog fills the controls; after IDOK the members hold what was entered.
 */
#include "dialogs/ExpressionDlg.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <iterator>

#include "dialogs/DialogControls.h"
#include "dialogs/DialogIds.h"

// Unsized, so that a choice left out fails the count check.
const char* const g_strExpressionChoices[] = {
    "Expression + Expression",
    "Expression - Expression",
    "Expression * Expression",
    "Expression / Expression",
    "(Expression)",
    "Complex",
    "Constant",
    "z",
    "c",
};
// Checks the count but not the order. A text's position is the number stored in m_nExpression, so
// (Expression) is 4, and moving a text changes what that number means.
static_assert(std::size(g_strExpressionChoices) == EXPRESSION_CHOICE_COUNT, "one text per choice");

CExpressionDlg::CExpressionDlg(QWidget* parent) : CDialog(parent, QStringLiteral("Zentavo - Expresion"), 213, 113)
{
    // Created in template order, which is also the tab order.
    QPushButton* ok = AddButton(CONTROL(IDOK), QStringLiteral("OK"), 7, 92, 50, 14);
    QPushButton* cancel = AddButton(CONTROL(IDCANCEL), QStringLiteral("Cancel"), 156, 92, 50, 14);
    m_pExpressionBox = AddGroupBox(CONTROL(IDC_EXPRESSIONBOX), QStringLiteral("Expresion"), 7, 3, 199, 40);
    m_ctrlExpression = AddDropDown(CONTROL(IDC_EXPRESSIONLIST), 16, 18, 180, 95);
    m_ctrlExpression->setMaxVisibleItems(EXPRESSION_CHOICE_COUNT);
    m_pComplexBox = AddGroupBox(CONTROL(IDC_COMPLEXBOX), QStringLiteral("Complex"), 7, 47, 98, 39);
    m_pComplex = AddEdit(CONTROL(IDC_COMPLEX), 16, 61, 79, 14);
    m_pConstantBox = AddGroupBox(CONTROL(IDC_CONSTANTBOX), QStringLiteral("Constant"), 108, 47, 98, 39);
    m_pConstant = AddEdit(CONTROL(IDC_CONSTANT), 117, 61, 79, 14);
    // The frames are siblings of the fields they surround, so they go to the bottom of the stack,
    // where they cannot cover a field or take its clicks.
    for (QGroupBox* box : {m_pExpressionBox, m_pComplexBox, m_pConstantBox})
        box->lower();

    // Enter then presses OK, which reaches the virtual OnOK through the lambda below.
    ok->setDefault(true);
    setTabOrder(ok, cancel);
    setTabOrder(cancel, m_ctrlExpression);
    setTabOrder(m_ctrlExpression, m_pComplex);
    setTabOrder(m_pComplex, m_pConstant);

    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Saving reads all three fields, the disabled ones too. The results of DDX_Text are not looked at,
// so no entry is refused here and checking the text is left to the caller.
void CExpressionDlg::DoDataExchange(bool bSave)
{
    DDX_Text(bSave, m_pComplex, m_strComplex);
    DDX_Text(bSave, m_pConstant, m_strConstant);
    if (bSave)
        m_nExpression = m_ctrlExpression->currentIndex();
    else
        m_ctrlExpression->setCurrentIndex(m_nExpression);
}

bool CExpressionDlg::OnInitDialog()
{
    // Without this, running the same dialog again would append the nine texts a second time.
    m_ctrlExpression->clear();
    DoDataExchange(false);
    for (const char* choice : g_strExpressionChoices)
        m_ctrlExpression->addItem(QString::fromLatin1(choice));
    m_ctrlExpression->setCurrentIndex(0);
    EnableControls();
    return true;
}

void CExpressionDlg::EnableControls()
{
    // A mode outside the range leaves controls and focus as they are. The test counts on
    // EXPRESSION being the lowest mode and CONSTANT the highest.
    if (m_nMode < EXPRESSION_MODE_EXPRESSION || m_nMode > EXPRESSION_MODE_CONSTANT)
        return;
    const bool expression = m_nMode == EXPRESSION_MODE_EXPRESSION;
    const bool complex = m_nMode == EXPRESSION_MODE_COMPLEX;
    const bool constant = m_nMode == EXPRESSION_MODE_CONSTANT;
    m_pExpressionBox->setEnabled(expression);
    m_ctrlExpression->setEnabled(expression);
    m_pComplexBox->setEnabled(complex);
    m_pComplex->setEnabled(complex);
    m_pConstantBox->setEnabled(constant);
    m_pConstant->setEnabled(constant);
    // Start where the user is meant to type or choose.
    if (expression)
        m_ctrlExpression->setFocus();
    else if (complex)
        m_pComplex->setFocus();
    else
        m_pConstant->setFocus();
}

void CExpressionDlg::OnOK()
{
    // Comes before accept so that the members are current when DoModal returns.
    DoDataExchange(true);
    accept();
}
