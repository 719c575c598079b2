// zentavo-artwork ICONDIR HELPDIR: draws the desktop icons at the sizes of
// the hicolor theme into ICONDIR/<size>/, and renders the user manual's
// pictures into HELPDIR/images/ with the program's own drawing loop.
#include <QDir>
#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "app/Artwork.h"
#include "app/MainFrame.h"
#include "profile/QSettingsProfile.h"
#include "expr/ExpressionEngine.h"
#include "fractal/Fractal.h"
#include "fractal/FractalSettings.h"
#include "colour/BuiltinPalettes.h"
#include "render/FastRenderer.h"
#include "render/PictureRequest.h"
#include "render/Recolour.h"
#include "view/ZentavoView.h"

namespace {

// The picture as the view keeps it: one pixel per grid point, a COLORREF
// shown with its low 24 bits.
class CImageSink : public CColoringRowSink {
public:
    CImageSink(const ColorRule& rule, const PictureGrid& grid)
        : CColoringRowSink(rule, grid.columns)
        , m_Image(std::max(grid.columns, 1), std::max(grid.rows, 1), QImage::Format_RGB32)
    {
        m_Image.fill(Qt::white);
    }
    void TakeColors(int row, const uint32_t* colorrefs, int count) override
    {
        if (row < 0 || row >= m_Image.height())
            return;
        for (int column = 0; column < count && column < m_Image.width(); ++column)
            m_Image.setPixel(column, row, 0xFF000000u | ColorrefToRgb(colorrefs[column]));
    }
    const QImage& Image() const { return m_Image; }

private:
    QImage m_Image;
};

struct Scene {
    const char* file;
    int type;
    double x, y, size, bound;
    CComplex constant;
    const char* function;
    int color;
};

bool Render(const Scene& scene, const QString& folder)
{
    const ScreenMetrics metrics{480, 270};
    CFractal fractal;
    DefineIteratorVariables(fractal.m_Engine);
    FractalSettings settings;
    settings.Type = scene.type;
    settings.Bound = scene.bound;
    settings.Constant = scene.constant;
    settings.Function = scene.function != nullptr ? scene.function : "";
    if (ConfigureFractal(fractal, settings) != ERR_NONE) {
        std::fprintf(stderr, "%s: the formula does not compile\n", scene.file);
        return false;
    }
    const Viewport viewport{scene.x, scene.y, scene.size};
    const PictureRequest request{fractal, viewport, ScreenPictureGrid(viewport, metrics), ColorRule{scene.color}};
    CImageSink sink(request.color, request.grid);
    IRenderObserver unwatched;
    RenderPicture(request, sink, unwatched);
    // The window shows the top left of the grid; so does the manual.
    const QImage picture = sink.Image().copy(0, 0, metrics.width, metrics.height);
    const QString path = QDir(folder).filePath(QString::fromLatin1(scene.file));
    if (!picture.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Each built-in palette on one view, smooth and anti-aliased 2 x 2, as
// zentavo-render --palette NAME --smooth on --density 0.15 --supersample 2
// -x -0.745 -y 0.11 --size 0.03 --screen 240x135 draws it (but for the
// last column and row of the grid, which the manual leaves out as above).
bool RenderPalettes(const QString& folder)
{
    const ScreenMetrics metrics{240, 135};
    constexpr int FACTOR = 2;
    CFractal fractal;
    DefineIteratorVariables(fractal.m_Engine);
    FractalSettings settings;
    settings.Bound = 2.0;
    ConfigureFractal(fractal, settings);
    const Viewport viewport{-0.745, 0.11, 0.03};
    PictureRequest request{fractal, viewport,
        ScreenPictureGrid(viewport, ScreenMetrics{metrics.width * FACTOR, metrics.height * FACTOR}), ColorRule{}};
    request.options.smooth = true;
    PictureSamples samples;
    CSampleSink keep(samples, request.grid.columns, request.grid.rows);
    IRenderObserver unwatched;
    RenderPicture(request, keep, unwatched);
    const int columns = SupersampledSide(samples.columns, FACTOR);
    const int rows = SupersampledSide(samples.rows, FACTOR);
    std::vector<uint32_t> pixels(static_cast<std::size_t>(columns) * rows);
    for (const Palette& palette : BuiltinPalettes()) {
        auto rule = std::make_shared<PaletteRule>(PaletteRule{palette});
        rule->smooth = true;
        rule->density = 0.15;
        ColourSamples(ColorRule{0, rule}, samples, FACTOR, pixels.data());
        QImage picture(metrics.width, metrics.height, QImage::Format_RGB32);
        for (int r = 0; r < metrics.height && r < rows; ++r)
            for (int k = 0; k < metrics.width && k < columns; ++k)
                picture.setPixel(k, r, 0xFF000000u | ColorrefToRgb(pixels[static_cast<std::size_t>(r) * columns + k]));
        const QString path = QDir(folder).filePath(QStringLiteral("palette-%1.png").arg(QString::fromStdString(palette.Name())));
        if (!picture.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    return true;
}

bool WriteIcons(const QString& folder)
{
    for (int side : {16, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QDir(folder).filePath(QString::number(side));
        if (!QDir().mkpath(dir))
            return false;
        if (!DrawAppIcon(side).save(QDir(dir).filePath(QStringLiteral("zentavo.png")), "PNG"))
            return false;
        if (!DrawDocumentIcon(side).save(QDir(dir).filePath(QStringLiteral("application-x-zentavo-document.png")), "PNG"))
            return false;
    }
    return true;
}

// The window as it looks after Draw with the default settings, on a fresh
// profile of its own.
bool WriteWindow(const QString& folder)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return false;
    CQSettingsProfile profile(dir.filePath(QStringLiteral("profile.ini")));
    CMainFrame frame(profile, ScreenMetrics{600, 340});
    if (!frame.OnCreate())
        return false;
    frame.SetDocumentTitle(QStringLiteral("Untitled"));
    frame.showNormal();
    if (!QTest::qWaitForWindowExposed(&frame))
        return false;
    frame.resize(600, 420);
    QCoreApplication::processEvents();
    frame.GetView()->OnFractalDraw();
    if (!QTest::qWaitFor([&frame] { return !frame.GetView()->m_bDrawPending; }))
        return false;
    QCoreApplication::processEvents();
    return frame.grab().toImage().save(QDir(folder).filePath(QStringLiteral("window.png")), "PNG");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (argc != 3) {
        std::fprintf(stderr, "usage: zentavo-artwork ICONDIR HELPDIR\n");
        return 2;
    }
    if (!WriteIcons(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write the icons\n");
        return 1;
    }
    const QString images = QDir(QString::fromLocal8Bit(argv[2])).filePath(QStringLiteral("images"));
    QDir().mkpath(images);
    const Scene scenes[] = {
        // The default settings: what Draw shows at first.
        {"mandelbrot.png", 0, 0.0, 0.0, 2.0, 2.0, CComplex(0.0, 0.0), nullptr, 0x1F0000},
        // A few Zoom In clicks into the valley between the two largest parts.
        {"zoomed.png", 0, -0.745, 0.11, 0.03, 2.0, CComplex(0.0, 0.0), nullptr, 0x1F0000},
        {"julia.png", 1, 0.0, 0.0, 1.6, 2.0, CComplex(-0.7, 0.27015), nullptr, 0x1F0000},
        {"generic.png", 2, 0.0, 0.0, 1.5, 2.0, CComplex(0.0, 0.0), "z = z * z * z + c", 0x1F0000},
        {"julia-generic.png", 3, 0.0, 0.0, 1.5, 2.0, CComplex(0.4, 0.1), "z = z * z * z + c", 0x1F0000},
        {"color.png", 0, 0.0, 0.0, 2.0, 2.0, CComplex(0.0, 0.0), nullptr, 0x0A0F14},
    };
    for (const Scene& scene : scenes)
        if (!Render(scene, images))
            return 1;
    if (!RenderPalettes(images))
        return 1;
    if (!WriteWindow(images)) {
        std::fprintf(stderr, "cannot picture the window\n");
        return 1;
    }
    return 0;
}
