// The click-to-edit formula: placeholder words marked as links, a left
// press on one opening the Expression dialog in its mode, and the
// replacement marked again.
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>

#include "dialogs/DialogCommands.h"
#include "dialogs/ExpressionDlg.h"
#include "dialogs/SettingsDlg.h"
#include "tests/dialogs/DialogFixture.h"

namespace {

// One character per character of the text: 'L' where it carries the link
// effect, '.' where not.
QString LinkMarks(const CRichEditCtrl& edit)
{
    // The document counts one closing paragraph separator that toPlainText() doesn't return, so it
    // is left out: "z = Expression" has 14 characters and a character count of 15, and positions 0
    // to 13 are asked.
    QString marks;
    const int count = edit.document()->characterCount() - 1;
    for (int pos = 0; pos < count; ++pos)
        marks += edit.IsLinkAt(pos) ? QLatin1Char('L') : QLatin1Char('.');
    return marks;
}

// Marks for `text` with the given words (whole, as placed) marked.
QString ExpectedMarks(const QString& text, const QStringList& marked)
{
    QString marks(text.size(), QLatin1Char('.'));
    // Each search starts behind the word found before it, so the words must be given in text
    // order, and a word given twice marks two places. In "z = Expression + Expression" the first
    // search finds 4 and moves `from` to 14, and the second one then finds 17.
    int from = 0;
    for (const QString& word : marked) {
        const int at = text.indexOf(word, from);
        EXPECT_GE(at, 0) << word.toStdString();
        for (int i = 0; i < word.size(); ++i)
            marks[at + i] = QLatin1Char('L');
        from = at + static_cast<int>(word.size());
    }
    return marks;
}

// A left press in the middle of character `pos` of the function text.
void PressOnChar(CRichEditCtrl* edit, int pos)
{
    // Two cursors of their own on the document measure the character, so the edit's own caret and
    // selection stay untouched until the click itself.
    QTextCursor before(edit->document());
    before.setPosition(pos);
    QTextCursor after(edit->document());
    after.setPosition(pos + 1);
    const QRect left = edit->cursorRect(before);
    const QRect right = edit->cursorRect(after);
    // The caret rectangles at `pos` and `pos + 1` are the character's left and right edges, and
    // the point is halfway between them. Both must lie on one line, as the height comes from the
    // left one. The rectangles are in viewport coordinates, which is why the click goes to the
    // viewport and not to the edit.
    const QPoint point((left.left() + right.left()) / 2, left.center().y());
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

// Fixture for the tests that work the formula through the running Settings dialog. A test hands
// RunSettings a function that plays the user. Two tests further down build a CSettingsDlg
// themselves and call its methods directly.
class FunctionEditorTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Set after the base class has done its own setup, so that this value is the one the
        // command starts from. The marking test that builds its own dialog puts the same 3 into
        // m_nType by hand.
        g_Settings.Type = 3;
    }

    // `drive` is registered before the command starts, because the command holds the thread in the
    // dialog's modal loop until the dialog closes. So `drive` has to end with OK or Cancel. A
    // failing ASSERT_ inside it leaves just that function, not the test.
    void RunSettings(std::function<void(CSettingsDlg&)> drive)
    {
        WhenModal<CSettingsDlg>(std::move(drive));
        OnFractalSettingsCommand(nullptr, m_Fractal, *m_pProfile);
    }
};

// Clicks the word at `pos` and works the Expression dialog with `drive`;
// returns the mode it opened in.
int ClickPlaceholder(CSettingsDlg& dlg, int pos, std::function<void(CExpressionDlg&)> drive)
{
    // Stays -1 when no Expression dialog comes up, a value that none of the modes compared in the
    // tests (0, 1 and 2) can be mistaken for.
    int mode = -1;
    // Registered before the press, since the dialog runs its modal loop inside the press and
    // PressOnChar returns after it has closed. That order is also what lets the function capture
    // `mode` and `drive` by reference: both are still alive when it runs.
    WhenModal<CExpressionDlg>([&](CExpressionDlg& expression) {
        mode = expression.m_nMode;
        drive(expression);
    });
    PressOnChar(dlg.m_ctrlFunction, pos);
    return mode;
}

