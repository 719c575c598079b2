// CExportPosterDlg "Zentavo - Export Poster": a picture of the current view
// of its own size, apart from the screen: its columns and rows, the shape
// of its pixels, the format and the file. The fields are checked on OK;
// the caller draws the poster (view/ExportPosterRun.h).
#pragma once

#include <string>

#include "dialogs/Dialog.h"

class QButtonGroup;
class QLineEdit;

class CExportPosterDlg : public CDialog {
public:
    explicit CExportPosterDlg(QWidget* parent);

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nPixels = 0;  // 0 stretched as on the screen, 1 square
    int m_nFormat = 0;  // 0 a PNG image, 1 a bitmap
    std::string m_strFile;

    void DoDataExchange(bool bSave);
    bool OnInitDialog() override;
    // Reads the fields; a side out of 1 to 2147483647 or an empty file is
    // told, takes the focus, and the dialog stays open.
    void OnOK() override;
    void OnBrowse();

private:
    QLineEdit* m_pWidth;
    QLineEdit* m_pHeight;
    QButtonGroup* m_pPixels;
    QButtonGroup* m_pFormats;
    QLineEdit* m_pFile;
};
