/*
 * Gives the dialogs their common base: positions in dialog units are turned into pixels from the
 * dialog's font, child controls are created and placed by them, and DoModal runs the result. The
 * constructor measures the font first, because every later placement depends on the two base
 * sizes. Radio groups get arrow keys and a single tab stop through an event filter. The free
 * functions at the end move values between variables and fields, with bSave giving the direction,
 * and report a field that cannot be read.
 */
#include "dialogs/Dialog.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "dialogs/DialogControls.h"
#include "dialogs/DialogIds.h"
#include "dialogs/MessageBox.h"
#include "expr/NumberText.h"

namespace {

// Rounds to the nearest pixel: 7 units at a base of 6.5 over 4 are 11.375, hence 11.
int Scale(int value, double base, int denominator)
{
    return static_cast<int>(std::lround(value * base / denominator));
}

} // namespace

CDialog::CDialog(QWidget* parent, const QString& caption, int width, int height) : QDialog(parent)
{
    setWindowTitle(caption);
    setModal(true);
    // CustomizeWindowHint switches off the default title bar buttons, so just the hints named here
    // apply and there is no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint);

    // The average is taken exactly. Rounding it to whole pixels first, as
    // integer font metrics force, narrows every control by up to half a
    // pixel per character, and the templates leave text no more room than that.
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // With an advance of 338 pixels for the 52 letters the base is 6.5.
    m_dBaseX = QFontMetricsF(font()).horizontalAdvance(alphabet) / alphabet.size();
    m_dBaseY = QFontMetrics(font()).height();
    // Needs both bases, so it must stay after them.
    setFixedSize(MapDialogRect(0, 0, width, height).size());
}

// OnInitDialog runs before the window is shown, so the fields are filled when it appears. Any end
// other than acceptance, closing the window included, returns IDCANCEL.
int CDialog::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Scales the edges and takes the size from their difference, so that controls which touch in the
// template also touch in pixels. At a base of 6.5, x 7 and width 50 give edges 11 and 93 and a
// width of 82, where scaling 50 alone would give 81.
QRect CDialog::MapDialogRect(int x, int y, int width, int height) const
{
    const int left = Scale(x, m_dBaseX, 4);
    const int top = Scale(y, m_dBaseY, 8);
    const int right = Scale(x + width, m_dBaseX, 4);
    const int bottom = Scale(y + height, m_dBaseY, 8);
    return QRect(left, top, right - left, bottom - top);
}

void CDialog::Place(QWidget* widget, ControlId control, int x, int y, int width, int height) const
{
    // A control without a name gets neither an object name nor the id property, just its place.
    if (control.name != nullptr) {
        widget->setObjectName(QString::fromLatin1(control.name));
        widget->setProperty("controlId", control.id);
    }
    PlaceUnnamed(widget, x, y, width, height);
}

void CDialog::PlaceUnnamed(QWidget* widget, int x, int y, int width, int height) const
{
    widget->setGeometry(MapDialogRect(x, y, width, height));
}

QPushButton* CDialog::AddButton(ControlId control, const QString& text, int x, int y, int width, int height)
{
    auto* button = new QPushButton(text, this);
    Place(button, control, x, y, width, height);
    return button;
}

QGroupBox* CDialog::AddGroupBox(ControlId control, const QString& text, int x, int y, int width, int height)
{
    // A frame only: the controls it surrounds are the dialog's own children,
    // so enabling the frame and enabling a control stay separate steps.
    auto* box = new CGroupBox(text, this);
    Place(box, control, x, y, width, height);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

CComboBox* CDialog::AddDropDown(ControlId control, int x, int y, int width, int droppedHeight)
{
    auto* box = new CComboBox(this);
    // The template's height is the dropped list's; closed, the box is one
    // edit tall.
    Place(box, control, x, y, width, 14);
    box->SetDroppedHeight(MapDialogRect(x, y, width, droppedHeight).height());
    return box;
}

// Widens a control whose text needs more than the template gives, up to 7 units from the dialog's
// right edge, and never narrows it. With 89 pixels of room, a control 80 wide that needs 120
// becomes 89. It reads the control's position, so the control must be placed first.
void CDialog::FitText(QWidget* widget) const
{
    const int needed = widget->sizeHint().width();
    const int room = width() - MapDialogRect(0, 0, 7, 0).width() - widget->x();
    if (needed > widget->width())
        widget->resize(std::max(widget->width(), std::min(needed, room)), widget->height());
}

QLabel* CDialog::AddLabel(const QString& text, int x, int y, int width, int height)
{
    auto* label = new QLabel(text, this);
    PlaceUnnamed(label, x, y, width, height);
    FitText(label);
    return label;
}

QLineEdit* CDialog::AddEdit(ControlId control, int x, int y, int width, int height)
{
    auto* edit = new QLineEdit(this);
    Place(edit, control, x, y, width, height);
    return edit;
}

QRadioButton* CDialog::AddRadio(QButtonGroup* group, int index, ControlId control, const QString& text, int x,
    int y, int width, int height)
{
    auto* radio = new QRadioButton(text, this);
    Place(radio, control, x, y, width, height);
    FitText(radio);
    // The index becomes the button's id in the group, the number that checkedId returns and
    // DDX_Radio compares.
    group->addButton(radio, index);
    return radio;
}

namespace {

// The arrow keys move to the next or previous button of the group, with
// wrap-around, and check it, as automatic radio buttons do.
class CRadioArrows : public QObject {
public:
    CRadioArrows(QButtonGroup* group, QObject* parent) : QObject(parent), m_pGroup(group) {}

protected:
    // Arrow keys are consumed even if no other button can be reached, so the radio button's own
    // arrow handling does not act as well. Other keys pass through.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        int step = 0;
        if (key == Qt::Key_Down || key == Qt::Key_Right)
            step = 1;
        else if (key == Qt::Key_Up || key == Qt::Key_Left)
            step = -1;
        else
            return false;
        const QList<QAbstractButton*> buttons = m_pGroup->buttons();
        const qsizetype count = buttons.size();
        qsizetype at = buttons.indexOf(static_cast<QAbstractButton*>(watched));
        for (qsizetype tries = 0; at >= 0 && tries < count; ++tries) {
            // Adding count keeps the result from going negative: from button 0 of 2, a step of -1
            // gives (0 - 1 + 2) % 2 = 1.
            at = (at + step + count) % count;
            QAbstractButton* next = buttons[at];
            // Disabled and hidden buttons are passed over; after count tries the walk is back at
            // its start and ends.
            if (next->isEnabled() && next->isVisibleTo(next->window())) {
                next->setFocus(Qt::TabFocusReason);
                // The click checks the button, and its toggled signal then moves the tab stop to
                // it.
                next->click();
                break;
            }
        }
        return true;
    }

private:
    // Not owned. The buttons are read from it at each key press.
    QButtonGroup* m_pGroup;
};

} // namespace

