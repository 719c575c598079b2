// Qt asks for the user's runtime folder (XDG_RUNTIME_DIR) when a program
// starts and warns at every start without one, as in CI or a plain shell.
// The test programs, and every program they start, use a folder of their
// own in the build tree instead, never the user's session's, with the mode
// Qt accepts (0700, the owner's alone).
#pragma once

#include <sys/stat.h>

#include <cstdlib>

inline void UseTestRuntimeFolder()
{
    const char* const folder = ZENTAVO_TEST_RUNTIME_DIR;
    ::mkdir(folder, 0700);
    ::chmod(folder, 0700);
    ::setenv("XDG_RUNTIME_DIR", folder, 1);
}
