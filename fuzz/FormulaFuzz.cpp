// Any text as a formula: the compile ends with a known code, never writes
// past a table, and whatever program it leaves runs within the stack, in
// the engine alone and in every kind of the iterator.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "expr/ExpressionEngine.h"
#include "fractal/Fractal.h"
#include "fuzz/FuzzInput.h"

namespace {

void ExpectSound(const CExpressionEngine& engine)
{
    FUZZ_CHECK(engine.m_Error >= ERR_NONE && engine.m_Error < ERR_COUNT);
    FUZZ_CHECK(ErrorMessage(engine.m_Error) != nullptr);
    FUZZ_CHECK(engine.m_CodeCount >= 0 && engine.m_CodeCount <= CExpressionEngine::MAX_CODE);
    FUZZ_CHECK(engine.m_ConstCount >= 0 && engine.m_ConstCount <= CExpressionEngine::MAX_CONSTANTS);
    FUZZ_CHECK(engine.m_VarCount >= 0 && engine.m_VarCount <= CExpressionEngine::MAX_VARIABLES);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    CFuzzInput in(data, size);
    const CComplex z(in.RawDouble(), in.RawDouble());
    const CComplex c(in.RawDouble(), in.RawDouble());
    const std::string text = in.Rest();

    CExpressionEngine engine;
    DefineIteratorVariables(engine);
    const int error = engine.Compile(text.c_str());
    FUZZ_CHECK(error == engine.m_Error);
    ExpectSound(engine);

    // The same text compiles to the same program every time.
    CExpressionEngine again;
    DefineIteratorVariables(again);
    FUZZ_CHECK(again.Compile(text.c_str()) == error);
    FUZZ_CHECK(again.m_CodeCount == engine.m_CodeCount);
    FUZZ_CHECK(std::memcmp(again.m_Code, engine.m_Code, sizeof engine.m_Code[0] * engine.m_CodeCount) == 0);

    for (int run = 0; run < 3; ++run) {
        engine.SetVariable(VAR_Z, VAL_COMPLEX, z);
        engine.SetVariable(VAR_C, VAL_COMPLEX, c);
        engine.Reset();
        engine.Evaluate();
        FUZZ_CHECK(engine.m_SP >= 0 && engine.m_SP <= CExpressionEngine::MAX_STACK);
        ExpectSound(engine);
    }

    for (int kind = FRACTAL_MANDELBROT; kind <= FRACTAL_JULIA_GENERIC; ++kind) {
        CFractal fractal;
        DefineIteratorVariables(fractal.m_Engine);
        fractal.m_Engine.Compile(text.c_str());
        fractal.SetType(kind);
        fractal.SetBound(2.0);
        fractal.SetConstant(c);
        const int steps = fractal.Iterate(z);
        FUZZ_CHECK(steps >= -1 && steps < CFractal::MAX_ITERATIONS);
    }
    return 0;
}
