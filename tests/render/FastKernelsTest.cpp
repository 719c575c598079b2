// The row kernels of every instruction set against the plain arithmetic,
// down to the last bit of z.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "render/EscapeThreshold.h"
#include "render/FastKernels.h"
#include "render/FormulaJit.h"
#include "fractal/Fractal.h"

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

struct Kernel {
    const char* name;
    RowKernelFn fn;
    int vectors;  // of the formula's machine code; 0: none
};

// Every kernel this processor can run, the portable one included; where
// the formulas get machine code, their code too, at widths from one vector
// to the eight a picture uses.
std::vector<Kernel> Kernels()
{
    std::vector<Kernel> kernels;
    for (const RowKernel& kernel : RowKernelsOfThisMachine())
        kernels.push_back({kernel.name, kernel.fn, 0});
    if (FormulaCodeRuns()) {
        kernels.push_back({"code1", IterateFormulaRow, 1});
        kernels.push_back({"code2", IterateFormulaRow, 2});
        kernels.push_back({"code3", IterateFormulaRow, 3});
        kernels.push_back({"code4", IterateFormulaRow, 4});
        kernels.push_back({"code7", IterateFormulaRow, 7});
        kernels.push_back({"code8", IterateFormulaRow, 8});
    }
    return kernels;
}

// The program's machine code for the kernels that run it.
FormulaCodePtr CodeFor(const Kernel& kernel, const BatchProgram& program)
{
    return kernel.vectors > 0 ? CompileFormula(program, kernel.vectors) : nullptr;
}

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct ViewFractal : CFractal {
    ViewFractal(int kind, double bound, CComplex constant, const char* formula)
    {
        DefineIteratorVariables(m_Engine);
        SetType(kind);
        SetBound(bound);
        SetConstant(constant);
        if (formula)
            m_Engine.Compile(formula);
    }
};

TEST(FastKernelsTest, CountsOfEveryKernelAreThoseOfIterate)
{
    struct Case {
        int kind;
        double bound;
        CComplex constant;
        const char* formula;
    };
    const Case cases[] = {
        {0, 2.0, {}, nullptr},
        {1, 2.0, {-0.8, 0.156}, nullptr},
        {0, 0.7, {}, nullptr},
        {1, 100.0, {0.25, 0.0}, nullptr},
        {2, 2.0, {}, "z = z * z + c"},
        {3, 2.0, {-0.1226, 0.7449}, "z = z * z + c"},
        {2, 10.0, {}, "z = z*z*z/(z - c) + c/(z*z)"},
        {3, INF, {0.3, 0.2}, "z = z/c/c"},
        {2, 2.0, {}, "z = z * ("},
        {2, 2.0, {}, "z = c + z * z"},
        {3, 2.0, {0.3, 0.2}, "z = z * z + 0.3i"},
        {2, 2.0, {}, "z = z * z + 0.25"},
        {0, -1.0, {}, nullptr},
        {1, 0.0, {0.3, 0.2}, nullptr},
        {0, std::numeric_limits<double>::quiet_NaN(), {}, nullptr},
        {3, INF, {0.3, 0.2}, "z = z * z + c"},
        {2, 2.0, {}, "z = z * z * z + c"},
        {2, 4.0, {}, "z = (z * z + c) / (z - c)"},
        {3, 2.0, {0.3, 0.2}, "z = z*z*z/(z - c) + c/(z*z)"},
        {3, 3.0, {-0.5, 0.5}, "z = z * z - c * z + 0.5i - (z + 1) / (z - 1i)"},
        {2, 2.0, {}, "c = z"},
        {2, 2.0, {}, "z = 1 / (z - z)"},
        // The divisor is NaN once z is not 0 (infinity less infinity).
        {2, 2.0, {}, "z = z * z + c + 1 / (z * 1e300 * 1e300 - z * 1e300 * 1e300)"},
        {7, 2.0, {}, nullptr},
    };
    const std::unique_ptr<KernelScratch> scratch(new KernelScratch);
    std::vector<double> xs;
    for (int k = 0; k < 203; ++k)  // not a multiple of any lane count
        xs.push_back(-2.0 + k * (4.0 / 203));
    std::vector<int> counts(xs.size());
    for (const Kernel& kernel : Kernels()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kernel.name) + " kind " + std::to_string(c.kind) + " "
                + (c.formula ? c.formula : ""));
            ViewFractal fractal(c.kind, c.bound, c.constant, c.formula);
            BatchProgram program;
            BuildBatchProgram(fractal.m_Engine, program);
            const FormulaCodePtr code = CodeFor(kernel, program);
            for (double y : {-1.1, -0.3, 0.0, 0.6180339887}) {
                RowTask task;
                task.type = c.kind;
                task.xs = xs.data();
                task.n = static_cast<int>(xs.size());
                task.y = y;
                task.constant = c.constant;
                task.threshold = EscapeThreshold(c.bound);
                task.program = &program;
                task.code = code.get();
                kernel.fn(task, *scratch, counts.data());
                for (size_t k = 0; k < xs.size(); ++k)
                    ASSERT_EQ(counts[k], fractal.Iterate(CComplex(xs[k], y))) << "x " << xs[k] << " y " << y;
            }
        }
    }
}

