// A formula's machine code against the plain loop and the evaluator: for
// random formulas, kinds, bounds, constants, iteration limits and rows of
// points, every
// count is Iterate's and every last z the evaluator's, bit for bit (a NaN
// matches any NaN: which NaN a sum of two NaNs gives is the hardware's
// choice of operand, which IEEE 754 leaves open and neither side fixes).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "render/EscapeThreshold.h"
#include "render/FormulaJit.h"
#include "fractal/Fractal.h"

namespace {

bool Same(double a, double b)
{
    if (a != a && b != b)
        return true;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

const double BOUNDS[] = {2.0, 0.0, 0.5, 4.0, 100.0, 1e300};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    CFuzzInput in(data, size);
    const uint8_t choice = in.Byte();
    const int kind = (choice & 1) != 0 ? FRACTAL_JULIA_GENERIC : FRACTAL_MANDELBROT_GENERIC;
    const int vectors = in.Range(1, 8);
    const int n = in.Range(1, 80);
    const double bound = (choice & 2) != 0 ? in.RawDouble() : BOUNDS[in.Range(0, 5)];
    const CComplex constant(in.RawDouble(), in.RawDouble());
    // The row: evenly spaced points across the plane's interesting part,
    // or any patterns.
    const bool raw = (choice & 4) != 0;
    const double y = raw ? in.RawDouble() : in.Range(-20000, 20000) / 10000.0;
    const double x0 = raw ? in.RawDouble() : in.Range(-20000, 20000) / 10000.0;
    const double dx = raw ? in.RawDouble() : in.Range(0, 20000) / 1e6;
    // The default limit, or a small one, about the code's first steps (32).
    const int limit = (choice & 8) != 0 ? in.Range(MIN_ITERATION_LIMIT, 300) : CFractal::MAX_ITERATIONS;
    const std::string formula = in.Rest();

    CFractal fractal;
    DefineIteratorVariables(fractal.m_Engine);
    fractal.SetType(kind);
    fractal.SetBound(bound);
    fractal.SetConstant(constant);
    fractal.SetIterationLimit(limit);
    fractal.m_Engine.Compile(formula.c_str());
    BatchProgram program;
    BuildBatchProgram(fractal.m_Engine, program);
    const FormulaCodePtr code = CompileFormula(program, vectors);
    if (!code)
        return 0;  // the fixed step's programs, or no code on this machine

    std::vector<double> xs(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        xs[k] = x0 + k * dx;
    std::vector<int> counts(static_cast<size_t>(n), -2);
    std::vector<double> re(static_cast<size_t>(n)), im(static_cast<size_t>(n));
    RowTask task;
    task.type = kind;
    task.xs = xs.data();
    task.n = n;
    task.y = y;
    task.constant = constant;
    task.threshold = EscapeThreshold(bound);
    task.limit = limit;
    task.program = &program;
    task.code = code.get();
    task.lastRe = re.data();
    task.lastIm = im.data();
    const std::unique_ptr<KernelScratch> scratch(new KernelScratch);
    IterateFormulaRow(task, *scratch, counts.data());

    const bool julia = kind == FRACTAL_JULIA_GENERIC;
    for (int k = 0; k < n; ++k) {
        const CComplex point(xs[k], y);
        const int count = fractal.Iterate(point);
        FUZZ_CHECK(counts[k] == count);
        // The evaluator's z after the steps the point took.
        CComplex z = julia ? point : CComplex(0.0, 0.0);
        fractal.m_Engine.SetVariable(VAR_C, VAL_COMPLEX, julia ? constant : point);
        const int steps = count < 0 ? limit : count + 1;
        for (int s = 0; s < steps; ++s) {
            fractal.m_Engine.SetVariable(VAR_Z, VAL_COMPLEX, z);
            fractal.m_Engine.Reset();
            z = fractal.m_Engine.Evaluate();
        }
        FUZZ_CHECK(Same(re[k], z.re));
        FUZZ_CHECK(Same(im[k], z.im));
    }
    return 0;
}
