// The Debian package as a user gets it: unpacked into an empty folder
// (never installed onto this machine), its programs must start from there
// and draw what the build tree draws, and its desktop entry, AppStream data,
// manual pages and completion must be what the desktop and the shell read.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "tests/support/DesktopEntryText.h"

#include <memory>

#include "app/UserManual.h"
#include "tests/support/TempDir.h"
#include "tests/support/VirtualDisplay.h"

namespace {

// The defaults describe a program that never started, so a result nobody filled in cannot pass for
// a success.
struct RunResult {
    // Tells a program that could not be started from one that crashed or hung, as code is -1 for
    // all three.
    bool bStarted = false;
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end and collects both output streams. The arguments go to it as a list
// without a shell, so blanks in a path need no quoting. An empty workDir keeps the test's own
// folder, and env replaces the whole environment rather than adding to it.
RunResult RunTool(const QString& program, const QStringList& args, const QString& workDir = QString(),
              const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        process.setWorkingDirectory(workDir);
    process.start(program, args);
    RunResult result;
    result.bStarted = process.waitForStarted();
    // Only a guard against a hung tool, not a measure of speed.
    if (!result.bStarted || !process.waitForFinished(300000)) {
        // After five minutes the program is killed and waited for, so that none is left running.
        // The result then keeps code -1 and empty texts, since the output is read only after a
        // normal wait.
        process.kill();
        process.waitForFinished();
        return result;
    }
    // The exit code means nothing after a crash, so -1 stands in for it and a check for 0 fails.
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

std::string Describe(const RunResult& r)
{
    // Put behind the checks with <<, so that a failure shows what the tool itself said.
    return "exit " + std::to_string(r.code) + "\nstdout: " + r.out.toStdString() + "\nstderr: " + r.err.toStdString();
}

// The option names of a --help text ("-o", "--output", ...), in order.
QStringList HelpOptions(const QByteArray& help)
{
    static const QRegularExpression entry(QStringLiteral("^  (-[^ ,]+)(?:, (-[^ ,]+))?"));
    QStringList names;
    for (const QByteArray& line : help.split('\n')) {
        const QRegularExpressionMatch m = entry.match(QString::fromUtf8(line));
        if (!m.hasMatch())
            continue;
        names.append(m.captured(1));
        // An option with a single name has no second group; appending it regardless would put an
        // empty name in the list.
        if (m.hasCaptured(2))
            names.append(m.captured(2));
    }
    return names;
}

// The folder the package is unpacked into, shared by the tests of one run.
class PackageTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the package is unpacked only once. It
    // checks nothing itself: what went wrong stays in the static fields, and SetUp turns it into a
    // skip or a failure of each test.
    static void SetUpTestSuite()
    {
        s_DpkgDeb = QStandardPaths::findExecutable(QStringLiteral("dpkg-deb"));
        if (s_DpkgDeb.isEmpty())
            return;
        s_Root = std::make_unique<CTempDir>();
        if (!s_Root->Ok())
            return;
        // With -x dpkg-deb only extracts the files: it runs no maintainer scripts, does not touch
        // the package database and needs no root rights.
        s_Unpack = RunTool(s_DpkgDeb, {QStringLiteral("-x"), QStringLiteral(ZENTAVO_DEB_PATH), Root()});
    }
    // Gives up the shared folder when the suite ends instead of leaving it to the destruction of
    // statics at program exit.
    static void TearDownTestSuite() { s_Root.reset(); }

    // The order matters. Without dpkg-deb s_Root is never made, so the skip must come before the
    // check of the folder. A missing package file is then reported by its path, before the failed
    // unpacking that would follow from it. After a skip or a fatal failure here GoogleTest does
    // not run the test's body.
    void SetUp() override
    {
        if (s_DpkgDeb.isEmpty())
            GTEST_SKIP() << "dpkg-deb is not installed";
        ASSERT_TRUE(s_Root && s_Root->Ok());
        ASSERT_TRUE(QFileInfo(QStringLiteral(ZENTAVO_DEB_PATH)).isFile()) << ZENTAVO_DEB_PATH;
        ASSERT_EQ(s_Unpack.code, 0) << Describe(s_Unpack);
        ASSERT_TRUE(m_Work.Ok());
    }

    // Dereferences s_Root, so it may be called only after SetUpTestSuite has made the folder.
    static QString Root() { return QString::fromStdString(s_Root->Path()); }
    // The two texts are simply joined, so path must start with a slash: "/usr/bin" becomes the
    // unpack folder followed by "/usr/bin".
    static QString InRoot(const QString& path) { return Root() + path; }
    // Without a name this is the test's own folder, with one a path inside it. The path is only
    // put together here; callers create the file or folder themselves.
    QString Work(const QString& name = QString()) const
    {
        return name.isEmpty() ? QString::fromStdString(m_Work.Path()) : QString::fromStdString(m_Work.File(name.toStdString()));
    }

    // The programs run with a home of their own and no display.
    QProcessEnvironment Environment() const
    {
        // Starts from the real environment so that PATH and the like stay usable, then overrides
        // what would make results depend on the user or the terminal.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), Work());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Work(QStringLiteral("config")));
        // Lets the window program run without an X server. The test that needs a real window must
        // not take this variable over.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Keeps messages, page headings and month names in English while still allowing UTF-8
        // output.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        // A fixed width makes line breaks the same on every terminal.
        env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
        // A pager such as less could wait for a key; cat passes the page straight through.
        env.insert(QStringLiteral("MANPAGER"), QStringLiteral("cat"));
        env.insert(QStringLiteral("PAGER"), QStringLiteral("cat"));
        // man-db's sandbox is not allowed in every container.
        env.insert(QStringLiteral("MAN_DISABLE_SECCOMP"), QStringLiteral("1"));
        return env;
    }

    // The page as man shows it; a groff warning fails the test.
    QString ShowPage(const QString& name) const
    {
        const QString page = InRoot(QStringLiteral("/usr/share/man/man1/%1.1.gz").arg(name));
        EXPECT_TRUE(QFileInfo(page).isFile()) << page.toStdString();
        // With -l man takes the given file instead of searching its path, so a page installed on
        // the machine cannot be shown by mistake. The warnings asked for arrive on standard error,
        // which is why that stream must stay empty.
        const RunResult shown = RunTool(QStringLiteral("man"), {QStringLiteral("--warnings"), QStringLiteral("-l"), page},
                                    Work(), Environment());
        // EXPECT and not ASSERT, because GoogleTest's fatal checks return without a value and so
        // cannot be used in a function that returns one.
        EXPECT_EQ(shown.code, 0) << Describe(shown);
        EXPECT_TRUE(shown.err.isEmpty()) << name.toStdString() << ": " << shown.err.toStdString();
        return QString::fromUtf8(shown.out);
    }

    static inline QString s_DpkgDeb;
    static inline std::unique_ptr<CTempDir> s_Root;
    // Its code stays -1 until the unpacking has run, so SetUp cannot take a package that was never
    // unpacked for a good one.
    static inline RunResult s_Unpack;
    // GoogleTest builds a new fixture for each test, so each has a folder of its own, used as
    // home, working folder and place for output. The unpacked tree, in contrast, is shared and
    // should only be read.
    CTempDir m_Work;
};

// Each name serves both as a program in /usr/bin and as a page in man1, so a new entry needs both.
const char* const PROGRAMS[] = {"zentavo", "zentavo-render"};

} // namespace

TEST_F(PackageTest, HoldsTheProgramsAndWhatTheDesktopReads)
{
    const char* const files[] = {
        "/usr/bin/zentavo",
        "/usr/bin/zentavo-render",
        "/usr/share/applications/zentavo.desktop",
        "/usr/share/mime/packages/zentavo.xml",
        "/usr/share/icons/hicolor/48x48/apps/zentavo.png",
        "/usr/share/icons/hicolor/48x48/mimetypes/application-x-zentavo-document.png",
        "/usr/share/zentavo/Help/index.html",
        "/usr/share/man/man1/zentavo.1.gz",
        "/usr/share/man/man1/zentavo-render.1.gz",
        "/usr/share/metainfo/zentavo.metainfo.xml",
        "/usr/share/bash-completion/completions/zentavo-render",
        "/usr/share/doc/zentavo/copyright",
        "/usr/share/doc/zentavo/changelog.gz",
    };
    // isFile follows symbolic links, so a link whose target is absent from the tree fails as well.
    for (const char* file : files)
        EXPECT_TRUE(QFileInfo(InRoot(QString::fromLatin1(file))).isFile()) << file;
    // Nothing outside /usr, nothing of the build machine.
    EXPECT_EQ(QDir(Root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("usr")});

    // Asked for several fields, dpkg-deb prints each with its name in front, as the check for
    // "Version: " needs. Asked for one alone, it would print only the value.
    const RunResult version = RunTool(s_DpkgDeb, {QStringLiteral("-f"), QStringLiteral(ZENTAVO_DEB_PATH),
                                              QStringLiteral("Version"), QStringLiteral("Depends")});
    ASSERT_EQ(version.code, 0) << Describe(version);
    const QString fields = QString::fromUtf8(version.out);
    // The line break closes the version, so 1.2 is not found in 1.20 or in 1.2-1.
    EXPECT_TRUE(fields.contains(QStringLiteral("Version: " ZENTAVO_EXPECTED_VERSION "\n"))) << fields.toStdString();
    // Worked out from the libraries the programs link.
    for (const char* library : {"libc6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libstdc++6"})
        EXPECT_TRUE(fields.contains(QRegularExpression(QStringLiteral("[ ,]%1 \\(>= ").arg(QRegularExpression::escape(QLatin1String(library))))))
            << library << "\n" << fields.toStdString();

    const RunResult contents = RunTool(s_DpkgDeb, {QStringLiteral("-c"), QStringLiteral(ZENTAVO_DEB_PATH)});
    ASSERT_EQ(contents.code, 0) << Describe(contents);
    // The owner is a column of the listing; a package built under an ordinary account without
    // fakeroot would show that account here. Trimming removes the last line break, which would
    // otherwise leave an empty line that fails the check.
    for (const QByteArray& line : contents.out.trimmed().split('\n'))
        EXPECT_TRUE(line.contains(" root/root ")) << line.toStdString();
}

TEST_F(PackageTest, DocumentsTheLicenceAndTheChanges)
{
    const QByteArray copyright = ReadAll(InRoot(QStringLiteral("/usr/share/doc/zentavo/copyright")));
    EXPECT_TRUE(copyright.startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
    EXPECT_TRUE(copyright.contains("\nFiles: *\n"));
    EXPECT_TRUE(copyright.contains("Copyright (c) 2026 the Zentavo developers"));
    // Debian's name of the MIT licence.
    EXPECT_TRUE(copyright.contains("\nLicense: Expat\n"));
    const QByteArray license = ReadAll(QStringLiteral(ZENTAVO_SOURCE_DIR "/LICENSE"));
    ASSERT_TRUE(license.startsWith("MIT License\n"));
    // The licence's own text, line for line, indented as the format wants.
    const QByteArray grant = license.mid(license.indexOf("Permission is hereby granted"));
    // The format cannot hold an empty line inside a field, so a blank line of the licence is
    // looked for as " .". The line breaks on both sides demand the whole line and not just a part
    // of it.
    for (const QByteArray& line : grant.trimmed().split('\n'))
        EXPECT_TRUE(copyright.contains("\n " + (line.isEmpty() ? QByteArray(".") : line) + "\n")) << line.toStdString();

    const RunResult changelog = RunTool(QStringLiteral("gzip"), {QStringLiteral("-dc"), InRoot(QStringLiteral("/usr/share/doc/zentavo/changelog.gz"))});
    ASSERT_EQ(changelog.code, 0) << Describe(changelog);
    // A Debian changelog has its newest entry first, so the start of the text is enough to check
    // the current version.
    EXPECT_TRUE(changelog.out.startsWith("zentavo (" ZENTAVO_EXPECTED_VERSION ") ")) << changelog.out.left(80).toStdString();
}

TEST_F(PackageTest, UnpackedProgramsStartAndDrawTheBuildTreesPicture)
{
    // Started in the test's own folder, so the program cannot lean on files that happen to lie in
    // the folder the tests run from.
    const RunResult renderVersion = RunTool(InRoot(QStringLiteral("/usr/bin/zentavo-render")), {QStringLiteral("--version")},
                                        Work(), Environment());
    ASSERT_TRUE(renderVersion.bStarted);
    EXPECT_EQ(renderVersion.code, 0) << Describe(renderVersion);
    EXPECT_TRUE(renderVersion.out.contains(ZENTAVO_EXPECTED_VERSION)) << Describe(renderVersion);

    const RunResult windowVersion = RunTool(InRoot(QStringLiteral("/usr/bin/zentavo")), {QStringLiteral("--version")},
                                        Work(), Environment());
    EXPECT_EQ(windowVersion.code, 0) << Describe(windowVersion);
    EXPECT_TRUE(windowVersion.out.contains(ZENTAVO_EXPECTED_VERSION)) << Describe(windowVersion);

    // Both programs get the same arguments apart from the name of the picture, and the same
    // environment, so a difference between the pictures comes from the programs.
    const QStringList args = {QStringLiteral("--no-profile"), QStringLiteral("--output")};
    const RunResult packaged = RunTool(InRoot(QStringLiteral("/usr/bin/zentavo-render")), args + QStringList{Work(QStringLiteral("packaged.bmp"))},
                                   Work(), Environment());
    ASSERT_EQ(packaged.code, 0) << Describe(packaged);
    const RunResult built = RunTool(QStringLiteral(ZENTAVO_RENDER_PATH), args + QStringList{Work(QStringLiteral("built.bmp"))},
                                Work(), Environment());
    ASSERT_EQ(built.code, 0) << Describe(built);
    const QByteArray picture = ReadAll(Work(QStringLiteral("built.bmp")));
    // Two empty results would compare as equal, so the size is checked before the comparison.
    ASSERT_GT(picture.size(), 54);
    EXPECT_TRUE(ReadAll(Work(QStringLiteral("packaged.bmp"))) == picture);
}

TEST_F(PackageTest, DesktopEntryStartsTheProgramWhereItsManualIs)
{
    const QString entryPath = InRoot(QStringLiteral("/usr/share/applications/zentavo.desktop"));
    const QByteArray entry = ReadAll(entryPath);
    ASSERT_FALSE(entry.isEmpty());

    // The key may hold arguments after the program, as in "/usr/bin/zentavo %f"; the first section
    // up to a blank is the program alone. It must be absolute, since it is joined to the unpack
    // folder next.
    const QString exec = EntryValue(entry, "Exec").section(QLatin1Char(' '), 0, 0);
    EXPECT_TRUE(exec.startsWith(QLatin1Char('/'))) << exec.toStdString();
    EXPECT_TRUE(QFileInfo(InRoot(exec)).isExecutable()) << exec.toStdString();

    // Help > User Manual looks in the folder it starts in, which the entry
    // names.
    const QString path = EntryValue(entry, "Path");
    ASSERT_TRUE(path.startsWith(QLatin1Char('/'))) << path.toStdString();
    // The program's own lookup is called here, with the folder the desktop would start it in, so
    // entry, package layout and lookup are checked against each other.
    const QString manual = FindUserManual(InRoot(path));
    EXPECT_EQ(manual, InRoot(path) + QStringLiteral("/Help/index.html"));

    // Unlike a missing dpkg-deb, which skips the test, a missing validator fails it.
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    ASSERT_FALSE(validator.isEmpty()) << "desktop-file-validate is not installed";
    const RunResult valid = RunTool(validator, {entryPath});
    EXPECT_EQ(valid.code, 0) << Describe(valid);
    // The validator can print warnings and hints and still exit with 0, so it must also stay
    // silent.
    EXPECT_TRUE(valid.out.isEmpty() && valid.err.isEmpty()) << Describe(valid);
}

// Help > Installed Manual finds the manual from the program's own folder,
// wherever the package's tree lies and wherever the program starts.
TEST_F(PackageTest, TheInstalledManualIsFoundFromTheProgramsFolder)
{
    const QString programFolder = InRoot(QStringLiteral("/usr/bin"));
    ASSERT_TRUE(QFileInfo(programFolder + QStringLiteral("/zentavo")).isExecutable());
    // Filled by the lookup with the folders it tried. The comparisons are of text, so a path left
    // as "/usr/bin/../share" would not match.
    QStringList lookedIn;
    EXPECT_EQ(FindInstalledManual(programFolder, &lookedIn), InRoot(QStringLiteral("/usr/share/zentavo/Help/index.html")));
    EXPECT_EQ(lookedIn, QStringList{InRoot(QStringLiteral("/usr/share/zentavo/Help"))});
    // User Manual, from any other folder, finds none there.
    EXPECT_TRUE(FindUserManual(programFolder).isEmpty());
}

// The unpacked window itself on an X server of the test's own, started in
// the temporary folder as from a terminal there, driven by the keyboard
// through the Help menu. A desktop opener early in PATH notes the pages it
// is asked for.
TEST_F(PackageTest, StartedElsewhereUserManualIsNotFoundAndInstalledManualOpensTheInstalledOne)
{
    // Declared before the program so that it is destroyed after it: the X server must outlive the
    // window. No installed server skips the test, but one that is installed and gives no display
    // fails it.
    CVirtualDisplay display(QSize(1024, 768));
    if (!display.HasServer())
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it)";
    ASSERT_FALSE(display.Display().isEmpty()) << "no X server could be started";
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(xdotool.isEmpty()) << "xdotool is not installed (scripts/setup.sh installs it)";
    const QString started = QDir::tempPath();
    // A manual lying in the starting folder would be opened by User Manual, and the message box
    // this test waits for would never come.
    ASSERT_TRUE(FindUserManual(started).isEmpty()) << started.toStdString() << " holds a manual of its own";

    ASSERT_TRUE(QDir().mkpath(Work(QStringLiteral("bin"))));
    // The same file the script below writes to: it takes the folder of its own path and appends
    // "/opened".
    const QString opened = Work(QStringLiteral("bin/opened"));
    {
        QFile opener(Work(QStringLiteral("bin/xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        // Appends one line for each call, so a second page asked for would show as a second line
        // instead of replacing the first.
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/opened\"\n");
        // Linux refuses to execute a file that is still open for writing, and closing also writes
        // out what is buffered.
        opener.close();
        // Without the execute bit the search through PATH would pass over this script and could
        // reach the machine's real opener.
        ASSERT_TRUE(opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner));
    }
    QProcessEnvironment env = display.ProgramEnvironment();
    const QProcessEnvironment own = Environment();
    // Just these three are taken from Environment(). Copying all of it would bring
    // QT_QPA_PLATFORM=offscreen along, and no window would appear on the X server.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "LC_ALL"})
        env.insert(QString::fromLatin1(name), own.value(QString::fromLatin1(name)));
    // In front of the other folders, as the first match in PATH is the one that runs.
    env.insert(QStringLiteral("PATH"), Work(QStringLiteral("bin")) + QLatin1Char(':') + env.value(QStringLiteral("PATH")));

    // The program's visible windows: its main window, and a menu or a
    // message box while one is open.
    const auto windows = [&] {
        // The exit code is not checked, because finding no window is an ordinary answer while the
        // test polls. The anchored pattern keeps out windows whose class name merely contains
        // "zentavo".
        const RunResult found = RunTool(xdotool,
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--classname"), QStringLiteral("^zentavo$")},
            Work(), env);
        return QString::fromLatin1(found.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    const auto xdo = [&](const QStringList& args) {
        const RunResult r = RunTool(xdotool, args, Work(), env);
        EXPECT_EQ(r.code, 0) << Describe(r);
    };
    const auto name = [&](const QString& window) {
        // xdotool ends the title with a line break, which would spoil the comparisons. For a
        // window that has closed in the meantime the result is empty or simply no match, so
        // polling goes on.
        return QString::fromUtf8(RunTool(xdotool, {QStringLiteral("getwindowname"), window}, Work(), env).out.trimmed());
    };
    // The one window beside `frame` once it is there, else an empty text.
    const auto waitForOther = [&](const QString& frame) {
        QString window;
        // Polls for up to a minute. Each round sets window afresh, and two other windows count as
        // none: while a menu is still closing and a message box is already there, the wait goes on
        // until one is left.
        const bool shown = QTest::qWaitFor([&] {
            QStringList others = windows();
            others.removeAll(frame);
            window = others.size() == 1 ? others.first() : QString();
            return !window.isEmpty();
        }, 60000);
        return shown ? window : QString();
    };

    // Not started through RunTool, which would block until the program ends; here it must run
    // while the keys are sent.
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(started);
    program.start(InRoot(QStringLiteral("/usr/bin/zentavo")), QStringList{});
    ASSERT_TRUE(program.waitForStarted());
    // Kills the program on every way out of the test, including a failed ASSERT, which returns
    // early. Being declared after program and display, it is destroyed first, while both still
    // exist.
    struct CEnd {
        QProcess& process;
        ~CEnd()
        {
            process.kill();
            process.waitForFinished();
        }
    } end{program};
    QString frame;
    // The main window is known by its title. The wait also ends once the program has stopped, so a
    // crash at the start is reported at once and not after a minute.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (const QString& window : windows())
            if (name(window) == QStringLiteral("Zentavo - Untitled"))
                frame = window;
        return !frame.isEmpty() || program.state() == QProcess::NotRunning;
    }, 60000));
    ASSERT_FALSE(frame.isEmpty()) << "no window; stderr: " << program.readAllStandardError().toStdString();

    // The Help menu opened with its key, then an item picked by its own.
    const auto choose = [&](const char* key) {
        // The keys are sent without naming a window and go to the one with the focus, so the focus
        // is set first; --sync waits until it has really moved.
        xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), frame});
        xdo({QStringLiteral("key"), QStringLiteral("alt+h")});
        const QString menu = waitForOther(frame);
        // ASSERT inside a lambda leaves only the lambda, so the test itself goes on with its next
        // step after this failure.
        ASSERT_FALSE(menu.isEmpty()) << "the Help menu did not open";
        xdo({QStringLiteral("key"), QString::fromLatin1(key)});
        // The menu must be gone before the caller goes on, otherwise waitForOther could take it
        // for the message box.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !windows().contains(menu); }, 60000));
    };

    // User Manual: a message box, nothing opened.
    choose("u");
    const QString box = waitForOther(frame);
    ASSERT_FALSE(box.isEmpty()) << "User Manual showed no message box";
    EXPECT_EQ(name(box), QStringLiteral("Zentavo"));
    // The opener creates this file on its first call, so its absence shows that no page was asked
    // for.
    EXPECT_FALSE(QFileInfo::exists(opened)) << ReadAll(opened).toStdString();
    // The focus has to move from the main window to the box, or Return would not reach the box and
    // close it.
    xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), box});
    xdo({QStringLiteral("key"), QStringLiteral("Return")});
    // Only the main window may be left before the next menu is opened, because waitForOther
    // accepts exactly one window beside it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return windows() == QStringList{frame}; }, 60000));

    // Installed Manual: the installed start page, nothing told.
    choose("m");
    // The opener runs in a process of its own, so its file may not be there yet or may be
    // unfinished; the line break at the end marks a complete entry.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ReadAll(opened).endsWith('\n'); }, 60000));
    // Comparing the whole file also shows that no other page had been asked for up to here.
    EXPECT_EQ(ReadAll(opened), InRoot(QStringLiteral("/usr/share/zentavo/Help/index.html")).toUtf8() + '\n');
    EXPECT_EQ(windows(), QStringList{frame});
}