// Picks an entry as a keyboard user would and accepts the dialog. `index` counts in
// g_strExpressionChoices: 0 presses no key and takes "Expression + Expression", while 7 presses
// Down seven times and takes "z". As the moves are relative, the helper depends on the list
// opening at entry 0.
void Choose(CExpressionDlg& expression, int index)
{
    QComboBox* list = Child<QComboBox>(expression, "IDC_EXPRESSIONLIST");
    list->setFocus();
    // From the first entry, which the dialog always opens at, down to `index`.
    for (int i = 0; i < index; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    Click(Child<QPushButton>(expression, "IDOK"));
}

// Checks the text in the control and in the dialog's member separately, as both have to follow the
// button. The word starts behind the four characters "z = ", hence four dots and ten marks.
TEST_F(FunctionEditorTest, ResetFunctionMarksItsPlaceholder)
{
    RunSettings([](CSettingsDlg& dlg) {
        Click(Child<QPushButton>(dlg, "IDC_RESETFUNCTION"));
        EXPECT_EQ(dlg.m_ctrlFunction->toPlainText(), QStringLiteral("z = Expression"));
        EXPECT_EQ(dlg.m_strFunction, "z = Expression");
        EXPECT_EQ(LinkMarks(*dlg.m_ctrlFunction), QStringLiteral("....LLLLLLLLLL"));
        // No visible selection is left behind by the marking.
        EXPECT_FALSE(dlg.m_ctrlFunction->textCursor().hasSelection());
        Click(Child<QPushButton>(dlg, "IDCANCEL"));
    });
}

// Position 7 is the "r" inside the word, so the press lands neither on its first nor its last
// character, yet the whole word is replaced. The new text brings two placeholders, at 4 to 13 and
// 17 to 26, and both must be marked while " + " between them stays plain.
TEST_F(FunctionEditorTest, ExpressionChoiceReplacesTheClickedWordAndIsMarked)
{
    RunSettings([](CSettingsDlg& dlg) {
        Click(Child<QPushButton>(dlg, "IDC_RESETFUNCTION"));
        const int mode = ClickPlaceholder(dlg, 7, [](CExpressionDlg& expression) {
            EXPECT_EQ(expression.windowTitle(), QStringLiteral("Zentavo - Expresion"));
            Choose(expression, 0);
        });
        EXPECT_EQ(mode, 0);
        const QString text = QStringLiteral("z = Expression + Expression");
        EXPECT_EQ(dlg.m_ctrlFunction->toPlainText(), text);
        EXPECT_EQ(dlg.m_strFunction, text.toStdString());
        EXPECT_EQ(LinkMarks(*dlg.m_ctrlFunction),
            ExpectedMarks(text, {QStringLiteral("Expression"), QStringLiteral("Expression")}));
        Click(Child<QPushButton>(dlg, "IDCANCEL"));
    });
}

// Follows a formula from the placeholder to the stored setting. The three choices are entries 2, 7
// and 8, and the positions clicked fit the text at that moment, so a step can't be moved or
// dropped without recounting them.
TEST_F(FunctionEditorTest, BuildingAFormulaByClicksCompilesOnOk)
{
    RunSettings([](CSettingsDlg& dlg) {
        Click(Child<QPushButton>(dlg, "IDC_RESETFUNCTION"));
        // z = Expression -> z = Expression * Expression -> z = z * Expression -> z = z * c
        ClickPlaceholder(dlg, 5, [](CExpressionDlg& e) { Choose(e, 2); });
        // Position 5 lies in the first of the two words. Replacing it by "z" shortens the text,
        // and the second word moves from 17 to 8, taking its mark along.
        ClickPlaceholder(dlg, 5, [](CExpressionDlg& e) { Choose(e, 7); });
        EXPECT_EQ(dlg.m_ctrlFunction->toPlainText(), QStringLiteral("z = z * Expression"));
        EXPECT_EQ(LinkMarks(*dlg.m_ctrlFunction), QStringLiteral("........LLLLLLLLLL"));
        // The remaining word now covers 8 to 17, so 10 is inside it. After this step the nine
        // characters of "z = z * c" carry no mark, as "z" and "c" are no placeholders.
        ClickPlaceholder(dlg, 10, [](CExpressionDlg& e) { Choose(e, 8); });
        EXPECT_EQ(dlg.m_ctrlFunction->toPlainText(), QStringLiteral("z = z * c"));
        EXPECT_EQ(LinkMarks(*dlg.m_ctrlFunction), QStringLiteral("........."));
        Click(Child<QPushButton>(dlg, "IDOK"));
    });
    EXPECT_TRUE(m_Messages.isEmpty());
    EXPECT_EQ(g_Settings.Function, "z = z * c");
    EXPECT_EQ(Stored("Function").toString(), QStringLiteral("z = z * c"));
}

// The clicked word decides the mode: "Complex" gives 1 and "Constant" gives 2, and each enables
// just its own edit. What is typed there replaces the word unchanged, blanks included, so " 0.5 +
// i " leaves two blanks behind the equals sign.
TEST_F(FunctionEditorTest, ComplexAndConstantOpenTheirModes)
{
    struct Row {
        int choice;          // what replaces "Expression"
        const char* word;
        int mode;
        const char* enabledEdit;
        const char* typed;
    };
    const Row rows[] = {
        {5, "Complex", 1, "IDC_COMPLEX", " 0.5 + i "},
        {6, "Constant", 2, "IDC_CONSTANT", "-2"},
        {5, "Complex", 1, "IDC_COMPLEX", ""},  // replaced by nothing
    };
    // Each row runs the Settings dialog afresh and cancels it, so no row builds on the formula of
    // the one before.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.word);
        RunSettings([&](CSettingsDlg& dlg) {
            Click(Child<QPushButton>(dlg, "IDC_RESETFUNCTION"));
            ClickPlaceholder(dlg, 6, [&](CExpressionDlg& e) { Choose(e, row.choice); });
            const QString marked = QStringLiteral("z = ") + QLatin1String(row.word);
            ASSERT_EQ(dlg.m_ctrlFunction->toPlainText(), marked);
            EXPECT_EQ(LinkMarks(*dlg.m_ctrlFunction), ExpectedMarks(marked, {QLatin1String(row.word)}));

            const int mode = ClickPlaceholder(dlg, 5, [&](CExpressionDlg& e) {
                EXPECT_FALSE(Child<QComboBox>(e, "IDC_EXPRESSIONLIST")->isEnabled());
                EXPECT_FALSE(Child<QGroupBox>(e, "IDC_EXPRESSIONBOX")->isEnabled());
                for (const char* edit : {"IDC_COMPLEX", "IDC_CONSTANT"})
                    EXPECT_EQ(Child<QLineEdit>(e, edit)->isEnabled(), qstrcmp(edit, row.enabledEdit) == 0) << edit;
                QLineEdit* edit = Child<QLineEdit>(e, row.enabledEdit);
                // The third row opens the same edit as the first, where " 0.5 + i " was typed, so
                // this also shows that earlier input doesn't come back.
                EXPECT_TRUE(edit->text().isEmpty());
                TypeInto(edit, QString::fromLatin1(row.typed));
                Click(Child<QPushButton>(e, "IDOK"));
            });
            EXPECT_EQ(mode, row.mode);
            EXPECT_EQ(dlg.m_ctrlFunction->toPlainText(), QStringLiteral("z = ") + QLatin1String(row.typed));
            EXPECT_EQ(LinkMarks(*dlg.m_ctrlFunction).count(QLatin1Char('L')), 0);
            Click(Child<QPushButton>(dlg, "IDCANCEL"));
        });
    }
}

