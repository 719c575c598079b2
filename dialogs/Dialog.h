// CDialog: the small base the program's modal dialogs share.
//
// Controls are placed in dialog units, as the dialog templates give them,
// and scaled to pixels through the dialog font's metrics: a quarter of the
// average character width across and an eighth of the character height
// down. A larger or smaller font therefore grows or shrinks the whole dialog
// and it keeps its proportions.
#pragma once

#include <QDialog>
#include <QRect>
#include <QString>

#include <string>

#include "dialogs/DialogIds.h"

class CComboBox;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CDialog : public QDialog {
public:
    // `width` and `height` in dialog units; the frame is fixed and has a
    // close box, as a modal dialog's should.
    CDialog(QWidget* parent, const QString& caption, int width, int height);

    // Runs OnInitDialog, then the dialog modally: IDOK when accepted,
    // IDCANCEL otherwise (Cancel, Escape, the close box).
    int DoModal();

    // Shows the members in the controls before the dialog appears.
    virtual bool OnInitDialog() { return true; }
    // The OK button and Enter: close with IDOK. Dialogs that check their
    // fields override it and stay open when a field fails.
    virtual void OnOK() { accept(); }

    // Dialog units to pixels, for this dialog's font.
    QRect MapDialogRect(int x, int y, int width, int height) const;

protected:
    // Builders for the template's controls: each is a child of the dialog,
    // placed by dialog units and named after its identifier (CONTROL(IDC_...)),
    // with the number in its "controlId" property.
    void Place(QWidget* widget, ControlId control, int x, int y, int width, int height) const;
    // Placed only: a static text has no identifier of its own.
    void PlaceUnnamed(QWidget* widget, int x, int y, int width, int height) const;
    QPushButton* AddButton(ControlId control, const QString& text, int x, int y, int width, int height);
    QGroupBox* AddGroupBox(ControlId control, const QString& text, int x, int y, int width, int height);
    QLabel* AddLabel(const QString& text, int x, int y, int width, int height);
    // A drop-down list; `droppedHeight` is the template's height, which the
    // dropped list reaches down to.
    CComboBox* AddDropDown(ControlId control, int x, int y, int width, int droppedHeight);
    QLineEdit* AddEdit(ControlId control, int x, int y, int width, int height);
    QRadioButton* AddRadio(QButtonGroup* group, int index, ControlId control, const QString& text, int x,
        int y, int width, int height);
    // Makes a radio group one tab stop, entered at its checked button (the
    // first when none is): the arrow keys move within it.
    static void MakeOneTabStop(QButtonGroup* group);

private:
    // Fonts differ in their proportions: a label or button text that the
    // template's width would clip gets the width its text needs, as far as
    // the dialog's right margin.
    void FitText(QWidget* widget) const;

    double m_dBaseX = 0;  // average character width of the dialog font, pixels
    double m_dBaseY = 0;  // character height of the dialog font, pixels
};

// Data exchange between a member and its control. With `bSave` false the
// member is shown in the control; with `bSave` true the control's text is
// read into the member. A text that does not hold a number of the
// member's kind is reported in a message box, gets the focus with its text
// selected, leaves the member alone and makes the call return false, so
// that a dialog's exchange can stop at the first failing field.
bool DDX_Text(bool bSave, QLineEdit* edit, int& value);
bool DDX_Text(bool bSave, QLineEdit* edit, double& value);
bool DDX_Text(bool bSave, QLineEdit* edit, std::string& value);
// The index of the checked button of `group` (the ids given to AddRadio),
// -1 when none is checked. Showing an index that no button has clears them all.
bool DDX_Radio(bool bSave, QButtonGroup* group, int& value);
// A field whose text fails: the message in a box, then the focus on the
// field with its text selected, for the user to mend it.
void FailDialogField(QLineEdit* edit, const QString& message);

// The text forms used by the exchange, locale-independent: a double in the
// general form with 15 significant digits, and the strict readers that
// accept a whole field of blanks around one number and nothing else (for
// a double, the forms of ReadStrictNumber, which zentavo-render takes too).
QString FormatDialogDouble(double value);
bool ParseDialogInt(const QString& text, int* out);
bool ParseDialogDouble(const QString& text, double* out);
