// Help > User Manual: the start page in Help/ of the current folder at the
// moment of the command.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "AppFixture.h"
#include "app/MainFrame.h"
#include "app/Resource.h"
#include "app/UserManual.h"

namespace {

// Runs the body in `folder` as the current folder and goes back after.
class CCurrentFolder {
public:
    // The old folder is read in the initialiser, before the body changes it. The current folder
    // belongs to the whole process, so nested guards have to end in reverse order, as locals do,
    // for each to restore the one before it.
    explicit CCurrentFolder(const QString& folder)
        : m_strPrevious(QDir::currentPath())
    {
        QDir::setCurrent(folder);
    }
    ~CCurrentFolder() { QDir::setCurrent(m_strPrevious); }

private:
    QString m_strPrevious;
};

// Makes the parent folders as needed and writes a minimal page. The assertion leaves this function
// only: the caller's test is marked as failed but goes on.
void Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("<html></html>");
}

// Takes `folder` as the executable's folder while it lives.
class CProgramFolder {
public:
    explicit CProgramFolder(const QString& folder)
        : m_strPrevious(SetProgramFolder(folder))
    {
    }
    ~CProgramFolder() { SetProgramFolder(m_strPrevious); }

private:
    QString m_strPrevious;
};

} // namespace

// Picks a Help item as the user does: the Help menu opened, the item
// clicked.
class ManualMenuTest : public AppTest {
protected:
    void Choose(const QString& text)
    {
        QMenu* help = nullptr;
        for (QAction* action : Frame()->menuBar()->actions()) {
            if (action->text() == QStringLiteral("&Help"))
                help = action->menu();
        }
        ASSERT_NE(help, nullptr);
        QAction* item = nullptr;
        for (QAction* action : help->actions()) {
            if (action->text() == text)
                item = action;
        }
        ASSERT_NE(item, nullptr) << text.toStdString();
        help->popup(Frame()->mapToGlobal(QPoint(0, 0)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
        QTest::mouseClick(help, Qt::LeftButton, Qt::NoModifier, help->actionGeometry(item).center());
        QTRY_VERIFY(!help->isVisible());
        QCoreApplication::processEvents();
    }
};

// Installed under a prefix, started anywhere: User Manual keeps looking in
// the current folder, Installed Manual finds the manual beside the prefix.
TEST_F(ManualMenuTest, InstalledManualIsFoundFromTheProgramsFolderWhereverItStarts)
{
    QTemporaryDir prefix;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(prefix.isValid() && elsewhere.isValid());
    ASSERT_TRUE(QDir().mkpath(prefix.filePath(QStringLiteral("bin"))));
    Touch(prefix.filePath(QStringLiteral("share/zentavo/Help/index.html")));
    CProgramFolder program(prefix.filePath(QStringLiteral("bin")));
    CCurrentFolder current(elsewhere.path());
    Start();

    Choose(QStringLiteral("&User Manual"));
    EXPECT_EQ(m_MessageBoxes, QStringList{QStringLiteral("Help file was not found!")});
    EXPECT_TRUE(m_OpenedUrls.isEmpty());
    m_MessageBoxes.clear();

    Choose(QStringLiteral("Installed &Manual"));
    EXPECT_TRUE(m_MessageBoxes.isEmpty()) << m_MessageBoxes.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(m_OpenedUrls.size(), 1);
    EXPECT_EQ(m_OpenedUrls[0], QUrl::fromLocalFile(prefix.filePath(QStringLiteral("share/zentavo/Help/index.html"))));
}

TEST_F(ManualMenuTest, NoInstalledManualIsToldWithWhereItWasLookedFor)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    ASSERT_TRUE(QDir().mkpath(prefix.filePath(QStringLiteral("bin"))));
    // A manual in the current folder is User Manual's, not this one's.
    Touch(prefix.filePath(QStringLiteral("bin/Help/index.html")));
    CProgramFolder program(prefix.filePath(QStringLiteral("bin")));
    CCurrentFolder current(prefix.filePath(QStringLiteral("bin")));
    Start();
    Choose(QStringLiteral("Installed &Manual"));
    EXPECT_EQ(m_MessageBoxes, QStringList{QStringLiteral("The installed user manual was not found. It was looked for in:\n")
                                          + prefix.filePath(QStringLiteral("share/zentavo/Help"))});
    EXPECT_TRUE(m_OpenedUrls.isEmpty());
}

// Run where it was built, the program has nothing installed beside it; its
// manual is the one of the sources.
TEST_F(ManualMenuTest, InTheBuildTreeTheInstalledManualIsTheSourcesOwn)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    CCurrentFolder current(elsewhere.path());
    Start();
    Choose(QStringLiteral("Installed &Manual"));
    EXPECT_TRUE(m_MessageBoxes.isEmpty()) << m_MessageBoxes.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(m_OpenedUrls.size(), 1);
    EXPECT_EQ(QFileInfo(m_OpenedUrls[0].toLocalFile()).canonicalFilePath(),
              QFileInfo(QStringLiteral(ZENTAVO_SOURCE_DIR "/Help/index.html")).canonicalFilePath());
    // A folder outside the build tree has no such second place.
    QStringList lookedIn;
    EXPECT_TRUE(FindInstalledManual(elsewhere.path(), &lookedIn).isEmpty());
    EXPECT_EQ(lookedIn, QStringList{QDir::cleanPath(elsewhere.path() + QStringLiteral("/../share/zentavo/Help"))});
}

