// CExportVideoDlg "Zentavo - Export Zoom Video": a zoom from the current
// view to another, as a video file: where it goes (a view text pasted, the
// view a picture carries, or back out to the default view), how long it
// lasts, its frames a second, its size and the file. The fields are checked
// on OK; the caller reads the target's view and draws the video
// (view/ExportVideoRun.h).
#pragma once

#include <string>

#include "dialogs/Dialog.h"

class QButtonGroup;
class QLineEdit;
class QPlainTextEdit;

class CExportVideoDlg : public CDialog {
public:
    explicit CExportVideoDlg(QWidget* parent);

    int m_nTarget = 0;  // 0 the view text, 1 a picture's view, 2 the default view
    std::string m_strViewText;
    std::string m_strPicture;
    double m_dSeconds = 10.0;
    int m_nFps = 30;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::string m_strFile;

    void DoDataExchange(bool bSave);
    bool OnInitDialog() override;
    // Reads the fields; the first that fails is told, takes the focus, and
    // the dialog stays open.
    void OnOK() override;
    void OnPaste();
    void OnBrowsePicture();
    void OnBrowseFile();

private:
    QButtonGroup* m_pTargets;
    QPlainTextEdit* m_pViewText;
    QLineEdit* m_pPicture;
    QLineEdit* m_pSeconds;
    QLineEdit* m_pFps;
    QLineEdit* m_pWidth;
    QLineEdit* m_pHeight;
    QLineEdit* m_pFile;
};
