/*
 * Edits the fractal's kind, constant, colour, dimensions, bound, zoom rate and generic formula.
 * DoDataExchange carries the values between members and controls, and OK closes the dialog only
 * when that exchange succeeds. In the formula, placeholder words are marked as links; pressing one
 * opens CExpressionDlg, whose answer replaces the word, and the new text is read back and marked
 * again. HighlightPlaceholders searches only as far as m_strFunction is long, so the exchange has
 * to come before it.
 */
#include "dialogs/SettingsDlg.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTextCursor>
#include <QTextDocument>

#include <iterator>

#include "dialogs/DialogIds.h"
#include "dialogs/ExpressionDlg.h"
#include "fractal/FractalKinds.h"

// Unsized, so that a word left out fails the count check.
const char* const g_placeholderWords[] = {"Expression", "Complex", "Constant"};
static_assert(std::size(g_placeholderWords) == PLACEHOLDER_COUNT, "one entry per placeholder");

namespace {

// Digits and the underscore count as part of a word, so neither "Constant2" nor "my_Constant"
// holds the placeholder "Constant".
bool IsWordChar(QChar ch)
{
    return ch.isLetterOrNumber() || ch == QLatin1Char('_');
}

// The first whole, case-sensitive occurrence of `word` in text[from, limit).
int FindWholeWord(const QString& text, const QString& word, int from, int limit)
{
    // The caller's limit may come from a longer text than the one searched.
    limit = std::min(limit, static_cast<int>(text.size()));
    // The match must end by `limit`: in "z = Expression" the word starts at 4 and ends at 14, so a
    // limit of 14 finds it and 13 does not. After a match inside a longer word the search goes on
    // one character later.
    for (int at = text.indexOf(word, from, Qt::CaseSensitive); at >= 0 && at + word.size() <= limit;
         at = text.indexOf(word, at + 1, Qt::CaseSensitive)) {
        const int end = at + static_cast<int>(word.size());
        const bool startsWord = at == 0 || !IsWordChar(text.at(at - 1));
        // Looks at the real next character even when it lies past `limit`, so a longer word cut
        // off there does not pass for a whole one.
        const bool endsWord = end == text.size() || !IsWordChar(text.at(end));
        if (startsWord && endsWord)
            return at;
    }
    return -1;
}

// Formatting and replacing in the function text are not steps the user can
// take back one by one; they leave the undo history empty.
class CNoUndo {
public:
    // Remembers the state it found, so a document whose undo was already off stays that way
    // afterwards.
    explicit CNoUndo(QTextDocument* document) : m_pDocument(document), m_bWasEnabled(document->isUndoRedoEnabled())
    {
        m_pDocument->setUndoRedoEnabled(false);
    }
    ~CNoUndo() { m_pDocument->setUndoRedoEnabled(m_bWasEnabled); }
    // A copy would switch undo back on when it died, while the original still needs it off.
    CNoUndo(const CNoUndo&) = delete;
    CNoUndo& operator=(const CNoUndo&) = delete;

private:
    QTextDocument* m_pDocument;
    bool m_bWasEnabled;
};

} // namespace

