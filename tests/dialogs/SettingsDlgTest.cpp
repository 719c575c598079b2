// The Settings dialog itself, run by the Settings command under the
// offscreen platform, its modal loop driven from a timer.
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <map>

#include "dialogs/DialogCommands.h"
#include "dialogs/DialogIds.h"
#include "dialogs/SettingsDlg.h"
#include "tests/dialogs/DialogFixture.h"
#include "tests/support/Disassembler.h"

namespace {

// Indexed by the kind number, the same number that g_Settings.Type and m_nType hold, so the order
// must not change.
const char* const g_kindButtons[] = {"IDC_MANDELBROT", "IDC_JULIA", "IDC_MANDELBROT_GENERIC", "IDC_JULIA_GENERIC"};

// Runs the real Settings command against g_Settings, the fixture's fractal and its stored profile,
// and works the dialog through its widgets as a user would. A test prepares g_Settings, passes
// RunSettings a function that types, clicks and finally closes the dialog, and afterwards checks
// what was taken over. Checks inside that function see the open dialog; checks after RunSettings
// see the result of OK or Cancel. Child widgets are found by their identifier names.
class SettingsDlgTest : public DialogTest {
protected:
    // Runs the Settings command with `drive` working the dialog.
    void RunSettings(std::function<void(CSettingsDlg&)> drive)
    {
        // Must be arranged before the command starts, because the command does not return until
        // its modal dialog is closed. For the same reason every drive function has to end by
        // closing the dialog.
        WhenModal<CSettingsDlg>(std::move(drive));
        OnFractalSettingsCommand(nullptr, m_Fractal, *m_pProfile);
    }
};

// The edit and the group box around the constant must always agree; a difference fails the test
// here, and the edit's state is returned.
bool ConstantEnabled(CSettingsDlg& dlg)
{
    const bool edit = Child<QLineEdit>(dlg, "IDC_CONSTANT")->isEnabled();
    const bool box = Child<QGroupBox>(dlg, "IDC_CONSTANTGROUP")->isEnabled();
    EXPECT_EQ(edit, box);
    return edit;
}

TEST_F(SettingsDlgTest, ShowsTheSettingsWhenItOpens)
{
    // The dialog reads g_Settings when it opens, so changes have to be made before RunSettings.
    g_Settings.XPos = -0.75;
    g_Settings.Constant = CComplex(0.5, -0.25);
    RunSettings([](CSettingsDlg& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Zentavo - Settings"));
        EXPECT_EQ(Child<QLineEdit>(dlg, "IDC_ZOOMRATE")->text(), QStringLiteral("200"));
        EXPECT_EQ(Child<QLineEdit>(dlg, "IDC_XCOORD")->text(), QStringLiteral("-0.75"));
        EXPECT_EQ(Child<QLineEdit>(dlg, "IDC_SIZE")->text(), QStringLiteral("2"));
        EXPECT_EQ(Child<QLineEdit>(dlg, "IDC_COLOR")->text(), QStringLiteral("1f0000"));
        // The constant is shown with six decimals in each part, unlike the coordinates, which
        // appear in their short form such as -0.75.
        EXPECT_EQ(Child<QLineEdit>(dlg, "IDC_CONSTANT")->text(), QStringLiteral("0.500000 -0.250000i"));
        EXPECT_EQ(dlg.m_ctrlFunction->toPlainText(), QStringLiteral("z = z * z + c"));
        EXPECT_TRUE(Child<QRadioButton>(dlg, "IDC_MANDELBROT")->isChecked());
        // Not marked until Reset function or a replacement.
        EXPECT_FALSE(dlg.m_ctrlFunction->IsLinkAt(0));
        Click(Child<QPushButton>(dlg, "IDCANCEL"));
    });
}

TEST_F(SettingsDlgTest, ConstantFollowsTheKindAtOnce)
{
    // Opening with each kind checks the state set at the start, before any button has been
    // clicked.
    for (int opened = 0; opened < 4; ++opened) {
        SCOPED_TRACE(opened);
        g_Settings.Type = opened;
        RunSettings([opened](CSettingsDlg& dlg) {
            EXPECT_EQ(ConstantEnabled(dlg), opened == 1 || opened == 3);
            // Julia kinds (1, 3) and Mandelbrot kinds (0, 2) alternate, so from the second click
            // on each one has to switch the constant on or off.
            for (int kind : {1, 2, 3, 0, 3, 2}) {
                SCOPED_TRACE(kind);
                Click(Child<QRadioButton>(dlg, g_kindButtons[kind]));
                // The member follows the click itself, without waiting for OK.
                EXPECT_EQ(dlg.m_nType, kind);
                EXPECT_EQ(ConstantEnabled(dlg), kind == 1 || kind == 3);
            }
            Click(Child<QPushButton>(dlg, "IDCANCEL"));
        });
    }
}

TEST_F(SettingsDlgTest, FailingFieldKeepsTheDialogOpenWithTheFocusThere)
{
    struct Row {
        const char* name;
        std::vector<const char*> letters;  // fields given a letter
        const char* focused;
    };
    // "2a" begins like a number but is refused for the letter left over. The last two rows type
    // into the fields in another order than they are checked: Bound comes before the coordinates
    // and Size before X, whatever was typed first.
    const Row rows[] = {
        {"bound", {"IDC_BOUND"}, "IDC_BOUND"},
        {"size", {"IDC_SIZE"}, "IDC_SIZE"},
        {"x", {"IDC_XCOORD"}, "IDC_XCOORD"},
        {"y", {"IDC_YCOORD"}, "IDC_YCOORD"},
        {"first in exchange order", {"IDC_YCOORD", "IDC_XCOORD", "IDC_BOUND"}, "IDC_BOUND"},
        {"size before x", {"IDC_XCOORD", "IDC_SIZE"}, "IDC_SIZE"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_Messages.clear();
        RunSettings([&](CSettingsDlg& dlg) {
            for (const char* field : row.letters)
                TypeInto(Child<QLineEdit>(dlg, field), QStringLiteral("2a"));
            Click(Child<QPushButton>(dlg, "IDOK"));
            EXPECT_TRUE(dlg.isVisible());
            // One message even with three bad fields, as checking stops at the first failure.
            EXPECT_EQ(m_Messages.size(), 1);
            EXPECT_EQ(dlg.focusWidget(), Child<QLineEdit>(dlg, row.focused));
            // The refused OK left the dialog open, so it has to be closed here for RunSettings to
            // return.
            Click(Child<QPushButton>(dlg, "IDCANCEL"));
        });
        // A single bad field holds back everything: neither the settings nor the profile receive
        // the fields that were fine.
        EXPECT_EQ(g_Settings.Bound, 2.0);
        EXPECT_TRUE(StoredKeys().isEmpty());
    }
}

TEST_F(SettingsDlgTest, EmptyZoomRateFailsAsNoInteger)
{
    RunSettings([&](CSettingsDlg& dlg) {
        TypeInto(Child<QLineEdit>(dlg, "IDC_ZOOMRATE"), QString());
        // Bound is bad as well, so the focus on the zoom rate also shows that the zoom rate is
        // checked before Bound.
        TypeInto(Child<QLineEdit>(dlg, "IDC_BOUND"), QStringLiteral("x"));
        Click(Child<QPushButton>(dlg, "IDOK"));
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(m_Messages.size(), 1);
        EXPECT_EQ(dlg.focusWidget(), Child<QLineEdit>(dlg, "IDC_ZOOMRATE"));
        Click(Child<QPushButton>(dlg, "IDCANCEL"));
    });
}

TEST_F(SettingsDlgTest, ZoomRateTypedByHandIsTakenAsTyped)
{
    RunSettings([](CSettingsDlg& dlg) {
        QLineEdit* rate = Child<QLineEdit>(dlg, "IDC_ZOOMRATE");
        TypeInto(rate, QStringLiteral("5x-0"));  // only the digits get in
        EXPECT_EQ(rate->text(), QStringLiteral("50"));
        Click(Child<QPushButton>(dlg, "IDOK"));
    });
    EXPECT_TRUE(m_Messages.isEmpty());
    // 50 lies below the range of the arrows, yet a typed number is not pulled up to 100.
    EXPECT_EQ(g_Settings.Percentage, 50);
    EXPECT_EQ(Stored("Percentage").toInt(), 50);
}

TEST_F(SettingsDlgTest, SignsTypedIntoTheZoomRateNeverMakeANumber)
{
    // From the keyboard the signs do not get in at all.
    RunSettings([](CSettingsDlg& dlg) {
        QLineEdit* rate = Child<QLineEdit>(dlg, "IDC_ZOOMRATE");
        TypeInto(rate, QStringLiteral("+-5"));
        EXPECT_EQ(rate->text(), QStringLiteral("5"));
        Click(Child<QPushButton>(dlg, "IDOK"));
    });
    EXPECT_TRUE(m_Messages.isEmpty());
    EXPECT_EQ(g_Settings.Percentage, 5);
    EXPECT_EQ(Stored("Percentage").toInt(), 5);

    // Put there by a program, past the keyboard's filter, two signs are no
    // integer: the exchange refuses them, one sign is taken.
    struct Row {
        const char* text;
        int taken;  // 0: refused
    };
    // Blanks around the number are skipped, so " 7 " gives 7, but a blank between sign and digit
    // is refused, as is a sign without a digit. As 0 marks a refusal, this table cannot hold a row
    // that yields 0.
    const Row rows[] = {{"+-5", 0}, {"-+5", 0}, {"++5", 0}, {"--5", 0}, {"+ 5", 0}, {"+", 0},
                        {"+5", 5}, {"-5", -5}, {" 7 ", 7}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        m_Messages.clear();
        // Reset for every row, so that a refused text has to leave 200 and cannot pass on the
        // result of an earlier row.
        g_Settings.Percentage = 200;
        RunSettings([&](CSettingsDlg& dlg) {
            QLineEdit* rate = Child<QLineEdit>(dlg, "IDC_ZOOMRATE");
            // setText stands for the program's way in: unlike key presses it does not go through
            // the filter that drops signs.
            rate->setText(QString::fromLatin1(row.text));
            Click(Child<QPushButton>(dlg, "IDOK"));
            if (row.taken == 0) {
                EXPECT_TRUE(dlg.isVisible());
                EXPECT_EQ(m_Messages, QStringList{QStringLiteral("Please enter an integer.")});
                EXPECT_EQ(dlg.focusWidget(), rate);
                // Needed only after a refusal; an accepted OK has closed the dialog already.
                Click(Child<QPushButton>(dlg, "IDCANCEL"));
            }
        });
        EXPECT_EQ(g_Settings.Percentage, row.taken == 0 ? 200 : row.taken);
        if (row.taken != 0) {
            EXPECT_TRUE(m_Messages.isEmpty());
        }
    }
}

TEST_F(SettingsDlgTest, StepsStayWithinOneHundredAndOneThousand)
{
    RunSettings([](CSettingsDlg& dlg) {
        QLineEdit* rate = Child<QLineEdit>(dlg, "IDC_ZOOMRATE");
        QToolButton* up = dlg.m_ctrlZoomSpin->UpButton();
        QToolButton* down = dlg.m_ctrlZoomSpin->DownButton();
        struct Step {
            const char* start;
            // Decides how a step is made: the edit receives key presses, an arrow receives clicks
            // and its key entry is not used.
            QWidget* target;  // an arrow, or the edit for the keys
            Qt::Key key;
            int times;
            const char* result;
        };
        // Steps are by one and stop at the limits: 999 goes to 1000 and stays there for the other
        // two clicks. A number outside the range lands on the nearer limit with one step, so 50
        // going up gives 100, not 51, and 5000 going down gives 1000.
        const Step steps[] = {
            {"999", up, Qt::Key_unknown, 3, "1000"},
            {"101", down, Qt::Key_unknown, 3, "100"},
            {"998", rate, Qt::Key_Up, 5, "1000"},
            {"102", rate, Qt::Key_Down, 5, "100"},
            {"500", rate, Qt::Key_Up, 1, "501"},
            {"50", up, Qt::Key_unknown, 1, "100"},
            {"5000", down, Qt::Key_unknown, 1, "1000"},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.start);
            TypeInto(rate, QString::fromLatin1(step.start));
            for (int i = 0; i < step.times; ++i) {
                if (step.target == rate)
                    QTest::keyClick(rate, step.key);
                else
                    Click(step.target);
            }
            EXPECT_EQ(rate->text(), QString::fromLatin1(step.result));
        }
        Click(Child<QPushButton>(dlg, "IDOK"));
    });
    // The last step left 1000 in the edit, and that is what OK takes over.
    EXPECT_EQ(g_Settings.Percentage, 1000);
}

TEST_F(SettingsDlgTest, AcceptedGenericKindWithABadFormulaKeepsThePreviousFormula)
{
    // Gives the engine a known program from the current formula, to be compared after the failed
    // one.
    ASSERT_EQ(m_Fractal.m_Engine.Compile(g_Settings.Function.c_str()), ERR_NONE);
    const std::string previousProgram = Disassemble(ProgramCells(m_Fractal.m_Engine));
    RunSettings([](CSettingsDlg& dlg) {
        Click(Child<QRadioButton>(dlg, "IDC_MANDELBROT_GENERIC"));
        dlg.m_ctrlFunction->setFocus();
        // With everything selected, the first key typed replaces the old formula instead of adding
        // to it.
        dlg.m_ctrlFunction->selectAll();
        QTest::keyClicks(dlg.m_ctrlFunction, QStringLiteral("z = z * w"));
        // OK closes the dialog in spite of the bad formula: no Cancel follows, and the new kind is
        // stored while the formula is not.
        Click(Child<QPushButton>(dlg, "IDOK"));
    });
    ASSERT_EQ(m_Messages.size(), 1);
    EXPECT_EQ(m_Messages[0], QStringLiteral("Unkown Identifier"));
    EXPECT_EQ(g_Settings.Function, "z = z * z + c");
    EXPECT_FALSE(Stored("Function").isValid());
    EXPECT_EQ(Disassemble(ProgramCells(m_Fractal.m_Engine)), previousProgram);
    EXPECT_EQ(g_Settings.Type, 2);
    EXPECT_EQ(Stored("Type").toInt(), 2);
    EXPECT_EQ(m_Fractal.GetType(), 2);
}

TEST_F(SettingsDlgTest, EditedConstantIsIgnoredForMandelbrot)
{
    g_Settings.Constant = CComplex(0.5, -0.25);
    RunSettings([](CSettingsDlg& dlg) {
        QLineEdit* constant = Child<QLineEdit>(dlg, "IDC_CONSTANT");
        // Typed while Julia was chosen, then Mandelbrot chosen again.
        Click(Child<QRadioButton>(dlg, "IDC_JULIA"));
        // The edit is enabled only for the Julia kinds, so Julia has to be chosen before this text
        // can be typed.
        TypeInto(constant, QStringLiteral("-1 + 1i"));
        Click(Child<QRadioButton>(dlg, "IDC_MANDELBROT"));
        Click(Child<QPushButton>(dlg, "IDOK"));
    });
    // What counts is the kind at the moment of OK: the typed -1 + 1i is dropped, and the profile
    // gets no Constant at all.
    EXPECT_EQ(g_Settings.Constant.re, 0.5);
    EXPECT_EQ(g_Settings.Constant.im, -0.25);
    EXPECT_FALSE(Stored("Constant").isValid());
    EXPECT_EQ(Stored("Type").toInt(), 0);
}

TEST_F(SettingsDlgTest, ColourTextsThroughTheDialog)
{
    struct Row {
        const char* text;
        int color;
    };
    // The rows build on one another, since each dialog opens with the colour the previous one
    // left: "xyz" has no hex digit and therefore keeps 65280 from the second row.
    const Row rows[] = {{"ff", 255}, {"0x00ff00", 65280}, {"xyz", 65280}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        RunSettings([&](CSettingsDlg& dlg) {
            TypeInto(Child<QLineEdit>(dlg, "IDC_COLOR"), QString::fromLatin1(row.text));
            Click(Child<QPushButton>(dlg, "IDOK"));
        });
        EXPECT_EQ(g_Settings.Color, row.color);
        EXPECT_EQ(Stored("Color").toInt(), row.color);
    }
}

TEST_F(SettingsDlgTest, JuliaConstantIsStoredHandedOnAndWritten)
{
    RunSettings([](CSettingsDlg& dlg) {
        Click(Child<QRadioButton>(dlg, "IDC_JULIA_GENERIC"));
        TypeInto(Child<QLineEdit>(dlg, "IDC_CONSTANT"), QStringLiteral("-0.75 + 0.1i"));
        Click(Child<QPushButton>(dlg, "IDOK"));
    });
    EXPECT_EQ(g_Settings.Constant.re, -0.75);
    EXPECT_EQ(g_Settings.Constant.im, 0.1);
    EXPECT_EQ(m_Fractal.m_Constant.re, -0.75);
    // Stored in the program's own format with six decimals, not in the text as typed.
    EXPECT_EQ(Stored("Constant").toString(), QStringLiteral("-0.750000 + 0.100000i"));
    // The formula was not edited, but a generic kind writes it anyway.
    EXPECT_EQ(Stored("Function").toString(), QStringLiteral("z = z * z + c"));
}

TEST_F(SettingsDlgTest, CancelChangesNothing)
{
    // Differs from the 2.0 in g_Settings, so that even an unchanged record handed to the fractal
    // would be noticed.
    m_Fractal.SetBound(7.0);
    RunSettings([](CSettingsDlg& dlg) {
        Click(Child<QRadioButton>(dlg, "IDC_JULIA_GENERIC"));
        TypeInto(Child<QLineEdit>(dlg, "IDC_BOUND"), QStringLiteral("4"));
        TypeInto(Child<QLineEdit>(dlg, "IDC_CONSTANT"), QStringLiteral("1 + 1i"));
        TypeInto(Child<QLineEdit>(dlg, "IDC_COLOR"), QStringLiteral("ff"));
        // Escape must count as Cancel, although several fields hold valid new values by now.
        QTest::keyClick(&dlg, Qt::Key_Escape);
    });
    EXPECT_EQ(g_Settings.Type, 0);
    EXPECT_EQ(g_Settings.Bound, 2.0);
    EXPECT_EQ(g_Settings.Color, DEFAULT_COLOR);
    EXPECT_EQ(g_Settings.Constant.re, 0.0);
    EXPECT_EQ(m_Fractal.m_Bound, 7.0);
    EXPECT_EQ(m_Fractal.GetType(), 0);
    EXPECT_TRUE(StoredKeys().isEmpty());
    EXPECT_TRUE(m_Messages.isEmpty());
}

TEST_F(SettingsDlgTest, EnterAcceptsFromTheFunctionText)
{
    RunSettings([](CSettingsDlg& dlg) {
        TypeInto(Child<QLineEdit>(dlg, "IDC_SIZE"), QStringLiteral("1.5"));
        dlg.m_ctrlFunction->setFocus();
        // Return must not start a new line in the text: it is the only step here that closes the
        // dialog, and the size typed before has to arrive.
        QTest::keyClick(dlg.m_ctrlFunction, Qt::Key_Return);
    });
    EXPECT_EQ(g_Settings.Size, 1.5);
    EXPECT_EQ(Stored("Size").toString(), QStringLiteral("1.500000"));
}

// Every control lies inside the dialog, and the dialog grows with its font.
TEST_F(SettingsDlgTest, LayoutScalesWithTheFont)
{
    // The font belongs to the whole application, so it is kept here and put back after the loop
    // for the tests that follow.
    const QFont original = QApplication::font();
    QSize sizes[2];
    const int points[2] = {9, 18};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(points[i]);
        QFont font = original;
        font.setPointSize(points[i]);
        QApplication::setFont(font);
        // Built but never run: the layout depends on the font set just before, and no modal loop
        // is needed to measure it.
        CSettingsDlg dlg(nullptr);
        sizes[i] = dlg.size();
        for (QWidget* child : dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // A child that is a window of its own has its geometry in screen coordinates, which
            // cannot be compared with the dialog's rectangle.
            if (child->isWindow())
                continue;
            EXPECT_TRUE(dlg.rect().contains(child->geometry())) << child->objectName().toStdString();
        }
        const QRect ok = Child<QPushButton>(dlg, "IDOK")->geometry();
        const QRect cancel = Child<QPushButton>(dlg, "IDCANCEL")->geometry();
        EXPECT_EQ(ok.top(), cancel.top());
        EXPECT_LT(ok.right(), cancel.left());
        // MapDialogRect turns dialog units into pixels for the current font. The button ends at
        // 226 + 14 = 240 units, 7 above the lower edge at 247, and these numbers have to match the
        // layout the dialog uses.
        EXPECT_EQ(dlg.MapDialogRect(7, 226, 50, 14), ok);
        EXPECT_EQ(dlg.MapDialogRect(0, 0, 276, 247).size(), dlg.size());
    }
    QApplication::setFont(original);
    // Twice the point size must give more than one and a half times the extent: a width of 400 has
    // to grow beyond 600. Exact doubling is not asked for, as font metrics are rounded.
    EXPECT_GT(sizes[1].width(), sizes[0].width() * 3 / 2);
    EXPECT_GT(sizes[1].height(), sizes[0].height() * 3 / 2);
}

} // namespace