// Position 4 is the first character of the word and already counts as a press on it. The list is
// moved to another entry before Cancel, so the unchanged text shows that the choice was dropped
// and not that there was none. The press itself selects the whole run, and the selection outlasts
// the dialog.
TEST_F(FunctionEditorTest, CancelLeavesTheTextWithTheRunSelected)
{
    RunSettings([](CSettingsDlg& dlg) {
        Click(Child<QPushButton>(dlg, "IDC_RESETFUNCTION"));
        ClickPlaceholder(dlg, 4, [](CExpressionDlg& e) {
            Child<QComboBox>(e, "IDC_EXPRESSIONLIST")->setFocus();
            QTest::keyClick(Child<QComboBox>(e, "IDC_EXPRESSIONLIST"), Qt::Key_Down);
            Click(Child<QPushButton>(e, "IDCANCEL"));
        });
        EXPECT_EQ(dlg.m_ctrlFunction->toPlainText(), QStringLiteral("z = Expression"));
        EXPECT_EQ(dlg.m_ctrlFunction->GetSelText(), QStringLiteral("Expression"));
        EXPECT_EQ(LinkMarks(*dlg.m_ctrlFunction), QStringLiteral("....LLLLLLLLLL"));
        Click(Child<QPushButton>(dlg, "IDCANCEL"));
    });
}

