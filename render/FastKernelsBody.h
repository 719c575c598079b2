// The body of the row kernels, compiled once per instruction set by the
// file that includes it with FASTKERNELS_NS naming its namespace. Nothing
// here may be contracted into a fused multiply-add: the including files are
// built without FMA and with -ffp-contract=off.
//
// Both kernels keep a fixed set of lanes busy: when a lane's point escapes
// or runs out of steps, its count is written and the next point of the row
// takes the lane, so a slow point never holds up its neighbours.
#if defined(__FMA__)
#error "the fast kernels must not be built with FMA"
#endif

#include <immintrin.h>

#include "expr/Opcodes.h"
#include "render/FastKernels.h"
#include "fractal/Fractal.h"

namespace FASTKERNELS_NS {
namespace {

typedef double v4 __attribute__((vector_size(32), __may_alias__));
typedef long long m4 __attribute__((vector_size(32), __may_alias__));
typedef long long m2 __attribute__((vector_size(16)));

constexpr int STEPS = 200;  // CFractal::MAX_ITERATIONS

// By reference: a 32-byte vector passed by value changes the calling
// convention between the two builds of this file.
inline int Bits(const m4& mask)
{
#ifdef __AVX__
    return _mm256_movemask_pd(reinterpret_cast<__m256d>(mask));
#else
    const m2 lo = __builtin_shufflevector(mask, mask, 0, 1);
    const m2 hi = __builtin_shufflevector(mask, mask, 2, 3);
    return _mm_movemask_pd(reinterpret_cast<__m128d>(lo)) | _mm_movemask_pd(reinterpret_cast<__m128d>(hi)) << 2;
#endif
}

inline bool Any(const m4& mask)
{
#ifdef __AVX__
    return _mm256_movemask_pd(reinterpret_cast<__m256d>(mask)) != 0;
#else
    const m2 lo = __builtin_shufflevector(mask, mask, 0, 1);
    const m2 hi = __builtin_shufflevector(mask, mask, 2, 3);
    return _mm_movemask_pd(reinterpret_cast<__m128d>(lo | hi)) != 0;
#endif
}

// Where a lane's point comes from and what it has reached.
struct LaneFeed {
    const RowTask& task;
    int next = 0;
    explicit LaneFeed(const RowTask& t) : task(t) {}

    // Gives the lane the row's next point, z and c as the kind starts them
    // (Julia: z the point, c the constant; Mandelbrot: z 0, c the point).
    // Once the row is used up the lane computes harmless values until the
    // row is done, and this returns false.
    bool Load(int lane, bool julia, double* zr, double* zi, double* cr, double* ci, double* steps, int* index)
    {
        if (next < task.n) {
            const int k = next++;
            index[lane] = k;
            if (julia) {
                zr[lane] = task.xs[k];
                zi[lane] = task.y;
                cr[lane] = task.constant.re;
                ci[lane] = task.constant.im;
            } else {
                zr[lane] = 0.0;
                zi[lane] = 0.0;
                cr[lane] = task.xs[k];
                ci[lane] = task.y;
            }
            steps[lane] = 0.0;
            return true;
        }
        index[lane] = -1;
        zr[lane] = zi[lane] = cr[lane] = ci[lane] = 0.0;
        steps[lane] = -1e9;
        return false;
    }

