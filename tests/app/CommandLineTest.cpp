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
    QString err;
};

// Without a display, or on `platform` when one is named.
ProgramRun RunWithoutDisplay(const QStringList& args, const char* platform = nullptr)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    if (platform != nullptr)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(platform));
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
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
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

// A wrong command line is read before any window system is asked for: the
// same message and exit code with a display and without one.
TEST(CommandLineTest, AWrongCommandLineIsToldWithoutADisplay)
{
    const QStringList rows[] = {
        {QStringLiteral("--bogus")},
        {QStringLiteral("--screen"), QStringLiteral("0x0")},
        {QStringLiteral("--screen=5x")},
        {QStringLiteral("--screen")},
        {QStringLiteral("one.ztv"), QStringLiteral("two.ztv")},
    };
    for (const QStringList& args : rows) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        AppOptions options;
        QString error;
        ASSERT_FALSE(ParseAppArguments(QStringList{QStringLiteral("zentavo")} + args, &options, &error));
        const QString expected = QStringLiteral("zentavo: ") + error + QLatin1Char('\n');
        for (const char* platform : {static_cast<const char*>(nullptr), "offscreen"}) {
            SCOPED_TRACE(platform == nullptr ? "no display" : platform);
            const ProgramRun run = RunWithoutDisplay(args, platform);
            EXPECT_FALSE(run.crashed);
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_EQ(run.err.toStdString(), expected.toStdString());
            EXPECT_TRUE(run.out.isEmpty());
        }
    }
}

// Qt's own options are Qt's: the rest of such a command line is judged once
// Qt has taken them out.
TEST(CommandLineTest, QtsOwnOptionsAreLeftToQt)
{
    const ProgramRun run = RunWithoutDisplay({QStringLiteral("-reverse"), QStringLiteral("--bogus")}, "offscreen");
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.endsWith(QStringLiteral("zentavo: unknown option \"--bogus\" (see --help)\n")))
        << run.err.toStdString();
    const ProgramRun version = RunWithoutDisplay({QStringLiteral("-reverse"), QStringLiteral("--version")}, "offscreen");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.toStdString(), "Zentavo Version 1.0\n");
}

} // namespace