TEST_F(FunctionEditorTest, ExpressionDialogAlwaysOpensAtTheFirstChoice)
{
    RunSettings([](CSettingsDlg& dlg) {
        Click(Child<QPushButton>(dlg, "IDC_RESETFUNCTION"));
        ClickPlaceholder(dlg, 4, [](CExpressionDlg& e) { Choose(e, 3); });
        EXPECT_EQ(dlg.m_ctrlFunction->toPlainText(), QStringLiteral("z = Expression / Expression"));
        // Position 17 is the first character of the second word. The dialog before this one was
        // left at entry 3, so finding entry 0 current shows that the last choice isn't remembered.
        // Choose relies on that.
        ClickPlaceholder(dlg, 17, [](CExpressionDlg& e) {
            QComboBox* list = Child<QComboBox>(e, "IDC_EXPRESSIONLIST");
            ASSERT_EQ(list->count(), EXPRESSION_CHOICE_COUNT);
            for (int i = 0; i < EXPRESSION_CHOICE_COUNT; ++i)
                EXPECT_EQ(list->itemText(i).toStdString(), g_strExpressionChoices[i]);
            EXPECT_EQ(list->currentIndex(), 0);
            Choose(e, 4);
        });
        EXPECT_EQ(dlg.m_ctrlFunction->toPlainText(), QStringLiteral("z = Expression / (Expression)"));
        const QString text = dlg.m_ctrlFunction->toPlainText();
        // The second word has moved from 17 to 18 because of the opening parenthesis. Both
        // parentheses stay unmarked.
        EXPECT_EQ(LinkMarks(*dlg.m_ctrlFunction),
            ExpectedMarks(text, {QStringLiteral("Expression"), QStringLiteral("Expression")}));
        Click(Child<QPushButton>(dlg, "IDCANCEL"));
    });
}

