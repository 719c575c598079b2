// The build tree's window as a user drives it: on an X server of the
// test's own, with a profile of its own that has Deep Zoom on, turned by
// xdotool's real pointer and keys. What it shows is read as another
// program on that desktop reads it (tests/app/XDesktopProbe.cpp): the
// screen's pixels, the clipboard after Fractal > Copy View, and the bitmap
// its own Save writes; zentavo-render draws the same views to compare.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "render/ViewText.h"
#include "tests/support/TempDir.h"
#include "tests/support/VirtualDisplay.h"

namespace {

// A small screen for the grid keeps every picture quick.
constexpr int GRID_WIDTH = 160;
constexpr int GRID_HEIGHT = 100;
// The point 0 - 1i on the default view (centre 0, size 2: 80 columns and
// 50 rows a half), where every depth shows detail within the first 200
// steps (the orbit of -i ends on a repelling cycle).
constexpr int WHEEL_COLUMN = 80;
constexpr int WHEEL_ROW = 25;
constexpr int NOTCHES = 100;
// Notches further apart than the history's half a second are steps of
// their own.
constexpr int NOTCH_GAP_MS = 800;
// Long enough for any picture here; only a guard against a hang.
constexpr int WAIT_MS = 120000;

// The public benchmark location, and its limit.
const char* const BENCHMARK_X =
    "-0.0494700290631040937516922267273536301187457124882248793181049402326421947726869034279915499747594190000000000"
    "000000000";
const char* const BENCHMARK_Y =
    "-0.6747875758446753640113920531305976563347707068224034806979997947909941983454845111514208499540310299999999999"
    "999999880";
const char* const BENCHMARK_SIZE = "2e-50";
const char* const BENCHMARK_LIMIT = "263010";

struct RunResult {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

RunResult RunProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    RunResult result;
    if (!process.waitForStarted() || !process.waitForFinished(WAIT_MS)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

std::string Describe(const RunResult& r)
{
    return "exit " + std::to_string(r.code) + "\nstdout: " + r.out.toStdString() + "\nstderr: " + r.err.toStdString();
}

// Where `part` lies in `whole` pixel for pixel, if it does.
std::optional<QPoint> Find(const QImage& whole, const QImage& part)
{
    const QImage w = whole.convertToFormat(QImage::Format_RGB32);
    const QImage p = part.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y + p.height() <= w.height(); ++y)
        for (int x = 0; x + p.width() <= w.width(); ++x) {
            bool same = true;
            for (int row = 0; row < p.height() && same; ++row)
                same = std::equal(reinterpret_cast<const QRgb*>(p.constScanLine(row)),
                                  reinterpret_cast<const QRgb*>(p.constScanLine(row)) + p.width(),
                                  reinterpret_cast<const QRgb*>(w.constScanLine(y + row)) + x);
            if (same)
                return QPoint(x, y);
        }
    return std::nullopt;
}

// Where `expected` and the top-left of `shown` first differ; empty when
// they do not.
std::string CompareTopLeft(const QImage& expected, const QImage& shown)
{
    const QImage e = expected.convertToFormat(QImage::Format_RGB32);
    const QImage s = shown.convertToFormat(QImage::Format_RGB32);
    if (e.isNull() || s.width() < e.width() || s.height() < e.height())
        return "the picture is missing or too small";
    for (int y = 0; y < e.height(); ++y)
        for (int x = 0; x < e.width(); ++x)
            if (e.pixel(x, y) != s.pixel(x, y))
                return "first difference at " + std::to_string(x) + ", " + std::to_string(y);
    return std::string();
}

class WindowXServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (!m_Display.HasServer() || m_Xdotool.isEmpty())
            GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup.sh installs both)";
        ASSERT_FALSE(m_Display.Display().isEmpty()) << "no X server could be started";
        ASSERT_TRUE(m_Dir.Ok());
        m_Env = m_Display.ProgramEnvironment();
        m_Env.insert(QStringLiteral("HOME"), Work());
        m_Env.insert(QStringLiteral("XDG_CONFIG_HOME"), Work(QStringLiteral("config")));
        m_Env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        ASSERT_TRUE(QDir().mkpath(Work(QStringLiteral("pictures"))));
        const QString profileFolder = Work(QStringLiteral("config/Local AppWizard-Generated Applications"));
        ASSERT_TRUE(QDir().mkpath(profileFolder));
        QFile profile(profileFolder + QStringLiteral("/Zentavo.conf"));
        ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
        profile.write("[Zentavo]\nSavingMode=1\nSavingFolder=" + Work(QStringLiteral("pictures")).toUtf8()
                      + "\nDeepZoom=1\n");
        profile.close();

