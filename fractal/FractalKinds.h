// The fractal kinds, written once: number, the word of automatic file
// names, the word zentavo-render's --type takes, whether the step is the
// compiled formula, and whether the constant is the Julia constant (rather
// than the point itself). Everything else about a kind is read from here.
#pragma once

#include <iterator>
#include <string>

enum {
    FRACTAL_MANDELBROT = 0,
    FRACTAL_JULIA = 1,
    FRACTAL_MANDELBROT_GENERIC = 2,
    FRACTAL_JULIA_GENERIC = 3,
    FRACTAL_KIND_COUNT
};

struct FractalKindInfo {
    int kind;              // the row's own number, asserted to be its index
    const char* fileWord;  // automatic file names: "julia_(...)_....bmp"
    const char* cliWord;   // zentavo-render --type
    bool bGeneric;         // steps the compiled formula
    bool bJulia;           // c is the constant, z starts at the point
};

inline constexpr FractalKindInfo g_FractalKinds[] = {
    {FRACTAL_MANDELBROT, "mandelbrot", "mandelbrot", false, false},
    {FRACTAL_JULIA, "julia", "julia", false, true},
    {FRACTAL_MANDELBROT_GENERIC, "mandelbrot_generic", "mandelbrot_generic", true, false},
    {FRACTAL_JULIA_GENERIC, "julia_generic", "julia_generic", true, true},
};

constexpr bool FractalKindRowsInPlace()
{
    for (int i = 0; i < FRACTAL_KIND_COUNT; ++i)
        if (g_FractalKinds[i].kind != i)
            return false;
    return true;
}
static_assert(std::size(g_FractalKinds) == FRACTAL_KIND_COUNT, "one row per kind");
static_assert(FractalKindRowsInPlace(), "each kind's row stands at its number");

// The row of a kind; null for a number outside the table, which only a
// hand-edited profile holds (such a kind draws nothing).
inline constexpr const FractalKindInfo* FindFractalKind(int kind)
{
    return kind >= 0 && kind < FRACTAL_KIND_COUNT ? &g_FractalKinds[kind] : nullptr;
}

// The kinds whose step is the compiled formula of the engine.
inline constexpr bool IsGenericKind(int kind)
{
    const FractalKindInfo* info = FindFractalKind(kind);
    return info != nullptr && info->bGeneric;
}

inline constexpr bool IsJuliaKind(int kind)
{
    const FractalKindInfo* info = FindFractalKind(kind);
    return info != nullptr && info->bJulia;
}

// Three rules about the constant that agree on the four kinds and differ
// on a kind outside them, so each is its own function:

// The Settings dialog's Constant field is enabled unless the kind is one
// of the Mandelbrot kinds: enabled for a kind outside the table.
inline constexpr bool DialogEnablesConstant(int kind)
{
    const FractalKindInfo* info = FindFractalKind(kind);
    return info == nullptr || info->bJulia;
}

// The Settings command takes the dialog's constant over only for the Julia
// kinds: never for a kind outside the table.
inline constexpr bool CommandStoresConstant(int kind)
{
    return IsJuliaKind(kind);
}

// Acquire Point arms only for the Mandelbrot kinds, whose picture is the
// map of the Julia constants: never for a kind outside the table.
inline constexpr bool AcquirePointArms(int kind)
{
    const FractalKindInfo* info = FindFractalKind(kind);
    return info != nullptr && !info->bJulia;
}

// "0 mandelbrot, 1 julia, 2 mandelbrot_generic, 3 julia_generic": the
// kinds with their words for --type, for the help and its error text.
std::string CliKindList();
// "mandelbrot, julia, mandelbrot_generic, julia_generic".
std::string CliKindWords();