// Pins the table whose positions the other tests pass to Choose, so a reordered entry shows up
// here by name. The count is asserted first because the loop would otherwise read past the end of
// a shorter table.
TEST(ExpressionChoicesTest, NineChoicesInListOrder)
{
    const char* const expected[] = {"Expression + Expression", "Expression - Expression",
        "Expression * Expression", "Expression / Expression", "(Expression)", "Complex", "Constant", "z", "c"};
    ASSERT_EQ(EXPRESSION_CHOICE_COUNT, 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_STREQ(g_strExpressionChoices[i], expected[i]) << i;
}

// The marking pass on its own, on a dialog that is not running.
TEST_F(FunctionEditorTest, OnlyWholeWordsInTheirExactCaseAreMarked)
{
    // No command fills this dialog, so the members are set by hand before OnInitDialog.
    CSettingsDlg dlg(nullptr);
    dlg.m_nType = 3;
    dlg.m_nZoomRate = 200;
    dlg.OnInitDialog();
    // Holds one near miss for each way a word can fail: a letter, an underscore or a digit
    // straight after it, and a small first letter. Parentheses do end a word, so the one between
    // them counts, as does the last word, which ends with the text.
    const QString text = QStringLiteral("z = Expressionx + expression + (Expression) * Constant_1 - Complex2 + Complex");
    dlg.m_ctrlFunction->setPlainText(text);
    // The exchange copies the control's text into m_strFunction, and the marking pass reaches only
    // as far as that text is long. Without this step the new text could stay partly or wholly
    // unmarked.
    ASSERT_TRUE(dlg.DoDataExchange(true));
    dlg.HighlightPlaceholders();
    QString expected(text.size(), QLatin1Char('.'));
    // The 1 steps over the parenthesis, from 31 to 32. Searching from the end finds the last
    // "Complex" at 70 and not the start of "Complex2" at 59.
    const int inParentheses = text.indexOf(QStringLiteral("(Expression)")) + 1;
    const int lastComplex = text.lastIndexOf(QStringLiteral("Complex"));
    expected.replace(inParentheses, 10, QString(10, QLatin1Char('L')));
    expected.replace(lastComplex, 7, QString(7, QLatin1Char('L')));
    EXPECT_EQ(LinkMarks(*dlg.m_ctrlFunction), expected);
    // The text stays what it was: only formats change.
    EXPECT_EQ(dlg.m_ctrlFunction->toPlainText(), text);
    EXPECT_EQ(dlg.m_strFunction, text.toStdString());
}

TEST_F(FunctionEditorTest, MarkingReachesOnlyAsFarAsTheLastExchangedText)
{
    CSettingsDlg dlg(nullptr);
    dlg.m_nZoomRate = 200;
    dlg.m_strFunction = "z = c";
    dlg.OnInitDialog();
    // A numeric field that fails: Reset function reports it, and the
    // function member keeps the old, shorter text.
    Child<QLineEdit>(dlg, "IDC_XCOORD")->setText(QStringLiteral("abc"));
    dlg.OnResetFunction();
    EXPECT_EQ(m_Messages.size(), 1);
    EXPECT_EQ(dlg.m_strFunction, "z = c");
    EXPECT_EQ(dlg.m_ctrlFunction->toPlainText(), QStringLiteral("z = Expression"));
    // The member still has the 5 characters of "z = c", while the word in the control runs from 4
    // to 13. A word that starts within the limit but ends beyond it gets no mark, not even on its
    // first character.
    EXPECT_EQ(LinkMarks(*dlg.m_ctrlFunction), QStringLiteral(".............."));
}

// OK on an untouched placeholder gives exactly one message, and the rejected "z = Expression"
// doesn't reach the settings record.
TEST_F(FunctionEditorTest, FunctionTextComesBackPlain)
{
    RunSettings([](CSettingsDlg& dlg) {
        Click(Child<QPushButton>(dlg, "IDC_RESETFUNCTION"));
        Click(Child<QPushButton>(dlg, "IDOK"));
    });
    // The link marks are formatting only; the placeholder then fails to compile.
    ASSERT_EQ(m_Messages.size(), 1);
    EXPECT_EQ(m_Messages[0], QStringLiteral("Unkown Identifier"));
    EXPECT_EQ(g_Settings.Function, "z = z * z + c");
}

TEST_F(FunctionEditorTest, EditedLinkRunOpensExpressionModeAndIsReplacedWhole)
{
    RunSettings([](CSettingsDlg& dlg) {
        Click(Child<QPushButton>(dlg, "IDC_RESETFUNCTION"));
        ClickPlaceholder(dlg, 4, [](CExpressionDlg& e) { Choose(e, 5); });  // z = Complex
        // Typing inside the run extends it: "Compxlex" is no placeholder.
        QTextCursor cursor = dlg.m_ctrlFunction->textCursor();
        // Between the "p" at 7 and the "l" at 8, so the typed letter has marked characters on both
        // sides and takes on their format. The run grows from seven to eight characters.
        cursor.setPosition(8);
        dlg.m_ctrlFunction->setTextCursor(cursor);
        dlg.m_ctrlFunction->setFocus();
        QTest::keyClicks(dlg.m_ctrlFunction, QStringLiteral("x"));
        ASSERT_EQ(dlg.m_ctrlFunction->toPlainText(), QStringLiteral("z = Compxlex"));
        ASSERT_EQ(LinkMarks(*dlg.m_ctrlFunction), QStringLiteral("....LLLLLLLL"));
        const int mode = ClickPlaceholder(dlg, 6, [](CExpressionDlg& e) { Choose(e, 7); });
        // Mode 0 and not the 1 of "Complex": the mode depends on the run's present text, and a
        // text that is no placeholder falls back to the list of expressions.
        EXPECT_EQ(mode, 0);
        EXPECT_EQ(dlg.m_ctrlFunction->toPlainText(), QStringLiteral("z = z"));
        Click(Child<QPushButton>(dlg, "IDCANCEL"));
    });
}

TEST_F(FunctionEditorTest, OtherButtonsOverALinkOpenNothing)
{
    RunSettings([](CSettingsDlg& dlg) {
        Click(Child<QPushButton>(dlg, "IDC_RESETFUNCTION"));
        QTextCursor before(dlg.m_ctrlFunction->document());
        before.setPosition(6);
        // The rectangle's centre is the caret line between two characters. Two pixels to the right
        // put the point inside character 6, well within the link.
        const QPoint point = dlg.m_ctrlFunction->cursorRect(before).center() + QPoint(2, 0);
        QTest::mouseClick(dlg.m_ctrlFunction->viewport(), Qt::MiddleButton, Qt::NoModifier, point);
        QTest::mouseMove(dlg.m_ctrlFunction->viewport(), point);
        EXPECT_EQ(QApplication::activeModalWidget(), &dlg);
        // A left press on the blank just before the word is no press on it;
        // should a dialog open all the same, it is closed and counted.
        bool opened = false;
        // Started before the press, because a dialog opened by it would keep PressOnChar from
        // returning. The timer would then fire inside that dialog's own event loop and reject it,
        // so the test fails instead of hanging.
        QTimer::singleShot(300, [&opened] {
            if (auto* expression = dynamic_cast<CExpressionDlg*>(QApplication::activeModalWidget())) {
                opened = true;
                expression->reject();
            }
        });
        PressOnChar(dlg.m_ctrlFunction, 3);
        EXPECT_FALSE(opened);
        EXPECT_EQ(dlg.m_ctrlFunction->toPlainText(), QStringLiteral("z = Expression"));
        Click(Child<QPushButton>(dlg, "IDCANCEL"));
    });
}

} // namespace