CSettingsDlg::CSettingsDlg(QWidget* parent) : CDialog(parent, QStringLiteral("Zentavo - Settings"), 276, 247)
{
    QPushButton* ok = AddButton(CONTROL(IDOK), QStringLiteral("OK"), 7, 226, 50, 14);
    QPushButton* cancel = AddButton(CONTROL(IDCANCEL), QStringLiteral("Cancel"), 219, 226, 50, 14);

    QGroupBox* typeGroup = AddGroupBox(STATIC_CONTROL, QStringLiteral("Fractal type"), 7, 3, 99, 66);
    m_pKinds = new QButtonGroup(this);
    // The buttons are registered under the FRACTAL_ constants, the same numbers that SetType puts
    // into m_nType.
    QRadioButton* mandelbrot = AddRadio(m_pKinds, FRACTAL_MANDELBROT, CONTROL(IDC_MANDELBROT),
        QStringLiteral("Mandelbrot"), 21, 16, 51, 10);
    QRadioButton* julia = AddRadio(m_pKinds, FRACTAL_JULIA, CONTROL(IDC_JULIA), QStringLiteral("Julia"), 21, 28,
        30, 10);
    QRadioButton* mandelbrotGeneric = AddRadio(m_pKinds, FRACTAL_MANDELBROT_GENERIC, CONTROL(IDC_MANDELBROT_GENERIC),
        QStringLiteral("Mandelbrot generic"), 21, 40, 77, 10);
    QRadioButton* juliaGeneric = AddRadio(m_pKinds, FRACTAL_JULIA_GENERIC, CONTROL(IDC_JULIA_GENERIC),
        QStringLiteral("Julia generic"), 21, 52, 55, 10);

    m_pConstantGroup = AddGroupBox(CONTROL(IDC_CONSTANTGROUP), QStringLiteral("Constant"), 7, 74, 99, 36);
    m_pConstant = AddEdit(CONTROL(IDC_CONSTANT), 14, 87, 86, 14);
    QGroupBox* colorGroup = AddGroupBox(STATIC_CONTROL, QStringLiteral("Color"), 7, 114, 100, 35);
    m_pColor = AddEdit(CONTROL(IDC_COLOR), 14, 127, 86, 14);

    QGroupBox* dimensionsGroup = AddGroupBox(STATIC_CONTROL, QStringLiteral("Dimensions"), 113, 3, 156, 66);
    AddLabel(QStringLiteral("X coordonate"), 129, 14, 44, 8);
    m_pX = AddEdit(CONTROL(IDC_XCOORD), 198, 12, 56, 14);
    AddLabel(QStringLiteral("Y coordonate"), 129, 33, 44, 8);
    m_pY = AddEdit(CONTROL(IDC_YCOORD), 198, 30, 56, 14);
    AddLabel(QStringLiteral("Size"), 129, 51, 14, 8);
    m_pSize = AddEdit(CONTROL(IDC_SIZE), 198, 48, 56, 14);

    QGroupBox* otherGroup = AddGroupBox(STATIC_CONTROL, QStringLiteral("Other settings"), 113, 74, 156, 45);
    AddLabel(QStringLiteral("Module bound"), 129, 85, 46, 8);
    m_pBound = AddEdit(CONTROL(IDC_BOUND), 198, 82, 56, 14);
    AddLabel(QStringLiteral("Zoom In/Out rate"), 129, 102, 56, 8);
    m_pZoomRate = AddEdit(CONTROL(IDC_ZOOMRATE), 198, 99, 45, 14);
    // The pattern also matches an empty text, so an empty field is left for DoDataExchange to deal
    // with.
    m_pZoomRate->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_pZoomRate));
    m_ctrlZoomSpin = new CSpinButtonCtrl(this);
    Place(m_ctrlZoomSpin, CONTROL(IDC_ZOOMSPIN), 243, 99, 11, 14);

    m_pResetFunction = AddButton(CONTROL(IDC_RESETFUNCTION), QStringLiteral("&Reset function"), 213, 135, 50, 14);
    QGroupBox* functionGroup = AddGroupBox(STATIC_CONTROL, QStringLiteral("Generic function"), 7, 153, 262, 66);
    m_ctrlFunction = new CRichEditCtrl(this);
    Place(m_ctrlFunction, CONTROL(IDC_FUNCTION), 14, 164, 248, 46);

    // Puts the frames behind the controls they surround, whichever was created first.
    for (QGroupBox* box : {typeGroup, m_pConstantGroup, colorGroup, dimensionsGroup, otherGroup, functionGroup})
        box->lower();

    MakeOneTabStop(m_pKinds);
    ok->setDefault(true);
    // Template order; the four kind buttons are one stop, moved within by the arrows.
    QWidget* order[] = {ok, cancel, mandelbrot, julia, mandelbrotGeneric, juliaGeneric, m_pConstant, m_pColor,
        m_pX, m_pY, m_pSize, m_pBound, m_pZoomRate, m_pResetFunction, m_ctrlFunction};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(mandelbrot, &QRadioButton::clicked, this, [this] { OnMandelbrot(); });
    connect(julia, &QRadioButton::clicked, this, [this] { OnJulia(); });
    connect(mandelbrotGeneric, &QRadioButton::clicked, this, [this] { OnMandelbrotGeneric(); });
    connect(juliaGeneric, &QRadioButton::clicked, this, [this] { OnJuliaGeneric(); });
    connect(m_pResetFunction, &QPushButton::clicked, this, [this] { OnResetFunction(); });
    // Turns OnLinkFunction's out parameter into the return value the control expects; nonzero
    // keeps the control from processing the mouse message itself.
    m_ctrlFunction->SetLinkHandler([this](const ENLINK& link) {
        long result = 0;
        OnLinkFunction(link, &result);
        return result;
    });
}