// What the plain loop ends with for one point: Iterate's count, and the z of
// its last step (the escaping one, or the limit's last), computed the way
// Iterate computes it.
int PlainLastZ(CFractal& fractal, CComplex point, CComplex& last)
{
    const bool julia = fractal.GetType() == FRACTAL_JULIA || fractal.GetType() == FRACTAL_JULIA_GENERIC;
    const bool generic = IsGenericKind(fractal.GetType());
    CComplex z = julia ? point : CComplex(0.0, 0.0);
    const CComplex c = julia ? fractal.m_Constant : point;
    if (generic)
        fractal.m_Engine.SetVariable(VAR_C, VAL_COMPLEX, c);
    int count = -1;
    for (int n = 0; n < fractal.GetIterationLimit() && count < 0; ++n) {
        if (generic) {
            fractal.m_Engine.SetVariable(VAR_Z, VAL_COMPLEX, z);
            fractal.m_Engine.Reset();
            z = fractal.m_Engine.Evaluate();
        } else {
            z = z * z + c;
        }
        if (z.Modulus() > fractal.m_Bound)
            count = n;
    }
    last = z;
    return count;
}

// A point on the segment from `inside` (a point that never escapes) to
// `outside` (one that escapes early) whose count is `target`, found by
// halving the segment: near a parabolic point the counts fall one by one.
double PointWithCount(CFractal& fractal, double inside, double outside, double y, int target)
{
    for (int k = 0; k < 200; ++k) {
        const double middle = inside + (outside - inside) / 2;
        if (middle == inside || middle == outside)
            break;
        const int count = fractal.Iterate(CComplex(middle, y));
        if (count < 0 || count >= target)
            inside = middle;
        else
            outside = middle;
    }
    return inside;
}

