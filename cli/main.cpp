// zentavo-render: one fractal picture from the command line, as a BMP file.
#include <QCoreApplication>

#include <clocale>
#include <iostream>

#include <unistd.h>

#include "cli/RenderCli.h"

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Qt has taken the user's locale from the environment; numbers must be
    // read and written the same under every locale.
    std::setlocale(LC_NUMERIC, "C");

    CliEnvironment env;
    env.bErrIsTerminal = isatty(STDERR_FILENO) != 0;
    return RunCli(QCoreApplication::arguments(), std::cout, std::cerr, env);
}
