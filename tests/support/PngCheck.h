// An independent checker of PNG files, Debian's pngcheck: every chunk's CRC,
// the zlib stream's check and the image data's length against the header.
// The build finds it (ZENTAVO_PNGCHECK, its path or empty); a build without
// it fails every check that asks, so that a missing checker is never a pass.
#pragma once

#include <cstdio>
#include <string>

#ifndef ZENTAVO_PNGCHECK
#define ZENTAVO_PNGCHECK ""
#endif

// Empty when pngcheck finds `path` clean; else what it says, or why it could
// not be asked.
inline std::string PngCheckProblem(const std::string& path)
{
    const std::string checker = ZENTAVO_PNGCHECK;
    if (checker.empty())
        return "pngcheck was not found when the build was configured (scripts/setup.sh installs it)";
#ifdef _WIN32
    return "pngcheck is run on POSIX systems only";
#else
    // Single quotes pass every byte of a path but the quote itself.
    std::string quoted = "'";
    for (const char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    FILE* pipe = popen(("'" + checker + "' -q " + quoted + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return "pngcheck could not be started";
    std::string said;
    char buffer[512];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        said.append(buffer, got);
    const int status = pclose(pipe);
    if (status != 0)
        return said.empty() ? "pngcheck failed without a word (status " + std::to_string(status) + ")" : said;
    return {};
#endif
}
