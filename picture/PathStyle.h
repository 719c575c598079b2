// The path rules of the two platforms the program builds for: which
// characters separate folders, and the folder part of a path. Tests use
// either rules on any platform; the program always uses NATIVE_PATH_STYLE.
#pragma once

#include <string>

enum class PathStyle { Posix, Windows };

#ifdef _WIN32
inline constexpr PathStyle NATIVE_PATH_STYLE = PathStyle::Windows;
#else
inline constexpr PathStyle NATIVE_PATH_STYLE = PathStyle::Posix;
#endif

// The separator a joined path gets: "\" on Windows, "/" elsewhere.
char PathSeparator(PathStyle style);

// "/" separates on both; Windows also takes "\".
bool IsPathSeparator(char c, PathStyle style);

// The folder a path names a file in: "." for a bare name, the root for a
// file in the root ("/", or "C:\" / "\" on Windows), otherwise everything
// before the last separator. A Windows drive without a separator ("C:x")
// gives that drive's current folder ("C:.").
std::string FolderOf(const std::string& path, PathStyle style = NATIVE_PATH_STYLE);
