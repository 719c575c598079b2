// CFractal: how many steps a point of the plane takes to escape.
//
// Four kinds share one loop: Mandelbrot and Julia step z <- z*z + c, and
// their generic variants step z <- the compiled formula of m_Engine; where
// z starts and what c is are the kind table's start rule. The
// escape test is the plain "modulus strictly greater than the bound", so a
// modulus equal to the bound stays, NaN never escapes and infinity always
// does.
#pragma once

#include <optional>
#include <string>

#include "expr/Complex.h"
#include "expr/ExpressionEngine.h"
#include "fractal/FractalKinds.h"

// Engine variable indexes the iterator relies on; the view defines "z"
// first and "c" second so that they hold.
enum {
    VAR_Z = 0,
    VAR_C = 1,
};

// Defines "z" and then "c" in a fresh engine, both complex and 0 + 0i, so
// that VAR_Z and VAR_C hold: what the view does right after building its
// CFractal, and whatever else runs Iterate on a formula.
void DefineIteratorVariables(CExpressionEngine& engine);

// The iteration limits a picture may have; the default is
// CFractal::MAX_ITERATIONS.
inline constexpr int MIN_ITERATION_LIMIT = 1;
inline constexpr int MAX_ITERATION_LIMIT = 100'000'000;

class CFractal {
public:
    static constexpr int MAX_ITERATIONS = 200;
    static constexpr bool IsIterationLimit(int limit)
    {
        return limit >= MIN_ITERATION_LIMIT && limit <= MAX_ITERATION_LIMIT;
    }

    CFractal();
    virtual ~CFractal() = default;
    CFractal(const CFractal&) = delete;
    CFractal& operator=(const CFractal&) = delete;

    void SetType(int kind) { m_Type = kind; }
    int GetType() const { return m_Type; }
    void SetBound(double bound) { m_Bound = bound; }
    void SetConstant(CComplex constant) { m_Constant = constant; }
    // The steps Iterate takes at most; a limit below 1 takes none, so that
    // every point counts -1.
    void SetIterationLimit(int limit) { m_IterationLimit = limit; }
    int GetIterationLimit() const { return m_IterationLimit; }

    // 0 to the limit less one: the steps completed before the step whose
    // result escaped; -1 when none of the limit's steps escaped, and for a
    // kind outside the kind table.
    int Iterate(CComplex point) { return Iterate(point, m_IterationLimit); }
    // The same with a limit of the caller's, whatever the iterator's own.
    int Iterate(CComplex point, int limit);

    CExpressionEngine m_Engine;
    // The formula text ConfigureFractal last compiled into m_Engine and that
    // compile's result, so that the same text is not compiled again; empty
    // before the first. Whatever compiles into m_Engine by other means
    // resets it.
    std::optional<std::string> m_CompiledFunction;
    int m_CompileResult = ERR_NONE;
    CComplex m_Constant;
    double m_Bound;
    int m_Type;
    int m_IterationLimit = MAX_ITERATIONS;
};

// Whether the fractal's step is z*z + c: the Mandelbrot and Julia kinds,
// and the generic ones whose formula, compiled without fault, is
// z = z * z + c (blanks aside). The renderers that know that step's
// arithmetic (the deep one, the smooth fraction) take only these.
bool StepsSquarePlusC(const CFractal& fractal);
