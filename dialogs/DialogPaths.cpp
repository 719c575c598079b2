#include "dialogs/DialogPaths.h"

#include <QFileInfo>

bool NameLostItsBytes(const QString& path)
{
    // A name may hold U+FFFD itself; then the file is there under it.
    return path.contains(QChar::ReplacementCharacter) && !QFileInfo::exists(path);
}

QString LostBytesMessage(const QString& path)
{
    return QStringLiteral("The name \"") + path
           + QStringLiteral("\" holds bytes the file dialog cannot show; nothing was written.");
}