    void Finish(int index, bool escaped, double steps, double re, double im, int* counts) const
    {
        counts[index] = escaped ? static_cast<int>(steps) - 1 : -1;
        if (task.lastRe)
            task.lastRe[index] = re;
        if (task.lastIm)
            task.lastIm[index] = im;
    }
};

// One step of z <- z*z + c for four lanes, as CComplex writes it:
// (a.re*b.re - a.im*b.im, a.im*b.re + a.re*b.im) with a = b = z, then + c.
#define FASTKERNELS_SQUARE_STEP(zr, zi, cr, ci, steps, escaped)         \
    do {                                                                  \
        const v4 rr_ = (zr) * (zr);                                       \
        const v4 ii_ = (zi) * (zi);                                       \
        const v4 ir_ = (zi) * (zr);                                       \
        const v4 ri_ = (zr) * (zi);                                       \
        (zr) = (rr_ - ii_) + (cr);                                        \
        (zi) = (ir_ + ri_) + (ci);                                        \
        (steps) += 1.0;                                                   \
        (escaped) = ((zr) * (zr) + (zi) * (zi)) >= threshold;             \
    } while (0)

// Kinds 0 and 1. The lanes' state lives in registers while no lane is
// done; it goes to memory only when a lane needs a new point.
void IterateFixed(const RowTask& task, int* counts)
{
    constexpr int GROUPS = 3;
    constexpr int LANES = 4 * GROUPS;
    const bool julia = task.type == FRACTAL_JULIA;
    const v4 threshold = v4{} + task.threshold;
    const v4 limit = v4{} + STEPS;

    alignas(32) double zr[LANES], zi[LANES], cr[LANES], ci[LANES], steps[LANES];
    alignas(32) long long escaped[LANES];
    int index[LANES];
    LaneFeed feed(task);
    int active = 0;

    auto load = [&](int lane) { return feed.Load(lane, julia, zr, zi, cr, ci, steps, index); };
    for (int lane = 0; lane < LANES; ++lane)
        active += load(lane) ? 1 : 0;

    v4* const zrV = reinterpret_cast<v4*>(zr);
    v4* const ziV = reinterpret_cast<v4*>(zi);
    const v4* const crV = reinterpret_cast<const v4*>(cr);
    const v4* const ciV = reinterpret_cast<const v4*>(ci);
    v4* const stepsV = reinterpret_cast<v4*>(steps);
    m4* const escapedV = reinterpret_cast<m4*>(escaped);

    while (active > 0) {
        v4 zr0 = zrV[0], zr1 = zrV[1], zr2 = zrV[2];
        v4 zi0 = ziV[0], zi1 = ziV[1], zi2 = ziV[2];
        const v4 cr0 = crV[0], cr1 = crV[1], cr2 = crV[2];
        const v4 ci0 = ciV[0], ci1 = ciV[1], ci2 = ciV[2];
        v4 s0 = stepsV[0], s1 = stepsV[1], s2 = stepsV[2];
        m4 e0, e1, e2, d0, d1, d2;
        for (;;) {
            FASTKERNELS_SQUARE_STEP(zr0, zi0, cr0, ci0, s0, e0);
            FASTKERNELS_SQUARE_STEP(zr1, zi1, cr1, ci1, s1, e1);
            FASTKERNELS_SQUARE_STEP(zr2, zi2, cr2, ci2, s2, e2);
            d0 = e0 | (s0 >= limit);
            d1 = e1 | (s1 >= limit);
            d2 = e2 | (s2 >= limit);
            if (Any(d0 | d1 | d2))
                break;
        }
        zrV[0] = zr0, zrV[1] = zr1, zrV[2] = zr2;
        ziV[0] = zi0, ziV[1] = zi1, ziV[2] = zi2;
        stepsV[0] = s0, stepsV[1] = s1, stepsV[2] = s2;
        escapedV[0] = e0, escapedV[1] = e1, escapedV[2] = e2;
        for (int bits = Bits(d0) | Bits(d1) << 4 | Bits(d2) << 8; bits != 0; bits &= bits - 1) {
            const int lane = __builtin_ctz(static_cast<unsigned>(bits));
            if (index[lane] < 0)
                continue;
            feed.Finish(index[lane], escaped[lane] != 0, steps[lane], zr[lane], zi[lane], counts);
            if (!load(lane))
                --active;
        }
    }
}
#undef FASTKERNELS_SQUARE_STEP

// Kinds 2 and 3: the traced program, one dispatch per operation for all lanes.
void IterateProgram(const RowTask& task, KernelScratch& scratch, int* counts)
{
    constexpr int LANES = KernelScratch::LANES;
    constexpr int VECTORS = LANES / 4;
    static_assert(LANES % 4 == 0 && LANES <= 32, "lanes are whole vectors and fit the bit masks");
    const BatchProgram& program = *task.program;
    const bool julia = task.type == FRACTAL_JULIA_GENERIC;
    const v4 threshold = v4{} + task.threshold;
    const v4 limit = v4{} + STEPS;

    for (int u = 0; u < program.uniformCount; ++u) {
        for (int lane = 0; lane < LANES; ++lane) {
            scratch.re[REG_UNIFORM + u][lane] = program.uniforms[u].re;
            scratch.im[REG_UNIFORM + u][lane] = program.uniforms[u].im;
        }
    }

    double* zRe = scratch.re[REG_Z];
    double* zIm = scratch.im[REG_Z];
    double* cRe = scratch.re[REG_C];
    double* cIm = scratch.im[REG_C];
    alignas(32) double steps[LANES];
    int index[LANES];
    LaneFeed feed(task);
    int active = 0;

    auto load = [&](int lane) { return feed.Load(lane, julia, zRe, zIm, cRe, cIm, steps, index); };
    for (int lane = 0; lane < LANES; ++lane)
        active += load(lane) ? 1 : 0;

    const v4* resultRe = reinterpret_cast<const v4*>(scratch.re[program.result]);
    const v4* resultIm = reinterpret_cast<const v4*>(scratch.im[program.result]);
    v4* nextRe = reinterpret_cast<v4*>(zRe);
    v4* nextIm = reinterpret_cast<v4*>(zIm);
    v4* stepVec = reinterpret_cast<v4*>(steps);

    while (active > 0) {
        for (int i = 0; i < program.opCount; ++i) {
            const BatchProgram::Op& op = program.ops[i];
            v4* dr = reinterpret_cast<v4*>(scratch.re[op.dst]);
            v4* di = reinterpret_cast<v4*>(scratch.im[op.dst]);
            const v4* tr = reinterpret_cast<const v4*>(scratch.re[op.top]);
            const v4* ti = reinterpret_cast<const v4*>(scratch.im[op.top]);
            const v4* sr = reinterpret_cast<const v4*>(scratch.re[op.second]);
            const v4* si = reinterpret_cast<const v4*>(scratch.im[op.second]);
            switch (op.opcode) {
            case OPC_ADD:  // top + second
                for (int v = 0; v < VECTORS; ++v) {
                    dr[v] = tr[v] + sr[v];
                    di[v] = ti[v] + si[v];
                }
                break;
            case OPC_SUB:  // second - top
                for (int v = 0; v < VECTORS; ++v) {
                    dr[v] = sr[v] - tr[v];
                    di[v] = si[v] - ti[v];
                }
                break;
            case OPC_MUL:  // top * second
                for (int v = 0; v < VECTORS; ++v) {
                    const v4 re = tr[v] * sr[v] - ti[v] * si[v];
                    const v4 im = ti[v] * sr[v] + tr[v] * si[v];
                    dr[v] = re;
                    di[v] = im;
                }
                break;
            default:  // OPC_DIV: second / top, 0 + 0i for a zero or NaN divisor
                for (int v = 0; v < VECTORS; ++v) {
                    const v4 ar = sr[v], ai = si[v], br = tr[v], bi = ti[v];
                    const v4 d = br * br + bi * bi;
                    const m4 zero = (d == 0.0) | (d != d);
                    const v4 re = (ar * br + ai * bi) / d;
                    const v4 im = (ai * br - ar * bi) / d;
                    dr[v] = reinterpret_cast<v4>(reinterpret_cast<m4>(re) & ~zero);
                    di[v] = reinterpret_cast<v4>(reinterpret_cast<m4>(im) & ~zero);
                }
                break;
            }
        }

        int doneBits = 0;
        int escapedBits = 0;
        for (int v = 0; v < VECTORS; ++v) {
            const v4 re = resultRe[v];
            const v4 im = resultIm[v];
            nextRe[v] = re;
            nextIm[v] = im;
            const v4 m = re * re + im * im;
            stepVec[v] += 1.0;
            const m4 escaped = m >= threshold;
            escapedBits |= Bits(escaped) << (4 * v);
            doneBits |= Bits(escaped | (stepVec[v] >= limit)) << (4 * v);
        }
        for (; doneBits != 0; doneBits &= doneBits - 1) {
            const int lane = __builtin_ctz(static_cast<unsigned>(doneBits));
            if (index[lane] < 0)
                continue;
            feed.Finish(index[lane], (escapedBits >> lane & 1) != 0, steps[lane], zRe[lane], zIm[lane], counts);
            if (!load(lane))
                --active;
        }
    }
}

} // namespace

void IterateRow(const RowTask& task, KernelScratch& scratch, int* counts)
{
    switch (task.type) {
    case FRACTAL_MANDELBROT:
    case FRACTAL_JULIA:
        IterateFixed(task, counts);
        break;
    case FRACTAL_MANDELBROT_GENERIC:
    case FRACTAL_JULIA_GENERIC:
        IterateProgram(task, scratch, counts);
        break;
    default:
        for (int k = 0; k < task.n; ++k)
            counts[k] = -1;
        break;
    }
}

} // namespace FASTKERNELS_NS
