/*
 * Asks where a zoom video goes, how long it lasts, its frame rate, size and file, and closes with
 * IDOK only once the fields pass. The caller sets the public members before DoModal; OnInitDialog
 * shows them and OnOK reads them back, both through DoDataExchange. The paste and browse buttons
 * write to the controls alone, so what they bring reaches the members when OnOK reads the fields.
 * The index of the checked target decides which of the target fields must be filled.
 */
#include "dialogs/ExportVideoDlg.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <iterator>

#include "dialogs/DialogIds.h"
#include "dialogs/MessageBox.h"

CExportVideoDlg::CExportVideoDlg(QWidget* parent)
    : CDialog(parent, QStringLiteral("Zentavo - Export Zoom Video"), 256, 232)
{
    QGroupBox* targetGroup = AddGroupBox(STATIC_CONTROL, QStringLiteral("From the current view"), 7, 3, 242, 112);
    // The indexes 0, 1 and 2 given to AddRadio are the values of m_nTarget. OnOK tests them and
    // the paste and browse handlers look buttons up by them, so a renumbering has to reach all of
    // these.
    m_pTargets = new QButtonGroup(this);
    QRadioButton* toText = AddRadio(m_pTargets, 0, CONTROL(IDC_VIDEO_TOTEXT), QStringLiteral("To the &view text"), 14,
                                    16, 100, 10);
    QPushButton* paste = AddButton(CONTROL(IDC_VIDEO_PASTE), QStringLiteral("Pa&ste"), 192, 14, 50, 14);
    m_pViewText = new QPlainTextEdit(this);
    Place(m_pViewText, CONTROL(IDC_VIDEO_VIEWTEXT), 14, 31, 228, 36);
    QRadioButton* toPicture = AddRadio(m_pTargets, 1, CONTROL(IDC_VIDEO_TOPICTURE),
                                       QStringLiteral("To the view of a &picture"), 14, 72, 110, 10);
    m_pPicture = AddEdit(CONTROL(IDC_VIDEO_PICTURE), 14, 84, 174, 14);
    QPushButton* browsePicture = AddButton(CONTROL(IDC_VIDEO_BROWSEPICTURE), QStringLiteral("B&rowse..."), 192, 84,
                                           50, 14);
    QRadioButton* backOut = AddRadio(m_pTargets, 2, CONTROL(IDC_VIDEO_BACKOUT),
                                     QStringLiteral("&Back out to the default view"), 14, 101, 150, 10);
    // The frame and the controls it surrounds are all children of the dialog; lowering the frame
    // keeps it behind them.
    targetGroup->lower();

    QGroupBox* videoGroup = AddGroupBox(STATIC_CONTROL, QStringLiteral("Video"), 7, 119, 242, 60);
    AddLabel(QStringLiteral("Seco&nds"), 14, 135, 34, 8);
    m_pSeconds = AddEdit(CONTROL(IDC_VIDEO_SECONDS), 52, 132, 60, 14);
    AddLabel(QStringLiteral("&Frames a second"), 124, 135, 60, 8);
    m_pFps = AddEdit(CONTROL(IDC_VIDEO_FPS), 186, 132, 56, 14);
    AddLabel(QStringLiteral("&Width"), 14, 157, 34, 8);
    m_pWidth = AddEdit(CONTROL(IDC_VIDEO_WIDTH), 52, 154, 60, 14);
    AddLabel(QStringLiteral("&Height"), 124, 157, 60, 8);
    m_pHeight = AddEdit(CONTROL(IDC_VIDEO_HEIGHT), 186, 154, 56, 14);
    videoGroup->lower();

    AddLabel(QStringLiteral("F&ile"), 7, 190, 20, 8);
    m_pFile = AddEdit(CONTROL(IDC_VIDEO_FILE), 30, 187, 158, 14);
    QPushButton* browseFile = AddButton(CONTROL(IDC_VIDEO_BROWSEFILE), QStringLiteral("Br&owse..."), 199, 187, 50, 14);

    QPushButton* ok = AddButton(CONTROL(IDOK), QStringLiteral("Export"), 7, 211, 50, 14);
    QPushButton* cancel = AddButton(CONTROL(IDCANCEL), QStringLiteral("Cancel"), 199, 211, 50, 14);
    ok->setDefault(true);

    MakeOneTabStop(m_pTargets);
    // The Tab order from first to last, chained pair by pair in the loop below. It follows the
    // layout from top to bottom, so a new control belongs here at its place as well.
    QWidget* order[] = {toText,   paste,   m_pViewText, toPicture, m_pPicture, browsePicture, backOut,
                        m_pSeconds, m_pFps, m_pWidth,    m_pHeight, m_pFile,    browseFile,    ok,
                        cancel};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(paste, &QPushButton::clicked, this, [this] { OnPaste(); });
    connect(browsePicture, &QPushButton::clicked, this, [this] { OnBrowsePicture(); });
    connect(browseFile, &QPushButton::clicked, this, [this] { OnBrowseFile(); });
}