// Rows whose points finish at every step from the first to the last, and
// never, mixed so that the lanes of a row finish at different times and
// take new points at different steps: every count, and the last z of every
// point, as the plain loop has them, for rows shorter than one vector up
// to rows longer than the kernels take in at once.
TEST(FastKernelsTest, LanesThatFinishAtDifferentTimes)
{
    struct Case {
        int kind;
        CComplex constant;
        const char* formula;
        double y;
        bool edges;  // the pool has points that escape at the last steps
        double inside, outside;  // where to look for them
    };
    // Near x = 0.25 on the real axis the counts climb towards 200, and the
    // Julia set of c just past 0.25 keeps the points near 0 for long.
    const Case cases[] = {
        {0, {}, nullptr, 0.0, true, 0.25, 0.3},
        {0, {}, nullptr, 1e-5, true, 0.25, 0.3},
        {1, {0.25, 0.0}, nullptr, 0.0, true, 0.5, 1.0},
        {2, {}, "z = z * z + c", 0.0, true, 0.25, 0.3},
        {2, {}, "z = c + z * z", 1e-5, true, 0.25, 0.3},
        {3, {0.25, 0.0}, "z = z * z + c", 0.0, true, 0.5, 1.0},
        {3, {}, "z = z * z + 0.2501", 0.0, false, 0, 0},
        {2, {}, "z = z * z * z + c", 0.0, false, 0, 0},
        // An imaginary part of c that is -0 (the Julia constant's, or the
        // row's for the Mandelbrot kinds) gives -0 where a sum of zeros
        // gives +0: the last z keeps the sign of that zero.
        {1, {0.25, -0.0}, nullptr, 0.0, true, 0.5, 1.0},
        {3, {0.25, -0.0}, "z = z * z + c", 0.0, true, 0.5, 1.0},
        {0, {}, nullptr, -0.0, true, 0.25, 0.3},
        {2, {}, "z = z * z + c", -0.0, true, 0.25, 0.3},
        {2, {}, "z = z * z * z + c", 0.3, false, 0, 0},
        {3, {0.3, 0.2}, "z = (z * z + c) / (z - c)", 0.1, false, 0, 0},
        {3, {-0.4, 0.6}, "z = z * z * (z - 0.5) + c * (1 + z / (z + 2))", 0.05, false, 0, 0},
        {3, {0.3, -0.0}, "z = z * z * z + c", 0.0, false, 0, 0},
    };
    for (const Kernel& kernel : Kernels()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kernel.name) + " kind " + std::to_string(c.kind) + " "
                + (c.formula ? c.formula : "") + " y " + std::to_string(c.y) + " c.im "
                + std::to_string(c.constant.im));
            ViewFractal fractal(c.kind, 2.0, c.constant, c.formula);
            BatchProgram program;
            BuildBatchProgram(fractal.m_Engine, program);
            const FormulaCodePtr code = CodeFor(kernel, program);
            // A pool of points with many different counts, in a scrambled order.
            std::vector<double> pool;
            for (int k = 0; k < 400; ++k)
                pool.push_back(0.25 + 1e-6 * (k * k));  // long counts, then shorter ones
            for (int k = 0; k < 200; ++k)
                pool.push_back(-2.2 + k * 0.0123);      // across the set: inside, edge, outside
            if (c.edges) {
                const int last = CFractal::MAX_ITERATIONS - 1;
                for (int target : {last, last, last - 1, last - 2, last - 3, last - 10, 150, 100})
                    for (int copy = 0; copy < 3; ++copy)
                        pool.push_back(PointWithCount(fractal, c.inside, c.outside, c.y, target));
            }
            // Scrambled, then once more in order: long runs of points that
            // stay inside, and runs that escape at once, as in a picture.
            const std::vector<double> ordered = pool;
            unsigned seed = 12345;
            for (size_t k = pool.size() - 1; k > 0; --k) {
                seed = seed * 1103515245u + 12345u;
                std::swap(pool[k], pool[(seed >> 8) % (k + 1)]);
            }
            pool.insert(pool.end(), ordered.begin(), ordered.end());
            std::vector<int> expected(pool.size());
            std::vector<CComplex> expectedZ(pool.size());
            bool lastStep = false, nextToLast = false, never = false, first = false;
            for (size_t k = 0; k < pool.size(); ++k) {
                expected[k] = PlainLastZ(fractal, CComplex(pool[k], c.y), expectedZ[k]);
                ASSERT_EQ(expected[k], fractal.Iterate(CComplex(pool[k], c.y)));
                lastStep |= expected[k] == CFractal::MAX_ITERATIONS - 1;
                nextToLast |= expected[k] == CFractal::MAX_ITERATIONS - 2;
                never |= expected[k] == -1;
                first |= expected[k] == 0;
            }
            // The pool reaches the edges of the step budget it is meant to test.
            if (c.edges) {
                EXPECT_TRUE(lastStep);
                EXPECT_TRUE(nextToLast);
            }
            EXPECT_TRUE(never);
            EXPECT_TRUE(first);
            const std::unique_ptr<KernelScratch> scratch(new KernelScratch);
            for (int n : {1, 2, 5, 16, 17, 31, 257, 600, static_cast<int>(pool.size())}) {
                SCOPED_TRACE("row of " + std::to_string(n));
                RowTask task;
                task.type = c.kind;
                task.xs = pool.data();
                task.n = n;
                task.y = c.y;
                task.constant = c.constant;
                task.threshold = EscapeThreshold(2.0);
                task.program = &program;
                task.code = code.get();
                std::vector<int> counts(static_cast<size_t>(n), -2);
                kernel.fn(task, *scratch, counts.data());
                std::vector<int> recorded(static_cast<size_t>(n), -2);
                std::vector<double> re(static_cast<size_t>(n)), im(static_cast<size_t>(n));
                task.lastRe = re.data();
                task.lastIm = im.data();
                kernel.fn(task, *scratch, recorded.data());
                for (int k = 0; k < n; ++k) {
                    ASSERT_EQ(counts[k], expected[k]) << "x " << pool[k];
                    ASSERT_EQ(recorded[k], expected[k]) << "x " << pool[k];
                    ASSERT_TRUE(SameBits(re[k], expectedZ[k].re)) << "x " << pool[k] << ": " << re[k];
                    ASSERT_TRUE(SameBits(im[k], expectedZ[k].im)) << "x " << pool[k] << ": " << im[k];
                }
            }
        }
    }
}