// Text typed into a Qt text edit normally takes the format of the character before the caret, so
// typing straight after the link would lengthen it. The first row checks that it doesn't, the
// second that text before the link stays plain too, and the third that typing inside does extend
// the run.
TEST_F(FunctionEditorTest, TypedTextBesideALinkStaysPlainAndSurvivesAReplacement)
{
    struct Row {
        const char* name;
        int caret;            // where the typing starts, -1 for the end
        const char* typed;
        const char* text;     // after the typing
        const char* marks;
        const char* replaced; // after a click on the run and the choice "c"
    };
    const Row rows[] = {
        {"after the link", -1, " * z", "z = Expression * z", "....LLLLLLLLLL....", "z = c * z"},
        {"before the link", 4, "2*", "z = 2*Expression", "......LLLLLLLLLL", "z = 2*c"},
        // Inside the run the user edits the marked word itself, which then
        // no longer is a placeholder: the whole run is replaced.
        {"inside the link", 8, "X", "z = ExprXession", "....LLLLLLLLLLL", "z = c"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RunSettings([&](CSettingsDlg& dlg) {
            Click(Child<QPushButton>(dlg, "IDC_RESETFUNCTION"));
            CRichEditCtrl* edit = dlg.m_ctrlFunction;
            edit->setFocus();
            // The caret is moved with keys, as a user would do it. With -1 the End key is enough
            // and the loop below sends nothing; with 4, Home and four steps to the right stop just
            // before the word.
            QTest::keyClick(edit, row.caret < 0 ? Qt::Key_End : Qt::Key_Home);
            for (int i = 0; i < row.caret; ++i)
                QTest::keyClick(edit, Qt::Key_Right);
            QTest::keyClicks(edit, QString::fromLatin1(row.typed));
            ASSERT_EQ(edit->toPlainText(), QLatin1String(row.text));
            EXPECT_EQ(LinkMarks(*edit), QLatin1String(row.marks));

            // Position 6 lies in the run in all three rows: it is the "p" in the first and third,
            // and the "E" that "2*" has pushed there in the second.
            ClickPlaceholder(dlg, 6, [](CExpressionDlg& e) { Choose(e, 8); });
            EXPECT_EQ(edit->toPlainText(), QLatin1String(row.replaced));
            EXPECT_EQ(dlg.m_strFunction, row.replaced);
            Click(Child<QPushButton>(dlg, "IDCANCEL"));
        });
    }
}

// Pasting goes another way than typing, since the copied piece can bring its own formatting along.
// The marks of the ten old characters stay even though the word now reads "Expressionz".
TEST_F(FunctionEditorTest, PastedTextBesideALinkStaysPlain)
{
    RunSettings([](CSettingsDlg& dlg) {
        Click(Child<QPushButton>(dlg, "IDC_RESETFUNCTION"));
        CRichEditCtrl* edit = dlg.m_ctrlFunction;
        // A word of the text itself, copied, pasted straight after the link.
        edit->SetSel(0, 1);
        edit->copy();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(edit->toPlainText(), QStringLiteral("z = Expressionz"));
        EXPECT_EQ(LinkMarks(*edit), QStringLiteral("....LLLLLLLLLL."));
        Click(Child<QPushButton>(dlg, "IDCANCEL"));
    });
}
