// The File menu's exports: a poster of the current view, of its own size,
// and a zoom video from it, drawn off the user-interface thread.
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "dialogs/ExportPosterDlg.h"
#include "dialogs/MessageBox.h"
#include "view/ExportPosterRun.h"
#include "view/ZentavoView.h"

#if ZENTAVO_HAVE_VIDEO
#include "dialogs/ExportVideoDlg.h"
#include "expr/ExpressionEngine.h"
#include "fractal/Fractal.h"
#include "picture/PngTextReader.h"
#include "render/ViewText.h"
#include "view/ExportVideoRun.h"
#endif

// Runs the dialog, keeps its answers for the next one, and hands a job to a CPosterExportRun that
// reports back through the lambda. Cancelling leaves the settings and the remembered answers as
// they were.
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
    // The pixel shape is a setting of the program, not of the poster alone: it goes into
    // g_Settings, and the copy taken first gives SaveChangedSettings both states. This has to come
    // before the job copies g_Settings below.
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
    // Made absolute before the run starts, so that a later change of the current folder cannot
    // send the poster elsewhere.
    job.path = QFileInfo(QString::fromStdString(dlg.m_strFile).trimmed()).absoluteFilePath().toStdString();
    // Destroys the previous run before its successor is built; the assignment alone would build
    // the new one first.
    m_pPosterExport.reset();
    m_pPosterExport = std::make_unique<CPosterExportRun>(this, std::move(job), [this](const PosterExportResult& result) {
        // An outcome that is neither of these two passes without a word.
        if (result.outcome == PosterExportOutcome::Failed)
            AfxMessageBox(QString::fromStdString(result.failure));
        else if (result.outcome == PosterExportOutcome::Written)
            SetStatusText(QStringLiteral("The poster is written."));
    });
    m_pPosterExport->Start();
}

#if ZENTAVO_HAVE_VIDEO

namespace {

// The view of the video's end, from the dialog: a view text, the one a
// picture carries, or the default view. Empty with the reason told when
// there is none.
std::optional<ZoomView> VideoTarget(const CExportVideoDlg& dlg, std::string* problem)
{
    ViewFields fields;
    std::string text = dlg.m_strViewText;
    // Choice 2 needs no text. Choice 1 replaces the dialog's text with the picture's, and any
    // other value reads the dialog's text as it is.
    if (dlg.m_nTarget == 2)
        return ZoomView{Viewport{DEFAULT_XPOS, DEFAULT_YPOS, DEFAULT_SIZE}, ExactView{}};
    if (dlg.m_nTarget == 1) {
        std::ifstream in(std::filesystem::path(dlg.m_strPicture), std::ios::binary);
        char signature[PNG_SIGNATURE_SIZE] = {};
        std::string reason;
        // The signature is taken off the stream here, so ReadPngText goes on from the byte after
        // it. A file that cannot be opened, or is shorter than the signature, is turned away here
        // too.
        if (!in || !in.read(signature, sizeof signature)
            || !IsPngSignature(std::string_view(signature, sizeof signature))) {
            *problem = "\"" + dlg.m_strPicture + "\" is no PNG image Zentavo can read a view from.";
            return std::nullopt;
        }
        if (!ReadPngText(in, "Zentavo", MAX_VIEW_TEXT, &text, &reason)) {
            *problem = "\"" + dlg.m_strPicture + "\": " + reason;
            return std::nullopt;
        }
    }
    ViewTextError error;
    if (!ReadViewText(text, &fields, &error)) {
        *problem = "The view the video zooms to: " + error.Message() + ".";
        return std::nullopt;
    }
    // One of the three is enough: a text with just a Size takes XPos and YPos from g_Settings.
    if (!fields.x && !fields.y && !fields.size) {
        *problem = "The view the video zooms to has no XPos, YPos or Size.";
        return std::nullopt;
    }
    // Only the view: the fractal and its colours are the start's, since a
    // video cannot change them on the way; what the text leaves out is the
    // current view's.
    ZoomView view{Viewport{fields.x.value_or(g_Settings.XPos), fields.y.value_or(g_Settings.YPos),
                           fields.size.value_or(g_Settings.Size)},
                  ExactView{fields.exactX.value_or(""), fields.exactY.value_or(""), fields.exactSize.value_or("")}};
    return view;
}

} // namespace

