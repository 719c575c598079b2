/*
 * Renders the current g_Settings into a QImage, finds the first pixel in which two images differ,
 * and answers modal widgets from a timer. For the reference picture the renderer hands rows of
 * colours to a recording sink, whose image is then copied out. Both comparisons settle the sizes
 * first and share one pixel loop, where an empty text means equal. WhenModal has to be called
 * before the widget blocks, because its timer fires inside that widget's event loop.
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

class CRecordingSink : public CColoringRowSink {
public:
    CRecordingSink(const ColorRule& rule, const PictureGrid& grid)
        : CColoringRowSink(rule, grid.columns), m_Image(grid.columns, grid.rows, QImage::Format_RGB32)
    {
        // A new QImage has undefined contents; filled, a row that never arrives is plainly white.
        m_Image.fill(Qt::white);
    }
    void TakeColors(int row, const uint32_t* colorrefs, int count) override
    {
        // A failed ASSERT returns from this method only, so the rendering goes on and the test is
        // marked as failed.
        ASSERT_EQ(count, m_Image.width());
        for (int column = 0; column < count; ++column) {
            ASSERT_TRUE(m_Image.rect().contains(column, row)) << column << ", " << row;
            const uint32_t colorref = colorrefs[column];
            // The colour has red in its lowest byte, the reverse of QRgb: 0x123456 becomes red
            // 0x56, green 0x34 and blue 0x12.
            m_Image.setPixel(column, row, qRgb(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF));
        }
    }
    const QImage& Image() const { return m_Image; }

private:
    QImage m_Image;
};

std::string ComparePixels(const QImage& expected, const QImage& actual, int width, int height)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The mask drops the top byte, so a difference in alpha does not count.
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
    // The settings are read at the time of the call, so a test must set g_Settings first.
    ConfigureFractal(*fractal, g_Settings);
    const PictureRequest request{*fractal, viewport, ScreenPictureGrid(viewport, metrics), ColorRule{g_Settings.Color}};
    if (request.grid.columns <= 0 || request.grid.rows <= 0)
        return QImage();
    CRecordingSink sink(request.color, request.grid);
    IRenderObserver unwatched;
    RenderPicturePlain(request, sink, unwatched);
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
    if (width <= 0 || height <= 0)
        return "nothing to compare";
    return ComparePixels(expected, actual, width, height);
}

void WhenModal(const char* className, std::function<void(QWidget*)> answer)
{
    // The count is shared with the lambda, which runs long after this function has returned. The
    // class name is kept as a bare pointer and must live as long, as a literal does.
    auto tries = std::make_shared<int>(0);
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, className, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->inherits(className) && modal->isVisible()) {
            // Stopped before the answer runs, because an answer that enters an event loop would
            // otherwise be called again.
            timer->stop();
            timer->deleteLater();
            answer(modal);
            return;
        }
        // 250 tries at 20 ms are about five seconds.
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