// Tab reaches the checked button, or the first if none is checked; the others still take the focus
// by a click. The choice is made again at each toggle. Buttons added to the group after this call
// get neither the signal nor the arrow keys.
void CDialog::MakeOneTabStop(QButtonGroup* group)
{
    const auto update = [group] {
        const QList<QAbstractButton*> buttons = group->buttons();
        QAbstractButton* stop = group->checkedButton();
        if (stop == nullptr && !buttons.isEmpty())
            stop = buttons.first();
        for (QAbstractButton* button : buttons)
            button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
    };
    for (QAbstractButton* button : group->buttons()) {
        QObject::connect(button, &QAbstractButton::toggled, group, update);
        // Each filter is a child of its button and is deleted with it.
        button->installEventFilter(new CRadioArrows(group, button));
    }
    update();
}

namespace {

// The field without the blanks around it, as 8-bit text for the readers.
std::string Trimmed(const QString& text)
{
    return text.trimmed().toStdString();
}

} // namespace

void FailDialogField(QLineEdit* edit, const QString& message)
{
    AfxMessageBox(message);
    edit->setFocus(Qt::OtherFocusReason);
    // With the text selected, typing replaces the rejected entry.
    edit->selectAll();
}

// Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3. A longer value
// therefore reads back as its 15-digit form.
QString FormatDialogDouble(double value)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    // to_chars writes no terminating zero, so the length comes from the returned end.
    return QString::fromLatin1(buf, static_cast<int>(res.ptr - buf));
}

// Accepts "+5" as 5. A lone "+" and "+-5" keep their plus and are refused by from_chars. On
// failure *out is left alone.
bool ParseDialogInt(const QString& text, int* out)
{
    const std::string field = Trimmed(text);
    const char* first = field.data();
    const char* last = first + field.size();
    // from_chars takes a minus but no plus.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    int value = 0;
    const auto res = std::from_chars(first, last, value, 10);
    // The whole field must be used up: "12a" stops at the "a" and fails, as do an empty field and
    // a number too large for an int.
    if (res.ec != std::errc() || res.ptr != last)
        return false;
    *out = value;
    return true;
}

bool ParseDialogDouble(const QString& text, double* out)
{
    return ReadStrictNumber(text.toStdString(), out);
}

// With bSave the field is read into value, otherwise value is shown in the field. After a failed
// read value is unchanged, and the false result lets the caller stop at this field.
bool DDX_Text(bool bSave, QLineEdit* edit, int& value)
{
    if (!bSave) {
        edit->setText(QString::number(value));
        return true;
    }
    if (!ParseDialogInt(edit->text(), &value)) {
        FailDialogField(edit, QStringLiteral("Please enter an integer."));
        return false;
    }
    return true;
}

bool DDX_Text(bool bSave, QLineEdit* edit, double& value)
{
    if (!bSave) {
        edit->setText(FormatDialogDouble(value));
        return true;
    }
    if (!ParseDialogDouble(edit->text(), &value)) {
        FailDialogField(edit, QStringLiteral("Please enter a number."));
        return false;
    }
    return true;
}

// Any text is valid, so this one cannot fail.
bool DDX_Text(bool bSave, QLineEdit* edit, std::string& value)
{
    if (bSave)
        value = edit->text().toStdString();
    else
        edit->setText(QString::fromStdString(value));
    return true;
}

bool DDX_Radio(bool bSave, QButtonGroup* group, int& value)
{
    if (bSave) {
        // With no button checked this is -1.
        value = group->checkedId();
        return true;
    }
    // An exclusive group never lets its last checked button go by itself.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        button->setChecked(group->id(button) == value);
    group->setExclusive(true);
    return true;
}
