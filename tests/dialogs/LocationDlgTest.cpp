// The Location dialog run by its command under the offscreen platform: it
// shows the settings' centre, size and limit as texts, takes texts of any
// length typed or pasted, refuses a bad one naming it with the focus there,
// and on OK stores them as a Settings OK stores its fields, the exact keys
// included, for the next start to read back.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>

#include <ostream>
#include <string>

#include "dialogs/DialogCommands.h"
#include "dialogs/LocationDlg.h"
#include "fractal/ExactView.h"
#include "tests/dialogs/DialogFixture.h"

namespace {

// A centre of 1,200 digits and a size far below the doubles: more than a
// line edit keeps unless told, and more than any double says.
const std::string LONG_X = "-1." + std::string(1198, '7') + "1";
// The 600 zeros after the point put the value just under 4e-601, far below the smallest positive
// double. Its nearest double is therefore 0, and only the text can carry the coordinate.
const std::string LONG_Y = "0." + std::string(600, '0') + "3" + std::string(599, '9');
// As a double this size is 0.0, and a typed zero is refused as a size. It can pass only where the
// dialog judges the text itself and deep zoom lets the text be kept.
const std::string DEEP_SIZE = "1.25e-1000";

// Tests pass in a callable that plays the user inside the open dialog, then look at g_Settings and
// the profile once the command has returned.
class LocationDlgTest : public DialogTest {
protected:
    // Runs the Location command with `drive` working the dialog; whether
    // it was accepted.
    bool RunLocation(std::function<void(CLocationDlg&)> drive)
    {
        // The callable must be registered before the command starts, since the command returns
        // only after its dialog has closed. For the same reason each callable has to end by
        // closing the dialog, with OK, Cancel or Escape.
        WhenModal<CLocationDlg>(std::move(drive));
        return OnFractalLocationCommand(nullptr, *m_pProfile);
    }

