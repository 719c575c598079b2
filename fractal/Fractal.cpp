/*
 * Steps a point through z*z + c or the compiled formula until its modulus passes the bound. The
 * formula kinds need z and c defined and a formula compiled into m_Engine before Iterate, which
 * overwrites both variables there.
 */
#include "fractal/Fractal.h"

void DefineIteratorVariables(CExpressionEngine& engine)
{
    engine.AddVariable("z", VAL_COMPLEX, CComplex(0.0, 0.0));
    engine.AddVariable("c", VAL_COMPLEX, CComplex(0.0, 0.0));
}

CFractal::CFractal() : m_Engine(), m_Constant(0.0, 0.0), m_Bound(2.0), m_Type(FRACTAL_MANDELBROT) {}

int CFractal::Iterate(CComplex point)
{
    CComplex z;
    CComplex c;
    switch (m_Type) {
    case FRACTAL_MANDELBROT:
        z = CComplex(0.0, 0.0);
        c = point;
        break;
    case FRACTAL_JULIA:
        z = point;
        c = m_Constant;
        break;
    case FRACTAL_MANDELBROT_GENERIC:
        z = CComplex(0.0, 0.0);
        // Set once before the loop, which refreshes only z.
        m_Engine.SetVariable(VAR_C, VAL_COMPLEX, point);
        break;
    case FRACTAL_JULIA_GENERIC:
        z = point;
        m_Engine.SetVariable(VAR_C, VAL_COMPLEX, m_Constant);
        break;
    default:
        return -1;
    }

    const bool generic = IsGenericKind(m_Type);
    for (int n = 0; n < MAX_ITERATIONS; ++n) {
        if (generic) {
            // Reset is required: Evaluate does not start the program over by itself.
            m_Engine.SetVariable(VAR_Z, VAL_COMPLEX, z);
            m_Engine.Reset();
            z = m_Engine.Evaluate();
        } else {
            z = z * z + c;
        }
        // With bound 2, Mandelbrot point 1 gives 1, 2, 5: the 2 equals the bound and stays, so the
        // result is 2.
        if (z.Modulus() > m_Bound)
            return n;
    }
    return -1;
}
