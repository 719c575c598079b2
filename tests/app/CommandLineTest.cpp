// The program's answers on the command line that need no window: run as
// the user runs it, with no display to connect to.
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "app/ZentavoApp.h"

namespace {

struct ProgramRun {
    int exitCode = -1;
    bool crashed = true;
    QString out;
};

ProgramRun RunWithoutDisplay(const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ZENTAVO_APP_PATH), args);
    ProgramRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    return run;
}

TEST(CommandLineTest, HelpAndVersionNeedNoDisplay)
{
    const struct {
        const char* arg;
        QString expected;
    } rows[] = {
        {"--help", AppUsageText()},
        {"-h", AppUsageText()},
        {"--version", QStringLiteral("Zentavo Version 1.0\n")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.arg);
        const ProgramRun run = RunWithoutDisplay({QString::fromLatin1(row.arg)});
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out.toStdString(), row.expected.toStdString());
    }
    // The window itself does need one: the runs above had none.
    const ProgramRun window = RunWithoutDisplay({});
    EXPECT_TRUE(window.crashed || window.exitCode != 0);
}

} // namespace
