// Where the view goes by text. The Location dialog's OK draws its view as
// Draw draws the settings'. Copy View puts the view text of the picture
// shown on the clipboard, Paste View goes to the centre and size of one as
// a zoom goes (one Back step, the settings and the profile untouched), and
// a text that is no view is told and changes nothing. On 1024 x 740 screen
// metrics from centre 0 + 0i, size 2.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <ostream>
#include <string>

#include "ViewFixture.h"
#include "dialogs/LocationDlg.h"
#include "fractal/FractalKinds.h"
#include "fractal/FractalSettings.h"
#include "render/ViewText.h"

namespace {

constexpr ScreenMetrics SCREEN{1024, 740};
// The centre pixel has 512 columns and 370 rows on either side, so the view needs one pixel more
// each way than SCREEN.
const QSize VIEW_SIZE(1025, 741);
constexpr int NOTCH = 120;

// Starts each test from a drawn view, with no status texts counted, an empty clipboard and a
// history clock that stands still until the test moves m_dNow. The clock lambda captures this;
// TearDown destroys the view before m_dNow goes.
class ViewLocationTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        MakeView();
        m_pView->SetHistoryClock([this] { return m_dNow; });
        ShowView(SCREEN, VIEW_SIZE);
        m_pView->OnFractalDraw();
        Settle();
        m_StatusTexts.clear();
        QGuiApplication::clipboard()->clear();
    }

    Viewport Current() const { return Viewport{m_pView->m_XPos, m_pView->m_YPos, m_pView->m_Size}; }

    void ExpectViewport(const Viewport& expected)
    {
        EXPECT_EQ(m_pView->m_XPos, expected.x);
        EXPECT_EQ(m_pView->m_YPos, expected.y);
        EXPECT_EQ(m_pView->m_Size, expected.size);
    }

    // Reads the file from disk rather than the profile object. A file that cannot be opened gives
    // an empty array, so two missing files compare as equal.
    QByteArray ProfileBytes() const
    {
        QFile file(m_Dir.filePath(QStringLiteral("profile.ini")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    double m_dNow = 100.0;
};

TEST_F(ViewLocationTest, CopyViewPutsTheTextOfTheViewShown)
{
    // Both notches are off centre to give awkward fractions. At size 2, column 777 is 265 right of
    // the middle, the real part 265/256; halving the size about it puts the centre at 265/512,
    // about 0.5176. The second notch leaves the centre near 0.1162 + 0.2135i at size 0.5.
    SendWheel(QPoint(777, 333), NOTCH);
    Settle();
    m_dNow += 1.0;
    SendWheel(QPoint(101, 602), NOTCH);
    Settle();
    const Viewport shown = Current();
    ASSERT_NE(shown.size, 2.0);
    m_StatusTexts.clear();

    m_pView->OnFractalCopyview();
    const std::string text = QGuiApplication::clipboard()->text().toStdString();
    EXPECT_EQ(text, FormatViewText(g_Settings, shown, SCREEN));
    ViewFields fields;
    ViewTextError error;
    ASSERT_TRUE(ReadViewText(text, &fields, &error)) << error.Message();
    // To the last bit: the text is the view, not a rounding of it.
    EXPECT_EQ(fields.x, shown.x);
    EXPECT_EQ(fields.y, shown.y);
    EXPECT_EQ(fields.size, shown.size);
    EXPECT_EQ(fields.screen->width, SCREEN.width);
    // Copying moves nothing.
    ExpectViewport(shown);
    EXPECT_EQ(DrawCount(), 0);
    EXPECT_TRUE(m_MessageBoxes.isEmpty());
}

TEST_F(ViewLocationTest, PasteViewGoesToTheCopiedViewAsAZoomDoes)
{
    const Viewport start = Current();
    // One notch halves the size to 1 and moves the centre to about -0.4141 + 0.3514i. Back then
    // returns to the start, so the paste has a real move to make.
    SendWheel(QPoint(300, 500), NOTCH);
    Settle();
    const Viewport far = Current();
    m_pView->OnFractalCopyview();
    m_pView->OnFractalBack();
    Settle();
    ExpectViewport(start);
    const QByteArray profile = ProfileBytes();
    m_StatusTexts.clear();

    // A Julia text: only its centre and size are taken.
    g_Settings.Type = FRACTAL_JULIA;
    const std::string julia = QGuiApplication::clipboard()->text().toStdString();
    g_Settings.Type = FRACTAL_MANDELBROT;
    ASSERT_NE(julia.find("Type=0"), std::string::npos);
    // Swaps the first line, Type=0, for Type=1 and keeps everything after its newline, so the
    // centre and size are still those of far.
    QGuiApplication::clipboard()->setText(QString::fromStdString("Type=1\n" + julia.substr(julia.find('\n') + 1)));
    m_pView->OnFractalPasteview();
    Settle();
    ExpectViewport(far);
    EXPECT_EQ(DrawCount(), 1);
    EXPECT_TRUE(m_MessageBoxes.isEmpty()) << m_MessageBoxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_pView->m_Fractal.GetType(), FRACTAL_MANDELBROT);
    EXPECT_EQ(CompareTopLeft(ReferencePicture(far, SCREEN), m_pView->Picture()), "");
    // The settings and the profile stay where Draw goes.
    EXPECT_EQ(g_Settings.Type, FRACTAL_MANDELBROT);
    EXPECT_EQ(g_Settings.XPos, 0.0);
    EXPECT_EQ(g_Settings.Size, 2.0);
    EXPECT_EQ(ProfileBytes(), profile);

    // One step back, to where it was pasted from; and forward again.
    ASSERT_TRUE(m_pView->CanGoBack());
    m_pView->OnFractalBack();
    Settle();
    ExpectViewport(start);
    // A second step here would mean that the paste had been recorded twice.
    EXPECT_FALSE(m_pView->CanGoBack());
    m_pView->OnFractalForward();
    Settle();
    ExpectViewport(far);
}

TEST_F(ViewLocationTest, BlankLinesAroundTheTextAreNoPartOfIt)
{
    // Spaces, a tab and both line endings surround the three keys that a paste needs; Type and the
    // others may be left out. The numbers are exact in binary, so they can be compared without a
    // tolerance.
    QGuiApplication::clipboard()->setText(QStringLiteral("\n \r\n\tXPos=-0.75\r\nYPos=0.125\nSize=0.5\n\n  \n"));
    m_pView->OnFractalPasteview();
    Settle();
    ExpectViewport(Viewport{-0.75, 0.125, 0.5});
    EXPECT_TRUE(m_MessageBoxes.isEmpty()) << m_MessageBoxes.join(QLatin1Char('|')).toStdString();
}

TEST_F(ViewLocationTest, LocationOkDrawsThereAndCancelDoesNothing)
{
    // The answer is arranged first, because the modal dialog holds OnFractalLocation until a
    // button is pressed.
    WhenModal("QDialog", [](QWidget* widget) {
        auto* dlg = dynamic_cast<CLocationDlg*>(widget);
        ASSERT_NE(dlg, nullptr);
        dlg->findChild<QLineEdit*>(QStringLiteral("IDC_LOCATION_X"))->setText(QStringLiteral("-0.5"));
        dlg->findChild<QLineEdit*>(QStringLiteral("IDC_LOCATION_Y"))->setText(QStringLiteral("0.25"));
        dlg->findChild<QLineEdit*>(QStringLiteral("IDC_LOCATION_SIZE"))->setText(QStringLiteral("0.5"));
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("IDOK")), Qt::LeftButton);
    });
    m_pView->OnFractalLocation();
    Settle();
    const Viewport there{-0.5, 0.25, 0.5};
    ExpectViewport(there);
    EXPECT_EQ(DrawCount(), 1);
    EXPECT_EQ(CompareTopLeft(ReferencePicture(there, SCREEN), m_pView->Picture()), "");
    // The settings went there, as Draw goes to them; Back goes to where
    // the view was.
    EXPECT_EQ(g_Settings.XPos, -0.5);
    EXPECT_EQ(g_Settings.Size, 0.5);
    EXPECT_TRUE(m_pView->CanGoBack());

    m_StatusTexts.clear();
    WhenModal("QDialog", [](QWidget* widget) {
        // A new size is typed before Cancel, so a dialog that stored its fields anyway would show
        // up in the checks below.
        widget->findChild<QLineEdit*>(QStringLiteral("IDC_LOCATION_SIZE"))->setText(QStringLiteral("0.125"));
        QTest::mouseClick(widget->findChild<QPushButton*>(QStringLiteral("IDCANCEL")), Qt::LeftButton);
    });
    m_pView->OnFractalLocation();
    QCoreApplication::processEvents();
    ExpectViewport(there);
    EXPECT_EQ(g_Settings.Size, 0.5);
    EXPECT_EQ(DrawCount(), 0);
    EXPECT_TRUE(m_MessageBoxes.isEmpty()) << m_MessageBoxes.join(QLatin1Char('|')).toStdString();
}

