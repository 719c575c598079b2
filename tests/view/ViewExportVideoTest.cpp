// File > Export Zoom Video on real widgets: the dialog driven by keys and
// clicks, the video drawn and encoded in the background with the frames
// zentavo-render gives for the same start, target and timing, and a Cancel
// that leaves neither the file nor its frames while the window answers.
// On 1024 x 740 screen metrics from centre 0 + 0i, size 2.
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <string>

#include "ViewFixture.h"
#include "dialogs/ExportVideoDlg.h"
#include "view/ExportVideoRun.h"

namespace {

constexpr ScreenMetrics SCREEN{1024, 740};
const QSize VIEW_SIZE(1025, 741);
constexpr int NOTCH = 120;

class ViewExportVideoTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        MakeView();
        ShowView(SCREEN, VIEW_SIZE);
        m_pView->OnFractalDraw();
        Settle();
        ASSERT_TRUE(m_Out.isValid());
    }

    // Answers the dialog: back out to the default view, the timing and the
    // size typed over, then Export.
    static void FillIn(const QString& seconds, const QString& fps, int width, int height, const QString& file)
    {
        WhenModal("QDialog", [=](QWidget* widget) {
            ASSERT_NE(dynamic_cast<CExportVideoDlg*>(widget), nullptr);
            const auto type = [widget](const char* name, const QString& text) {
                auto* edit = widget->findChild<QLineEdit*>(QLatin1String(name));
                ASSERT_NE(edit, nullptr) << name;
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Delete);
                QTest::keyClicks(edit, text);
            };
            auto* backOut = widget->findChild<QRadioButton*>(QStringLiteral("IDC_VIDEO_BACKOUT"));
            ASSERT_NE(backOut, nullptr);
            // On the round mark: a click beyond a radio button's text misses it.
            QTest::mouseClick(backOut, Qt::LeftButton, {}, QPoint(4, backOut->height() / 2));
            EXPECT_TRUE(backOut->isChecked());
            type("IDC_VIDEO_SECONDS", seconds);
            type("IDC_VIDEO_FPS", fps);
            type("IDC_VIDEO_WIDTH", QString::number(width));
            type("IDC_VIDEO_HEIGHT", QString::number(height));
            type("IDC_VIDEO_FILE", file);
            QTest::mouseClick(widget->findChild<QPushButton*>(QStringLiteral("IDOK")), Qt::LeftButton);
        });
    }

    CVideoExportRun* Run() const { return static_cast<CVideoExportRun*>(m_pView->VideoExportRun()); }

    bool WaitForExport()
    {
        QElapsedTimer clock;
        clock.start();
        while (Run() != nullptr && Run()->Running()) {
            if (clock.elapsed() > 120000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return Run() != nullptr;
    }

    // Each frame's checksum, as ffmpeg decodes the file; empty when it
    // cannot.
    static QByteArray FrameSums(const QString& file)
    {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", file, "-f", "framemd5", "-"});
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
            ADD_FAILURE() << "ffmpeg failed: " << ffmpeg.readAllStandardError().toStdString();
            return QByteArray();
        }
        // The frames' lines only: the header names the file.
        QByteArray sums;
        for (const QByteArray& line : ffmpeg.readAllStandardOutput().split('\n'))
            if (!line.startsWith('#'))
                sums += line + '\n';
        return sums;
    }

    QTemporaryDir m_Out;
};

TEST_F(ViewExportVideoTest, BackingOutGivesTheFramesOfZentavoRenderForTheSameZoom)
{
    SendWheel(QPoint(700, 300), NOTCH);
    Settle();
    SendWheel(QPoint(700, 300), NOTCH);
    Settle();
    m_pView->OnFractalCopyview();
    const QString viewFile = m_Out.filePath(QStringLiteral("view.txt"));
    {
        QFile view(viewFile);
        ASSERT_TRUE(view.open(QIODevice::WriteOnly));
        view.write(QGuiApplication::clipboard()->text().toUtf8());
    }
    const QString file = m_Out.filePath(QStringLiteral("window.mp4"));
    FillIn(QStringLiteral("0.75"), QStringLiteral("4"), 64, 36, file);
    m_pView->OnFileExportvideo();
    ASSERT_TRUE(WaitForExport());
    EXPECT_TRUE(m_MessageBoxes.isEmpty()) << m_MessageBoxes.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".frames")));

#ifndef ZENTAVO_RENDER_PATH
    ADD_FAILURE() << "zentavo-render is not part of this build";
#else
    const QString program = m_Out.filePath(QStringLiteral("program.mp4"));
    QProcess render;
    render.start(QStringLiteral(ZENTAVO_RENDER_PATH),
                 {"--no-profile", "--view-from", viewFile, "--video", program, "--to", "XPos=0\nYPos=0\nSize=2\n",
                  "--seconds", "0.75", "--fps", "4", "--width", "64", "--height", "36"});
    ASSERT_TRUE(render.waitForFinished(120000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    const QByteArray sums = FrameSums(file);
    EXPECT_EQ(sums.count('\n'), 4) << sums.toStdString();  // 3 frames and the last line's end
    EXPECT_EQ(sums, FrameSums(program));
#endif
}

TEST_F(ViewExportVideoTest, CancelLeavesNeitherTheVideoNorItsFramesAndTheWindowAnswers)
{
    // Inside the set, where every point takes all its steps: slow frames.
    m_pView->m_Viewport = Viewport{-0.1, 0.0, 0.2};
    g_Settings.Iterations = 2000000;
    const QString file = m_Out.filePath(QStringLiteral("slow.mp4"));
    FillIn(QStringLiteral("10"), QStringLiteral("30"), 320, 180, file);
    m_pView->OnFileExportvideo();
    ASSERT_NE(Run(), nullptr);
    ASSERT_TRUE(Run()->Running());
    g_Settings.Iterations = DEFAULT_ITERATIONS;
    m_pView->m_Viewport = Viewport{0.0, 0.0, 2.0};

    const int drawn = DrawCount();
    SendWheel(QPoint(512, 370), NOTCH);
    Settle();
    EXPECT_EQ(DrawCount(), drawn + 1);
    ASSERT_TRUE(Run()->Running()) << "the video ended before it could be cancelled";

    QTest::mouseClick(Run()->findChild<QPushButton*>(QStringLiteral("ExportVideoCancel")), Qt::LeftButton);
    ASSERT_TRUE(WaitForExport());
    EXPECT_TRUE(m_MessageBoxes.isEmpty()) << m_MessageBoxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QDir(m_Out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
