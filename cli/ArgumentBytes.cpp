#include "cli/ArgumentBytes.h"

#include "profile/ProfileIniFormat.h"

// Arguments are carried exactly as profile texts are, so a path keeps its
// bytes whichever of the two it came from.
QString ArgumentText(const std::string& bytes)
{
    return ProfileTextFromBytes(bytes);
}

std::string ArgumentBytes(const QString& text)
{
    return ProfileBytesFromText(text);
}

QStringList ArgumentList(int argc, const char* const* argv)
{
    QStringList list;
    for (int k = 0; k < argc; ++k)
        list << ArgumentText(argv[k] != nullptr ? std::string(argv[k]) : std::string());
    return list;
}