namespace {

TEST_F(SettingsDlgTest, KindsAndFieldsWorkFromTheKeyboard)
{
    // Julia is the second button, so Tab arriving there shows that the checked button is entered
    // and not simply the first one.
    g_Settings.Type = 1;
    RunSettings([](CSettingsDlg& dlg) {
        QWidget* cancel = Child<QPushButton>(dlg, "IDCANCEL");
        cancel->setFocus();
        // Cancel is the last stop, and Tab goes round from it to the kind buttons.
        QTest::keyClick(cancel, Qt::Key_Tab);
        // The kind buttons are one stop, entered at the checked one.
        QWidget* julia = Child<QRadioButton>(dlg, "IDC_JULIA");
        ASSERT_EQ(dlg.focusWidget(), julia) << dlg.focusWidget()->objectName().toStdString();
        // Within the group the arrow key moves the focus and checks the next button as well, so
        // the kind changes without a click.
        QTest::keyClick(julia, Qt::Key_Down);
        EXPECT_TRUE(Child<QRadioButton>(dlg, "IDC_MANDELBROT_GENERIC")->isChecked());
        EXPECT_EQ(dlg.m_nType, 2);
        EXPECT_FALSE(ConstantEnabled(dlg));
        QTest::keyClick(dlg.focusWidget(), Qt::Key_Tab);
        // The disabled Constant edit is skipped.
        EXPECT_EQ(dlg.focusWidget(), Child<QLineEdit>(dlg, "IDC_COLOR"));
        dlg.activateWindow();
        // Mnemonics are shortcuts, which Qt delivers only to the active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        // A mnemonic presses its button the way a click does, after a moment.
        QTest::keyClick(dlg.focusWidget(), Qt::Key_R, Qt::AltModifier);
        // The button is pressed with a delay, so the text is polled for up to two seconds instead
        // of being read at once.
        EXPECT_TRUE(QTest::qWaitFor(
            [&dlg] { return dlg.m_ctrlFunction->toPlainText() == QStringLiteral("z = Expression"); }, 2000));
        QTest::keyClick(&dlg, Qt::Key_Escape);
    });
    // Kind 2 was chosen by key, but Escape discards it and the kind set at the start remains.
    EXPECT_EQ(g_Settings.Type, 1);
}

} // namespace