// One list for both directions, so showing and reading cannot drift apart. The results of the DDX
// calls are dropped: OnOK checks the numbers before it reads everything.
void CExportVideoDlg::DoDataExchange(bool bSave)
{
    DDX_Radio(bSave, m_pTargets, m_nTarget);
    // A plain text edit is no QLineEdit, so DDX_Text does not take it and the text is moved by
    // hand. Its line breaks are kept in m_strViewText.
    if (bSave)
        m_strViewText = m_pViewText->toPlainText().toStdString();
    else
        m_pViewText->setPlainText(QString::fromStdString(m_strViewText));
    DDX_Text(bSave, m_pPicture, m_strPicture);
    DDX_Text(bSave, m_pSeconds, m_dSeconds);
    DDX_Text(bSave, m_pFps, m_nFps);
    DDX_Text(bSave, m_pWidth, m_nWidth);
    DDX_Text(bSave, m_pHeight, m_nHeight);
    DDX_Text(bSave, m_pFile, m_strFile);
}

bool CExportVideoDlg::OnInitDialog()
{
    DoDataExchange(false);
    m_pSeconds->setFocus(Qt::OtherFocusReason);
    return true;
}

// Works in two stages. The numbers are first read into locals, where a failure leaves the members
// untouched; then everything is read at once, and the target and file are checked in the members.
// A failure in the second stage keeps the dialog open with the members already changed, so they
// count only after IDOK.
void CExportVideoDlg::OnOK()
{
    // One field at a time, so that the first that fails keeps its text.
    double seconds = 0.0;
    if (!DDX_Text(true, m_pSeconds, seconds))
        return;
    // Written as a negated comparison so that a NaN, for which every ordering test is false, would
    // be refused along with 0 and negative lengths.
    if (!(seconds > 0.0)) {
        FailDialogField(m_pSeconds, QStringLiteral("A video lasts more than 0 seconds."));
        return;
    }
    int fps = 0;
    if (!DDX_Text(true, m_pFps, fps))
        return;
    if (fps < 1 || fps > 240) {
        FailDialogField(m_pFps, QStringLiteral("A video takes 1 to 240 frames a second."));
        return;
    }
    for (QLineEdit* side : {m_pWidth, m_pHeight}) {
        int value = 0;
        if (!DDX_Text(true, side, value))
            return;
        // 1080 passes; 1081 leaves a remainder of 1 and is refused. 0 is even, so the lower bound
        // has to catch it, and negative sides with it.
        if (value < 2 || value % 2 != 0) {
            FailDialogField(side, QStringLiteral("A side of a video takes an even number of pixels, 2 or more."));
            return;
        }
    }
    DoDataExchange(true);
    // Only the chosen target's own field has to be filled: an empty view text does no harm when
    // the video goes to a picture's view or backs out. The view text is not a QLineEdit, so the
    // message and the focus are given here instead of through FailDialogField.
    if (m_nTarget == 0 && QString::fromStdString(m_strViewText).trimmed().isEmpty()) {
        AfxMessageBox(QStringLiteral("Paste or type the view text the video zooms to."));
        m_pViewText->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (m_nTarget == 1 && QString::fromStdString(m_strPicture).trimmed().isEmpty()) {
        FailDialogField(m_pPicture, QStringLiteral("Give the picture whose view the video zooms to."));
        return;
    }
    // DDX_Radio gives -1 when no button is checked, as happens when the caller set m_nTarget to an
    // index without a button, say 3, and the user chose none.
    if (m_nTarget < 0) {
        AfxMessageBox(QStringLiteral("Choose where the video zooms to."));
        return;
    }
    if (QString::fromStdString(m_strFile).trimmed().isEmpty()) {
        FailDialogField(m_pFile, QStringLiteral("Give the file the video goes into (.mp4 or .webm)."));
        return;
    }
    accept();
}

void CExportVideoDlg::OnPaste()
{
    m_pViewText->setPlainText(QGuiApplication::clipboard()->text());
    // Pasting also chooses the view text as the target, so the pasted text is the one OnOK checks
    // and the caller gets.
    m_pTargets->button(0)->setChecked(true);
}

void CExportVideoDlg::OnBrowsePicture()
{
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("A Picture's View"), m_pPicture->text(),
                                                        QStringLiteral("PNG images (*.png)"));
    // A cancelled file dialog returns an empty name; the field and the chosen target then stay as
    // they were.
    if (chosen.isEmpty())
        return;
    m_pPicture->setText(chosen);
    m_pTargets->button(1)->setChecked(true);
}

void CExportVideoDlg::OnBrowseFile()
{
    const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Export Zoom Video"), m_pFile->text(),
                                                        QStringLiteral("Videos (*.mp4 *.webm)"));
    // As above, an empty name means the dialog was cancelled, and the typed name is kept.
    if (!chosen.isEmpty())
        m_pFile->setText(chosen);
}