TEST_F(PackageTest, MetainfoIsValidAndDescribesThisRelease)
{
    const QString path = InRoot(QStringLiteral("/usr/share/metainfo/zentavo.metainfo.xml"));
    const QString appstream = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    ASSERT_FALSE(appstream.isEmpty()) << "appstreamcli is not installed";
    // With --no-net the result does not depend on a connection. Only the start is checked, not the
    // exit code, because the reported issues decide below.
    const RunResult valid = RunTool(appstream, {QStringLiteral("validate"), QStringLiteral("--no-net"), path});
    ASSERT_TRUE(valid.bStarted);
    // The one thing it may say: the id is not a reverse domain name, as the
    // project has no web address to make one from.
    static const QRegularExpression issue(QStringLiteral("^[EWIP]: "));
    int issues = 0;
    for (const QByteArray& line : (valid.out + valid.err).split('\n')) {
        // Lines of an issue begin with a severity letter and a colon, as in "W: "; the
        // explanations and the summary around them are skipped.
        if (!issue.match(QString::fromUtf8(line)).hasMatch())
            continue;
        ++issues;
        EXPECT_TRUE(line.contains(" cid-desktopapp-is-not-rdns ")) << line.toStdString();
    }
    // None is fine too, so a validator that does not report the id still passes.
    EXPECT_LE(issues, 1) << Describe(valid);

    QXmlStreamReader xml(ReadAll(path));
    QString id, launchable, mediatype, license, version, date;
    // Visits the start tags at any depth. readElementText moves on to the matching end tag, so the
    // next round continues behind the element. A later element of the same name overwrites the
    // value of an earlier one.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("id"))
            id = xml.readElementText();
        else if (xml.name() == QLatin1String("launchable"))
            launchable = xml.readElementText();
        else if (xml.name() == QLatin1String("mediatype"))
            mediatype = xml.readElementText();
        else if (xml.name() == QLatin1String("project_license"))
            license = xml.readElementText();
        else if (xml.name() == QLatin1String("release")) {
            version = xml.attributes().value(QLatin1String("version")).toString();
            date = xml.attributes().value(QLatin1String("date")).toString();
        }
    }
    // atEnd is also true after a parse error, so the loop can end early; the values mean something
    // only once this has passed.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // The id and the desktop file must share a name: "zentavo" goes with "zentavo.desktop".
    EXPECT_EQ(id + QStringLiteral(".desktop"), launchable);
    EXPECT_TRUE(QFileInfo(InRoot(QStringLiteral("/usr/share/applications/") + launchable)).isFile());
    EXPECT_EQ(license, QStringLiteral("MIT"));
    const QByteArray mime = ReadAll(InRoot(QStringLiteral("/usr/share/mime/packages/zentavo.xml")));
    // The type the metadata names must be one the package also declares to the MIME database,
    // quotes included, so that a mere beginning of a type does not match.
    EXPECT_TRUE(mime.contains("type=\"" + mediatype.toUtf8() + "\"")) << mediatype.toStdString();
    EXPECT_EQ(version, QStringLiteral(ZENTAVO_EXPECTED_VERSION));

    // The release's date is the changelog entry's.
    const RunResult changelog = RunTool(QStringLiteral("gzip"), {QStringLiteral("-dc"), InRoot(QStringLiteral("/usr/share/doc/zentavo/changelog.gz"))});
    // The trailer of an entry starts with " -- " and has two blanks between the mail address and
    // the date. The first match belongs to the top entry, the newest; the group takes day, month
    // and year without weekday and time.
    const QRegularExpressionMatch trailer = QRegularExpression(QStringLiteral("\n -- [^\n]*>  [A-Z][a-z]{2}, (\\d+ [A-Z][a-z]{2} \\d{4}) "))
                                                .match(QString::fromUtf8(changelog.out));
    ASSERT_TRUE(trailer.hasMatch()) << Describe(changelog);
    // Changelog months are in English, so the C locale reads them whatever language the machine is
    // set to.
    const QDate released = QLocale::c().toDate(trailer.captured(1), QStringLiteral("d MMM yyyy"));
    ASSERT_TRUE(released.isValid()) << trailer.captured(1).toStdString();
    EXPECT_EQ(date, released.toString(Qt::ISODate));
}

