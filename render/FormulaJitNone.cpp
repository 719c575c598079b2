// Builds without a code generator (other processors, Windows): no formula
// has code, and every row goes to the kernels.
#include "render/FormulaJit.h"

class CFormulaCode {};

bool FormulaCodeRuns()
{
    return false;
}

int FormulaCodeVectors(const CFormulaCode&)
{
    return 0;
}

FormulaCodePtr CompileFormula(const BatchProgram&, int)
{
    return nullptr;
}

void IterateFormulaRow(const RowTask& task, KernelScratch& scratch, int* counts)
{
    SelectRowKernel()(task, scratch, counts);
}
