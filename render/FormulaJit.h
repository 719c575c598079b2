// A formula's traced program as machine code of its own: the step of
// several vectors of lanes written out straight, the step's values in
// registers, looping over steps until a lane escapes. Each operation is the
// evaluator's, unfused and in the same order, so every count and every z
// are those of the plain loop.
//
// Built only where a code generator is available (x86-64 Linux); elsewhere,
// and on processors without AVX2 or where code cannot be made executable,
// CompileFormula gives nothing and the per-operation kernel runs.
#pragma once

#include <memory>

#include "render/FastKernels.h"

class CFormulaCode;
using FormulaCodePtr = std::shared_ptr<const CFormulaCode>;

// The program's code, or null where there is none (see above), for the
// programs that run in the fixed kernel anyway (BatchProgram::squarePlus),
// and when memory runs out. vectors is how many vectors of four lanes one
// call steps (1 to 8); 0 takes eight, which hide the latency of a step
// best. The code of the last few programs is kept: a formula compiles
// once, not once per picture, and any thread may ask.
FormulaCodePtr CompileFormula(const BatchProgram& program, int vectors = 0);

// How many vectors the code steps at once.
int FormulaCodeVectors(const CFormulaCode& code);

// The row kernel for the formula kinds with task.code set: the compiled
// step; any other task goes to SelectRowKernel()'s kernel.
void IterateFormulaRow(const RowTask& task, KernelScratch& scratch, int* counts);

// Whether formulas get machine code here: the build has a code generator
// and the processor has AVX2.
bool FormulaCodeRuns();