        m_Program.setProcessEnvironment(m_Env);
        m_Program.setWorkingDirectory(Work());
        m_Program.setProcessChannelMode(QProcess::ForwardedChannels);
        m_Program.start(QStringLiteral(ZENTAVO_APP_PATH),
                        {QStringLiteral("--screen"), QStringLiteral("%1x%2").arg(GRID_WIDTH).arg(GRID_HEIGHT)});
        ASSERT_TRUE(m_Program.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (const QString& window : Windows())
                if (Xdo({QStringLiteral("getwindowname"), window}).out.trimmed() == "Zentavo - Untitled")
                    m_Frame = window;
            return !m_Frame.isEmpty() || m_Program.state() == QProcess::NotRunning;
        }, WAIT_MS));
        ASSERT_FALSE(m_Frame.isEmpty()) << "the window did not come";
        const RunResult geometry = Xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), m_Frame});
        for (const QByteArray& line : geometry.out.split('\n')) {
            const QList<QByteArray> pair = line.split('=');
            if (pair.size() != 2)
                continue;
            const int value = pair[1].toInt();
            if (pair[0] == "X")
                m_FrameRect.moveLeft(value);
            else if (pair[0] == "Y")
                m_FrameRect.moveTop(value);
            else if (pair[0] == "WIDTH")
                m_FrameRect.setWidth(value);
            else if (pair[0] == "HEIGHT")
                m_FrameRect.setHeight(value);
        }
        ASSERT_FALSE(m_FrameRect.isEmpty()) << Describe(geometry);
    }

    void TearDown() override
    {
        if (m_Program.state() != QProcess::NotRunning) {
            m_Program.kill();
            m_Program.waitForFinished();
        }
    }

    QString Work(const QString& name = QString()) const
    {
        const QString root = QString::fromStdString(m_Dir.Path());
        return name.isEmpty() ? root : root + QLatin1Char('/') + name;
    }

    RunResult Xdo(const QStringList& args) { return RunProgram(m_Xdotool, args, m_Env); }

    void XdoOk(const QStringList& args)
    {
        const RunResult r = Xdo(args);
        EXPECT_EQ(r.code, 0) << args.join(QLatin1Char(' ')).toStdString() << ": " << Describe(r);
    }

    // The program's visible windows: its frame, and a menu or a dialog
    // while one is open.
    QStringList Windows()
    {
        const RunResult found = Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                     QStringLiteral("--classname"), QStringLiteral("^zentavo$")});
        return QString::fromLatin1(found.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The one window beside the frame once it is there, else an empty text.
    QString WaitForOther()
    {
        QString other;
        (void)QTest::qWaitFor([&] {
            QStringList others = Windows();
            others.removeAll(m_Frame);
            other = others.size() == 1 ? others.first() : QString();
            return !other.isEmpty();
        }, WAIT_MS);
        return other;
    }

    // Opens the Fractal menu with its key and picks the item of `key`.
    void FractalMenu(const char* key)
    {
        XdoOk({QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_Frame});
        XdoOk({QStringLiteral("key"), QStringLiteral("alt+r")});
        const QString menu = WaitForOther();
        ASSERT_FALSE(menu.isEmpty()) << "the Fractal menu did not open";
        XdoOk({QStringLiteral("key"), QString::fromLatin1(key)});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Windows().contains(menu); }, WAIT_MS));
    }

    QString Probe() const { return QStringLiteral(ZENTAVO_XDESKTOP_PROBE); }

    // The screen's pixels of `rect`.
    QImage Grab(const QRect& rect)
    {
        const QString file = Work(QStringLiteral("grab.png"));
        QFile::remove(file);
        const RunResult r = RunProgram(Probe(),
                                {QStringLiteral("grab"), QString::number(rect.x()), QString::number(rect.y()),
                                 QString::number(rect.width()), QString::number(rect.height()), file},
                                m_Env);
        EXPECT_EQ(r.code, 0) << Describe(r);
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }

    // Fractal > Copy View, read back from the clipboard, until `done` holds
    // for its fields; the last text read.
    std::string CopiedViewWhen(const std::function<bool(const ViewFields&)>& done)
    {
        std::string text;
        (void)QTest::qWaitFor([&] {
            FractalMenu("c");
            const RunResult r = RunProgram(Probe(), {QStringLiteral("clipboard")}, m_Env);
            text = r.out.toStdString();
            ViewFields fields;
            ViewTextError error;
            return r.code == 0 && ReadViewText(text, &fields, &error) && done(fields);
        }, WAIT_MS);
        return text;
    }

    // The text of `file` on the clipboard while `paste` runs, then another
    // owner may take it.
    void WithOnClipboard(const QString& text, const std::function<void()>& paste)
    {
        const QString file = Work(QStringLiteral("offered.txt"));
        QFile offered(file);
        ASSERT_TRUE(offered.open(QIODevice::WriteOnly));
        offered.write(text.toUtf8());
        offered.close();
        QProcess owner;
        owner.setProcessEnvironment(m_Env);
        owner.start(Probe(), {QStringLiteral("offer"), file});
        ASSERT_TRUE(owner.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return owner.canReadLine(); }, WAIT_MS));
        ASSERT_EQ(owner.readLine(), "ready\n");
        paste();
        // The paste fetches the text from the owner: give it the time to.
        QTest::qWait(1000);
        owner.closeWriteChannel();
        EXPECT_TRUE(owner.waitForFinished(WAIT_MS));
    }

    // File > Save (the profile's automatic mode): the bitmap it writes.
    QImage Save()
    {
        const QDir pictures(Work(QStringLiteral("pictures")));
        const QStringList before = pictures.entryList(QDir::Files);
        XdoOk({QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_Frame});
        XdoOk({QStringLiteral("key"), QStringLiteral("ctrl+s")});
        QImage saved;
        (void)QTest::qWaitFor([&] {
            for (const QString& name : pictures.entryList(QDir::Files))
                if (!before.contains(name) && name.endsWith(QLatin1String(".bmp")))
                    saved = QImage(pictures.filePath(name));
            return !saved.isNull();
        }, WAIT_MS);
        return saved;
    }

    // zentavo-render's picture of a view text.
    QImage Render(const std::string& viewText, const QString& name)
    {
        const QString textFile = Work(name + QStringLiteral(".txt"));
        QFile file(textFile);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(viewText));
        file.close();
        const QString picture = Work(name + QStringLiteral(".bmp"));
        const RunResult r = RunProgram(QStringLiteral(ZENTAVO_RENDER_PATH),
                                {QStringLiteral("--no-profile"), QStringLiteral("--view-from"), textFile,
                                 QStringLiteral("--output"), picture},
                                m_Env);
        EXPECT_EQ(r.code, 0) << Describe(r);
        return QImage(picture);
    }

    // The status bar's strip at the frame's foot.
    QImage StatusBar()
    {
        return Grab(QRect(m_FrameRect.left(), m_FrameRect.bottom() - 24, m_FrameRect.width(), 24));
    }

    void PointAt(int column, int row)
    {
        XdoOk({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(m_PictureAt.x() + column),
               QString::number(m_PictureAt.y() + row)});
    }

    CVirtualDisplay m_Display{QSize(1024, 768)};
    CTempDir m_Dir;
    QString m_Xdotool;
    QProcessEnvironment m_Env;
    QProcess m_Program;
    QString m_Frame;
    QRect m_FrameRect;
    QPoint m_PictureAt;  // the picture's top-left on the screen
};

