// A poster being exported off the user-interface thread: a small window of
// its own with the rows drawn and a Cancel, while the main window goes on
// answering. A cancelled or failed export leaves no file (ExportPoster).
#pragma once

#include <QDialog>

#include <atomic>
#include <functional>
#include <thread>

#include "poster/PosterExport.h"

class QLabel;
class QProgressBar;
class QPushButton;

class CPosterExportRun : public QDialog {
public:
    // `ended` runs on the user-interface thread once the export has ended,
    // written, cancelled or failed.
    CPosterExportRun(QWidget* parent, PosterExport job, std::function<void(const PosterExportResult&)> ended);
    ~CPosterExportRun() override;
    CPosterExportRun(const CPosterExportRun&) = delete;
    CPosterExportRun& operator=(const CPosterExportRun&) = delete;

    // Shows the window and starts drawing.
    void Start();
    // Asks the drawing to stop: no block of work begins after this returns.
    void Cancel() { m_bStop.store(true); }
    bool Running() const { return m_bRunning; }
    int RowsDone() const { return m_nRowsDone.load(); }

protected:
    // The close box and Escape cancel, as the button does.
    void reject() override;

private:
    class CObserver;
    void ShowProgress();
    void Ended();

    PosterExport m_Job;
    std::function<void(const PosterExportResult&)> m_Ended;
    QLabel* m_pText;
    QProgressBar* m_pBar;
    QPushButton* m_pCancel;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nRowsDone{0};
    PosterExportResult m_Result;
    bool m_bRunning = false;
    std::thread m_Thread;
};
