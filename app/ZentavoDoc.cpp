#include "app/ZentavoDoc.h"

#include <QFile>
#include <QFileInfo>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "app/Resource.h"

CZentavoDoc::CZentavoDoc(QObject* parent)
    : QObject(parent)
    , m_strTitle(QString::fromLatin1(IDS_UNTITLED))
{
}

bool CZentavoDoc::OnNewDocument()
{
    m_strPathName.clear();
    m_strTitle = QString::fromLatin1(IDS_UNTITLED);
    emit DocumentChanged();
    return true;
}

namespace {

// A regular file, or a link to one, that can be opened for reading. Anything
// else is refused without being opened for good: a FIFO would block the
// window until some writer came, a device may do anything on open. The type
// is checked before the open, and again on the open descriptor, which is
// opened without blocking, in case the name was swapped in between.
bool IsReadableRegularFile(const QString& path)
{
    if (path.isEmpty())
        return false;
#ifdef _WIN32
    QFile file(path);
    return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
#else
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    ::close(fd);
    return regular;
#endif
}

} // namespace

bool CZentavoDoc::OnOpenDocument(const QString& path)
{
    // Opening reads nothing, but a file that is not there, cannot be read or
    // is no regular file is refused rather than shown as if it had been opened.
    if (!IsReadableRegularFile(path))
        return false;
    const QFileInfo info(path);
    Serialize(false);
    m_strPathName = info.absoluteFilePath();
    m_strTitle = info.fileName();
    emit DocumentChanged();
    return true;
}
