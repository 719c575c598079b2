// Helpers of the renderer tests: running zentavo-render as a child process
// with a profile folder of its own, and the picture the core draws for the
// same settings.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "fractal/FractalSettings.h"
#include "render/Renderer.h"

struct ChildRun {
    bool bFinished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// An environment whose profile lives in `home` (XDG_CONFIG_HOME and HOME),
// so that no test ever reads or writes the real user's profile.
QProcessEnvironment IsolatedEnvironment(const QString& home);

// Where the child's standard output goes: a pipe the test reads, a file
// (such as /dev/full), or nowhere at all (the descriptor closed).
struct ChildStdout {
    enum Kind { Pipe, File, Closed } kind = Pipe;
    QString file;
};

// Runs the real executable in `workDir`.
ChildRun RunRender(const QStringList& args, const QString& workDir, const QProcessEnvironment& env,
                   const ChildStdout& stdoutTo = {});

struct RawRun {
    int status = -1;
    std::string out;
    std::string err;
};

// zentavo-render with arguments as bytes, which a QProcess cannot pass, run
// in `dir`, which is also its HOME and XDG_CONFIG_HOME.
RawRun RunRaw(const std::vector<std::string>& args, const std::string& dir);

// The default settings, as a first start loads them.
FractalSettings DefaultSettings();

// The picture the core renderer draws for these settings on that screen,
// as 0xffRRGGBB pixels: what the window would show.
QImage CorePicture(const FractalSettings& settings, const ScreenMetrics& screen);

// The escape counts the core's plain loop finds for these settings on
// that screen, row by row.
std::vector<std::vector<int>> CoreCounts(const FractalSettings& settings, const ScreenMetrics& screen);

// "" when equal, otherwise where and how they differ.
std::string CompareImages(const QImage& actual, const QImage& expected);

// The lines of a text, empty ones dropped.
QStringList Lines(const QString& text);

// Names of the files in a folder (no . and ..).
QStringList FilesIn(const QString& folder);

// A home of the test's own, with a folder the program runs in and one for
// the pictures it writes.
class RenderHomeTest : public ::testing::Test {
protected:
    void SetUp() override;

    QString Out(const QString& name = QString()) const { return m_Home.path() + QStringLiteral("/out/") + name; }
    ChildRun Render(const QStringList& args) { return RunRender(args, m_Home.path() + QStringLiteral("/work"), m_Env); }

    QTemporaryDir m_Home;
    QProcessEnvironment m_Env;
};