// Every kernel under limits from 1 on, at and around the kernels' own step
// counts (the groups' first steps: 96 for the fixed step, 32 for the
// formulas' code; the blocks of four), the default and far past it: rows
// with points that escape at the limit's last steps, and points that never
// do, whose counts are Iterate's under that limit, last z included. The
// rows' step count is also moved back every few steps, as the kernels do
// it before it could overflow.
TEST(FastKernelsTest, EveryIterationLimitAsIterate)
{
    struct Case {
        int kind;
        CComplex constant;
        const char* formula;
        double y;
        double inside, outside;  // a segment across the set's edge, on the row
        int most;  // the largest limit the case takes (its plain loop's time, its edge's counts)
    };
    const Case cases[] = {
        {0, {}, nullptr, 0.0, 0.25, 3.0, 100000},
        {1, {0.25, 0.0}, nullptr, 0.0, 0.5, 3.0, 100000},
        // Off the axis the counts jump past some 700.
        {0, {}, nullptr, 1e-7, 0.25, 3.0, 201},
        {2, {}, "z = z * z + c", 0.0, 0.25, 3.0, 1000},
        {3, {0.25, 0.0}, "z = z * z + c", 0.0, 0.5, 3.0, 1000},
        // 2 / 3^1.5 is the cubic's parabolic point on the real axis.
        {2, {}, "z = z * z * z + c", 0.0, 0.3849, 3.0, 100000},
        {3, {0.3849, 0.0}, "z = z * z * z + c", 0.0, 0.3, 3.0, 1000},
        // The fixed step as a program of its own, for the formulas' kernels.
        {2, {}, "z = z * z + c * 1", 0.0, 0.25, 3.0, 1000},
        {3, {0.25, 0.0}, "z = z * z + c * 1", 1e-7, 0.5, 3.0, 1000},
    };
    const int limits[] = {1, 2, 3, 4, 5, 6, 7, 31, 32, 33, 34, 95, 96, 97, 98, 199, 200, 201, 1000, 100000};
    const std::unique_ptr<KernelScratch> scratch(new KernelScratch);
    for (const Case& c : cases) {
        for (int limit : limits) {
            if (limit > c.most)
                continue;
            SCOPED_TRACE("kind " + std::to_string(c.kind) + " " + (c.formula ? c.formula : "") + " limit "
                + std::to_string(limit));
            ViewFractal fractal(c.kind, 2.0, c.constant, c.formula);
            fractal.SetIterationLimit(limit);
            BatchProgram program;
            BuildBatchProgram(fractal.m_Engine, program);
            std::vector<double> pool;
            for (int target : {limit - 1, limit - 2, limit - 3, limit / 2})
                if (target >= 0)
                    pool.push_back(PointWithCount(fractal, c.inside, c.outside, c.y, target));
            pool.push_back(pool.front());
            for (int k = 0; k < 12; ++k)
                pool.push_back(-2.2 + k * 0.27);  // across the set
            // Points that take every step, fewer of them under the longest limits.
            const bool longest = limit > 1000;
            for (int k = 0; k < (longest ? 2 : 4); ++k)
                pool.push_back(c.inside - 0.01 * k);
            pool.push_back(10.0);
            std::vector<int> expected(pool.size());
            std::vector<CComplex> expectedZ(pool.size());
            bool atTheLimit = false, never = false;
            for (size_t k = 0; k < pool.size(); ++k) {
                expected[k] = PlainLastZ(fractal, CComplex(pool[k], c.y), expectedZ[k]);
                ASSERT_EQ(expected[k], fractal.Iterate(CComplex(pool[k], c.y), limit));
                atTheLimit |= expected[k] == limit - 1;
                never |= expected[k] == -1;
            }
            // The rows reach the limit's last step, and go past it.
            EXPECT_TRUE(atTheLimit);
            EXPECT_TRUE(never);
            // Long enough for every lane of the widest kernel several times.
            std::vector<double> row;
            std::vector<size_t> from;
            for (int copy = 0; copy < (longest ? 3 : 6); ++copy) {
                for (size_t k = 0; k < pool.size(); ++k) {
                    const size_t j = copy % 2 == 0 ? k : pool.size() - 1 - k;
                    row.push_back(pool[j]);
                    from.push_back(j);
                }
            }
            for (const Kernel& kernel : Kernels()) {
                SCOPED_TRACE(kernel.name);
                const FormulaCodePtr code = CodeFor(kernel, program);
                for (int rebase : {0, 1, 7, 150}) {
                    if (longest && (rebase == 1 || rebase == 150))
                        continue;
                    SCOPED_TRACE("rebase " + std::to_string(rebase));
                    RowTask task;
                    task.type = c.kind;
                    task.xs = row.data();
                    task.n = static_cast<int>(row.size());
                    task.y = c.y;
                    task.constant = c.constant;
                    task.threshold = EscapeThreshold(2.0);
                    task.limit = limit;
                    if (rebase > 0)
                        task.rebaseStep = rebase;
                    task.program = &program;
                    task.code = code.get();
                    std::vector<int> counts(row.size(), -2);
                    kernel.fn(task, *scratch, counts.data());
                    std::vector<int> recorded(row.size(), -2);
                    std::vector<double> re(row.size()), im(row.size());
                    task.lastRe = re.data();
                    task.lastIm = im.data();
                    kernel.fn(task, *scratch, recorded.data());
                    for (size_t k = 0; k < row.size(); ++k) {
                        const size_t j = from[k];
                        ASSERT_EQ(counts[k], expected[j]) << "x " << row[k];
                        ASSERT_EQ(recorded[k], expected[j]) << "x " << row[k];
                        ASSERT_TRUE(SameBits(re[k], expectedZ[j].re)) << "x " << row[k] << ": " << re[k];
                        ASSERT_TRUE(SameBits(im[k], expectedZ[j].im)) << "x " << row[k] << ": " << im[k];
                    }
                }
            }
        }
    }
}

