// Names handed over by a file dialog or a drop arrive already decoded: the
// bytes of a name that are not UTF-8 have become U+FFFD, and the text then
// names another file, or none. Such a name is refused, never used.
#pragma once

#include <QString>

// True when `path` holds U+FFFD and no file of that very name exists: its
// bytes were lost on the way.
bool NameLostItsBytes(const QString& path);

// The message for a refused name.
QString LostBytesMessage(const QString& path);
