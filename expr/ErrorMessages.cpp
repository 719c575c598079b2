#include "expr/ExpressionEngine.h"

#include <iterator>

// One row per error code, at the code's index; the first seven texts are
// shown to users as they have always read, spelling included. Unsized, so
// that a row left out fails the count check instead of giving a null text.
constexpr ErrorText g_ErrorMessages[] = {
    {ERR_NONE, "No error encountered"},
    {ERR_IDENTIFIER_MISSING, "Identifier missing"},
    {ERR_ASSIGN_MISSING, "Assigning operator missing"},
    {ERR_END_EXPECTED, "End of text expected"},
    {ERR_PAREN_EXPECTED, "Closing paranthesis expected"},
    {ERR_UNKNOWN_IDENTIFIER, "Unkown Identifier"},
    {ERR_EXPRESSION, "Error in expression"},
    {ERR_TEXT_TOO_LONG, "Formula too long (limit is 253 characters)"},
    {ERR_TOO_MANY_CONSTANTS, "Too many constants (limit is 50)"},
    {ERR_TOO_MANY_CELLS, "Formula too complex (limit is 200 code cells)"},
    {ERR_TOO_DEEP, "Formula nested too deeply (limit is 60 stack slots)"},
};

static constexpr bool ErrorRowsInPlace()
{
    for (int i = 0; i < ERR_COUNT; ++i)
        if (g_ErrorMessages[i].code != i || g_ErrorMessages[i].text == nullptr)
            return false;
    return true;
}

static_assert(std::size(g_ErrorMessages) == ERR_COUNT, "one text per error code");
static_assert(ErrorRowsInPlace(), "each error's text stands at its code");

const char* ErrorMessage(int code)
{
    if (code < 0 || code >= ERR_COUNT)
        return "Unknown error";
    return g_ErrorMessages[code].text;
}
