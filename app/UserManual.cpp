#include "app/UserManual.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include "dialogs/MessageBox.h"

namespace {

UrlOpener& Opener()
{
    static UrlOpener opener;
    return opener;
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
    const QUrl url = QUrl::fromLocalFile(page);
    if (Opener())
        Opener()(url);
    else
        QDesktopServices::openUrl(url);
}

UrlOpener SetUrlOpener(UrlOpener opener)
{
    UrlOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}