    // A file that cannot be opened reads as empty, so comparing the bytes before and after also
    // works while no profile has been written yet.
    QByteArray ProfileBytes() const
    {
        QFile file(m_strIni);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Ctrl+A selects what the edit already shows, so Ctrl+V replaces it. Without that step the new
    // text would be inserted into the value the dialog filled in.
    static void Paste(QLineEdit* edit, const std::string& text)
    {
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }

    static void Fill(CLocationDlg& dlg, const std::string& x, const std::string& y, const std::string& size,
                     const std::string& limit)
    {
        Paste(Child<QLineEdit>(dlg, "IDC_LOCATION_X"), x);
        Paste(Child<QLineEdit>(dlg, "IDC_LOCATION_Y"), y);
        Paste(Child<QLineEdit>(dlg, "IDC_LOCATION_SIZE"), size);
        // The limit is typed key by key while the other three are pasted, so both ways of entering
        // a text are used in each run.
        TypeInto(Child<QLineEdit>(dlg, "IDC_ITERATIONS"), QString::fromStdString(limit));
    }
};

// Gives the expected double through the program's own decimal reader. The check is an EXPECT
// because a fatal assertion cannot be used in a function that returns a value; a text that fails
// to read is reported with its content.
double Nearest(const std::string& text)
{
    std::string exact;
    double value = 0.0;
    EXPECT_TRUE(ReadDecimalText(text, &exact, &value)) << text;
    return value;
}

} // namespace

TEST_F(LocationDlgTest, ShowsTheSettingsAsTexts)
{
    g_Settings.XPos = -0.75;
    // Y gets a double and an exact text that agree, X only a double. The dialog must show the full
    // text for Y and the short decimal "-0.75" for X.
    g_Settings.YPos = Nearest(LONG_Y);
    g_Settings.ExactY = LONG_Y;
    g_Settings.Iterations = 5000;
    const bool accepted = RunLocation([](CLocationDlg& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Zentavo - Location"));
        EXPECT_EQ(Child<QLineEdit>(dlg, "IDC_LOCATION_X")->text(), QStringLiteral("-0.75"));
        EXPECT_EQ(Child<QLineEdit>(dlg, "IDC_LOCATION_Y")->text().toStdString(), LONG_Y);
        EXPECT_EQ(Child<QLineEdit>(dlg, "IDC_LOCATION_SIZE")->text(), QStringLiteral("2"));
        EXPECT_EQ(Child<QLineEdit>(dlg, "IDC_ITERATIONS")->text(), QStringLiteral("5000"));
        // Typing starts in X, and a long text shows its start.
        EXPECT_EQ(dlg.focusWidget(), Child<QLineEdit>(dlg, "IDC_LOCATION_X"));
        // QLineEdit::setText leaves the cursor at the end, which would scroll a text of 1,202
        // characters to its last digits. Position 0 proves the cursor was moved back.
        EXPECT_EQ(Child<QLineEdit>(dlg, "IDC_LOCATION_Y")->cursorPosition(), 0);
        EXPECT_TRUE(Child<QPushButton>(dlg, "IDOK")->isDefault());
        Click(Child<QPushButton>(dlg, "IDCANCEL"));
    });
    EXPECT_FALSE(accepted);
}

TEST_F(LocationDlgTest, OkStoresPastedTextsOfAnyLengthExactlyWithDeepZoom)
{
    // The flag goes into the profile as well as into g_Settings: the command works on the settings
    // in memory, but the LoadSettings call at the end of this test starts from the profile alone.
    m_pProfile->WriteProfileInt(PROFILE_SECTION, PROFILE_KEY_DEEPZOOM, 1);
    g_Settings.DeepZoom = true;
    const bool accepted = RunLocation([](CLocationDlg& dlg) {
        Fill(dlg, "  " + LONG_X + "\n", LONG_Y, DEEP_SIZE, "263010");
        // LONG_X has 1,202 characters; with two blanks before it and the line break after it the
        // edit must hold 1,205. The edit cuts nothing, and the surrounding white space goes only
        // when the text is taken over, as ExactX below equals LONG_X.
        EXPECT_EQ(Child<QLineEdit>(dlg, "IDC_LOCATION_X")->text().size(), LONG_X.size() + 3);
        Click(Child<QPushButton>(dlg, "IDOK"));
    });
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(m_Messages.isEmpty()) << m_Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(g_Settings.ExactX, LONG_X);
    EXPECT_EQ(g_Settings.ExactY, LONG_Y);
    EXPECT_EQ(g_Settings.ExactSize, DEEP_SIZE);
    EXPECT_EQ(g_Settings.XPos, Nearest(LONG_X));
    EXPECT_EQ(g_Settings.YPos, Nearest(LONG_Y));
    // 1.25e-1000 becomes 0.0 as a double, so from here on ExactSize is the only place that holds
    // the size.
    EXPECT_EQ(g_Settings.Size, 0.0);
    EXPECT_EQ(g_Settings.Iterations, 263010);
    // As a Settings OK writes them: the Parts' keys in their fixed form,
    // the exact ones beside them.
    EXPECT_EQ(Stored("XPos").toString(), QStringLiteral("-1.777778"));
    // Six decimals turn both the Y of about 4e-601 and the size into "0.000000". The view could
    // not be restored from these keys without the exact ones.
    EXPECT_EQ(Stored("YPos").toString(), QStringLiteral("0.000000"));
    EXPECT_EQ(Stored("Size").toString(), QStringLiteral("0.000000"));
    EXPECT_EQ(Stored("ExactX").toString().toStdString(), LONG_X);
    EXPECT_EQ(Stored("ExactSize").toString().toStdString(), DEEP_SIZE);
    EXPECT_EQ(Stored("Iterations").toString(), QStringLiteral("263010"));

    // The next start reads the same view, to the last digit.
    FractalSettings next;
    // A fresh record and a second profile object on the same path make sure that nothing left in
    // g_Settings can stand in for a key that was not stored.
    CQSettingsProfile reread(m_strIni);
    LoadSettings(next, reread);
    EXPECT_EQ(next.ExactX, LONG_X);
    EXPECT_EQ(next.ExactY, LONG_Y);
    EXPECT_EQ(next.ExactSize, DEEP_SIZE);
    EXPECT_EQ(next.Iterations, 263010);
}

TEST_F(LocationDlgTest, WithoutDeepZoomTheDoublesRule)
{
    const bool accepted = RunLocation([](CLocationDlg& dlg) {
        // The size 1e-300 is tiny but still a double, so it passes with deep zoom off, where
        // 1e-400 is refused.
        Fill(dlg, LONG_X, "0.25", "1e-300", "200");
        Click(Child<QPushButton>(dlg, "IDOK"));
    });
    ASSERT_TRUE(accepted);
    EXPECT_EQ(g_Settings.XPos, Nearest(LONG_X));
    EXPECT_EQ(g_Settings.YPos, 0.25);
    EXPECT_EQ(g_Settings.Size, 1e-300);
    EXPECT_EQ(g_Settings.ExactX, "");
    EXPECT_EQ(g_Settings.ExactSize, "");
    EXPECT_EQ(Stored("XPos").toString(), QStringLiteral("-1.777778"));
    // Neither an exact key nor an unchanged limit goes to the profile.
    EXPECT_FALSE(StoredKeys().contains(QStringLiteral("Zentavo/ExactX")));
    EXPECT_FALSE(StoredKeys().contains(QStringLiteral("Zentavo/Iterations")));
}

TEST_F(LocationDlgTest, ATextNoLongerThanItsDoubleIsNoExactText)
{
    g_Settings.DeepZoom = true;
    ASSERT_TRUE(RunLocation([](CLocationDlg& dlg) {
        // "-0.7500" and "+.5E+0" are other spellings of -0.75 and 0.5, which doubles hold exactly.
        // Even with deep zoom on there is nothing more to keep, so the exact texts stay empty.
        Fill(dlg, "-0.7500", "+.5E+0", "2", "200");
        Click(Child<QPushButton>(dlg, "IDOK"));
    }));
    EXPECT_EQ(g_Settings.XPos, -0.75);
    EXPECT_EQ(g_Settings.YPos, 0.5);
    EXPECT_EQ(g_Settings.ExactX, "");
    EXPECT_EQ(g_Settings.ExactY, "");
    EXPECT_FALSE(StoredKeys().contains(QStringLiteral("Zentavo/ExactX")));
}

TEST_F(LocationDlgTest, CancelChangesNothing)
{
    // With deep zoom on, these texts would pass on OK, as an earlier test shows. That nothing
    // changes is thus due to the Escape and not to a refusal.
    g_Settings.DeepZoom = true;
    const FractalSettings before = g_Settings;
    const QByteArray profile = ProfileBytes();
    EXPECT_FALSE(RunLocation([](CLocationDlg& dlg) {
        Fill(dlg, LONG_X, LONG_Y, DEEP_SIZE, "1000");
        QTest::keyClick(&dlg, Qt::Key_Escape);
    }));
    EXPECT_EQ(g_Settings.XPos, before.XPos);
    EXPECT_EQ(g_Settings.ExactX, before.ExactX);
    EXPECT_EQ(g_Settings.Iterations, before.Iterations);
    EXPECT_EQ(ProfileBytes(), profile);
}

// One refused input. The four texts go to Fill as they stand, and the dialog must name the field
// and put the focus there.
struct RefusedCase {
    // Also used as the test's name suffix, so it must be unique and made of letters, digits or
    // underscores, as GoogleTest demands.
    const char* name;
    bool bDeepZoom;
    const char* x;
    const char* y;
    const char* size;
    const char* limit;
    const char* field;  // the edit that takes the focus
    const char* said;   // a part of the message
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RefusedCase; without it a failure would print the row as raw bytes.
void PrintTo(const RefusedCase& test, std::ostream* out)
{
    *out << test.name;
}

// Apart from the row with two faults, each row has a single bad field, so the message can only
// come from that one. The borders are tested closely: 100000001 is one above the highest limit,
// and 2e308 is just past the largest double, about 1.8e308. "0.000e7" is zero whatever its
// exponent, and 1e-400 is refused only because its row has deep zoom off.
const RefusedCase REFUSED_CASES[] = {
    {"XNotANumber", true, "abc", "0", "1", "200", "IDC_LOCATION_X", "real part (X) as a decimal"},
    {"XEmpty", true, "", "0", "1", "200", "IDC_LOCATION_X", "real part (X) as a decimal"},
    {"XWithACommaFirstOfTwoFaults", true, "0,5", "y", "1", "200", "IDC_LOCATION_X", "real part"},
    {"XBlankInside", false, "-0.7 5", "0", "1", "200", "IDC_LOCATION_X", "real part"},
    {"XBeyondTheDoubles", true, "2e308", "0", "1", "200", "IDC_LOCATION_X", "beyond"},
    {"YNotANumber", true, "0", "0.1i", "1", "200", "IDC_LOCATION_Y", "imaginary part (Y) as a decimal"},
    {"YBeyondTheDoubles", false, "0", "-1e400", "1", "200", "IDC_LOCATION_Y", "beyond"},
    {"SizeZero", true, "0", "0", "0.000e7", "200", "IDC_LOCATION_SIZE", "above 0"},
    {"SizeNegative", true, "0", "0", "-1e-500", "200", "IDC_LOCATION_SIZE", "above 0"},
    {"SizeNotANumber", true, "0", "0", "e-5", "200", "IDC_LOCATION_SIZE", "size as a decimal"},
    {"SizeBeyondTheDoubles", true, "0", "0", "1e309", "200", "IDC_LOCATION_SIZE", "beyond"},
    {"SizeBelowEveryDoubleWithoutDeepZoom", false, "0", "0", "1e-400", "200", "IDC_LOCATION_SIZE", "Deep Zoom"},
    {"LimitZero", true, "0", "0", "1", "0", "IDC_ITERATIONS", "from 1 to 100000000"},
    {"LimitAboveTheMost", true, "0", "0", "1", "100000001", "IDC_ITERATIONS", "from 1 to 100000000"},
    {"LimitWithALetter", true, "0", "0", "1", "12a", "IDC_ITERATIONS", "iteration limit"},
    {"LimitSigned", false, "0", "0", "1", "+5", "IDC_ITERATIONS", "iteration limit"},
    {"LimitEmpty", false, "0", "0", "1", "", "IDC_ITERATIONS", "iteration limit"},
};

class LocationRefusedTest : public LocationDlgTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(LocationRefusedTest, TellsTheFirstBadFieldAndStaysOpen)
{
    const RefusedCase& test = GetParam();
    g_Settings.DeepZoom = test.bDeepZoom;
    const FractalSettings before = g_Settings;
    const QByteArray profile = ProfileBytes();
    const bool accepted = RunLocation([this, &test](CLocationDlg& dlg) {
        Fill(dlg, test.x, test.y, test.size, test.limit);
        Click(Child<QPushButton>(dlg, "IDOK"));
        // A refused OK must leave the dialog running, with exactly one message shown.
        EXPECT_TRUE(dlg.isVisible());
        ASSERT_EQ(m_Messages.size(), 1);
        EXPECT_TRUE(m_Messages[0].contains(QLatin1String(test.said))) << m_Messages[0].toStdString();
        auto* field = Child<QLineEdit>(dlg, test.field);
        EXPECT_EQ(dlg.focusWidget(), field);
        // The whole text is selected so that typing replaces the bad entry. In the rows with an
        // empty field both sides are empty.
        EXPECT_EQ(field->selectedText(), field->text());
        // The dialog is still open after the refusal; without this click the command would not
        // return.
        Click(Child<QPushButton>(dlg, "IDCANCEL"));
    });
    EXPECT_FALSE(accepted);
    EXPECT_EQ(g_Settings.XPos, before.XPos);
    EXPECT_EQ(g_Settings.Size, before.Size);
    EXPECT_EQ(g_Settings.Iterations, before.Iterations);
    EXPECT_EQ(ProfileBytes(), profile);
}

// The generator names the tests after their rows, such as
// Fields/LocationRefusedTest.TellsTheFirstBadFieldAndStaysOpen/XEmpty, instead of by index.
INSTANTIATE_TEST_SUITE_P(Fields, LocationRefusedTest, ::testing::ValuesIn(REFUSED_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// What the dialog takes, without it: the checks find the first bad field.
TEST(LocationValuesTest, AGoodTextPassesAndTheFirstBadOneIsNamed)
{
    CLocationValues values{"-0.5", "0.25", "1e-2000", "5000"};
    EXPECT_EQ(CheckLocationValues(values, true).field, LocationField::None);
    // The same record passes with deep zoom and fails without it: 1e-2000 is a positive size as
    // text but has no positive double.
    EXPECT_EQ(CheckLocationValues(values, false).field, LocationField::Size);
    values.m_strSize = "1e-300";
    EXPECT_EQ(CheckLocationValues(values, false).field, LocationField::None);
    values.m_strIterations = "100000000";
    EXPECT_EQ(CheckLocationValues(values, false).field, LocationField::None);
    values.m_strY = "one";
    // Y and the limit are now both bad. Y must be named, because the fields are checked in the
    // order they have in the dialog and the first fault ends the search.
    values.m_strIterations = "x";
    EXPECT_EQ(CheckLocationValues(values, false).field, LocationField::Y);
}