TEST_F(AppTest, UserManualPrefersIndexHtmAndSaysWhenThereIsNone)
{
    Start();
    // Help/index.htm wins over Help/index.html, and only an ordinary file counts: a folder named
    // index.htm is passed over for index.html. In "other pages only", index.htm lies beside Help
    // and not in it, so the lookup fails.
    const struct {
        const char* name;
        QStringList files;     // made under the folder, relative
        QStringList folders;   // made under the folder, relative
        const char* opened;    // relative, or "" for the message
    } cases[] = {
        {"both", {QStringLiteral("Help/index.htm"), QStringLiteral("Help/index.html")}, {}, "Help/index.htm"},
        {"htm only", {QStringLiteral("Help/index.htm")}, {}, "Help/index.htm"},
        {"html only", {QStringLiteral("Help/index.html")}, {}, "Help/index.html"},
        {"empty Help", {}, {QStringLiteral("Help")}, ""},
        {"no Help", {}, {}, ""},
        {"other pages only", {QStringLiteral("Help/start.html"), QStringLiteral("index.htm")}, {}, ""},
        {"a folder named index.htm", {QStringLiteral("Help/index.html")}, {QStringLiteral("Help/index.htm")},
            "Help/index.html"},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        for (const QString& f : c.folders)
            QDir().mkpath(folder.filePath(f));
        for (const QString& f : c.files)
            Touch(folder.filePath(f));
        m_MessageBoxes.clear();
        m_OpenedUrls.clear();
        {
            // Kept to the command alone, so the process has left the temporary folder before that
            // is removed at the end of the round.
            CCurrentFolder current(folder.path());
            Frame()->GetAction(ID_HELP_USERMANUAL)->trigger();
        }
        if (*c.opened == '\0') {
            EXPECT_EQ(m_MessageBoxes, QStringList{QStringLiteral("Help file was not found!")}) << c.name;
            EXPECT_TRUE(m_OpenedUrls.isEmpty()) << c.name;
        } else {
            EXPECT_TRUE(m_MessageBoxes.isEmpty()) << c.name;
            ASSERT_EQ(m_OpenedUrls.size(), 1) << c.name;
            // Canonical paths are compared because the temporary folder may be reached through a
            // symbolic link and then be spelled in two ways.
            EXPECT_EQ(QFileInfo(m_OpenedUrls[0].toLocalFile()).canonicalFilePath(),
                QFileInfo(folder.filePath(QString::fromLatin1(c.opened))).canonicalFilePath())
                << c.name;
        }
    }
}

