/*
 * Runs a private Xvfb server for one test and ends it with the object. The constructor looks for a
 * free display number and fills m_strDisplay once the server's socket exists; if that fails, the
 * text stays empty. ProgramEnvironment passes this display on, so a test has to look at Display()
 * before it starts programs with it.
 */
#include "tests/support/VirtualDisplay.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

CVirtualDisplay::CVirtualDisplay(QSize screen)
{
    const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (server.isEmpty())
        return;
    // The process id spreads tests that run side by side over the starting numbers 90 to 139: id
    // 1234 begins at 124.
    for (int number = 90 + static_cast<int>(QCoreApplication::applicationPid() % 50); number < 250; ++number) {
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        if (QFile::exists(socket) || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            continue;
        m_Server.setProgram(server);
        m_Server.setArguments({QStringLiteral(":%1").arg(number), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                               QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height())});
        m_Server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_Server.start();
        if (!m_Server.waitForStarted(10000))
            return;
        // Xvfb exits when another server has taken the number meanwhile, so its end also stops the
        // wait, and the next number is tried.
        const bool up =
            QTest::qWaitFor([&] { return QFile::exists(socket) || m_Server.state() == QProcess::NotRunning; }, 30000);
        if (up && m_Server.state() == QProcess::Running) {
            m_strDisplay = QStringLiteral(":%1").arg(number);
            return;
        }
        m_Server.waitForFinished(1000);
    }
}

CVirtualDisplay::~CVirtualDisplay()
{
    if (m_Server.state() != QProcess::NotRunning) {
        m_Server.terminate();
        // A server that ignores the polite request for ten seconds is killed, so that it does not
        // outlive the test.
        if (!m_Server.waitForFinished(10000))
            m_Server.kill();
        m_Server.waitForFinished(10000);
    }
}

bool CVirtualDisplay::HasServer() const
{
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
}

QProcessEnvironment CVirtualDisplay::ProgramEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_strDisplay);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    return env;
}
