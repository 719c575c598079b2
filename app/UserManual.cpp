#include "app/UserManual.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "dialogs/MessageBox.h"

namespace {

UrlOpener& Opener()
{
    static UrlOpener opener;
    return opener;
}

QString& ProgramFolderOverride()
{
    static QString folder;
    return folder;
}

// True when `path` is `folder` or lies under it, both as the file system
// resolves them.
bool LiesUnder(const QString& path, const QString& folder)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    const QString base = QFileInfo(folder).canonicalFilePath();
    if (resolved.isEmpty() || base.isEmpty())
        return false;
    return resolved == base || resolved.startsWith(base + QLatin1Char('/'));
}

void ReportNotOpened(const QString& page)
{
    AfxMessageBox(QString::fromLatin1(HELP_NOT_OPENED) + QDir::toNativeSeparators(page));
}

bool IsFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

} // namespace

QString FindUserManual(const QString& directory)
{
    const QDir help(QDir(directory).filePath(QString::fromLatin1(HELP_FOLDER)));
    for (const char* page : {HELP_START_PAGE, HELP_START_PAGE_ALT}) {
        const QString path = help.filePath(QString::fromLatin1(page));
        if (IsFile(path))
            return path;
    }
    return QString();
}

namespace {

// Opens a start page that exists with the desktop's viewer; a page the
// desktop could not show is told with its path.
void OpenPage(const QString& page)
{
    const QUrl url = QUrl::fromLocalFile(page);
    if (Opener()) {
        if (!Opener()(url))
            ReportNotOpened(page);
        return;
    }
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    // There the shell answers a page it cannot show itself.
    if (!QDesktopServices::openUrl(url))
        ReportNotOpened(page);
#else
    // The desktop's opener tells by its exit status whether a program took
    // the page; it may take its time (it can wait for that program), so it
    // is watched, not waited for. A command that cannot start or ends with
    // anything but 0 is told to the user. The process outlives the command:
    // it deletes itself when it ends, and is left running at exit.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        ReportNotOpened(page);
        return;
    }
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({page});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, [process, page](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        if (status != QProcess::NormalExit || code != 0)
            ReportNotOpened(page);
    });
    QObject::connect(process, &QProcess::errorOccurred, [process, page](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        ReportNotOpened(page);
    });
    process->start();
#endif
}

} // namespace

void OpenUserManual()
{
    // The current directory at the moment of the command: a save through
    // the file dialog may have moved it, and the manual is then looked for
    // there.
    const QString page = FindUserManual(QDir::currentPath());
    if (page.isEmpty()) {
        AfxMessageBox(QString::fromLatin1(HELP_NOT_FOUND));
        return;
    }
    OpenPage(page);
}

QString FindInstalledManual(const QString& programFolder, QStringList* lookedIn)
{
    QStringList folders{QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral(ZENTAVO_DATA_FROM_BIN)))};
    // A program run where it was built has no installed data beside it; its
    // manual is the one of the sources it was built from.
    if (LiesUnder(programFolder, QStringLiteral(ZENTAVO_BUILD_DIR)))
        folders.append(QStringLiteral(ZENTAVO_SOURCE_DIR));
    if (lookedIn != nullptr)
        lookedIn->clear();
    for (const QString& folder : folders) {
        if (lookedIn != nullptr)
            lookedIn->append(QDir(folder).filePath(QString::fromLatin1(HELP_FOLDER)));
        const QString page = FindUserManual(folder);
        if (!page.isEmpty())
            return page;
    }
    return QString();
}

void OpenInstalledManual()
{
    const QString programFolder =
        ProgramFolderOverride().isEmpty() ? QCoreApplication::applicationDirPath() : ProgramFolderOverride();
    QStringList lookedIn;
    const QString page = FindInstalledManual(programFolder, &lookedIn);
    if (page.isEmpty()) {
        QString text = QString::fromLatin1(INSTALLED_HELP_NOT_FOUND);
        for (const QString& folder : lookedIn)
            text += QLatin1Char('\n') + QDir::toNativeSeparators(folder);
        AfxMessageBox(text);
        return;
    }
    OpenPage(page);
}

QString SetProgramFolder(const QString& folder)
{
    QString previous = ProgramFolderOverride();
    ProgramFolderOverride() = folder;
    return previous;
}

UrlOpener SetUrlOpener(UrlOpener opener)
{
    UrlOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}
