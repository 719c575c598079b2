// An engine set up as the view sets it up: z is variable 0, c variable 1.
#pragma once

#include "expr/ExpressionEngine.h"

struct ZcEngine : CExpressionEngine {
    ZcEngine()
    {
        AddVariable("z", VAL_COMPLEX, CComplex(0, 0));
        AddVariable("c", VAL_COMPLEX, CComplex(0, 0));
    }

    // One step of the iterator's protocol.
    CComplex Step(CComplex z, CComplex c)
    {
        SetVariable(1, VAL_COMPLEX, c);
        SetVariable(0, VAL_COMPLEX, z);
        Reset();
        return Evaluate();
    }
};
