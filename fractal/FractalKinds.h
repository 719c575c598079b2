// The fractal kinds, written once: number, the word of automatic file
// names, the word zentavo-render's --type takes, whether the step is the
// compiled formula, and where the orbit starts (z at 0 with the point as c,
// or z at the point with the Julia constant as c). Everything else about a
// kind is read from here: the iterator, the kernels and the dialogs branch
// on these columns, never on a kind's number.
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

// Where a kind's orbit starts and what c is in its step.
enum class KindStart {
    ZeroWithPointAsC,      // Mandelbrot: z starts at 0, c is the point
    PointWithConstantAsC,  // Julia: z starts at the point, c is the constant
};

struct FractalKindInfo {
    int kind;              // the row's own number, asserted to be its index
    const char* fileWord;  // automatic file names: "julia_(...)_....bmp"
    const char* cliWord;   // zentavo-render --type
    bool bGeneric;         // steps the compiled formula (else z*z + c)
    KindStart start;

    // The Julia constant is c.
    constexpr bool UsesConstant() const { return start == KindStart::PointWithConstantAsC; }
};

inline constexpr FractalKindInfo g_FractalKinds[] = {
    {.kind = FRACTAL_MANDELBROT, .fileWord = "mandelbrot", .cliWord = "mandelbrot", .bGeneric = false,
        .start = KindStart::ZeroWithPointAsC},
    {.kind = FRACTAL_JULIA, .fileWord = "julia", .cliWord = "julia", .bGeneric = false,
        .start = KindStart::PointWithConstantAsC},
    {.kind = FRACTAL_MANDELBROT_GENERIC, .fileWord = "mandelbrot_generic", .cliWord = "mandelbrot_generic",
        .bGeneric = true, .start = KindStart::ZeroWithPointAsC},
    {.kind = FRACTAL_JULIA_GENERIC, .fileWord = "julia_generic", .cliWord = "julia_generic", .bGeneric = true,
        .start = KindStart::PointWithConstantAsC},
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
    return info != nullptr && info->UsesConstant();
}

// Three rules about the constant that agree on the four kinds and differ
// on a kind outside them, so each is its own function:

// The Settings dialog's Constant field is enabled unless the kind is one
// of the Mandelbrot kinds: enabled for a kind outside the table.
inline constexpr bool DialogEnablesConstant(int kind)
{
    const FractalKindInfo* info = FindFractalKind(kind);
    return info == nullptr || info->UsesConstant();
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
    return info != nullptr && !info->UsesConstant();
}

// "0 mandelbrot, 1 julia, 2 mandelbrot_generic, 3 julia_generic": the
// kinds with their words for --type, for the help and its error text.
std::string CliKindList();
// "mandelbrot, julia, mandelbrot_generic, julia_generic".
std::string CliKindWords();
