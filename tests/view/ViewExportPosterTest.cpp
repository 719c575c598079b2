// File > Export Poster on real widgets: the dialog driven by keys and
// clicks, the poster drawn in the background into the same file, byte for
// byte, as zentavo-render's for the same request, the pixel shape kept in
// the profile, a Cancel that leaves no file, and the window answering
// while a poster is drawn. On 1024 x 740 screen metrics from centre 0 + 0i,
// size 2.
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>

#include <string>

#include "ViewFixture.h"
#include "dialogs/ExportPosterDlg.h"
#include "fractal/FractalSettings.h"
#include "tests/support/PngCheck.h"
#include "view/ExportPosterRun.h"

namespace {

constexpr ScreenMetrics SCREEN{1024, 740};
const QSize VIEW_SIZE(1025, 741);
constexpr int NOTCH = 120;

class ViewExportPosterTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        MakeView();
        ShowView(SCREEN, VIEW_SIZE);
        m_pView->OnFractalDraw();
        Settle();
        ASSERT_TRUE(m_Out.isValid());
        m_pView->OnFractalCopyview();
        QFile view(m_ViewFile);
        ASSERT_TRUE(view.open(QIODevice::WriteOnly));
        view.write(QGuiApplication::clipboard()->text().toUtf8());
    }

    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QByteArray ProfileBytes() const { return Bytes(m_Dir.filePath(QStringLiteral("profile.ini"))); }

    // Answers the dialog as a user would: each field's text typed over, the
    // radio buttons clicked, then Export.
    static void FillIn(int width, int height, bool bSquare, bool bBitmap, const QString& file)
    {
        WhenModal("QDialog", [=](QWidget* widget) {
            ASSERT_NE(dynamic_cast<CExportPosterDlg*>(widget), nullptr);
            const auto type = [widget](const char* name, const QString& text) {
                auto* edit = widget->findChild<QLineEdit*>(QLatin1String(name));
                ASSERT_NE(edit, nullptr) << name;
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Delete);
                QTest::keyClicks(edit, text);
            };
            type("IDC_POSTER_WIDTH", QString::number(width));
            type("IDC_POSTER_HEIGHT", QString::number(height));
            // On the round mark: a click beyond a radio button's text misses it.
            const auto click = [widget](const char* name) {
                auto* radio = widget->findChild<QRadioButton*>(QLatin1String(name));
                ASSERT_NE(radio, nullptr) << name;
                QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(4, radio->height() / 2));
                EXPECT_TRUE(radio->isChecked()) << name;
            };
            click(bSquare ? "IDC_POSTER_SQUARE" : "IDC_POSTER_STRETCHED");
            click(bBitmap ? "IDC_POSTER_BITMAP" : "IDC_POSTER_PNG");
            type("IDC_POSTER_FILE", file);
            QTest::mouseClick(widget->findChild<QPushButton*>(QStringLiteral("IDOK")), Qt::LeftButton);
        });
    }

    // Runs the event loop until the export has ended; false after a minute.
    bool WaitForExport()
    {
        QElapsedTimer clock;
        clock.start();
        while (m_pView->PosterExportRun() != nullptr && m_pView->PosterExportRun()->Running()) {
            if (clock.elapsed() > 60000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return m_pView->PosterExportRun() != nullptr;
    }

    // zentavo-render's file for these options; empty when it failed.
    QByteArray ProgramFile(const QStringList& options, const QString& name)
    {
#ifndef ZENTAVO_RENDER_PATH
        ADD_FAILURE() << "zentavo-render is not part of this build";
        return QByteArray();
#else
        const QString output = m_Out.filePath(name);
        QProcess render;
        render.start(QStringLiteral(ZENTAVO_RENDER_PATH), options + QStringList{QStringLiteral("--output"), output});
        if (!render.waitForFinished(120000) || render.exitStatus() != QProcess::NormalExit || render.exitCode() != 0) {
            ADD_FAILURE() << "zentavo-render failed: " << render.readAllStandardError().toStdString();
            return QByteArray();
        }
        return Bytes(output);
#endif
    }

    QTemporaryDir m_Out;
    const QString m_ViewFile = m_Dir.filePath(QStringLiteral("view.txt"));
};

TEST_F(ViewExportPosterTest, ThePosterIsZentavoRendersFileAndItsPixelShapeIsTheSetting)
{
    const struct {
        const char* name;
        int width;
        int height;
        bool bSquare;
        bool bBitmap;
    } cases[] = {
        {"a wide PNG image of square pixels", 300, 100, true, false},
        {"a tall PNG image, stretched", 90, 400, false, false},
        {"a bitmap of square pixels", 64, 48, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = m_Out.filePath(QStringLiteral("window.") + (c.bBitmap ? "bmp" : "png"));
        FillIn(c.width, c.height, c.bSquare, c.bBitmap, file);
        m_pView->OnFileExportposter();
        ASSERT_TRUE(WaitForExport());
        EXPECT_TRUE(m_MessageBoxes.isEmpty()) << m_MessageBoxes.join(QLatin1Char('|')).toStdString();
        const QByteArray written = Bytes(file);
        ASSERT_FALSE(written.isEmpty());
        // The same request: the view's text, as Copy View gives it, and
        // the poster's size, shape and format.
        const QByteArray expected = ProgramFile(
            {"--no-profile", "--view-from", m_ViewFile, "--width", QString::number(c.width), "--height", QString::number(c.height), "--pixels",
             c.bSquare ? "square" : "stretched", "--format", c.bBitmap ? "bmp" : "png"},
            QStringLiteral("program.") + (c.bBitmap ? "bmp" : "png"));
        EXPECT_TRUE(written == expected) << QImage::fromData(written).text().toStdString() << "\n----\n"
                                         << QImage::fromData(expected).text().toStdString();
        if (!c.bBitmap) {
            EXPECT_EQ(PngCheckProblem(file.toStdString()), "");
        }
        EXPECT_EQ(g_Settings.SquarePixels, c.bSquare);
        EXPECT_TRUE(ProfileBytes().contains(c.bSquare ? "SquarePixels=1" : "SquarePixels=0"))
            << ProfileBytes().toStdString();
        QFile::remove(file);
    }
}

TEST_F(ViewExportPosterTest, ASideOfNoPixelsIsToldAndNothingIsDrawn)
{
    const QByteArray profile = ProfileBytes();
    WhenModal("QDialog", [](QWidget* widget) {
        auto* width = widget->findChild<QLineEdit*>(QStringLiteral("IDC_POSTER_WIDTH"));
        width->selectAll();
        QTest::keyClicks(width, QStringLiteral("0"));
        QTest::mouseClick(widget->findChild<QPushButton*>(QStringLiteral("IDOK")), Qt::LeftButton);
        // Still open, the side told: the dialog goes only with Cancel.
        EXPECT_TRUE(widget->isVisible());
        QTest::mouseClick(widget->findChild<QPushButton*>(QStringLiteral("IDCANCEL")), Qt::LeftButton);
    });
    m_pView->OnFileExportposter();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_pView->PosterExportRun(), nullptr);
    ASSERT_EQ(m_MessageBoxes.size(), 1);
    EXPECT_TRUE(m_MessageBoxes[0].contains(QLatin1String("1 to 2147483647"))) << m_MessageBoxes[0].toStdString();
    EXPECT_TRUE(ProfileBytes() == profile);
}

TEST_F(ViewExportPosterTest, TheWindowAnswersWhileAPosterIsDrawnAndCancelLeavesNoFile)
{
    // Inside the set, where every point takes all its steps: slow enough
    // to be caught at work.
    m_pView->m_Viewport = Viewport{-0.1, 0.0, 0.2};
    g_Settings.Iterations = 2000000;
    const QString file = m_Out.filePath(QStringLiteral("slow.png"));
    FillIn(800, 800, false, false, file);
    m_pView->OnFileExportposter();
    CPosterExportRun* run = m_pView->PosterExportRun();
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(run->Running());
    EXPECT_TRUE(run->isVisible());
    // The poster took its settings when it began; the window draws its own.
    g_Settings.Iterations = DEFAULT_ITERATIONS;
    m_pView->m_Viewport = Viewport{0.0, 0.0, 2.0};

    // A wheel turn zooms and the picture is drawn again meanwhile, and
    // the export's own bar moves on.
    const int drawn = DrawCount();
    SendWheel(QPoint(512, 370), NOTCH);
    Settle();
    EXPECT_EQ(DrawCount(), drawn + 1);
    EXPECT_EQ(m_pView->m_Size, 1.0);
    QElapsedTimer clock;
    clock.start();
    auto* bar = run->findChild<QProgressBar*>(QStringLiteral("ExportPosterProgress"));
    ASSERT_NE(bar, nullptr);
    while (bar->value() == 0 && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GT(bar->value(), 0);
    ASSERT_TRUE(run->Running()) << "the poster ended before it could be cancelled";
    EXPECT_LT(bar->value(), 800);

    QTest::mouseClick(run->findChild<QPushButton*>(QStringLiteral("ExportPosterCancel")), Qt::LeftButton);
    ASSERT_TRUE(WaitForExport());
    EXPECT_FALSE(run->isVisible());
    EXPECT_TRUE(m_MessageBoxes.isEmpty()) << m_MessageBoxes.join(QLatin1Char('|')).toStdString();
    // Nothing at all: neither the file nor a temporary one beside it.
    EXPECT_TRUE(QDir(m_Out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