TEST_F(WindowXServerTest, HundredWheelNotchesInGoDeepAndBackTheBenchmarkLocationIsDrawn)
{
    // Fractal > Draw, then the default view found on the screen: where the
    // picture lies.
    FractalMenu("d");
    const QImage start = Render("Screen=" + std::to_string(GRID_WIDTH) + "x" + std::to_string(GRID_HEIGHT) + "\n",
                                QStringLiteral("start"));
    ASSERT_FALSE(start.isNull());
    std::optional<QPoint> found;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (found = Find(Grab(m_FrameRect), start)).has_value(); }, WAIT_MS))
        << "the default view's picture is not on the screen";
    m_PictureAt = m_FrameRect.topLeft() + *found;
    const std::string startText = CopiedViewWhen([](const ViewFields& f) { return f.size == 2.0; });
    ViewFields startFields;
    ViewTextError error;
    ASSERT_TRUE(ReadViewText(startText, &startFields, &error)) << startText;
    ASSERT_EQ(startFields.deepZoom, std::optional<bool>(true)) << startText;

    // A hundred notches forward, each a step of its own.
    PointAt(WHEEL_COLUMN, WHEEL_ROW);
    XdoOk({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(NOTCHES), QStringLiteral("--delay"),
           QString::number(NOTCH_GAP_MS), QStringLiteral("4")});
    const double deep = std::ldexp(2.0, -NOTCHES);
    const std::string deepText = CopiedViewWhen([deep](const ViewFields& f) { return f.size == deep; });
    ViewFields deepFields;
    ASSERT_TRUE(ReadViewText(deepText, &deepFields, &error)) << deepText;
    ASSERT_EQ(deepFields.size, deep) << deepText;
    ASSERT_TRUE(deepFields.exactSize.has_value()) << deepText;
    EXPECT_EQ(QString::fromStdString(*deepFields.exactSize).toDouble(), deep) << deepText;
    // The point under the pointer stayed there, 0 - 1i, which the centre's
    // nearest doubles show; its own digits go on as deep as the view.
    EXPECT_EQ(deepFields.x, 0.0) << deepText;
    EXPECT_EQ(deepFields.y, -1.0) << deepText;
    ASSERT_TRUE(deepFields.exactY.has_value()) << deepText;
    EXPECT_GT(deepFields.exactY->size(), 30u) << deepText;

    // The pane tells the pixel beside apart, across and down: the screen
    // shows three texts, the first again when the pointer comes back. (The
    // menu took the pointer away: the pane is empty until it moves.)
    PointAt(0, 0);
    PointAt(WHEEL_COLUMN, WHEEL_ROW);
    const QImage atPixel = StatusBar();
    PointAt(WHEEL_COLUMN + 1, WHEEL_ROW);
    const QImage across = StatusBar();
    PointAt(WHEEL_COLUMN, WHEEL_ROW + 1);
    const QImage down = StatusBar();
    PointAt(WHEEL_COLUMN, WHEEL_ROW);
    const QImage again = StatusBar();
    ASSERT_FALSE(atPixel.isNull());
    EXPECT_NE(atPixel, across);
    EXPECT_NE(atPixel, down);
    EXPECT_NE(across, down);
    EXPECT_EQ(atPixel, again);

    // The picture its Save writes is zentavo-render's of the copied view.
    const QImage saved = Save();
    ASSERT_FALSE(saved.isNull());
    const QImage rendered = Render(deepText, QStringLiteral("deep"));
    ASSERT_EQ(rendered.size(), QSize(GRID_WIDTH, GRID_HEIGHT));
    EXPECT_EQ(CompareTopLeft(rendered, saved), "");
    EXPECT_EQ(CompareTopLeft(rendered, Grab(QRect(m_PictureAt, rendered.size()))), "");

    // Back through all of them: after all but one the first notch's view,
    // after the last the start to its last digit.
    XdoOk({QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_Frame});
    XdoOk({QStringLiteral("key"), QStringLiteral("--repeat"), QString::number(NOTCHES - 1), QStringLiteral("--delay"),
           QStringLiteral("30"), QStringLiteral("alt+Left")});
    const std::string first = CopiedViewWhen([](const ViewFields& f) { return f.size == 1.0; });
    EXPECT_NE(first, startText);
    XdoOk({QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_Frame});
    XdoOk({QStringLiteral("key"), QStringLiteral("alt+Left")});
    EXPECT_EQ(CopiedViewWhen([](const ViewFields& f) { return f.size == 2.0; }), startText);
    EXPECT_EQ(CompareTopLeft(start, Grab(QRect(m_PictureAt, start.size()))), "");

    // The benchmark location: centre pasted, size and limit typed.
    FractalMenu("l");
    const QString dialog = WaitForOther();
    ASSERT_FALSE(dialog.isEmpty()) << "the Location dialog did not open";
    EXPECT_EQ(Xdo({QStringLiteral("getwindowname"), dialog}).out.trimmed(), "Zentavo - Location");
    XdoOk({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
    for (const char* centre : {BENCHMARK_X, BENCHMARK_Y}) {
        WithOnClipboard(QString::fromLatin1(centre), [&] {
            XdoOk({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+v")});
        });
        XdoOk({QStringLiteral("key"), QStringLiteral("Tab")});
    }
    for (const char* typed : {BENCHMARK_SIZE, BENCHMARK_LIMIT}) {
        XdoOk({QStringLiteral("key"), QStringLiteral("ctrl+a")});
        XdoOk({QStringLiteral("type"), QString::fromLatin1(typed)});
        XdoOk({QStringLiteral("key"), QStringLiteral("Tab")});
    }
    XdoOk({QStringLiteral("key"), QStringLiteral("Return")});
    const double benchmarkX = QString::fromLatin1(BENCHMARK_X).toDouble();
    const std::string benchmarkText = CopiedViewWhen([benchmarkX](const ViewFields& f) {
        return f.size == 2e-50 && f.x == benchmarkX && f.iterations == 263010;
    });
    ViewFields benchmark;
    ASSERT_TRUE(ReadViewText(benchmarkText, &benchmark, &error)) << benchmarkText;
    EXPECT_EQ(benchmark.size, 2e-50) << benchmarkText;
    EXPECT_EQ(benchmark.y, QString::fromLatin1(BENCHMARK_Y).toDouble()) << benchmarkText;
    EXPECT_EQ(benchmark.iterations, std::optional<int>(263010)) << benchmarkText;
    const QImage location = Render(benchmarkText, QStringLiteral("benchmark"));
    ASSERT_EQ(location.size(), QSize(GRID_WIDTH, GRID_HEIGHT));
    EXPECT_EQ(CompareTopLeft(location, Save()), "");
}

}  // namespace
