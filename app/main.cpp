// The zentavo executable: the desktop fractal explorer.
#include <QApplication>
#include <QStringList>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <new>
#include <optional>

#include "app/Artwork.h"
#include "app/ZentavoApp.h"

#include "ZentavoVersion.h"

namespace {

// Prints what --help or --version asks for; false when neither is asked.
bool PrintInformation(const AppOptions& options)
{
    if (options.bHelp) {
        std::fputs(qPrintable(AppUsageText()), stdout);
        return true;
    }
    if (options.bVersion) {
        std::puts("Zentavo Version " ZENTAVO_VERSION);
        return true;
    }
    return false;
}

// Qt's own options, which QApplication takes out of the command line: with
// one dash or two, and the value after them.
bool IsQtOption(const QString& arg)
{
    static const QStringList names = {
        QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"), QStringLiteral("qmljsdebugger"), QStringLiteral("qwindowgeometry"),
        QStringLiteral("qwindowicon"), QStringLiteral("qwindowtitle"), QStringLiteral("reverse"),
        QStringLiteral("session"), QStringLiteral("display"), QStringLiteral("geometry"), QStringLiteral("name"),
        QStringLiteral("title"), QStringLiteral("icon"), QStringLiteral("visual"), QStringLiteral("style"),
        QStringLiteral("stylesheet"), QStringLiteral("widgetcount"), QStringLiteral("dialogs"),
        QStringLiteral("fontengine"), QStringLiteral("darkmode"), QStringLiteral("nograb"), QStringLiteral("dograb"),
        QStringLiteral("sync"), QStringLiteral("testability"), QStringLiteral("graphicssystem"),
    };
    if (!arg.startsWith(QLatin1Char('-')))
        return false;
    QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
    name = name.left(name.indexOf(QLatin1Char('=')));
    return names.contains(name);
}

// --help, --version and a wrong command line are answered before any window
// system is asked for, so that they work without a display: Qt ends the
// program without a word of ours when it finds none. A command line with
// one of Qt's own options parses only once Qt has taken them out, and is
// left to the full start. Returns the exit code, or nothing to go on.
std::optional<int> AnswerWithoutDisplay(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    AppOptions options;
    QString error;
    if (!ParseAppArguments(args, &options, &error)) {
        if (std::any_of(args.begin() + 1, args.end(), IsQtOption))
            return std::nullopt;
        std::fprintf(stderr, "zentavo: %s\n", qPrintable(error));
        return 2;
    }
    if (PrintInformation(options))
        return 0;
    return std::nullopt;
}

int Run(int argc, char** argv)
{
    if (const std::optional<int> code = AnswerWithoutDisplay(argc, argv))
        return *code;

    QApplication application(argc, argv);
    // Qt has just set the locale from the environment; the texts of numbers
    // in the profile, in constants and in file names must not follow it.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Zentavo"));
    QApplication::setApplicationVersion(QStringLiteral(ZENTAVO_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("zentavo"));
    QApplication::setWindowIcon(AppIcon());

    AppOptions options;
    QString error;
    if (!ParseAppArguments(QApplication::arguments(), &options, &error)) {
        std::fprintf(stderr, "zentavo: %s\n", qPrintable(error));
        return 2;
    }
    if (PrintInformation(options))
        return 0;

    CZentavoApp theApp;
    if (!theApp.InitInstance(options))
        return 1;
    return application.exec();
}

} // namespace

int main(int argc, char** argv)
{
    // Memory can run out anywhere, in Qt's start as in the program's own
    // steps (a profile read, the first picture): told in a line, never an
    // abort without a word.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("zentavo: not enough memory\n", stderr);
        return 1;
    }
}