// Stops at the first field that fails. When saving, the fields before it are then already stored,
// while the later ones, the constant, the colour and the formula keep their old values.
bool CSettingsDlg::DoDataExchange(bool bSave)
{
    // The order is the order in which a failing field is found.
    if (!DDX_Text(bSave, m_pZoomRate, m_nZoomRate) || !DDX_Radio(bSave, m_pKinds, m_nType)
        || !DDX_Text(bSave, m_pBound, m_dBound) || !DDX_Text(bSave, m_pSize, m_dSize)
        || !DDX_Text(bSave, m_pX, m_dX) || !DDX_Text(bSave, m_pY, m_dY))
        return false;
    // Constant and colour travel as plain text; they are parsed only when TakeOverSettings takes
    // the values over.
    DDX_Text(bSave, m_pConstant, m_strConstant);
    DDX_Text(bSave, m_pColor, m_strColor);
    // Only the characters travel in either direction; the link marking is not part of
    // m_strFunction.
    if (bSave)
        m_strFunction = m_ctrlFunction->toPlainText().toStdString();
    else
        m_ctrlFunction->setPlainText(QString::fromStdString(m_strFunction));
    return true;
}

bool CSettingsDlg::OnInitDialog()
{
    DoDataExchange(false);
    m_ctrlZoomSpin->SetBuddy(m_pZoomRate);
    m_ctrlZoomSpin->SetRange(100, 1000);
    // Setting a radio button from code does not emit clicked, so the constant's field has to be
    // matched to the initial kind here.
    EnableConstant();
    return true;
}

// A failed exchange keeps the dialog open with some members already overwritten, so the values
// count only once the dialog is accepted.
void CSettingsDlg::OnOK()
{
    if (DoDataExchange(true))
        accept();
}

// Updates the member at the click instead of waiting for OK, because EnableConstant decides by
// m_nType.
void CSettingsDlg::SetType(int type)
{
    m_nType = type;
    EnableConstant();
}

void CSettingsDlg::OnMandelbrot() { SetType(FRACTAL_MANDELBROT); }
void CSettingsDlg::OnJulia() { SetType(FRACTAL_JULIA); }
void CSettingsDlg::OnMandelbrotGeneric() { SetType(FRACTAL_MANDELBROT_GENERIC); }
void CSettingsDlg::OnJuliaGeneric() { SetType(FRACTAL_JULIA_GENERIC); }

// Disabling leaves the text in the edit, so it is still there when the user returns to a kind that
// has a constant.
void CSettingsDlg::EnableConstant()
{
    const bool enable = DialogEnablesConstant(m_nType);
    m_pConstant->setEnabled(enable);
    m_pConstantGroup->setEnabled(enable);
}

// Replaces the whole formula by a starting one with a single placeholder. Once read back it is 14
// characters long, just enough for "Expression" at 4 to 13 to be marked.
void CSettingsDlg::OnResetFunction()
{
    m_ctrlFunction->setPlainText(QStringLiteral("z = Expression"));
    // A failing numeric field leaves m_strFunction as it was; the marking
    // then only reaches as far as that text did.
    DoDataExchange(true);
    HighlightPlaceholders();
}

