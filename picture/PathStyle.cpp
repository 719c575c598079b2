/*
 * Applies either platform's separator rules as plain text work on the string, without asking the
 * system about the path.
 */
#include "picture/PathStyle.h"

char PathSeparator(PathStyle style)
{
    return style == PathStyle::Windows ? '\\' : '/';
}

bool IsPathSeparator(char c, PathStyle style)
{
    return c == '/' || (style == PathStyle::Windows && c == '\\');
}

std::string FolderOf(const std::string& path, PathStyle style)
{
    // A drive letter belongs to the folder part, never to the name.
    std::size_t start = 0;
    if (style == PathStyle::Windows && path.size() >= 2 && path[1] == ':')
        start = 2;
    std::size_t last = std::string::npos;
    for (std::size_t i = start; i < path.size(); ++i)
        if (IsPathSeparator(path[i], style))
            last = i;
    if (last == std::string::npos)
        return start == 0 ? std::string(".") : path.substr(0, start) + ".";
    // The separator is kept when it is the root itself: "C:\x" has start 2 and last 2, which gives
    // "C:\" and not "C:".
    if (last == start)
        return path.substr(0, start + 1);
    return path.substr(0, last);
}
