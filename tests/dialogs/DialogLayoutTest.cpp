// The dialogs as a user sees them: pictures of each one written next to
// the tests for a look by eye, and the layout checks that can be read back
// from the real widgets.
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QAbstractItemView>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>

#include "dialogs/BrowseDlg.h"
#include "dialogs/ColoursDlg.h"
#include "dialogs/DialogControls.h"
#include "dialogs/ExpressionDlg.h"
#include "dialogs/LocationDlg.h"
#include "dialogs/SavingModeDlg.h"
#include "dialogs/SettingsCommand.h"
#include "dialogs/SettingsDlg.h"
#include "tests/dialogs/DialogFixture.h"

namespace {

QString ShotDir()
{
    const QString dir = qEnvironmentVariable("ZENTAVO_SHOT_DIR", QStringLiteral(ZENTAVO_SHOT_DIR));
    QDir().mkpath(dir);
    return dir;
}

QString ScaleName()
{
    return QStringLiteral("x") + qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
}

// Shows the dialog without its modal loop and writes its picture.
QImage Shot(QWidget& dlg, const char* name)
{
    dlg.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QApplication::processEvents();
    const QImage image = dlg.grab().toImage();
    const QString path = ShotDir() + QLatin1Char('/') + QLatin1String(name) + QLatin1Char('-') + ScaleName()
        + QStringLiteral(".png");
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return image;
}

class DialogLayoutTest : public DialogTest {};

TEST_F(DialogLayoutTest, PicturesOfTheDialogs)
{
    {
        CSettingsDlg dlg(nullptr);
        g_Settings.Type = 1;
        g_Settings.Constant = CComplex(-1.0, 1.0);
        FillSettingsValues(dlg, g_Settings);
        dlg.OnInitDialog();
        dlg.OnResetFunction();
        const QImage image = Shot(dlg, "settings");
        EXPECT_EQ(image.size(), dlg.size() * dlg.devicePixelRatioF());
    }
    {
        CExpressionDlg dlg(nullptr);
        dlg.OnInitDialog();
        const QImage image = Shot(dlg, "expression");
        EXPECT_EQ(image.size(), dlg.size() * dlg.devicePixelRatioF());
    }
    {
        CSavingModeDlg dlg(nullptr);
        dlg.m_nSavingMode = 1;
        dlg.m_strFolder = "/home/user/Pictures/fractals";
        dlg.OnInitDialog();
        const QImage image = Shot(dlg, "savingmode");
        EXPECT_EQ(image.size(), dlg.size() * dlg.devicePixelRatioF());
    }
    {
        // A folder entered two levels below a long one: its path, "..", and
        // names of both cases and with an umlaut.
        QString folder = m_Dir.filePath(QStringLiteral("pictures-of-the-year-two-thousand-and-something/fractals"));
        for (const char* name : {"beta", "Alpha", "\xc3\x84rger", "zeta", "Zulu", "julia"})
            ASSERT_TRUE(QDir().mkpath(folder + QLatin1Char('/') + QString::fromUtf8(name)));
        CBrowseDlg dlg(nullptr);
        dlg.OnInitDialog();
        dlg.m_strPath = folder;
        dlg.ListFolders(folder);
        const QImage image = Shot(dlg, "browse");
        EXPECT_EQ(image.size(), dlg.size() * dlg.devicePixelRatioF());
    }
    {
        CLocationDlg dlg(nullptr);
        dlg.m_strX = "-0.74364388703715870475219150611477";
        dlg.m_strY = "0.13182590420531197049642903";
        dlg.m_strSize = "1.5e-30";
        dlg.m_strIterations = "5000";
        dlg.OnInitDialog();
        const QImage image = Shot(dlg, "location");
        EXPECT_EQ(image.size(), dlg.size() * dlg.devicePixelRatioF());
    }
    {
        FractalSettings settings;
        settings.ColorRule = COLOR_RULE_PALETTE;
        settings.Palette = "sunset";
        settings.Density = 0.25;
        CColoursDlg dlg(nullptr, settings);
        dlg.OnInitDialog();
        const QImage image = Shot(dlg, "colours");
        EXPECT_EQ(image.size(), dlg.size() * dlg.devicePixelRatioF());
    }
}

// Runs `check` on each of the dialogs, filled as their commands fill them
// and shown.
void ForEachDialog(const std::function<void(CDialog&)>& check)
{
    CSettingsDlg settings(nullptr);
    g_Settings.Type = 1;
    g_Settings.Constant = CComplex(-1.0, 1.0);
    FillSettingsValues(settings, g_Settings);
    settings.OnInitDialog();
    CExpressionDlg expression(nullptr);
    expression.OnInitDialog();
    CSavingModeDlg savingMode(nullptr);
    savingMode.m_nSavingMode = 1;
    savingMode.OnInitDialog();
    CBrowseDlg browse(nullptr);
    browse.OnInitDialog();
    CLocationDlg location(nullptr);
    FillLocationValues(location, g_Settings);
    location.OnInitDialog();
    CColoursDlg colours(nullptr, g_Settings);
    colours.OnInitDialog();
    for (CDialog* dlg :
         std::initializer_list<CDialog*>{&settings, &expression, &savingMode, &browse, &location, &colours}) {
        SCOPED_TRACE(dlg->windowTitle().toStdString());
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
        check(*dlg);
        dlg->hide();
    }
}

// The rows of `image` (device pixels) between columns `left` and `right`
// that hold a pixel other than `background`: first and last, -1 if none.
std::pair<int, int> InkRows(const QImage& image, int left, int right, QRgb background)
{
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = std::max(0, left); x <= std::min(right, image.width() - 1); ++x) {
            if (image.pixel(x, y) != background) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

TEST_F(DialogLayoutTest, GroupTitlesSitOnTheFrameAndControlsInsideIt)
{
    int boxes = 0;
    ForEachDialog([&boxes](CDialog& dlg) {
        for (CGroupBox* box : dlg.findChildren<CGroupBox*>()) {
            SCOPED_TRACE(box->title().toStdString());
            ++boxes;
            const QImage image = box->grab().toImage();
            const qreal ratio = image.devicePixelRatio();
            const QRgb background = image.pixel(image.width() - 1, 0);
            // Away from the title, the first row drawn is the frame's top line.
            const int right = image.width() - static_cast<int>(4 * ratio);
            const int frameRow = InkRows(image, right, right, background).first;
            EXPECT_EQ(frameRow, static_cast<int>(box->FrameTop() * ratio));
            const QRect title = box->TitleRect();
            ASSERT_FALSE(title.isEmpty());
            EXPECT_EQ(title.top(), 0);
            // The title's letters reach above and below that line.
            const auto [top, bottom] = InkRows(image, static_cast<int>(title.left() * ratio),
                static_cast<int>((title.right() + 1) * ratio) - 1, background);
            EXPECT_LT(top, frameRow);
            EXPECT_GT(bottom, frameRow + ratio);
            // The frame's corners are drawn where the box starts and ends.
            EXPECT_NE(image.pixel(0, image.height() - static_cast<int>(2 * ratio)), background);

            const QRect frame = box->geometry();
            for (QWidget* control : dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (qobject_cast<QGroupBox*>(control) != nullptr || !frame.contains(control->geometry().center()))
                    continue;
                SCOPED_TRACE(control->objectName().toStdString());
                const QRect area = control->geometry();
                EXPECT_GT(area.top(), frame.top() + title.bottom());
                EXPECT_LT(area.bottom(), frame.bottom() - 1);
                EXPECT_GT(area.left(), frame.left() + 1);
                EXPECT_LT(area.right(), frame.right() - 1);
            }
        }
    });
    EXPECT_EQ(boxes, 6 + 3 + 2 + 1 + 1);
}

// Whether the edit shows its whole text: with the caret at the end, the
// start is still in view only when nothing had to scroll away.
bool ShowsWholeText(QLineEdit* edit)
{
    // The edit scrolls its text when it paints.
    edit->setCursorPosition(0);
    edit->repaint();
    const int start = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    edit->setCursorPosition(static_cast<int>(edit->text().size()));
    edit->repaint();
    const int end = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    edit->setCursorPosition(0);
    return end - start >= edit->fontMetrics().horizontalAdvance(edit->text());
}

TEST_F(DialogLayoutTest, TextsFitTheirControls)
{
    ForEachDialog([](CDialog& dlg) {
        for (QPushButton* button : dlg.findChildren<QPushButton*>()) {
            SCOPED_TRACE(button->text().toStdString());
            QString text = button->text();
            text.remove(QLatin1Char('&'));
            // Clear of the frame by a dialog unit on either side.
            const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
            const int clearance = 2 * (frame + dlg.MapDialogRect(0, 0, 1, 0).width());
            EXPECT_LE(button->fontMetrics().horizontalAdvance(text) + clearance, button->width());
        }
        for (QWidget* control : dlg.findChildren<QWidget*>()) {
            if (qobject_cast<QLabel*>(control) == nullptr && qobject_cast<QRadioButton*>(control) == nullptr)
                continue;
            SCOPED_TRACE(control->objectName().toStdString());
            EXPECT_LE(control->sizeHint().width(), control->width());
        }
    });

    CSettingsDlg settings(nullptr);
    g_Settings.Type = 1;
    g_Settings.Constant = CComplex(-1.0, 1.0);
    FillSettingsValues(settings, g_Settings);
    settings.OnInitDialog();
    settings.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
    QLineEdit* constant = Child<QLineEdit>(settings, "IDC_CONSTANT");
    ASSERT_EQ(constant->text(), QStringLiteral("-1.000000 + 1.000000i"));
    EXPECT_TRUE(ShowsWholeText(constant));
    // Also with a digit more, as a constant whose part reaches 10 has.
    constant->setText(QStringLiteral("-1.000000 + 10.000000i"));
    EXPECT_TRUE(ShowsWholeText(constant));
    // The check itself sees a cut text.
    constant->setText(constant->text() + constant->text());
    EXPECT_FALSE(ShowsWholeText(constant));
}

// The dropped list of `box` lies inside the dialog, down to its template
// height at most.
void ExpectDropsInside(CDialog& dlg, CComboBox* box, int droppedHeight)
{
    box->showPopup();
    QWidget* popup = box->view()->window();
    ASSERT_NE(popup, &dlg);
    ASSERT_TRUE(popup->isVisible());
    const QRect list = popup->geometry();
    const QRect inside(dlg.mapToGlobal(QPoint(0, 0)), dlg.size());
    const QPoint boxTop = box->mapToGlobal(QPoint(0, 0));
    const int dropped = dlg.MapDialogRect(0, 0, 0, droppedHeight).height();
    EXPECT_LE(list.height(), dropped - box->height());
    EXPECT_GE(list.left(), inside.left());
    EXPECT_LE(list.right(), inside.right());
    // A screen too small for the dialog turns the list upwards.
    if (box->screen()->availableGeometry().bottom() >= boxTop.y() + dropped) {
        EXPECT_EQ(list.top(), boxTop.y() + box->height());
        EXPECT_LE(list.bottom(), boxTop.y() + dropped);
        EXPECT_LE(list.bottom(), inside.bottom());
    }
    box->hidePopup();
}

TEST_F(DialogLayoutTest, DropDownListsStayInsideTheirDialogs)
{
    CExpressionDlg expression(nullptr);
    expression.OnInitDialog();
    expression.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&expression));
    ExpectDropsInside(expression, Child<CComboBox>(expression, "IDC_EXPRESSIONLIST"), 95);

    // A long mount point loses its middle, in the box and in the list.
    CBrowseDlg browse(nullptr);
    browse.OnInitDialog();
    auto* drives = Child<CComboBox>(browse, "IDC_DRIVE");
    const QString mount = QStringLiteral("/media/someone/a-removable-volume-with-a-long-label/and-a-folder/last");
    {
        const QSignalBlocker blocker(drives);
        for (int i = 0; i < 8; ++i)
            drives->addItem(mount + QString::number(i));
        drives->setCurrentIndex(drives->count() - 1);
    }
    browse.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browse));
    const QString shown = drives->DisplayText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/media/"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/last7"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), drives->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(drives, &tip);
    EXPECT_EQ(drives->toolTip(), mount + QStringLiteral("7"));
    EXPECT_EQ(drives->view()->textElideMode(), Qt::ElideMiddle);
    ExpectDropsInside(browse, drives, 49);
}

} // namespace
