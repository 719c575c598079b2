/*
 * Prints the broken check to stderr and aborts the process.
 */
#include "fuzz/FuzzInput.h"

#include <cstdio>
#include <cstdlib>

void FuzzFailed(const char* file, int line, const char* condition)
{
    std::fprintf(stderr, "%s:%d: broken: %s\n", file, line, condition);
    std::abort();
}
