// Reading the desktop files the way the desktop does, for the tests of the
// installed and the packaged entry alike.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The whole file, or nothing when it cannot be read.
inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The value of `key` in the [Desktop Entry] group.
inline QString EntryValue(const QByteArray& entry, const char* key)
{
    for (const QByteArray& line : entry.split('\n'))
        if (line.startsWith(QByteArray(key) + '='))
            return QString::fromUtf8(line.mid(qstrlen(key) + 1));
    return QString();
}