// A limit below 1 takes no step, in every kernel as in Iterate: every
// point counts -1.
TEST(FastKernelsTest, NoStepUnderALimitBelowOne)
{
    const double xs[] = {0.0, 10.0, -2.5, 0.3};
    const std::unique_ptr<KernelScratch> scratch(new KernelScratch);
    for (const Kernel& kernel : Kernels()) {
        for (int kind : {0, 1, 2, 3}) {
            ViewFractal fractal(kind, 2.0, {0.3, 0.2}, "z = z * z * z + c");
            BatchProgram program;
            BuildBatchProgram(fractal.m_Engine, program);
            const FormulaCodePtr code = CodeFor(kernel, program);
            for (int limit : {0, -1, -1000000}) {
                SCOPED_TRACE(std::string(kernel.name) + " kind " + std::to_string(kind) + " limit "
                    + std::to_string(limit));
                RowTask task;
                task.type = kind;
                task.xs = xs;
                task.n = 4;
                task.constant = fractal.m_Constant;
                task.threshold = EscapeThreshold(2.0);
                task.limit = limit;
                task.program = &program;
                task.code = code.get();
                int counts[4] = {-2, -2, -2, -2};
                kernel.fn(task, *scratch, counts);
                for (int k = 0; k < 4; ++k) {
                    EXPECT_EQ(fractal.Iterate(CComplex(xs[k], 0.0), limit), -1);
                    EXPECT_EQ(counts[k], -1) << "x " << xs[k];
                }
            }
        }
    }
}

