// The File menu's exports: a poster of the current view, of its own size,
// drawn off the user-interface thread.
#include <QFileInfo>

#include "dialogs/ExportPosterDlg.h"
#include "dialogs/MessageBox.h"
#include "view/ExportPosterRun.h"
#include "view/ZentavoView.h"

void CZentavoView::OnFileExportposter()
{
    // One poster at a time: a second asks for its window back.
    if (m_pPosterExport && m_pPosterExport->Running()) {
        m_pPosterExport->raise();
        m_pPosterExport->activateWindow();
        return;
    }
    CExportPosterDlg dlg(this);
    const ScreenMetrics metrics = GetScreenMetrics();
    dlg.m_nWidth = m_nLastPosterWidth > 0 ? m_nLastPosterWidth : metrics.width;
    dlg.m_nHeight = m_nLastPosterHeight > 0 ? m_nLastPosterHeight : metrics.height;
    dlg.m_nPixels = g_Settings.SquarePixels ? 1 : 0;
    dlg.m_nFormat = m_nLastPosterFormat;
    dlg.m_strFile = m_strLastPosterFile;
    if (dlg.DoModal() != IDOK)
        return;
    m_nLastPosterWidth = dlg.m_nWidth;
    m_nLastPosterHeight = dlg.m_nHeight;
    m_nLastPosterFormat = dlg.m_nFormat;
    m_strLastPosterFile = dlg.m_strFile;
    const FractalSettings previous = g_Settings;
    g_Settings.SquarePixels = dlg.m_nPixels == 1;
    SaveChangedSettings(previous, g_Settings, m_Profile);

    // The view as it is now, its exact numbers where deep zoom has them.
    PosterExport job;
    job.settings = g_Settings;
    job.viewport = m_Viewport;
    job.exact = ExactViewTexts();
    job.screen = metrics;
    job.size = PosterSize{dlg.m_nWidth, dlg.m_nHeight, g_Settings.SquarePixels ? PixelShape::Square : PixelShape::Stretched};
    job.format = dlg.m_nFormat == 1 ? PictureFormat::Bitmap : PictureFormat::Png;
    job.path = QFileInfo(QString::fromStdString(dlg.m_strFile).trimmed()).absoluteFilePath().toStdString();
    m_pPosterExport.reset();
    m_pPosterExport = std::make_unique<CPosterExportRun>(this, std::move(job), [this](const PosterExportResult& result) {
        if (result.outcome == PosterExportOutcome::Failed)
            AfxMessageBox(QString::fromStdString(result.failure));
        else if (result.outcome == PosterExportOutcome::Written)
            SetStatusText(QStringLiteral("The poster is written."));
    });
    m_pPosterExport->Start();
}