// Makes a link of each whole placeholder word that ends within the length of m_strFunction. Only
// formats change, so the text taken at the start and the positions found in it hold throughout.
void CSettingsDlg::HighlightPlaceholders()
{
    // Counted after conversion to QString, because positions in the document count its characters
    // and not the bytes of the std::string, which differ outside ASCII.
    const int limit = static_cast<int>(QString::fromStdString(m_strFunction).size());
    QTextDocument* document = m_ctrlFunction->document();
    const QString text = document->toPlainText();
    // Lives to the end of the method, so undo comes back only after the last format change.
    CNoUndo noUndo(document);
    int lastEnd = -1;
    // Goes word by word through the table, not along the text: in "Constant + Expression" the word
    // at 11 is marked first and the one at 0 second, so lastEnd goes from 21 to 8.
    for (const char* placeholder : g_placeholderWords) {
        const QString word = QString::fromLatin1(placeholder);
        for (int at = FindWholeWord(text, word, 0, limit); at >= 0;
             at = FindWholeWord(text, word, at + static_cast<int>(word.size()), limit)) {
            m_ctrlFunction->SetSel(at, at + static_cast<int>(word.size()));
            QTextCursor cursor = m_ctrlFunction->textCursor();
            // Starts from the format already there, because setCharFormat replaces the whole
            // format and whatever is not set below has to be carried over.
            QTextCharFormat format = cursor.charFormat();
            format.setFontWeight(QFont::Normal);
            format.setFontItalic(false);
            format.setFontUnderline(false);
            format.setFontStrikeOut(false);
            // The anchor is what makes CRichEditCtrl treat the word as a link run and report the
            // mouse over it.
            format.setAnchor(true);
            format.setAnchorHref(word);
            cursor.setCharFormat(format);
            lastEnd = at + static_cast<int>(word.size());
        }
    }
    // The marking leaves no visible selection behind: the caret rests after
    // the last word marked, so typing cannot overwrite it unseen.
    if (lastEnd >= 0) {
        // textCursor returns a copy, so the moved cursor takes effect only when it is set again.
        QTextCursor cursor = m_ctrlFunction->textCursor();
        cursor.setPosition(lastEnd);
        m_ctrlFunction->setTextCursor(cursor);
    }
}

// Acts on the press of the left button alone; other messages answer 0 and take their usual course
// in the control. A press answers 1 even when the user cancels and the word stays.
void CSettingsDlg::OnLinkFunction(const ENLINK& link, long* pResult)
{
    *pResult = 0;
    if (link.msg != WM_LBUTTONDOWN)
        return;

    CExpressionDlg dlg(this);
    // Selecting the run serves twice: its text tells which placeholder was clicked, and ReplaceSel
    // later replaces just this selection.
    m_ctrlFunction->SetSel(link.cpMin, link.cpMax);
    const QString clicked = m_ctrlFunction->GetSelText();
    // Also the mode for a run whose text is no longer a placeholder, since text typed inside a
    // link joins it.
    int mode = EXPRESSION_MODE_EXPRESSION;
    // The indexes 1 and 2 rely on the order of g_placeholderWords, so reordering that table means
    // changing them too.
    if (clicked == QLatin1String(g_placeholderWords[1]))
        mode = EXPRESSION_MODE_COMPLEX;
    else if (clicked == QLatin1String(g_placeholderWords[2]))
        mode = EXPRESSION_MODE_CONSTANT;
    dlg.m_nMode = mode;

    // The list always has a selection; an index outside the table (none
    // chosen) replaces nothing rather than reading past it.
    const bool accepted = dlg.DoModal() == IDOK;
    const bool validChoice = dlg.m_nExpression >= 0 && dlg.m_nExpression < EXPRESSION_CHOICE_COUNT;
    // The list index matters only in expression mode; the other two modes take their text from the
    // dialog's edits.
    if (accepted && (mode != EXPRESSION_MODE_EXPRESSION || validChoice)) {
        QString replacement;
        if (mode == EXPRESSION_MODE_EXPRESSION)
            replacement = QString::fromLatin1(g_strExpressionChoices[dlg.m_nExpression]);
        else if (mode == EXPRESSION_MODE_COMPLEX)
            replacement = QString::fromStdString(dlg.m_strComplex);
        else
            replacement = QString::fromStdString(dlg.m_strConstant);
        // The new text goes in without a link, so placeholder words within it become clickable
        // only through the marking below.
        m_ctrlFunction->ReplaceSel(replacement);
        // Brings m_strFunction up to the new text first; with the old length, placeholders near
        // the end of a formula that has grown would be missed.
        DoDataExchange(true);
        HighlightPlaceholders();
    }
    *pResult = 1;
}
