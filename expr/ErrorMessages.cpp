#include "expr/ExpressionEngine.h"

// Indexed by the error code; the first seven texts are shown to users as
// they have always read, spelling included.
const char* const g_ErrorMessages[ERR_COUNT] = {
    "No error encountered",
    "Identifier missing",
    "Assigning operator missing",
    "End of text expected",
    "Closing paranthesis expected",
    "Unkown Identifier",
    "Error in expression",
    "Formula too long (limit is 253 characters)",
    "Too many constants (limit is 50)",
    "Formula too complex (limit is 200 code cells)",
    "Formula nested too deeply (limit is 60 stack slots)",
};

static_assert(sizeof(g_ErrorMessages) / sizeof(g_ErrorMessages[0]) == ERR_COUNT);

const char* ErrorMessage(int code)
{
    if (code < 0 || code >= ERR_COUNT)
        return "Unknown error";
    return g_ErrorMessages[code];
}