TEST_F(AppTest, UserManualIsLookedUpWhereTheCurrentFolderIsAtTheCommand)
{
    QTemporaryDir withManual;
    QTemporaryDir withoutManual;
    Touch(withManual.filePath(QStringLiteral("Help/index.html")));
    {
        // Started where the manual lies, then moved away: not found.
        CCurrentFolder start(withManual.path());
        Start();
        // Leaving the block undoes this guard first and then `start`, which takes the process back
        // to where it was before the test.
        CCurrentFolder moved(withoutManual.path());
        Frame()->GetAction(ID_HELP_USERMANUAL)->trigger();
    }
    EXPECT_EQ(m_MessageBoxes, QStringList{QStringLiteral("Help file was not found!")});
    EXPECT_TRUE(m_OpenedUrls.isEmpty());
    {
        CCurrentFolder moved(withManual.path());
        // The same running program now finds the page, so the earlier failure was not remembered.
        Frame()->GetAction(ID_HELP_USERMANUAL)->trigger();
    }
    ASSERT_EQ(m_OpenedUrls.size(), 1);
    EXPECT_TRUE(m_OpenedUrls[0].isLocalFile());
    EXPECT_TRUE(m_OpenedUrls[0].toLocalFile().endsWith(QStringLiteral("/Help/index.html")));
}

TEST(UserManual, TheRepositorysManualIsFound)
{
    // The manual that ships with the program answers the lookup from the
    // folder it lies in.
    const QString page = FindUserManual(QStringLiteral(ZENTAVO_SOURCE_DIR));
    ASSERT_FALSE(page.isEmpty());
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray html = file.readAll();
    EXPECT_TRUE(html.contains("<title>"));
    // Every picture the manual shows is there.
    qsizetype at = 0;
    int images = 0;
    while ((at = html.indexOf("src=\"", at)) >= 0) {
        // Skips the five characters of src=" to reach the path. With the match at 10, the path
        // a.png begins at 15 and its closing quote is at 20, so mid(15, 5) takes it; the next
        // search starts from 15.
        at += 5;
        const QByteArray src = html.mid(at, html.indexOf('"', at) - at);
        ++images;
        EXPECT_TRUE(QFileInfo::exists(QFileInfo(page).dir().filePath(QString::fromUtf8(src)))) << src.toStdString();
    }
    // Without a picture the loop would check nothing and still pass.
    EXPECT_GT(images, 0);
}