// Lanes that all took new points a few steps ago, the oldest lane's last
// step counted from them, and then a point from the groups' first steps,
// which has taken those steps already: its last step comes before the
// oldest lane's. Rows of a point inside the set, runs of points that leave
// the first steps and escape soon after, and runs that escape at once,
// with the second point inside at many places: every count is Iterate's,
// and no row runs on past its points' last steps.
TEST(FastKernelsTest, APointFromTheFirstStepsMayEndBeforeTheOldestLane)
{
    struct Case {
        int kind;
        CComplex constant;
        const char* formula;
    };
    const Case cases[] = {
        {0, {}, nullptr},
        {1, {-0.12, 0.75}, nullptr},
        {2, {}, "z = z * z * z + c"},
        {3, {-0.12, 0.75}, "z = z * z + c * 1"},
    };
    const std::unique_ptr<KernelScratch> scratch(new KernelScratch);
    for (const Kernel& kernel : Kernels()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kernel.name) + " kind " + std::to_string(c.kind));
            ViewFractal fractal(c.kind, 2.0, c.constant, c.formula);
            BatchProgram program;
            BuildBatchProgram(fractal.m_Engine, program);
            const FormulaCodePtr code = CodeFor(kernel, program);
            // Points on the real axis: one inside, one whose count is just
            // past the first steps, one that escapes at once.
            double inside = 0.0, soon = 0.0;
            bool found = false;
            for (int k = 0; k < 200000 && !found; ++k) {
                const double x = -1.5 + k * 1.5e-5;
                const int count = fractal.Iterate(CComplex(x, 0.0));
                if (count < 0)
                    inside = x;
                if (count >= 9 && count <= 12) {
                    soon = x;
                    found = fractal.Iterate(CComplex(inside, 0.0)) < 0;
                }
            }
            ASSERT_TRUE(found);
            const double away = 1e3;
            const int insideCount = fractal.Iterate(CComplex(inside, 0.0));
            const int soonCount = fractal.Iterate(CComplex(soon, 0.0));
            const int awayCount = fractal.Iterate(CComplex(away, 0.0));
            for (int group : {12, 20, 32}) {
                for (int run : {1, 4, 16}) {
                    for (int later = 4; later < 48; ++later) {
                        std::vector<double> xs = {inside};
                        xs.insert(xs.end(), static_cast<size_t>(group - 1), soon);
                        for (int block = 0; block < later + 4; ++block) {
                            xs.insert(xs.end(), static_cast<size_t>(run * group), away);
                            xs.insert(xs.end(), static_cast<size_t>(group), block >= later ? inside : soon);
                        }
                        RowTask task;
                        task.type = c.kind;
                        task.xs = xs.data();
                        task.n = static_cast<int>(xs.size());
                        task.constant = c.constant;
                        task.threshold = EscapeThreshold(2.0);
                        task.program = &program;
                        task.code = code.get();
                        std::vector<int> counts(xs.size(), -2);
                        kernel.fn(task, *scratch, counts.data());
                        for (size_t k = 0; k < xs.size(); ++k)
                            ASSERT_EQ(counts[k], xs[k] == inside ? insideCount : xs[k] == soon ? soonCount : awayCount)
                                << "group " << group << " run " << run << " later " << later << " point " << k;
                    }
                }
            }
        }
    }
}

// One step of every kernel, read back bit for bit: bound 0 lets the first
// step escape, and the kernel reports the z it escaped with.
CComplex OneStep(const Kernel& kernel, int kind, CComplex z, CComplex c, const char* formula)
{
    ViewFractal fractal(kind, 0.0, c, formula);
    BatchProgram program;
    BuildBatchProgram(fractal.m_Engine, program);
    const FormulaCodePtr code = CodeFor(kernel, program);
    const std::unique_ptr<KernelScratch> scratch(new KernelScratch);
    RowTask task;
    task.type = kind;
    task.xs = &z.re;
    task.n = 1;
    task.y = z.im;
    task.constant = c;
    task.threshold = EscapeThreshold(0.0);
    task.program = &program;
    task.code = code.get();
    double re = 0.0;
    double im = 0.0;
    task.lastRe = &re;
    task.lastIm = &im;
    int count = -2;
    kernel.fn(task, *scratch, &count);
    EXPECT_EQ(count, 0);
    return CComplex(re, im);
}

CComplex FusedDivide(CComplex a, CComplex b)
{
    const double d = std::fma(b.re, b.re, b.im * b.im);
    return CComplex(std::fma(a.re, b.re, a.im * b.im) / d, std::fma(a.im, b.re, -(a.re * b.im)) / d);
}

// z = z/c/c is where a fused multiply-add shows: one rounding fewer in the
// divisions changes the last bit. Whatever flags built the kernels, they
// must give what the plain evaluator gives.
TEST(FastKernelsTest, NoFusedMultiplyAddInTheFormulaKernel)
{
    const CComplex z(0.5, 0.25);
    const CComplex c(0.1, 0.2);
    CExpressionEngine engine;
    DefineIteratorVariables(engine);
    ASSERT_EQ(engine.Compile("z = z/c/c"), 0);
    engine.SetVariable(0, VAL_COMPLEX, z);
    engine.SetVariable(1, VAL_COMPLEX, c);
    engine.Reset();
    const CComplex plain = engine.Evaluate();
    EXPECT_NEAR(plain.re, -2.0, 1e-12);
    EXPECT_NEAR(plain.im, -11.0, 1e-12);

    // The case can tell the two apart.
    const CComplex fused = FusedDivide(FusedDivide(z, c), c);
    EXPECT_FALSE(SameBits(fused.re, plain.re) && SameBits(fused.im, plain.im));

    for (const Kernel& kernel : Kernels()) {
        SCOPED_TRACE(kernel.name);
        const CComplex fast = OneStep(kernel, FRACTAL_JULIA_GENERIC, z, c, "z = z/c/c");
        EXPECT_TRUE(SameBits(fast.re, plain.re)) << fast.re << " vs " << plain.re;
        EXPECT_TRUE(SameBits(fast.im, plain.im)) << fast.im << " vs " << plain.im;
    }
}

