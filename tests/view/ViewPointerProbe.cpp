// Run by the scaled-screen test on an X server of its own, with
// QT_SCALE_FACTOR=2: shows a view on 1024 x 740 device pixels at centre
// 0 + 0i, size 2, and has xdotool (the program named by the first argument)
// move the pointer to each device pixel of the view named after it, as
// "x,y", and turn the wheel forward there once; then, from the start again,
// click there with Zoom In armed. After each notch and click it prints
// the viewport's centre and size as the bits of their doubles, three
// hexadecimal numbers on a line, and goes back to the start; "none" when
// no notch arrived.
#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fractal/FractalSettings.h"
#include "profile/QSettingsProfile.h"
#include "view/ZentavoView.h"

namespace {

bool Run(const QString& xdotool, const QStringList& arguments)
{
    return QProcess::execute(xdotool, arguments) == 0;
}

bool Settled(CZentavoView& view)
{
    return QTest::qWaitFor([&] { return !view.m_bDrawPending && !view.m_bZoomPending; }, 30000);
}

unsigned long long Bits(double value)
{
    return std::bit_cast<std::uint64_t>(value);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString xdotool = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir dir;
    CQSettingsProfile profile(dir.filePath(QStringLiteral("profile.ini")));
    LoadSettings(g_Settings, profile);
    CZentavoView view(profile);
    view.SetFixedScreenMetrics(ScreenMetrics{1024, 740});
    view.resize(513, 371);
    view.move(0, 0);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view, 30000))
        return 3;
    const QString window = QString::number(view.winId());
    for (int i = 2; i < argc; ++i) {
        const QStringList at = QString::fromLatin1(argv[i]).split(QLatin1Char(','));
        if (at.size() != 2)
            return 2;
        // A wheel notch forward there, then a Zoom In click there.
        for (const char* button : {"4", "1"}) {
            view.OnFractalDraw();
            if (!Settled(view))
                return 4;
            const Viewport start = view.m_Viewport;
            // The pointer's pane tells that the view has seen the pointer
            // there; it starts away from the pixel.
            if (!Run(xdotool, {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"),
                               window, QStringLiteral("600"), QStringLiteral("400")}))
                return 5;
            QCoreApplication::processEvents();
            const QString before = view.PointerText();
            if (!Run(xdotool, {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"),
                               window, at[0], at[1]}))
                return 5;
            if (!QTest::qWaitFor([&] { return view.PointerText() != before && !view.PointerText().isEmpty(); },
                                 10000))
                return 6;
            if (std::strcmp(button, "1") == 0)
                view.OnFractalZoomin();
            if (!Run(xdotool, {QStringLiteral("click"), QString::fromLatin1(button)}))
                return 5;
            if (!QTest::qWaitFor([&] { return !SameViewport(view.m_Viewport, start); }, 10000)) {
                std::puts("none");
                continue;
            }
            if (!Settled(view))
                return 4;
            std::printf("%016llx %016llx %016llx\n", Bits(view.m_XPos), Bits(view.m_YPos), Bits(view.m_Size));
            std::fflush(stdout);
        }
    }
    return 0;
}
