#include "AppFixture.h"

#include <QApplication>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "app/MainFrame.h"
#include "app/MessageBox.h"
#include "app/QSettingsProfile.h"
#include "app/UserManual.h"
#include "fractal/Fractal.h"
#include "fractal/FractalSettings.h"
#include "view/ZentavoView.h"

void AppTest::SetUp()
{
    ASSERT_TRUE(m_Dir.isValid());
    g_Settings = FractalSettings{};
    SetMessageBoxHook([this](const QString& text) { m_MessageBoxes << text; });
    SetUrlOpener([this](const QUrl& url) {
        m_OpenedUrls << url;
        return true;
    });
}

void AppTest::TearDown()
{
    m_pApp.reset();
    SetMessageBoxHook({});
    SetUrlOpener({});
    g_Settings = FractalSettings{};
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "a long operation kept the cursor hidden";
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

QString AppTest::ProfilePath() const
{
    return m_Dir.filePath(QStringLiteral("profile.ini"));
}

void AppTest::Seed(const char* key, const QVariant& value)
{
    QSettings settings(ProfilePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Zentavo/") + QString::fromLatin1(key), value);
    settings.sync();
}

std::unique_ptr<QSettings> AppTest::ReadProfile() const
{
    return std::make_unique<QSettings>(ProfilePath(), QSettings::IniFormat);
}

void AppTest::Start(const QStringList& args)
{
    QStringList commandLine{QStringLiteral("zentavo"), QStringLiteral("--screen"),
        QStringLiteral("%1x%2").arg(TEST_SCREEN.width).arg(TEST_SCREEN.height)};
    commandLine << args;
    AppOptions options;
    QString error;
    ASSERT_TRUE(ParseAppArguments(commandLine, &options, &error)) << error.toStdString();
    m_pApp = std::make_unique<CZentavoApp>(std::make_unique<CQSettingsProfile>(ProfilePath()));
    ASSERT_TRUE(m_pApp->InitInstance(options));
    ASSERT_NE(Frame(), nullptr);
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    QCoreApplication::processEvents();
}

CMainFrame* AppTest::Frame() const
{
    return m_pApp ? m_pApp->GetMainFrame() : nullptr;
}

CZentavoView* AppTest::View() const
{
    return Frame() ? Frame()->GetView() : nullptr;
}

void AppTest::Press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // Keys reach the frame's commands while it is the active window, as
    // they do again once a modal dialog has closed.
    if (QApplication::activeWindow() != Frame()) {
        Frame()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Frame()));
    }
    // Through the window, as the keyboard's keys arrive.
    QTest::keyClick(Frame()->windowHandle(), key, modifiers);
    QCoreApplication::processEvents();
}

void AppTest::Settle()
{
    CZentavoView* view = View();
    ASSERT_TRUE(QTest::qWaitFor([view] { return !view->m_bDrawPending && !view->m_bZoomPending; }))
        << "the view never repainted";
    QCoreApplication::processEvents();
}

namespace {

class CImageSink : public IPixelSink {
public:
    CImageSink(const ScreenMetrics& metrics, const GridExtent& extent)
        : m_Metrics(metrics)
        , m_Image(extent.columns, extent.rows, QImage::Format_RGB32)
    {
        m_Image.fill(Qt::white);
    }
    ScreenMetrics GetScreenMetrics() override { return m_Metrics; }
    void SetStatusText(const char*) override {}
    void ShowCursor(bool) override {}
    void SetPixel(int column, int row, uint32_t colorref) override
    {
        ASSERT_TRUE(m_Image.rect().contains(column, row)) << column << ", " << row;
        m_Image.setPixel(column, row, qRgb(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF));
    }
    const QImage& Image() const { return m_Image; }

private:
    ScreenMetrics m_Metrics;
    QImage m_Image;
};

} // namespace

QImage ReferencePicture(const Viewport& viewport, const ScreenMetrics& metrics)
{
    auto fractal = std::make_unique<CFractal>();
    fractal->m_Engine.AddVariable("z", VAL_COMPLEX, CComplex(0.0, 0.0));
    fractal->m_Engine.AddVariable("c", VAL_COMPLEX, CComplex(0.0, 0.0));
    fractal->m_Engine.Compile(g_Settings.Function.c_str());
    fractal->SetType(g_Settings.Type);
    fractal->SetBound(g_Settings.Bound);
    fractal->SetConstant(g_Settings.Constant);
    const GridExtent extent = MeasurePicture(viewport, metrics);
    if (extent.columns <= 0 || extent.rows <= 0)
        return QImage();
    CImageSink sink(metrics, extent);
    RenderPicturePlain(*fractal, viewport, g_Settings.Color, sink);
    return sink.Image();
}

std::string CompareTopLeft(const QImage& expected, const QImage& actual)
{
    const int width = std::min(expected.width(), actual.width());
    const int height = std::min(expected.height(), actual.height());
    if (width <= 0 || height <= 0)
        return "nothing to compare";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb want = expected.pixel(x, y) & 0xFFFFFF;
            const QRgb got = actual.pixel(x, y) & 0xFFFFFF;
            if (want != got)
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + "): expected "
                       + QString::number(want, 16).toStdString() + ", got " + QString::number(got, 16).toStdString();
        }
    return {};
}

void WhenModal(const char* className, std::function<void(QWidget*)> answer)
{
    auto tries = std::make_shared<int>(0);
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, className, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->inherits(className) && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            answer(modal);
            return;
        }
        if (++*tries > 250) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no " << className << " was shown";
            if (modal != nullptr)
                modal->close();
        }
    });
    timer->start();
}
