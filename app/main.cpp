// The zentavo executable: the desktop fractal explorer.
#include <QApplication>
#include <QStringList>

#include <clocale>
#include <cstdio>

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

// --help and --version answer before any window system is asked for, so
// that they work without a display. A command line that only parses once
// Qt has taken its own options out is left to the full start.
bool AnswerWithoutDisplay(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    AppOptions options;
    QString error;
    return ParseAppArguments(args, &options, &error) && PrintInformation(options);
}

} // namespace

int main(int argc, char** argv)
{
    if (AnswerWithoutDisplay(argc, argv))
        return 0;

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