TEST_F(PackageTest, ManualPagesShowWithAllTheirSectionsAndNoWarning)
{
    for (const char* program : PROGRAMS) {
        const QString page = ShowPage(QString::fromLatin1(program));
        // A heading stands at the start of its line with nothing after it, so the same word inside
        // the indented text does not count.
        for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES", "EXIT STATUS", "EXAMPLES"})
            EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("(^|\n)%1\n").arg(QLatin1String(section)))))
                << program << " has no section " << section;
        EXPECT_TRUE(page.contains(QStringLiteral("Local AppWizard-Generated Applications/Zentavo.conf"))) << program;
        EXPECT_TRUE(page.contains(QStringLiteral("Zentavo " ZENTAVO_EXPECTED_VERSION))) << program;
    }
    // The window's page names the folder the desktop entry starts it in.
    const QString path = EntryValue(ReadAll(InRoot(QStringLiteral("/usr/share/applications/zentavo.desktop"))), "Path");
    const QString window = ShowPage(QStringLiteral("zentavo"));
    EXPECT_TRUE(window.contains(path + QStringLiteral("/Help/index.html")));
    // and the item that finds the manual wherever it starts.
    EXPECT_TRUE(window.contains(QRegularExpression(QStringLiteral("Help\\s+>\\s+Installed\\s+Manual"))))
        << window.toStdString();
}

