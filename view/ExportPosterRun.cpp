/*
 * Runs a poster export on a thread of its own behind a small non-modal window. The export's thread
 * leaves the rows done in an atomic, which a timer on the window's thread moves into the bar;
 * Cancel goes the other way through the stop flag. When ExportPoster returns, the thread stores
 * the result and queues Ended, which joins the thread before it hands the result to the caller's
 * function.
 */
#include "view/ExportPosterRun.h"

#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

// The stop and the rows done as atomics, for the drawing's threads and the
// window's to share; nothing of a widget is touched from here.
class CPosterExportRun::CObserver : public IRenderObserver {
public:
    explicit CObserver(CPosterExportRun& run) : m_Run(run) {}
    // Rows count from 0, so the end of row 41 is told as 42 rows done.
    void RowDone(int row) override { m_Run.m_nRowsDone.store(row + 1); }
    bool ShouldStop() override { return m_Run.m_bStop.load(); }

private:
    CPosterExportRun& m_Run;
};

CPosterExportRun::CPosterExportRun(QWidget* parent, PosterExport job,
                                   std::function<void(const PosterExportResult&)> ended)
    : QDialog(parent), m_Job(std::move(job)), m_Ended(std::move(ended))
{
    setObjectName(QStringLiteral("ExportPosterRun"));
    setWindowTitle(QStringLiteral("Zentavo - Export Poster"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    m_pText = new QLabel(QStringLiteral("Drawing %1x%2 pixels into %3")
                             .arg(m_Job.size.columns)
                             .arg(m_Job.size.rows)
                             .arg(QString::fromStdString(m_Job.path)),
                         this);
    m_pBar = new QProgressBar(this);
    m_pBar->setObjectName(QStringLiteral("ExportPosterProgress"));
    // At least 1, since a QProgressBar with the range 0 to 0 shows a busy animation instead of a
    // share.
    m_pBar->setRange(0, std::max(1, m_Job.size.rows));
    m_pBar->setValue(0);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pCancel->setObjectName(QStringLiteral("ExportPosterCancel"));
    layout->addWidget(m_pText);
    layout->addWidget(m_pBar);
    layout->addWidget(m_pCancel, 0, Qt::AlignRight);
    connect(m_pCancel, &QPushButton::clicked, this, [this] { Cancel(); });
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] { ShowProgress(); });
    timer->start(100);
}

CPosterExportRun::~CPosterExportRun()
{
    // The stop comes before the join, which would otherwise wait for the whole export. The join is
    // needed because destroying a joinable std::thread ends the program.
    Cancel();
    if (m_Thread.joinable())
        m_Thread.join();
}

void CPosterExportRun::Start()
{
    m_bRunning = true;
    show();
    m_Thread = std::thread([this] {
        CObserver observer(*this);
        m_Result = ExportPoster(m_Job, observer);
        // Queued for this window's thread; Qt drops it with the window.
        QMetaObject::invokeMethod(this, [this] { Ended(); }, Qt::QueuedConnection);
    });
}

void CPosterExportRun::reject()
{
    // QDialog::reject is not called, so the window stays in sight until the thread has ended and
    // Ended hides it.
    Cancel();
}

void CPosterExportRun::ShowProgress()
{
    m_pBar->setValue(std::min(m_nRowsDone.load(), m_pBar->maximum()));
}

void CPosterExportRun::Ended()
{
    // Queuing this call is the thread's last act, so the join is short; after it m_Result is
    // complete and no longer written.
    if (m_Thread.joinable())
        m_Thread.join();
    m_bRunning = false;
    hide();
    if (m_Ended)
        m_Ended(m_Result);
}
