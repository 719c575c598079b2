// Command-line arguments are bytes, and a path among them must reach the
// system as exactly those bytes, UTF-8 or not. The option parser works on
// text, so each argument is carried as text without loss: valid UTF-8 as
// its characters, every other byte as a lone surrogate U+DC80 to U+DCFF,
// which no valid UTF-8 gives; ArgumentBytes turns it back into the bytes.
#pragma once

#include <QString>
#include <QStringList>

#include <string>

QString ArgumentText(const std::string& bytes);
std::string ArgumentBytes(const QString& text);

// The arguments as the system gave them, program name first.
QStringList ArgumentList(int argc, const char* const* argv);
