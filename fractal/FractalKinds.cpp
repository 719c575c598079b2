/*
 * Joins the g_FractalKinds rows into text, so a new kind needs no change here.
 */
#include "fractal/FractalKinds.h"

std::string CliKindList()
{
    std::string text;
    for (const FractalKindInfo& info : g_FractalKinds) {
        // Still empty only at the first row, so no comma leads.
        if (!text.empty())
            text += ", ";
        text += std::to_string(info.kind) + " " + info.cliWord;
    }
    return text;
}

std::string CliKindWords()
{
    std::string text;
    for (const FractalKindInfo& info : g_FractalKinds) {
        if (!text.empty())
            text += ", ";
        text += info.cliWord;
    }
    return text;
}