// The same for the fixed step z*z + c, at a point where fusing the product
// into the sum changes the result.
TEST(FastKernelsTest, NoFusedMultiplyAddInTheFixedKernel)
{
    const CComplex c(-0.75, 0.1);
    CComplex z(0.1, 0.1);
    CComplex plain;
    bool found = false;
    for (int i = 0; i < 1000 && !found; ++i) {
        z = CComplex(0.1 + i * 0.0013, 0.7 - i * 0.0007);
        plain = z * z + c;
        const CComplex fused(std::fma(z.re, z.re, -(z.im * z.im)) + c.re, std::fma(z.im, z.re, z.re * z.im) + c.im);
        found = !SameBits(fused.re, plain.re) || !SameBits(fused.im, plain.im);
    }
    ASSERT_TRUE(found);
    for (const Kernel& kernel : Kernels()) {
        SCOPED_TRACE(kernel.name);
        const CComplex fast = OneStep(kernel, FRACTAL_JULIA, z, c, nullptr);
        EXPECT_TRUE(SameBits(fast.re, plain.re));
        EXPECT_TRUE(SameBits(fast.im, plain.im));
        const CComplex generic = OneStep(kernel, FRACTAL_JULIA_GENERIC, z, c, "z = z * z + c");
        EXPECT_TRUE(SameBits(generic.re, plain.re));
        EXPECT_TRUE(SameBits(generic.im, plain.im));
    }
}

#if defined(__x86_64__)
TEST(FastKernelsTest, ThisMachineGetsAVX2WhereItHasIt)
{
    __builtin_cpu_init();
    const RowKernelFn expected = __builtin_cpu_supports("avx2") ? fastkernels_avx2::IterateRow
                                                                : fastkernels_base::IterateRow;
    EXPECT_EQ(SelectRowKernel(), expected);
    ASSERT_FALSE(Kernels().empty());
    EXPECT_EQ(Kernels().front().fn, fastkernels_portable::IterateRow);
}
#else
TEST(FastKernelsTest, OtherProcessorsGetThePortableKernel)
{
    EXPECT_EQ(SelectRowKernel(), fastkernels_portable::IterateRow);
    ASSERT_EQ(Kernels().size(), 1u);
    EXPECT_EQ(Kernels().front().fn, fastkernels_portable::IterateRow);
}
#endif

