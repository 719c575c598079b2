// The empty document: New, Open, a file on the command line or dropped on
// the window, and the caption that follows its title.
#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QFileDialog>
#include <QMimeData>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AppFixture.h"
#include "app/MainFrame.h"
#include "app/Resource.h"
#include "app/ZentavoDoc.h"
#include "view/ZentavoView.h"

namespace {

// Returns the path even if the file couldn't be opened, so a failure here shows up in the test's
// later checks. An existing file of that name is truncated.
QString MakeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content = "anything")
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

// Opens `fifo` for writing whenever a reader waits on it, for as long as it
// lives: a program that blocks opening the FIFO for reading is let through
// (and then seen to have opened it) instead of hanging the test run.
class FifoUnblocker {
public:
    explicit FifoUnblocker(const QString& fifo)
        : m_Path(QFile::encodeName(fifo))
        , m_Thread([this] {
            while (!m_bStop.load()) {
                // Opening a FIFO for writing with O_NONBLOCK fails at once while it has no reader,
                // so this thread doesn't block either. Once a reader is waiting, the open succeeds
                // and releases it.
                const int fd = ::open(m_Path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                // Closing without writing gives the reader an end of file instead of data.
                if (fd >= 0)
                    ::close(fd);
                // Bounds both the polling load and the delay: a blocked reader is let through
                // after about 5 ms.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        })
    {
    }
    // The flag must be set before the join or the loop would not end, and the join must happen
    // before the members go, since destroying a joinable std::thread terminates the process.
    ~FifoUnblocker()
    {
        m_bStop.store(true);
        m_Thread.join();
    }
    // The running thread holds a pointer to this object, so it has to stay where it was built.
    FifoUnblocker(const FifoUnblocker&) = delete;
    FifoUnblocker& operator=(const FifoUnblocker&) = delete;

private:
    QByteArray m_Path;
    std::atomic<bool> m_bStop{false};
    // Declared last on purpose of order: members are initialized in declaration order, and the
    // thread reads the path and the flag as soon as it starts.
    std::thread m_Thread;
};

// Mode 0600 lets the owner both read and write, as the program's side and FifoUnblocker's side
// need.
QString MakeFifo(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << std::strerror(errno);
    return path;
}

// Sends the enter event before the drop, the order in which a real drag arrives. sendEvent returns
// only after delivery, so the mime data can live on the stack for both events.
void Drop(QWidget* target, const QString& path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint where = target->rect().center();
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// Types `path` into the file dialog's name field; a dialog without one is
// rejected, failing the test.
bool TypeName(QFileDialog* dialog, const QString& path)
{
    // This is the object name that Qt's own file dialog gives its line edit; a native dialog has
    // no such child.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (name == nullptr) {
        ADD_FAILURE() << "the dialog has no name field";
        // Closes the dialog so that its modal loop ends and the test can report the failure.
        static_cast<QDialog*>(dialog)->reject();
        return false;
    }
    name->setText(path);
    return true;
}

} // namespace

// Only a regular file (or a link to one) is a document: a FIFO, a device or
// a link to either is refused at once, never waited on, whichever way it
// comes in, and the document opened before stays.
TEST_F(AppTest, AnythingButARegularFileIsRefusedWithoutWaiting)
{
    const QString fifo = MakeFifo(m_Dir, QStringLiteral("pipe.ztv"));
    const QString link = m_Dir.filePath(QStringLiteral("link.ztv"));
    ASSERT_TRUE(QFile::link(fifo, link));
    const QString deviceLink = m_Dir.filePath(QStringLiteral("null.ztv"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), deviceLink));
    const QString kept = MakeFile(m_Dir, QStringLiteral("kept.ztv"));
    // Has to exist before Start, which already passes the FIFO to the program.
    FifoUnblocker unblocker(fifo);

    // A refused file doesn't stop the start: Start itself asserts that InitInstance succeeds, and
    // the document stays untitled.
    Start({fifo});
    EXPECT_EQ(m_MessageBoxes, QStringList{QStringLiteral("Failed to open document.")});
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Zentavo - Untitled"));

    // Gives the window a title of its own, so a refusal that still replaced or cleared the
    // document would show in the caption.
    ASSERT_TRUE(m_pApp->OpenDocumentFile(kept));
    // Covers the FIFO, a link to it, a device and a link to that, each once by drop and once
    // through the dialog.
    for (const QString& path : {fifo, link, QStringLiteral("/dev/null"), deviceLink}) {
        SCOPED_TRACE(path.toStdString());
        // Cleared before each way in, so the comparison demands exactly one message from that
        // attempt.
        m_MessageBoxes.clear();
        Drop(Frame(), path);
        EXPECT_EQ(m_MessageBoxes, QStringList{QStringLiteral("Failed to open document.")});
        EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Zentavo - kept.ztv"));

        m_MessageBoxes.clear();
        // Set up before the key press, because the dialog is served while Press is still running;
        // the checks follow directly after it.
        WhenModal("QFileDialog", [&path](QWidget* widget) {
            auto* dialog = static_cast<QFileDialog*>(widget);
            if (!TypeName(dialog, path))
                return;
            // QFileDialog declares accept as protected, while QDialog has it public; the cast
            // reaches the same virtual function.
            static_cast<QDialog*>(dialog)->accept();
        });
        Press(Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(m_MessageBoxes, QStringList{QStringLiteral("Failed to open document.")});
        EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Zentavo - kept.ztv"));
    }
}

TEST_F(AppTest, FileOnTheCommandLineTitlesTheDocument)
{
    const QString path = MakeFile(m_Dir, QStringLiteral("spiral.ztv"));
    Start({path});
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Zentavo - spiral.ztv"));
    EXPECT_EQ(m_pApp->GetDocument()->GetTitle(), QStringLiteral("spiral.ztv"));
    // Opening a file must not count as a change to the document.
    EXPECT_FALSE(m_pApp->GetDocument()->IsModified());
    EXPECT_TRUE(m_MessageBoxes.isEmpty());
    // The file is only named, never written.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("anything"));
}

TEST_F(AppTest, MissingFileIsReportedAndTheDocumentStaysUntitled)
{
    // The path lies in the fresh temporary folder, where nothing has created it.
    Start({m_Dir.filePath(QStringLiteral("nowhere.ztv"))});
    EXPECT_EQ(m_MessageBoxes, QStringList{QStringLiteral("Failed to open document.")});
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Zentavo - Untitled"));
    EXPECT_TRUE(Frame()->isVisible());
}

TEST_F(AppTest, CtrlOOpensTheChosenFileAndCtrlNStartsAnew)
{
    const QString path = MakeFile(m_Dir, QStringLiteral("lake.ztv"));
    Start();
    // Filled by the handler below. If no dialog appeared it stays empty, and the assertion after
    // the key press stops the test before constFirst would read from an empty list.
    QStringList filters;
    WhenModal("QFileDialog", [&](QWidget* widget) {
        auto* dialog = static_cast<QFileDialog*>(widget);
        filters = dialog->nameFilters();
        // Typed into the name field, as a user does: the list of the
        // folder fills in only later.
        if (!TypeName(dialog, path))
            return;
        const QStringList chosen = dialog->selectedFiles();
        // QFileInfo equality asks whether both paths refer to the same file, so a different
        // spelling of the path doesn't matter.
        if (chosen.size() == 1 && QFileInfo(chosen[0]) == QFileInfo(path)) {
            static_cast<QDialog*>(dialog)->accept();
        } else {
            ADD_FAILURE() << "the dialog holds " << chosen.join(QLatin1Char(' ')).toStdString();
            static_cast<QDialog*>(dialog)->reject();
        }
    });
    Press(Qt::Key_O, Qt::ControlModifier);
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_EQ(filters.constFirst(), QStringLiteral("Zentavo Files (*.ztv)"));
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Zentavo - lake.ztv"));

    // Starts from a named document, so the return to "Untitled" proves that New had an effect.
    Press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Zentavo - Untitled"));
    EXPECT_TRUE(m_MessageBoxes.isEmpty());
}

TEST_F(AppTest, CancelledOpenKeepsTheDocument)
{
    const QString path = MakeFile(m_Dir, QStringLiteral("kept.ztv"));
    Start({path});
    // Rejecting stands for the user's Cancel; the title from the command line must survive it.
    WhenModal("QFileDialog", [](QWidget* widget) { static_cast<QFileDialog*>(widget)->reject(); });
    Press(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Zentavo - kept.ztv"));
}

// Spells out the two events instead of calling Drop, because it also checks that the window
// accepts the enter event; without that, a real drag would deliver no drop.
TEST_F(AppTest, DroppedFileIsOpened)
{
    const QString path = MakeFile(m_Dir, QStringLiteral("dropped.ztv"));
    Start();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint where = Frame()->rect().center();
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Frame(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Frame(), &drop);
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Zentavo - dropped.ztv"));
}

TEST_F(AppTest, ClosingNeverAsksToSave)
{
    const QString path = MakeFile(m_Dir, QStringLiteral("picture.ztv"));
    Start({path});
    // Works with the view before closing, so that the close is tested after a command has run and
    // its drawing is done.
    Press(Qt::Key_F1, Qt::ControlModifier);
    Settle();
    // close returns false when the window refuses the close event, as it would after a cancelled
    // save question.
    EXPECT_TRUE(Frame()->close());
    EXPECT_FALSE(Frame()->isVisible());
    EXPECT_TRUE(m_MessageBoxes.isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(AppTest, ExitClosesTheWindow)
{
    Start();
    // Triggers the action directly, so the test depends on no shortcut.
    Frame()->GetAction(ID_APP_EXIT)->trigger();
    EXPECT_FALSE(Frame()->isVisible());
}

// Runs each row through the parser. A width of 0 in a row means that no screen size is expected.
// The rows pin the limits: 1 and 16384 pass, 0 and 16385 fail, and after "--" even "--screen" is
// taken as the file name.
TEST(AppArguments, ReadTheScreenAndTheFile)
{
    const struct {
        QStringList args;
        bool bOk;
        int width, height;
        const char* file;
    } cases[] = {
        {{}, true, 0, 0, ""},
        {{QStringLiteral("--screen"), QStringLiteral("1024x740")}, true, 1024, 740, ""},
        {{QStringLiteral("--screen=480x270"), QStringLiteral("a.ztv")}, true, 480, 270, "a.ztv"},
        {{QStringLiteral("--screen"), QStringLiteral("800X600")}, true, 800, 600, ""},
        {{QStringLiteral("b.ztv"), QStringLiteral("--screen"), QStringLiteral("1x16384")}, true, 1, 16384, "b.ztv"},
        {{QStringLiteral("--"), QStringLiteral("--screen")}, true, 0, 0, "--screen"},
        {{QStringLiteral("--screen")}, false, 0, 0, ""},
        {{QStringLiteral("--screen"), QStringLiteral("1024")}, false, 0, 0, ""},
        {{QStringLiteral("--screen"), QStringLiteral("0x740")}, false, 0, 0, ""},
        {{QStringLiteral("--screen"), QStringLiteral("16385x10")}, false, 0, 0, ""},
        {{QStringLiteral("--screen"), QStringLiteral("-5x10")}, false, 0, 0, ""},
        {{QStringLiteral("--screen"), QStringLiteral("10x10x10")}, false, 0, 0, ""},
        {{QStringLiteral("--screen"), QStringLiteral(" 10x10")}, false, 0, 0, ""},
        {{QStringLiteral("--screen"), QStringLiteral("99999999999x10")}, false, 0, 0, ""},
        {{QStringLiteral("--size"), QStringLiteral("2")}, false, 0, 0, ""},
        {{QStringLiteral("a.ztv"), QStringLiteral("b.ztv")}, false, 0, 0, ""},
    };
    for (const auto& c : cases) {
        // The parser expects the program name first, as in a real argument list.
        QStringList args{QStringLiteral("zentavo")};
        args << c.args;
        AppOptions options;
        QString error;
        const bool bOk = ParseAppArguments(args, &options, &error);
        const std::string where = c.args.join(QLatin1Char(' ')).toStdString();
        // Stops at the first wrong verdict, since the checks below depend on it.
        ASSERT_EQ(bOk, c.bOk) << where;
        // A refused line must explain itself; what the options hold then is left unchecked.
        if (!bOk) {
            EXPECT_FALSE(error.isEmpty()) << where;
            continue;
        }
        EXPECT_EQ(options.file.toStdString(), c.file) << where;
        // Zero can serve as the marker because no accepted size has it: "0x740" is itself a
        // refused row.
        if (c.width == 0) {
            EXPECT_FALSE(options.screen.has_value()) << where;
        } else {
            ASSERT_TRUE(options.screen.has_value()) << where;
            EXPECT_EQ(options.screen->width, c.width) << where;
            EXPECT_EQ(options.screen->height, c.height) << where;
        }
    }
}
