#include "ViewFixture.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

#include "app/MessageBox.h"
#include "fractal/Fractal.h"
#include "fractal/FractalSettings.h"

void ViewTest::SetUp()
{
    ASSERT_TRUE(m_Dir.isValid());
    m_pProfile = std::make_unique<CQSettingsProfile>(m_Dir.filePath(QStringLiteral("profile.ini")));
    g_Settings = FractalSettings{};
    SetMessageBoxHook([this](const QString& text) { m_MessageBoxes << text; });
}

void ViewTest::TearDown()
{
    m_pView.reset();
    SetMessageBoxHook({});
    g_Settings = FractalSettings{};
    // Every long operation must have given the cursor back.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void ViewTest::MakeView(bool bBeforeLoad)
{
    if (!bBeforeLoad)
        LoadSettings(g_Settings, *m_pProfile);
    m_pView = std::make_unique<CZentavoView>(*m_pProfile);
    m_pView->SetStatusTextHandler([this](const QString& text) { m_StatusTexts << text; });
    if (bBeforeLoad)
        LoadSettings(g_Settings, *m_pProfile);
}

void ViewTest::ShowView(ScreenMetrics metrics, QSize logicalSize)
{
    if (!m_pView)
        MakeView();
    m_pView->SetFixedScreenMetrics(metrics);
    m_pView->resize(logicalSize);
    m_pView->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pView.get()));
    Settle();
    m_StatusTexts.clear();
}

void ViewTest::Settle()
{
    const bool served = QTest::qWaitFor([this] { return !m_pView->m_bDrawPending && !m_pView->m_bZoomPending; });
    ASSERT_TRUE(served) << "the view never repainted";
    QCoreApplication::processEvents();
}

QImage ViewTest::Shown() const
{
    QImage image = m_pView->grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1.0);
    return image;
}

int ViewTest::DrawCount() const
{
    return static_cast<int>(m_StatusTexts.count(QString::fromUtf8(STATUS_DRAWING)));
}

namespace {

class CRecordingSink : public IPixelSink {
public:
    CRecordingSink(const ScreenMetrics& metrics, const GridExtent& extent)
        : m_Metrics(metrics), m_Image(extent.columns, extent.rows, QImage::Format_RGB32)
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
    QImage Image() const { return m_Image; }

private:
    ScreenMetrics m_Metrics;
    QImage m_Image;
};

}  // namespace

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
    if (extent.columns == 0)
        return QImage();
    CRecordingSink sink(metrics, extent);
    RenderPicturePlain(*fractal, viewport, g_Settings.Color, sink);
    return sink.Image();
}

std::string CompareTopLeft(const QImage& expected, const QImage& actual)
{
    if (expected.width() > actual.width() || expected.height() > actual.height())
        return "expected " + std::to_string(expected.width()) + "x" + std::to_string(expected.height())
               + " does not fit into " + std::to_string(actual.width()) + "x" + std::to_string(actual.height());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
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
        if (modal && modal->inherits(className) && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            answer(modal);
            return;
        }
        if (++*tries > 250) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no " << className << " was shown";
            if (modal)
                modal->close();
        }
    });
    timer->start();
}