TEST_F(PackageTest, EveryOptionOfTheHelpIsInItsPage)
{
    for (const char* program : PROGRAMS) {
        const RunResult help = RunTool(InRoot(QStringLiteral("/usr/bin/") + QLatin1String(program)), {QStringLiteral("--help")},
                                   Work(), Environment());
        ASSERT_EQ(help.code, 0) << Describe(help);
        const QStringList options = HelpOptions(help.out);
        // Guards the loop below: if the layout of the help changed and no names were read, the
        // test would otherwise pass without comparing anything.
        ASSERT_GE(options.size(), 2) << help.out.toStdString();

        // The tags of the page's OPTIONS section: "       -o, --output file".
        const QString page = ShowPage(QString::fromLatin1(program));
        const qsizetype start = page.indexOf(QStringLiteral("\nOPTIONS\n"));
        ASSERT_GE(start, 0) << page.toStdString();
        // "\nOPTIONS\n" has 1 + 7 + 1 = 9 characters, so the search starts right behind the
        // heading. The next line beginning with a capital, such as "FILES", ends the section, as
        // its own text is indented.
        const qsizetype end = page.indexOf(QRegularExpression(QStringLiteral("\n[A-Z]")), start + 9);
        QSet<QString> tagged;
        for (const QString& line : page.mid(start, end - start).split(QLatin1Char('\n'))) {
            // Tags are indented by seven blanks and descriptions by more, so an option merely
            // mentioned in a description is not counted as documented.
            if (!line.startsWith(QStringLiteral("       -")))
                continue;
            // "-o, --output file" splits into "-o", "--output" and "file"; the first two are kept,
            // the placeholder is not.
            for (const QString& word : line.trimmed().split(QRegularExpression(QStringLiteral("[ ,]+"))))
                if (word.startsWith(QLatin1Char('-')))
                    tagged.insert(word);
        }
        for (const QString& option : options)
            EXPECT_TRUE(tagged.contains(option)) << program << ": " << option.toStdString() << " is not in the page";
    }
}