struct BadPasteCase {
    const char* name;
    std::string text;
    const char* said;  // a part of the message
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of
// BadPasteCase; failures then print the name, not the raw bytes.
void PrintTo(const BadPasteCase& test, std::ostream* out)
{
    *out << test.name;
}

const BadPasteCase BAD_PASTE_CASES[] = {
    {"Nothing", "", "holds no text"},
    {"OnlyBlanks", " \n\t\n", "holds no text"},
    {"AWord", "hello", "not a view: line 1"},
    {"UnknownKey", "XPos=1\nYPos=0\nSize=1\nDepth=3\n", "not a view: line 4"},
    {"NotANumber", "XPos=1\nYPos=one\nSize=1\n", "not a view: line 2"},
    {"KeyTwice", "XPos=1\nXPos=2\nYPos=0\nSize=1\n", "not a view: line 2"},
    {"NoSize", "Type=0\nXPos=1\nYPos=0\n", "lacks Size"},
    {"NoCentre", "Size=1\n", "lacks XPos"},
    {"NoImaginaryPart", "XPos=1\nSize=1\n", "lacks YPos"},
    {"ZeroSize", "XPos=1\nYPos=0\nSize=0\n", "pictures nothing (0)"},
    {"NegativeSize", "XPos=1\nYPos=0\nSize=-0.5\n", "pictures nothing (-0.5)"},
    {"TooLong", "XPos=1\nYPos=0\nSize=1\nFunction=" + std::string(MAX_VIEW_TEXT, 'z'), "longer than a view"},
};

class ViewBadPasteTest : public ViewLocationTest, public ::testing::WithParamInterface<BadPasteCase> {};

TEST_P(ViewBadPasteTest, IsToldAndChangesNothing)
{
    const BadPasteCase& test = GetParam();
    const Viewport before = Current();
    // copy() makes a deep copy, so a redraw of the view's own image could not change this one too.
    const QImage picture = m_pView->Picture().copy();
    QGuiApplication::clipboard()->setText(QString::fromStdString(test.text));
    m_pView->OnFractalPasteview();
    QCoreApplication::processEvents();
    ASSERT_EQ(m_MessageBoxes.size(), 1);
    EXPECT_TRUE(m_MessageBoxes[0].contains(QLatin1String(test.said))) << m_MessageBoxes[0].toStdString();
    EXPECT_TRUE(m_MessageBoxes[0].endsWith(QStringLiteral("the view stays as it is."))) << m_MessageBoxes[0].toStdString();
    ExpectViewport(before);
    EXPECT_EQ(m_pView->m_bZoomPending, 0);
    EXPECT_FALSE(m_pView->CanGoBack());
    EXPECT_EQ(DrawCount(), 0);
    EXPECT_EQ(m_pView->Picture(), picture);
}

// The case name ends the test name, as in
// Clipboard/ViewBadPasteTest.IsToldAndChangesNothing/AWord, so names must be unique and use only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Clipboard, ViewBadPasteTest, ::testing::ValuesIn(BAD_PASTE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
