/*
 * Counts the steps a point takes until its modulus exceeds the bound. The kind's table row picks
 * the start of z, the meaning of c and the step. A generic step runs the engine's program, so the
 * variables must be defined and a formula compiled before iterating.
 */
#include "fractal/Fractal.h"

void DefineIteratorVariables(CExpressionEngine& engine)
{
    engine.AddVariable("z", VAL_COMPLEX, CComplex(0.0, 0.0));
    engine.AddVariable("c", VAL_COMPLEX, CComplex(0.0, 0.0));
}

CFractal::CFractal() : m_Engine(), m_Constant(0.0, 0.0), m_Bound(2.0), m_Type(FRACTAL_MANDELBROT) {}

int CFractal::Iterate(CComplex point, int limit)
{
    const FractalKindInfo* kind = FindFractalKind(m_Type);
    if (kind == nullptr)
        return -1;
    const bool startsAtPoint = kind->start == KindStart::PointWithConstantAsC;
    CComplex z = startsAtPoint ? point : CComplex(0.0, 0.0);
    const CComplex c = startsAtPoint ? m_Constant : point;

    const bool generic = kind->bGeneric;
    if (generic)
        m_Engine.SetVariable(VAR_C, VAL_COMPLEX, c);
    for (int n = 0; n < limit; ++n) {
        if (generic) {
            // Reset is required: Evaluate does not start the program over by itself.
            m_Engine.SetVariable(VAR_Z, VAL_COMPLEX, z);
            m_Engine.Reset();
            z = m_Engine.Evaluate();
        } else {
            z = z * z + c;
        }
        // The test follows the step, so the start value itself is not tested: for Mandelbrot with
        // bound 2, c = 2 gives z = 2, which stays, then 6, and returns 1.
        if (z.Modulus() > m_Bound)
            return n;
    }
    return -1;
}

bool StepsSquarePlusC(const CFractal& fractal)
{
    const FractalKindInfo* kind = FindFractalKind(fractal.m_Type);
    if (kind == nullptr)
        return false;
    if (!kind->bGeneric)
        return true;
    if (!fractal.m_CompiledFunction || fractal.m_CompileResult != ERR_NONE)
        return false;
    std::string compact;
    for (const char ch : *fractal.m_CompiledFunction)
        if (ch != ' ' && ch != '\t')
            compact.push_back(ch);
    // This compares text, not algebra: "z=c+z*z" is refused.
    return compact == "z=z*z+c";
}