// The target, the container, the number of frames and the fractal's set-up are checked in turn
// before a run is made. Each refusal tells its reason and returns with no job started, and the
// previous run is deleted only after the last check.
void CZentavoView::OnFileExportvideo()
{
    if (m_pVideoExport && static_cast<CVideoExportRun*>(m_pVideoExport)->Running()) {
        m_pVideoExport->raise();
        m_pVideoExport->activateWindow();
        return;
    }
    CExportVideoDlg dlg(this);
    const ScreenMetrics metrics = GetScreenMetrics();
    // Rounded down to an even number, and at least 2: a screen 1367 wide offers 1366, and one of
    // width 0 offers 2.
    dlg.m_nWidth = m_nLastVideoWidth > 0 ? m_nLastVideoWidth : std::max(2, metrics.width / 2 * 2);
    dlg.m_nHeight = m_nLastVideoHeight > 0 ? m_nLastVideoHeight : std::max(2, metrics.height / 2 * 2);
    dlg.m_strFile = m_strLastVideoFile;
    if (dlg.DoModal() != IDOK)
        return;
    // Remembered ahead of the checks, so after a refusal below the next dialog still offers this
    // size and file.
    m_nLastVideoWidth = dlg.m_nWidth;
    m_nLastVideoHeight = dlg.m_nHeight;
    m_strLastVideoFile = dlg.m_strFile;
    std::string problem;
    const std::optional<ZoomView> target = VideoTarget(dlg, &problem);
    if (!target) {
        AfxMessageBox(QString::fromStdString(problem));
        return;
    }
    const std::string path = QFileInfo(QString::fromStdString(dlg.m_strFile).trimmed()).absoluteFilePath().toStdString();
    VideoEncoding encoding;
    encoding.codec = DefaultVideoCodec(path);
    // The codec was picked from the same path; the two are now checked together, and an empty text
    // means no objection.
    if (const std::string container = VideoContainerProblem(path, encoding.codec); !container.empty()) {
        AfxMessageBox(QString::fromStdString(container));
        return;
    }
    if (ZoomFrameCount(dlg.m_dSeconds, dlg.m_nFps) == 0) {
        AfxMessageBox(QStringLiteral("%1 seconds at %2 frames a second are more than %3 frames.")
                          .arg(dlg.m_dSeconds)
                          .arg(dlg.m_nFps)
                          .arg(MAX_VIDEO_FRAMES));
        return;
    }
    // The run gets a CFractal of its own, since it draws off the user-interface thread. It is set
    // up here so that an error can be told before anything starts, and is then moved into the run.
    auto fractal = std::make_unique<CFractal>();
    DefineIteratorVariables(fractal->m_Engine);
    if (const int compiled = ConfigureFractal(*fractal, g_Settings); compiled != ERR_NONE) {
        AfxMessageBox(QString::fromUtf8(ErrorMessage(compiled)));
        return;
    }
    // From the view as it is now, its exact numbers where deep zoom has them.
    ZoomVideoJob job;
    // The settings are copied whole and the view's numbers put over them, so that job.settings and
    // job.start name the same view, in doubles and in exact texts.
    job.settings = g_Settings;
    job.settings.XPos = m_Viewport.x;
    job.settings.YPos = m_Viewport.y;
    job.settings.Size = m_Viewport.size;
    const ExactView exact = ExactViewTexts();
    job.settings.ExactX = exact.x;
    job.settings.ExactY = exact.y;
    job.settings.ExactSize = exact.size;
    job.color = ColorRule{g_Settings.Color};
    job.iterationLimit = g_Settings.Iterations;
    job.deepZoom = g_Settings.DeepZoom;
    job.start = ZoomView{m_Viewport, exact};
    job.target = *target;
    job.width = dlg.m_nWidth;
    job.height = dlg.m_nHeight;
    job.pixels = g_Settings.SquarePixels ? PixelShape::Square : PixelShape::Stretched;
    job.seconds = dlg.m_dSeconds;
    job.fps = dlg.m_nFps;
    // A run still going was turned away at the top, so the one deleted here is no longer running.
    delete m_pVideoExport;
    auto* run = new CVideoExportRun(this, std::move(job), std::move(fractal), encoding, path,
                                                       [this](const VideoResult& result) {
                                                           // A stopped video without a problem is neither
                                                           // reported as a failure nor announced as written.
                                                           if (!result.problem.empty())
                                                               AfxMessageBox(QString::fromStdString(result.problem));
                                                           else if (!result.bStopped)
                                                               SetStatusText(QStringLiteral("The video is written."));
                                                       });
    m_pVideoExport = run;
    run->Start();
}

#else

void CZentavoView::OnFileExportvideo()
{
    AfxMessageBox(QStringLiteral("This build of Zentavo makes no videos: it was built without libavcodec."));
}

#endif
