// The zentavo executable: the desktop fractal explorer.
#include <QApplication>

#include <clocale>
#include <cstdio>

#include "app/Artwork.h"
#include "app/ZentavoApp.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Qt has just set the locale from the environment; the texts of numbers
    // in the profile, in constants and in file names must not follow it.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Zentavo"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    QGuiApplication::setDesktopFileName(QStringLiteral("zentavo"));
    QApplication::setWindowIcon(AppIcon());

    AppOptions options;
    QString error;
    if (!ParseAppArguments(QApplication::arguments(), &options, &error)) {
        std::fprintf(stderr, "zentavo: %s\n", qPrintable(error));
        return 2;
    }
    if (options.bHelp) {
        std::fputs(qPrintable(AppUsageText()), stdout);
        return 0;
    }
    if (options.bVersion) {
        std::puts("Zentavo Version 1.0");
        return 0;
    }

    CZentavoApp theApp;
    if (!theApp.InitInstance(options))
        return 1;
    return application.exec();
}