// The trace of a program: what the evaluator would compute, nothing more.
TEST(FastKernelsTest, TracedPrograms)
{
    ViewFractal square(2, 2.0, {}, "z = z * z + c");
    BatchProgram program;
    BuildBatchProgram(square.m_Engine, program);
    ASSERT_EQ(program.opCount, 2);
    EXPECT_EQ(program.ops[0].opcode, OPC_MUL);
    EXPECT_EQ(program.ops[0].top, REG_Z);
    EXPECT_EQ(program.ops[0].second, REG_Z);
    EXPECT_EQ(program.ops[1].opcode, OPC_ADD);
    EXPECT_EQ(program.ops[1].top, REG_C);
    EXPECT_EQ(program.ops[1].second, program.ops[0].dst);
    EXPECT_EQ(program.result, program.ops[1].dst);
    EXPECT_EQ(program.uniformCount, 0);
    EXPECT_EQ(program.squarePlus, REG_C);

    // The square plus one value, that value c or the same for every point,
    // in either order; anything else is not the fixed step.
    struct SquareCase {
        const char* formula;
        bool uniform;  // the added value is a constant
        bool square;
    };
    const SquareCase squares[] = {
        {"z = c + z * z", false, true},
        {"z = z * z + 0.25", true, true},
        {"z = 2i + z * z", true, true},
        {"z = z * z - c", false, false},
        {"z = z * c + c", false, false},
        {"z = z * z * z + c", false, false},
        {"z = z * z + c + c", false, false},
        {"z = (z + 0) * z + c", false, false},
        {"z = z * z + z", false, false},
        {"c = z * z + c", false, true},  // the assignment only names the result
    };
    for (const SquareCase& c : squares) {
        SCOPED_TRACE(c.formula);
        ViewFractal fractal(2, 2.0, {}, c.formula);
        BuildBatchProgram(fractal.m_Engine, program);
        if (!c.square)
            EXPECT_EQ(program.squarePlus, -1);
        else if (c.uniform)
            EXPECT_EQ(program.squarePlus, REG_UNIFORM);
        else
            EXPECT_EQ(program.squarePlus, REG_C);
    }

    // "z = " leaves the push of z: the result is z itself.
    ViewFractal partial(2, 2.0, {}, "z = ");
    BuildBatchProgram(partial.m_Engine, program);
    EXPECT_EQ(program.opCount, 0);
    EXPECT_EQ(program.result, REG_Z);

    // Nothing compiled: slot 0 as it is, the same for every point.
    ViewFractal empty(2, 2.0, {}, nullptr);
    empty.m_Engine.m_Stack[0].value = CComplex(0.5, -0.5);
    BuildBatchProgram(empty.m_Engine, program);
    EXPECT_EQ(program.opCount, 0);
    ASSERT_EQ(program.uniformCount, 1);
    EXPECT_EQ(program.result, REG_UNIFORM);
    EXPECT_EQ(program.uniforms[0].re, 0.5);
    EXPECT_EQ(program.uniforms[0].im, -0.5);

    // A partial program whose pending operand the result does not use.
    ViewFractal pending(2, 2.0, {}, "z = z * (c + 3");
    BuildBatchProgram(pending.m_Engine, program);
    EXPECT_EQ(program.result, REG_Z);
    EXPECT_EQ(program.opCount, 0);
}

// A formula compiles once: the same program asked for again gets the code
// it got before, while programs that differ in a constant alone each get
// code of their own and draw their own counts and last z.
TEST(FastKernelsTest, FormulaCodeIsKeptPerProgram)
{
    if (!FormulaCodeRuns())
        GTEST_SKIP() << "no machine code for formulas here";
    const char* const formulas[] = {"z = z * z * z + c * 0.5", "z = z * z * z + c * 0.25",
        "z = z * z * z + c * 0.5i", "z = (z * z + c) / (z - c) * 0.5", "z = (z * z + c) / (z - c) * 0.75"};
    std::vector<FormulaCodePtr> codes;
    for (const char* formula : formulas) {
        SCOPED_TRACE(formula);
        ViewFractal fractal(FRACTAL_MANDELBROT_GENERIC, 2.0, {}, nullptr);
        ASSERT_EQ(fractal.m_Engine.Compile(formula), 0);
        BatchProgram program;
        BuildBatchProgram(fractal.m_Engine, program);
        const FormulaCodePtr code = CompileFormula(program);
        ASSERT_TRUE(code);
        for (const FormulaCodePtr& other : codes)
            EXPECT_NE(code, other);
        EXPECT_EQ(CompileFormula(program), code);
        codes.push_back(code);

        std::vector<double> xs;
        for (int k = 0; k < 70; ++k)
            xs.push_back(-1.6 + k * 0.031);
        std::vector<int> counts(xs.size(), -2);
        std::vector<double> re(xs.size()), im(xs.size());
        const std::unique_ptr<KernelScratch> scratch(new KernelScratch);
        RowTask task;
        task.type = FRACTAL_MANDELBROT_GENERIC;
        task.xs = xs.data();
        task.n = static_cast<int>(xs.size());
        task.y = 0.0;
        task.threshold = EscapeThreshold(2.0);
        task.program = &program;
        task.code = code.get();
        task.lastRe = re.data();
        task.lastIm = im.data();
        IterateFormulaRow(task, *scratch, counts.data());
        for (size_t k = 0; k < xs.size(); ++k) {
            CComplex last;
            ASSERT_EQ(counts[k], PlainLastZ(fractal, CComplex(xs[k], 0.0), last)) << "x " << xs[k];
            ASSERT_TRUE(SameBits(re[k], last.re)) << "x " << xs[k];
            ASSERT_TRUE(SameBits(im[k], last.im)) << "x " << xs[k];
        }
    }
}

} // namespace
