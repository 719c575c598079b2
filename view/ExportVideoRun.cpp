/*
 * Exports a zoom video on a thread of its own, with a small non-modal window that follows it
 * through drawing and encoding. The observer copies each report into atomics and a timer turns
 * them into one bar and a line of text, while the stop flag carries Cancel back to
 * RenderZoomVideo. The thread stores the result, clears the kept frames if it was stopped, and
 * only then queues Ended, which joins it and passes the result on.
 */
#include "view/ExportVideoRun.h"

#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>
#include <utility>

// The steps as atomics, for the drawing's threads and the window's to
// share; nothing of a widget is touched from here.
class CVideoExportRun::CObserver : public IVideoObserver {
public:
    explicit CObserver(CVideoExportRun& run) : m_Run(run) {}
    // A step begins as a report of 0 done, so the bar and the text change over before its first
    // frame is finished.
    void Begin(VideoStep step, long long total) override { Done(step, 0, total); }
    void Done(VideoStep step, long long done, long long total) override
    {
        m_Run.m_bEncoding.store(step == VideoStep::Encoding);
        m_Run.m_nTotal.store(total);
        m_Run.m_nDone.store(done);
    }
    bool ShouldStop() override { return m_Run.m_bStop.load(); }

private:
    CVideoExportRun& m_Run;
};

CVideoExportRun::CVideoExportRun(QWidget* parent, ZoomVideoJob job, std::unique_ptr<CFractal> fractal,
                                 VideoEncoding encoding, std::string path,
                                 std::function<void(const VideoResult&)> ended)
    : QDialog(parent),
      m_Job(std::move(job)),
      m_pFractal(std::move(fractal)),
      m_Encoding(encoding),
      m_strPath(std::move(path)),
      m_Ended(std::move(ended))
{
    // Whatever iterator the job came with is replaced by the one this run owns, which therefore
    // lives until the thread has been joined in the destructor.
    m_Job.fractal = m_pFractal.get();
    setObjectName(QStringLiteral("ExportVideoRun"));
    setWindowTitle(QStringLiteral("Zentavo - Export Zoom Video"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    m_pText = new QLabel(this);
    m_pText->setObjectName(QStringLiteral("ExportVideoText"));
    m_pBar = new QProgressBar(this);
    m_pBar->setObjectName(QStringLiteral("ExportVideoProgress"));
    // The bar counts thousandths of the whole export, not frames, because two steps share it.
    m_pBar->setRange(0, 1000);
    m_pBar->setValue(0);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pCancel->setObjectName(QStringLiteral("ExportVideoCancel"));
    layout->addWidget(m_pText);
    layout->addWidget(m_pBar);
    layout->addWidget(m_pCancel, 0, Qt::AlignRight);
    connect(m_pCancel, &QPushButton::clicked, this, [this] { Cancel(); });
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] { ShowProgress(); });
    timer->start(100);
    // The label was made without a text and the timer first fires after 100 ms, so it is filled
    // once here.
    ShowProgress();
}

CVideoExportRun::~CVideoExportRun()
{
    // Closing down counts as a Cancel: the join waits for the drawing to stop and for the removal
    // of the kept frames, and the caller's function is not called if Ended has not run yet.
    Cancel();
    if (m_Thread.joinable())
        m_Thread.join();
}

void CVideoExportRun::Start()
{
    m_bRunning = true;
    show();
    m_Thread = std::thread([this] {
        CObserver observer(*this);
        m_Result = RenderZoomVideo(m_Job, m_Encoding, m_strPath, observer);
        // A Cancel gives up the frames kept for another run too.
        if (m_Result.bStopped) {
            // The overload with an error code reports a failed removal instead of throwing, as an
            // exception leaving the thread's function would end the program. A run that failed
            // without being stopped does not come here.
            std::error_code ignored;
            std::filesystem::remove_all(std::filesystem::path(KeptFramesFolder(m_strPath)), ignored);
        }
        QMetaObject::invokeMethod(this, [this] { Ended(); }, Qt::QueuedConnection);
    });
}

void CVideoExportRun::reject()
{
    // The window is not closed here; it stays until Ended hides it.
    Cancel();
}

void CVideoExportRun::ShowProgress()
{
    const long long total = m_nTotal.load(), done = m_nDone.load();
    const bool bEncoding = m_bEncoding.load();
    // The total is 0 until the first step begins, which must not be divided by. With 150 of 300
    // frames drawn the share is 0.5 and the bar stands at 450; with 150 of 300 encoded it stands
    // at 950.
    const double share = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 0.0;
    // Drawing takes nearly all the time, encoding the rest.
    m_pBar->setValue(static_cast<int>(1000.0 * (bEncoding ? 0.9 + 0.1 * share : 0.9 * share)));
    m_pText->setText(bEncoding ? QStringLiteral("Encoding %1 of %2 frames into %3").arg(done).arg(total).arg(QString::fromStdString(m_strPath))
                               : QStringLiteral("Drawing frame %1 of %2").arg(done).arg(total));
}

void CVideoExportRun::Ended()
{
    // The result may be read only after this join; the flag and the window are settled before the
    // caller's function runs, so it finds Running() false.
    if (m_Thread.joinable())
        m_Thread.join();
    m_bRunning = false;
    hide();
    if (m_Ended)
        m_Ended(m_Result);
}
