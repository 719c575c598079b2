/*
 * Runs the renderer program as a child process and computes the same kind of picture in-process,
 * so that tests can compare the two. RunRender goes through QProcess with text arguments, while
 * RunRaw forks and execs by hand so that arguments and output stay plain bytes. CorePicture and
 * CoreCounts build a fractal from the settings and pass it through RenderPicturePlain into a sink
 * that stores what it is given. CompareImages then puts any difference into words, and the
 * fixture's SetUp prepares the folders and environment that children run in.
 */
#include "CliTestSupport.h"

#include <QDir>
#include <QProcess>

#include <algorithm>
#include <memory>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "cli/ReadOnlyProfile.h"
#include "fractal/Fractal.h"

// Starts from the environment of the test process and changes only what decides where settings are
// found and which locale applies.
QProcessEnvironment IsolatedEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    // LC_ALL and LC_NUMERIC take precedence over LANG, so either one left in place would defeat
    // the C.UTF-8 set below.
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_NUMERIC"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    return env;
}

// A child that does not start within 30 seconds gives back a default ChildRun. One that crashes or
// is still running after 240 seconds has bFinished false, so check that before trusting exitCode.
ChildRun RunRender(const QStringList& args, const QString& workDir, const QProcessEnvironment& env,
                   const ChildStdout& stdoutTo)
{
    QProcess process;
    process.setProgram(QStringLiteral(ZENTAVO_RENDER_PATH));
    process.setArguments(args);
    process.setWorkingDirectory(workDir);
    process.setProcessEnvironment(env);
    // With File or Closed nothing reaches the pipe, so run.out stays empty. Closing happens in the
    // child just before the program is executed and leaves the test's own output alone.
    if (stdoutTo.kind == ChildStdout::File)
        process.setStandardOutputFile(stdoutTo.file);
    else if (stdoutTo.kind == ChildStdout::Closed)
        process.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
    process.start();
    ChildRun run;
    if (!process.waitForStarted(30000))
        return run;
    run.bFinished = process.waitForFinished(240000) && process.exitStatus() == QProcess::NormalExit;
    if (!run.bFinished)
        process.kill();
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

namespace {

// Reads until end of file or an error. The length is passed to append, so zero bytes are kept too.
std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

}  // namespace

// Status is the child's exit code, or -1 if a signal ended it. The child itself uses 126 when it
// cannot enter dir and 127 when the program cannot be executed.
RawRun RunRaw(const std::vector<std::string>& args, const std::string& dir)
{
    int out[2];
    int err[2];
    RawRun run;
    if (::pipe(out) != 0 || ::pipe(err) != 0)
        return run;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::close(out[0]);
        ::close(err[0]);
        if (::chdir(dir.c_str()) != 0)
            ::_exit(126);
        std::vector<char*> argv;
        std::string program = ZENTAVO_RENDER_PATH;
        argv.push_back(program.data());
        // execv wants writable char pointers, so the arguments are copied. All copies exist before
        // the first pointer is taken, since growing the vector later could move them.
        std::vector<std::string> copies = args;
        for (std::string& arg : copies)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        ::setenv("HOME", dir.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    run.out = ReadAll(out[0]);
    run.err = ReadAll(err[0]);
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Goes through LoadSettings with a profile made from a null pointer, rather than repeating default
// values here.
FractalSettings DefaultSettings()
{
    FractalSettings settings;
    CReadOnlyProfile none(nullptr);
    LoadSettings(settings, none);
    return settings;
}

namespace {

// Keeps every pixel the loop sets, growing with it, so that the picture's
// size is whatever the loop drew.
class CImageSink : public CColoringRowSink {
public:
    // The column count only goes to the base class; the width of the image comes from the rows
    // received.
    CImageSink(const ColorRule& rule, int columns) : CColoringRowSink(rule, columns) {}
    void TakeColors(int row, const uint32_t* colorrefs, int count) override
    {
        if (static_cast<size_t>(row) >= m_Rows.size())
            m_Rows.resize(static_cast<size_t>(row) + 1);
        std::vector<QRgb>& line = m_Rows[static_cast<size_t>(row)];
        for (int column = 0; column < count; ++column) {
            if (static_cast<size_t>(column) >= line.size())
                line.resize(static_cast<size_t>(column) + 1, qRgb(0, 0, 0));
            // COLORREF 0x00BBGGRR; what lies above the low 24 bits is not shown.
            const uint32_t colorref = colorrefs[column];
            // Red is in the lowest byte, the reverse of QRgb: 0x00ff8000 gives red 0, green 0x80,
            // blue 0xff.
            line[static_cast<size_t>(column)] = qRgb(colorref & 0xff, (colorref >> 8) & 0xff, (colorref >> 16) & 0xff);
        }
    }

    QImage Image() const
    {
        // Rows may differ in length, and skipped rows are empty. The longest sets the width, and
        // whatever was not drawn stays black.
        size_t width = 0;
        for (const auto& line : m_Rows)
            width = std::max(width, line.size());
        QImage image(static_cast<int>(width), static_cast<int>(m_Rows.size()), QImage::Format_RGB32);
        image.fill(Qt::black);
        for (size_t y = 0; y < m_Rows.size(); ++y)
            for (size_t x = 0; x < m_Rows[y].size(); ++x)
                image.setPixel(static_cast<int>(x), static_cast<int>(y), m_Rows[y][x]);
        return image;
    }

private:
    std::vector<std::vector<QRgb>> m_Rows;
};

} // namespace

// The expected picture for these settings, rendered without a child process or an image file in
// between.
QImage CorePicture(const FractalSettings& settings, const ScreenMetrics& screen)
{
    auto fractal = std::make_unique<CFractal>();
    DefineIteratorVariables(fractal->m_Engine);
    ConfigureFractal(*fractal, settings);
    const Viewport viewport{settings.XPos, settings.YPos, settings.Size};
    const PictureRequest request{*fractal, viewport, ScreenPictureGrid(viewport, screen), ColorRule{settings.Color}};
    CImageSink sink(request.color, request.grid.columns);
    IRenderObserver unwatched;
    RenderPicturePlain(request, sink, unwatched);
    return sink.Image();
}

namespace {

class CCountSink : public IRowSink {
public:
    void TakeRow(int row, const int* counts, int columns) override
    {
        if (static_cast<size_t>(row) >= m_Rows.size())
            m_Rows.resize(static_cast<size_t>(row) + 1);
        // Copies the whole row, so a row delivered twice keeps only its later counts.
        m_Rows[static_cast<size_t>(row)].assign(counts, counts + columns);
    }

    std::vector<std::vector<int>> m_Rows;
};

} // namespace

// Same setup as CorePicture, but keeps the iteration loop's numbers before any color is applied,
// indexed as [row][column].
std::vector<std::vector<int>> CoreCounts(const FractalSettings& settings, const ScreenMetrics& screen)
{
    auto fractal = std::make_unique<CFractal>();
    DefineIteratorVariables(fractal->m_Engine);
    ConfigureFractal(*fractal, settings);
    const Viewport viewport{settings.XPos, settings.YPos, settings.Size};
    const PictureRequest request{*fractal, viewport, ScreenPictureGrid(viewport, screen), ColorRule{settings.Color}};
    CCountSink sink;
    IRenderObserver unwatched;
    RenderPicturePlain(request, sink, unwatched);
    return sink.m_Rows;
}

// An empty string means equal. Sizes are compared first, so the pixel loop can use one image's
// bounds for both.
std::string CompareImages(const QImage& actual, const QImage& expected)
{
    if (actual.isNull())
        return "the picture could not be read";
    if (actual.size() != expected.size()) {
        return "size " + std::to_string(actual.width()) + "x" + std::to_string(actual.height()) + ", expected "
             + std::to_string(expected.width()) + "x" + std::to_string(expected.height());
    }
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    const QImage e = expected.convertToFormat(QImage::Format_RGB32);
    long long differing = 0;
    std::string first;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // The mask drops the alpha byte, so only red, green and blue count.
            const QRgb pa = a.pixel(x, y) & 0xffffff;
            const QRgb pe = e.pixel(x, y) & 0xffffff;
            // The increment runs only for differing pixels, and its old value is 0 just once, so
            // first keeps the topmost, leftmost difference.
            if (pa != pe && differing++ == 0) {
                first = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is "
                      + QString::number(pa, 16).toStdString() + ", expected " + QString::number(pe, 16).toStdString();
            }
        }
    }
    if (differing == 0)
        return {};
    return std::to_string(differing) + " pixels differ; " + first;
}

// Empty lines vanish, including the one after a final newline: "a\n\nb\n" gives two entries.
QStringList Lines(const QString& text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Hidden and system entries and subfolders are listed too, so a stray file of any such kind shows
// up. Sorting by name makes the list comparable.
QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A failed ASSERT leaves SetUp at once, and GoogleTest then skips the test body, so no test runs
// without its folders.
void RenderHomeTest::SetUp()
{
    ASSERT_TRUE(m_Home.isValid());
    ASSERT_TRUE(QDir(m_Home.path()).mkpath(QStringLiteral("work")));
    ASSERT_TRUE(QDir(m_Home.path()).mkpath(QStringLiteral("out")));
    m_Env = IsolatedEnvironment(m_Home.path());
}