TEST_F(SettingsDlgTest, NumberFieldsReadTheFormsZentavoRenderTakes)
{
    struct Row {
        const char* text;
        bool taken;
        double value;
    };
    // Hexadecimal floating point is read too: 0x1.8p1 is 1.5 * 2 = 3. Blanks around the number and
    // a missing digit before the point are accepted; a decimal comma, a bare 0x and nan(1) are
    // refused.
    const Row rows[] = {{"0x1.8p1", true, 3.0}, {" 4e0 ", true, 4.0}, {"+.5", true, 0.5},
                        {"nan(1)", false, 0.0}, {"1,5", false, 0.0}, {"0x", false, 0.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        m_Messages.clear();
        // Back to a value that no row yields, so both outcomes can be told apart: a taken row must
        // change it, a refused one must leave it.
        g_Settings.Bound = 2.0;
        RunSettings([&](CSettingsDlg& dlg) {
            QLineEdit* bound = Child<QLineEdit>(dlg, "IDC_BOUND");
            TypeInto(bound, QString::fromLatin1(row.text));
            Click(Child<QPushButton>(dlg, "IDOK"));
            if (!row.taken) {
                EXPECT_TRUE(dlg.isVisible());
                EXPECT_EQ(m_Messages, QStringList{QStringLiteral("Please enter a number.")});
                EXPECT_EQ(dlg.focusWidget(), bound);
                Click(Child<QPushButton>(dlg, "IDCANCEL"));
            }
        });
        EXPECT_EQ(g_Settings.Bound, row.taken ? row.value : 2.0);
        if (row.taken) {
            EXPECT_TRUE(m_Messages.isEmpty());
        }
    }
}

TEST_F(SettingsDlgTest, EachControlCarriesItsOwnIdentifier)
{
    RunSettings([](CSettingsDlg& dlg) {
        std::map<int, QString> ids;
        int named = 0;
        // Searches all levels, so it also meets helper widgets that carry no controlId; those are
        // passed over.
        for (QWidget* child : dlg.findChildren<QWidget*>()) {
            const QVariant id = child->property("controlId");
            if (!id.isValid())
                continue;
            ++named;
            EXPECT_TRUE(child->objectName().startsWith(QStringLiteral("ID"))) << child->objectName().toStdString();
            // emplace does not replace an existing entry: for a repeated number fresh is false and
            // it points to the first owner, which lets the message name both controls.
            const auto [it, fresh] = ids.emplace(id.toInt(), child->objectName());
            EXPECT_TRUE(fresh) << child->objectName().toStdString() << " and " << it->second.toStdString();
        }
        // Without this the test would pass with nothing checked if no widget had the property any
        // more.
        EXPECT_GT(named, 0);
        // Ties the property to the constant of the same name; the loop alone shows only that the
        // numbers differ from each other.
        EXPECT_EQ(Child<QLineEdit>(dlg, "IDC_BOUND")->property("controlId").toInt(), IDC_BOUND);
        Click(Child<QPushButton>(dlg, "IDCANCEL"));
    });
}