TEST_F(AppTest, UserManualTheDesktopCannotShowIsToldWithItsPath)
{
    QTemporaryDir folder;
    QTemporaryDir bin;
    QTemporaryDir empty;
    ASSERT_TRUE(folder.isValid() && bin.isValid() && empty.isValid());
    Touch(folder.filePath(QStringLiteral("Help/index.html")));
    // A desktop opener that notes the page it was asked for, then waits to
    // be told its exit status.
    const QString script = bin.filePath(QStringLiteral("xdg-open"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The page's path goes to asked.tmp, which is then renamed, so that `asked` appears with
        // its text complete. The script waits for `status`, removes both files for the next run
        // and exits with the number it read.
        file.write("#!/bin/sh\n"
                   "here=$(dirname \"$0\")\n"
                   "printf '%s' \"$1\" > \"$here/asked.tmp\" && mv \"$here/asked.tmp\" \"$here/asked\"\n"
                   "while [ ! -e \"$here/status\" ]; do sleep 0.01; done\n"
                   "status=$(cat \"$here/status\")\n"
                   "rm -f \"$here/status\" \"$here/asked\"\n"
                   "exit \"$status\"\n");
        // Closed before it is run: the text has to be written out, and Linux refuses to execute a
        // file that is still open for writing.
        file.close();
        ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    struct CRestorePath {
        QByteArray value;
        ~CRestorePath() { qputenv("PATH", value); }
    } restore{path};
    Start();
    // Clears the opener that fills m_OpenedUrls, so the command goes to the desktop's own opener,
    // looked up through PATH.
    SetUrlOpener({});
    CCurrentFolder current(folder.path());
    const QString page = FindUserManual(QDir::currentPath());
    ASSERT_TRUE(page.endsWith(QStringLiteral("/Help/index.html")));
    const QString expected = QString::fromLatin1(HELP_NOT_OPENED) + page;

    // No opener at all: told at once.
    qputenv("PATH", empty.path().toLocal8Bit());
    Frame()->GetAction(ID_HELP_USERMANUAL)->trigger();
    EXPECT_EQ(m_MessageBoxes, QStringList{expected});
    m_MessageBoxes.clear();

    // The script's folder comes first to hide a real xdg-open; the old PATH stays behind it
    // because the script needs dirname, mv, sleep, cat and rm.
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
    for (const char* status : {"0", "3"}) {
        SCOPED_TRACE(status);
        Frame()->GetAction(ID_HELP_USERMANUAL)->trigger();
        // The command has returned while the opener still runs.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(bin.filePath(QStringLiteral("asked"))); }, 60000));
        // No exit status has been given yet, so no failure can have been reported.
        EXPECT_TRUE(m_MessageBoxes.isEmpty());
        QFile asked(bin.filePath(QStringLiteral("asked")));
        ASSERT_TRUE(asked.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromLocal8Bit(asked.readAll()), page);
        QFile answer(bin.filePath(QStringLiteral("status")));
        ASSERT_TRUE(answer.open(QIODevice::WriteOnly));
        answer.write(status);
        answer.close();
        // The script removes `status` just before it exits, so waiting for that keeps the second
        // run from reading the first one's answer. After "3" the wait for the message below takes
        // its place.
        if (qstrcmp(status, "0") == 0) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(answer.fileName()); }, 60000));
        }
    }
    // The failing run, and only that one, is told: the first had ended
    // before the second began.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_MessageBoxes.isEmpty(); }, 60000));
    EXPECT_EQ(m_MessageBoxes, QStringList{expected});
}

TEST_F(AppTest, SaveDialogOpensWhereTheLastPictureWentAndTheManualStaysFound)
{
    QTemporaryDir start;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(start.isValid() && elsewhere.isValid());
    Touch(start.filePath(QStringLiteral("Help/index.html")));
    CCurrentFolder current(start.path());
    // Read back rather than taken from start.path(), since the system may spell the folder
    // differently, with symbolic links resolved.
    const QString startFolder = QDir::currentPath();
    Start();
    Press(Qt::Key_F1, Qt::ControlModifier);
    Settle();

    const QString picture = QDir(elsewhere.path()).filePath(QStringLiteral("picture"));
    WhenModal("QFileDialog", [&](QWidget* modal) {
        auto* dialog = static_cast<QFileDialog*>(modal);
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        // The absolute path sends the save to the other folder, and the missing suffix shows .bmp
        // being added.
        edit->setText(picture);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QFileInfo::exists(picture + QStringLiteral(".bmp")));
    // The save moved no current folder: the manual is found where it was.
    EXPECT_EQ(QDir::currentPath(), startFolder);
    Frame()->GetAction(ID_HELP_USERMANUAL)->trigger();
    EXPECT_TRUE(m_MessageBoxes.isEmpty());
    ASSERT_EQ(m_OpenedUrls.size(), 1);
    EXPECT_EQ(m_OpenedUrls[0].toLocalFile(), FindUserManual(startFolder));

    // The next save dialog opens in the picture's folder.
    QString secondFolder;
    WhenModal("QFileDialog", [&](QWidget* modal) {
        secondFolder = static_cast<QFileDialog*>(modal)->directory().absolutePath();
        // Rejected, so the second command only reveals its folder and saves nothing.
        static_cast<QFileDialog*>(modal)->reject();
    });
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(QFileInfo(secondFolder).canonicalFilePath(), QFileInfo(elsewhere.path()).canonicalFilePath());
}