// groff shows a plain "-" as a hyphen, which man's searches and copied
// command lines do not take for a minus: the page source must say "\-".
// A terminal shows both alike, so only the source can tell.
TEST_F(PackageTest, ManualPageSourcesWriteEveryMinusSignEscaped)
{
    for (const char* program : PROGRAMS) {
        SCOPED_TRACE(program);
        const RunResult source = RunTool(QStringLiteral("gzip"),
            {QStringLiteral("-dc"), InRoot(QStringLiteral("/usr/share/man/man1/%1.1.gz").arg(QLatin1String(program)))});
        ASSERT_EQ(source.code, 0) << Describe(source);
        const QString roff = QString::fromUtf8(source.out);
        int lineNumber = 0;
        for (const QString& line : roff.split(QLatin1Char('\n'))) {
            ++lineNumber;
            // Comments, and the title line's date, are no text of the page.
            if (line.startsWith(QStringLiteral(".\\\"")) || line.startsWith(QStringLiteral(".TH ")))
                continue;
            // Looks at every minus sign, not just the first: in "\-\-output" they stand at 1 and
            // 3, each behind a backslash. The test for at > 0 comes first, so that the character
            // before a line's start is never read.
            for (qsizetype at = line.indexOf(QLatin1Char('-')); at >= 0; at = line.indexOf(QLatin1Char('-'), at + 1))
                EXPECT_TRUE(at > 0 && line[at - 1] == QLatin1Char('\\'))
                    << "line " << lineNumber << ": " << line.toStdString();
        }
        // Every option of the help is there as a name in bold, each of its
        // minus signs escaped.
        const RunResult help = RunTool(InRoot(QStringLiteral("/usr/bin/") + QLatin1String(program)), {QStringLiteral("--help")},
                                       Work(), Environment());
        ASSERT_EQ(help.code, 0) << Describe(help);
        const QStringList options = HelpOptions(help.out);
        ASSERT_GE(options.size(), 2);
        // A copy and not a reference, because replace changes the text in place.
        for (QString option : options) {
            // "--output" becomes "\fB\-\-output\fR". The closing \fR makes the name complete, so
            // "--out" would not be found in "--output".
            const QString escaped = QStringLiteral("\\fB") + option.replace(QLatin1Char('-'), QStringLiteral("\\-"))
                                    + QStringLiteral("\\fR");
            EXPECT_TRUE(roff.contains(escaped)) << escaped.toStdString();
        }
    }
}

