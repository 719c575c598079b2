/*
 * Asks for a poster's size, pixel shape, format and file, and closes with IDOK only once the
 * fields pass. The caller sets the public members before DoModal; OnInitDialog shows them in the
 * controls, and OnOK reads them back through the same DoDataExchange. Browsing reads the fields
 * back too, so the members are the caller's to use only after IDOK.
 */
#include "dialogs/ExportPosterDlg.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <iterator>

#include "dialogs/DialogIds.h"

CExportPosterDlg::CExportPosterDlg(QWidget* parent) : CDialog(parent, QStringLiteral("Zentavo - Export Poster"), 236, 170)
{
    QGroupBox* sizeGroup = AddGroupBox(STATIC_CONTROL, QStringLiteral("Size in pixels"), 7, 3, 222, 40);
    AddLabel(QStringLiteral("&Width"), 14, 20, 26, 8);
    m_pWidth = AddEdit(CONTROL(IDC_POSTER_WIDTH), 42, 17, 60, 14);
    AddLabel(QStringLiteral("&Height"), 116, 20, 26, 8);
    m_pHeight = AddEdit(CONTROL(IDC_POSTER_HEIGHT), 146, 17, 60, 14);
    // The frame is a sibling of the controls inside it, not their parent, so it goes to the bottom
    // of the stack and cannot cover them.
    sizeGroup->lower();

    QGroupBox* pixelsGroup = AddGroupBox(STATIC_CONTROL, QStringLiteral("Pixels"), 7, 47, 108, 50);
    // The indexes given to AddRadio are the values m_nPixels takes, so they must agree with the
    // member's meaning; the same holds for m_nFormat below.
    m_pPixels = new QButtonGroup(this);
    QRadioButton* stretched = AddRadio(m_pPixels, 0, CONTROL(IDC_POSTER_STRETCHED),
                                       QStringLiteral("&Stretched, as on the screen"), 14, 60, 96, 10);
    QRadioButton* square = AddRadio(m_pPixels, 1, CONTROL(IDC_POSTER_SQUARE), QStringLiteral("S&quare"), 14, 76,
                                    96, 10);
    pixelsGroup->lower();

    QGroupBox* formatGroup = AddGroupBox(STATIC_CONTROL, QStringLiteral("Format"), 121, 47, 108, 50);
    m_pFormats = new QButtonGroup(this);
    QRadioButton* png = AddRadio(m_pFormats, 0, CONTROL(IDC_POSTER_PNG), QStringLiteral("&PNG image"), 128, 60, 96, 10);
    QRadioButton* bitmap = AddRadio(m_pFormats, 1, CONTROL(IDC_POSTER_BITMAP), QStringLiteral("&Bitmap"), 128, 76, 96,
                                    10);
    formatGroup->lower();

    AddLabel(QStringLiteral("&File"), 7, 108, 20, 8);
    m_pFile = AddEdit(CONTROL(IDC_POSTER_FILE), 30, 105, 146, 14);
    QPushButton* browse = AddButton(CONTROL(IDC_POSTER_BROWSE), QStringLiteral("B&rowse..."), 179, 105, 50, 14);

    QPushButton* ok = AddButton(CONTROL(IDOK), QStringLiteral("Export"), 7, 149, 50, 14);
    QPushButton* cancel = AddButton(CONTROL(IDCANCEL), QStringLiteral("Cancel"), 179, 149, 50, 14);
    ok->setDefault(true);

    MakeOneTabStop(m_pPixels);
    MakeOneTabStop(m_pFormats);
    QWidget* order[] = {m_pWidth, m_pHeight, stretched, square, png, bitmap, m_pFile, browse, ok, cancel};
    // Links each control to the one before it, so the array alone gives the Tab order: a new
    // control must be put in it at its place.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

// One list for both directions. The results of the DDX calls are dropped here, so a caller that
// must stop at a bad number checks it beforehand, as OnOK does.
void CExportPosterDlg::DoDataExchange(bool bSave)
{
    DDX_Text(bSave, m_pWidth, m_nWidth);
    DDX_Text(bSave, m_pHeight, m_nHeight);
    DDX_Radio(bSave, m_pPixels, m_nPixels);
    DDX_Radio(bSave, m_pFormats, m_nFormat);
    DDX_Text(bSave, m_pFile, m_strFile);
}

bool CExportPosterDlg::OnInitDialog()
{
    DoDataExchange(false);
    m_pWidth->setFocus(Qt::OtherFocusReason);
    m_pWidth->selectAll();
    return true;
}

void CExportPosterDlg::OnOK()
{
    // One field at a time, so that the first that fails keeps its text.
    for (QLineEdit* side : {m_pWidth, m_pHeight}) {
        // A local takes the number, so m_nWidth and m_nHeight keep their values until both sides
        // pass.
        int value = 0;
        if (!DDX_Text(true, side, value))
            return;
        // Only the lower end needs a test: the upper one, 2147483647, is the largest int. 0 and -5
        // are refused here, 1 passes.
        if (value < 1) {
            FailDialogField(side, QStringLiteral("A side of a poster takes 1 to 2147483647 pixels."));
            return;
        }
    }
    DoDataExchange(true);
    // A name of blanks alone counts as empty; the trimmed copy serves the test only.
    if (QString::fromStdString(m_strFile).trimmed().isEmpty()) {
        FailDialogField(m_pFile, QStringLiteral("Give the file the poster goes into."));
        return;
    }
    accept();
}

void CExportPosterDlg::OnBrowse()
{
    DoDataExchange(true);
    // m_nFormat was just read from the radios, so the filter follows the current choice; anything
    // but 1, even -1 for none checked, offers PNG.
    const bool bPng = m_nFormat != 1;
    const QString chosen = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export Poster"), QString::fromStdString(m_strFile),
        bPng ? QStringLiteral("PNG images (*.png)") : QStringLiteral("Bitmaps (*.bmp)"));
    if (chosen.isEmpty())
        return;
    m_strFile = chosen.toStdString();
    DDX_Text(false, m_pFile, m_strFile);
}
