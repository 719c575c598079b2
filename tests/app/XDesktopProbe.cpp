// Run by the window's X server test on the server it started, as another
// program on the same desktop: what the user sees and what the clipboard
// holds, read as any program reads them. One of
//   grab X Y WIDTH HEIGHT FILE  the screen's pixels there, as a PNG image
//   clipboard                   the clipboard's text, on the standard output
//   offer FILE                  the file's text on the clipboard, "ready" on
//                               the standard output once it is there, held
//                               until the standard input ends
// Exit 0 when done, 1 when the screen or the clipboard could not be read,
// 2 for a wrong command line.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QTest>

#include <cstdio>
#include <unistd.h>

namespace {

int Grab(const QStringList& args)
{
    bool ok[4] = {};
    const int x = args[0].toInt(&ok[0]);
    const int y = args[1].toInt(&ok[1]);
    const int width = args[2].toInt(&ok[2]);
    const int height = args[3].toInt(&ok[3]);
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3])
        return 2;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 1;
    const QPixmap grabbed = screen->grabWindow(0, x, y, width, height);
    return !grabbed.isNull() && grabbed.save(args[4], "PNG") ? 0 : 1;
}

int PrintClipboard()
{
    const QByteArray text = QGuiApplication::clipboard()->text().toUtf8();
    return std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout)
                   == static_cast<std::size_t>(text.size())
               ? 0
               : 1;
}

int Offer(QApplication& app, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QString::fromUtf8(file.readAll()));
    // The server must know the owner before another program asks it.
    if (!QTest::qWaitFor([clipboard] { return clipboard->ownsClipboard(); }, 10000))
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app] {
        char buffer[256];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    if (args.size() == 6 && args[0] == QLatin1String("grab"))
        return Grab(args.mid(1));
    if (args.size() == 1 && args[0] == QLatin1String("clipboard"))
        return PrintClipboard();
    if (args.size() == 2 && args[0] == QLatin1String("offer"))
        return Offer(app, args[1]);
    return 2;
}
