// The profile file's own INI format for QSettings. QSettings' INI reader
// splits unquoted commas into lists and decodes every value as UTF-8, so a
// hand-written "/home/user/a,b" came back as "/home/user/a, b" and bytes
// that are not UTF-8 turned into U+FFFD, and the settings load then wrote
// those changed texts back. This format reads each value's text as it
// stands in the file, and a value that is written back unchanged keeps its
// line byte for byte. New values are written as QSettings' INI writer
// writes them, so the files look as they always have.
#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <functional>
#include <string>

// Profile texts as QStrings and back, without loss: valid UTF-8 becomes its
// characters, every other byte the lone surrogate U+DC80 + (byte - 0x80).
QString ProfileTextFromBytes(const std::string& bytes);
std::string ProfileBytesFromText(const QString& text);

// The format, registered with QSettings on first use (extension "conf").
QSettings::Format ProfileIniFormat();

// The text of a stored value.
QString ProfileValueText(const QVariant& value);

// How the reader asks whether the memory QSettings needs for what was read
// is there: given the bytes, true when it is. Tests put one in place that
// refuses, as a process short of memory would; an empty one is the real
// request, a block asked for and given back at once.
using ProfileMemoryRequest = std::function<bool(std::size_t bytes)>;
void SetProfileMemoryRequest(ProfileMemoryRequest request);

