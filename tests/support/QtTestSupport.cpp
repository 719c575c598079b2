/*
 * Draws a reference picture through a sink that paints into a QImage, compares pictures pixel by
 * pixel, and answers modal widgets from a timer. ReferencePicture reads g_Settings when it is
 * called, so a test sets the kind, formula and colour it expects beforehand. Both comparisons end
 * in ComparePixels, which reports the first difference as text, and an empty text means equal.
 */
#include "tests/support/QtTestSupport.h"

#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "expr/ExpressionEngine.h"
#include "fractal/Fractal.h"
#include "fractal/FractalSettings.h"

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
        // A fatal assertion leaves just this call: the stray pixel is reported and skipped, and
        // the renderer carries on.
        ASSERT_TRUE(m_Image.rect().contains(column, row)) << column << ", " << row;
        // The low byte is red and the third byte blue: 0x123456 becomes red 0x56, green 0x34, blue
        // 0x12. Bits above the low 24 are dropped.
        m_Image.setPixel(column, row, qRgb(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF));
    }
    const QImage& Image() const { return m_Image; }

private:
    ScreenMetrics m_Metrics;
    QImage m_Image;
};

// Goes row by row from the top left. The caller makes sure that both images hold at least width x
// height pixels.
std::string ComparePixels(const QImage& expected, const QImage& actual, int width, int height)
{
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

} // namespace

QImage ReferencePicture(const Viewport& viewport, const ScreenMetrics& metrics)
{
    // On the heap: a CFractal with its engine is large for a test's stack.
    auto fractal = std::make_unique<CFractal>();
    DefineIteratorVariables(fractal->m_Engine);
    ConfigureFractal(*fractal, g_Settings);
    const GridExtent extent = MeasurePicture(viewport, metrics);
    if (extent.columns <= 0 || extent.rows <= 0)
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
    return ComparePixels(expected, actual, expected.width(), expected.height());
}

std::string CompareOverlap(const QImage& expected, const QImage& actual)
{
    const int width = std::min(expected.width(), actual.width());
    const int height = std::min(expected.height(), actual.height());
    // With no common area the loops would compare nothing and report a match, so this is told as a
    // difference.
    if (width <= 0 || height <= 0)
        return "nothing to compare";
    return ComparePixels(expected, actual, width, height);
}

// Returns at once, so call it before opening the widget: the timer then fires inside that widget's
// own event loop. The className pointer itself is kept, so the text must outlive the wait; a
// literal does.
void WhenModal(const char* className, std::function<void(QWidget*)> answer)
{
    auto tries = std::make_shared<int>(0);
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, className, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->inherits(className) && modal->isVisible()) {
            // Stopped before the answer runs, since an answer that enters another event loop would
            // otherwise be called again by the next tick.
            timer->stop();
            timer->deleteLater();
            answer(modal);
            return;
        }
        // The 251st miss at 20 ms a tick gives up, after about five seconds.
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
