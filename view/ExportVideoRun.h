// A zoom video being exported off the user-interface thread: a small window
// of its own with the frames drawn, then encoded, and a Cancel, while the
// main window goes on answering. A cancelled export leaves no file and no
// frames; a failed one is told.
#pragma once

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "video/ZoomVideo.h"

class QLabel;
class QProgressBar;
class QPushButton;

class CVideoExportRun : public QDialog {
public:
    // `job` draws with `fractal`, which the run keeps; `ended` runs on the
    // user-interface thread once the export has ended.
    CVideoExportRun(QWidget* parent, ZoomVideoJob job, std::unique_ptr<CFractal> fractal, VideoEncoding encoding,
                    std::string path, std::function<void(const VideoResult&)> ended);
    ~CVideoExportRun() override;
    CVideoExportRun(const CVideoExportRun&) = delete;
    CVideoExportRun& operator=(const CVideoExportRun&) = delete;

    void Start();
    void Cancel() { m_bStop.store(true); }
    bool Running() const { return m_bRunning; }

protected:
    // The close box and Escape cancel, as the button does.
    void reject() override;

private:
    class CObserver;
    void ShowProgress();
    void Ended();

    ZoomVideoJob m_Job;
    std::unique_ptr<CFractal> m_pFractal;
    VideoEncoding m_Encoding;
    std::string m_strPath;
    std::function<void(const VideoResult&)> m_Ended;
    QLabel* m_pText;
    QProgressBar* m_pBar;
    QPushButton* m_pCancel;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bEncoding{false};
    std::atomic<long long> m_nDone{0};
    std::atomic<long long> m_nTotal{0};
    VideoResult m_Result;
    bool m_bRunning = false;
    std::thread m_Thread;
};
