// zentavo-render: one fractal picture from the command line, as a BMP file or a PNG image.
#include <QCoreApplication>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <iostream>
#include <new>

#include <fcntl.h>
#include <unistd.h>

#include "cli/ArgumentBytes.h"
#include "cli/RenderCli.h"

namespace {

// A standard descriptor the caller closed would be handed to the next file
// opened, and the path would then be printed into the picture. Hold its
// place with /dev/null opened for reading only, so writes to it still fail
// and the missing output is reported.
void HoldClosedStandardDescriptors()
{
#ifndef _WIN32
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int held = open("/dev/null", O_RDONLY);
        if (held >= 0 && held != fd) {
            dup2(held, fd);
            close(held);
        }
    }
#endif
}

int Run(int argc, char* argv[])
{
#ifndef _WIN32
    // The arguments as the bytes they are: Qt's own list decodes them, and
    // a path that is not UTF-8 would name another file.
    const QStringList arguments = ArgumentList(argc, argv);
#endif
    // No event loop runs here, and GLib's, which Qt would otherwise make,
    // aborts when its allocator finds no memory: Qt's own one says so.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    // Qt has taken the user's locale from the environment; numbers must be
    // read and written the same under every locale.
    std::setlocale(LC_NUMERIC, "C");

    CliEnvironment env;
    env.bErrIsTerminal = isatty(STDERR_FILENO) != 0;
#ifdef _WIN32
    const QStringList arguments = QCoreApplication::arguments();
#endif
    return RunCli(arguments, std::cout, std::cerr, env);
}

} // namespace

int main(int argc, char* argv[])
{
    HoldClosedStandardDescriptors();
    // Memory can run out anywhere, in Qt's start as in the program's own
    // steps: told in a line, never an abort without a word.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("zentavo-render: not enough memory\n", stderr);
        return 1;
    }
}