TEST_F(PackageTest, CompletionOffersOptionsKindsFilesAndFolders)
{
    const QString script = InRoot(QStringLiteral("/usr/share/bash-completion/completions/zentavo-render"));
    ASSERT_TRUE(QFileInfo(script).isFile());
    // A folder and a file, the two entries the completions below are to tell apart. bash runs in
    // this same folder, so anything else left here would show up in the expected lists.
    ASSERT_TRUE(QDir().mkpath(Work(QStringLiteral("shots"))));
    QFile file(Work(QStringLiteral("picture.bmp")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // What bash offers for the last word of `words`, one a line, sorted.
    const auto complete = [&](const QStringList& words) {
        // After -c the first argument becomes $0, here "complete", and the script $1; shift leaves
        // just the words. For "zentavo-render" and "-" there are two, so COMP_CWORD is 1, the
        // index of the last one. The function is called directly, as bash would do on a Tab.
        const QStringList args = QStringList{QStringLiteral("-c"),
            QStringLiteral("source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _zentavo_render; "
                            "printf '%s\\n' \"${COMPREPLY[@]}\""),
            QStringLiteral("complete"), script} + words;
        const RunResult r = RunTool(QStringLiteral("bash"), args, Work(), Environment());
        EXPECT_EQ(r.code, 0) << Describe(r);
        // With nothing to offer, printf still prints one empty line, which is dropped here so that
        // the list is empty.
        QStringList offered = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        offered.sort();
        return offered;
    };

    const RunResult help = RunTool(InRoot(QStringLiteral("/usr/bin/zentavo-render")), {QStringLiteral("--help")}, Work(), Environment());
    ASSERT_EQ(help.code, 0) << Describe(help);
    const QStringList options = HelpOptions(help.out);
    const QStringList offered = complete({QStringLiteral("zentavo-render"), QStringLiteral("-")});
    for (const QString& option : options)
        EXPECT_TRUE(offered.contains(option)) << option.toStdString();
    // Together with the loop above, the equal size shows that nothing is offered beyond the
    // options of the help.
    EXPECT_EQ(offered.size(), options.size()) << offered.join(QLatin1Char(' ')).toStdString();

    // Written in sorted order, as complete sorts what it returns.
    const QStringList kinds = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                               QStringLiteral("julia"), QStringLiteral("julia_generic"), QStringLiteral("mandelbrot"),
                               QStringLiteral("mandelbrot_generic")};
    // An empty last word stands for a cursor behind a blank with nothing typed yet, so every value
    // is offered.
    EXPECT_EQ(complete({QStringLiteral("zentavo-render"), QStringLiteral("--type"), QString()}), kinds);
    EXPECT_EQ(complete({QStringLiteral("zentavo-render"), QStringLiteral("--type"), QStringLiteral("mandelbrot_")}),
              QStringList{QStringLiteral("mandelbrot_generic")});
    const QStringList both = {QStringLiteral("picture.bmp"), QStringLiteral("shots")};
    EXPECT_EQ(complete({QStringLiteral("zentavo-render"), QStringLiteral("--output"), QString()}), both);
    EXPECT_EQ(complete({QStringLiteral("zentavo-render"), QStringLiteral("-o"), QString()}), both);
    // bash splits a line at "=" by default, so "--output=" reaches the completion as the words
    // "--output", "=" and an empty one.
    EXPECT_EQ(complete({QStringLiteral("zentavo-render"), QStringLiteral("--output"), QStringLiteral("="), QString()}), both);
    // Only the folder may be offered here, although picture.bmp lies beside it.
    EXPECT_EQ(complete({QStringLiteral("zentavo-render"), QStringLiteral("--folder"), QString()}), QStringList{QStringLiteral("shots")});
    // A palette's name is listed by --list-palettes; a file is what the shell can offer.
    EXPECT_EQ(complete({QStringLiteral("zentavo-render"), QStringLiteral("--palette"), QString()}), both);
    EXPECT_EQ(complete({QStringLiteral("zentavo-render"), QStringLiteral("--log"), QString()}),
              (QStringList{QStringLiteral("off"), QStringLiteral("on")}));
    // A word already begun narrows the offer to the values that start with it.
    EXPECT_EQ(complete({QStringLiteral("zentavo-render"), QStringLiteral("--color-rule"), QStringLiteral("pa")}),
              (QStringList{QStringLiteral("palette"), QStringLiteral("parts")}));
    // A number is the user's to type.
    EXPECT_TRUE(complete({QStringLiteral("zentavo-render"), QStringLiteral("--size"), QString()}).isEmpty());
    EXPECT_TRUE(complete({QStringLiteral("zentavo-render"), QStringLiteral("--density"), QString()}).isEmpty());
}
