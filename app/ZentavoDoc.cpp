#include "app/ZentavoDoc.h"

#include <QFile>
#include <QFileInfo>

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

bool CZentavoDoc::OnOpenDocument(const QString& path)
{
    // Opening reads nothing, but a file that is not there or cannot be read
    // is refused rather than shown as if it had been opened.
    QFile file(path);
    const QFileInfo info(path);
    if (path.isEmpty() || info.isDir() || !file.open(QIODevice::ReadOnly))
        return false;
    file.close();
    Serialize(false);
    m_strPathName = info.absoluteFilePath();
    m_strTitle = info.fileName();
    emit DocumentChanged();
    return true;
}
