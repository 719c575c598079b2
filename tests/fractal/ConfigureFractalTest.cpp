// ConfigureFractal compiles a formula only when its text is not the one
// the engine already holds, and the engine then holds what a compile of
// that text would give.
#include <gtest/gtest.h>

#include "fractal/Fractal.h"
#include "fractal/FractalSettings.h"
#include "tests/support/Disassembler.h"

namespace {

// Compile always sets m_Error, so a marker left there shows a step that
// did not compile.
constexpr int NOT_COMPILED = -1;

struct Step {
    int kind;
    const char* formula;
    bool compiles;
};

TEST(ConfigureFractalTest, FormulaIsCompiledOncePerChangedText)
{
    const Step steps[] = {
        {FRACTAL_MANDELBROT_GENERIC, "z = z * z + c", true},
        {FRACTAL_MANDELBROT_GENERIC, "z = z * z + c", false},  // Draw after the Settings command
        {FRACTAL_JULIA_GENERIC, "z = z * z + c", false},       // another generic kind, the same text
        {FRACTAL_MANDELBROT, "z = z * w", false},              // the plain kinds compile nothing
        {FRACTAL_JULIA_GENERIC, "z = z * w", true},
        {FRACTAL_JULIA_GENERIC, "z = z * w", false},  // its error is told again all the same
        {FRACTAL_JULIA_GENERIC, "z = z * z * z + c", true},
        {FRACTAL_JULIA_GENERIC, "z = z * z + c", true},  // back to an earlier text
    };
    CFractal fractal;
    DefineIteratorVariables(fractal.m_Engine);
    FractalSettings settings;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.kind) + " " + step.formula);
        settings.Type = step.kind;
        settings.Function = step.formula;
        fractal.m_Engine.m_Error = NOT_COMPILED;
        const int result = ConfigureFractal(fractal, settings);
        EXPECT_EQ(fractal.m_Engine.m_Error != NOT_COMPILED, step.compiles);
        if (!IsGenericKind(step.kind)) {
            EXPECT_EQ(result, ERR_NONE);
            continue;
        }
        CFractal fresh;
        DefineIteratorVariables(fresh.m_Engine);
        EXPECT_EQ(result, fresh.m_Engine.Compile(step.formula));
        EXPECT_EQ(Disassemble(ProgramCells(fractal.m_Engine)), Disassemble(ProgramCells(fresh.m_Engine)));
    }
}

} // namespace
