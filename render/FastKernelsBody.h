// The body of the row kernels, compiled once per instruction set by the
// file that includes it with FASTKERNELS_NS naming its namespace. Nothing
// here may be contracted into a fused multiply-add: the including files are
// built without FMA and with -ffp-contract=off.
//
// Both kernels keep a fixed set of lanes busy: when a lane's point escapes
// or runs out of steps, its count is written and the next point of the row
// takes the lane, so a slow point never holds up its neighbours.
//
// The file that includes it defines FASTKERNELS_X86 for the x86-64 builds,
// which may use the instruction set's intrinsics; without it the body is
// plain C++ with the compiler's vector extensions, for any processor.
#if defined(__FMA__)
#error "the fast kernels must not be built with FMA"
#endif

#if defined(FASTKERNELS_X86)
#include <immintrin.h>
#if defined(__AVX__)
#define FASTKERNELS_X86_AVX
#endif
#if defined(__AVX2__)
#define FASTKERNELS_X86_AVX2
#endif
#endif

#include "expr/Opcodes.h"
#include "render/FastKernels.h"
#include "fractal/Fractal.h"

namespace FASTKERNELS_NS {
namespace {

typedef double v4 __attribute__((vector_size(32), __may_alias__));
typedef double v4u __attribute__((vector_size(32), __may_alias__, aligned(8)));
typedef long long m4 __attribute__((vector_size(32), __may_alias__));
typedef long long m2 __attribute__((vector_size(16)));

// One vector of four doubles is one register with AVX, two without.
#ifdef __AVX__
constexpr int SQUARE_VECTORS = 5;
#else
constexpr int SQUARE_VECTORS = 3;
#endif

// By reference: a 32-byte vector passed by value changes the calling
// convention between the two builds of this file.
inline int Bits(const m4& mask)
{
#if defined(FASTKERNELS_X86_AVX)
    return _mm256_movemask_pd(reinterpret_cast<__m256d>(mask));
#elif defined(FASTKERNELS_X86)
    const m2 lo = __builtin_shufflevector(mask, mask, 0, 1);
    const m2 hi = __builtin_shufflevector(mask, mask, 2, 3);
    return _mm_movemask_pd(reinterpret_cast<__m128d>(lo)) | _mm_movemask_pd(reinterpret_cast<__m128d>(hi)) << 2;
#else
    const m4 bits = mask & m4{1, 2, 4, 8};
    return static_cast<int>(bits[0] | bits[1] | bits[2] | bits[3]);
#endif
}

inline bool Any(const m4& mask)
{
#if defined(FASTKERNELS_X86_AVX)
    return !_mm256_testz_pd(reinterpret_cast<__m256d>(mask), reinterpret_cast<__m256d>(mask));
#else
    const m2 lo = __builtin_shufflevector(mask, mask, 0, 1);
    const m2 hi = __builtin_shufflevector(mask, mask, 2, 3);
#if defined(FASTKERNELS_X86)
    return _mm_movemask_pd(reinterpret_cast<__m128d>(lo | hi)) != 0;
#else
    const m2 either = lo | hi;
    return (either[0] | either[1]) != 0;
#endif
#endif
}

// Where a lane's point comes from and what it has reached.
struct LaneFeed {
    const RowTask& task;
    int next = 0;
    explicit LaneFeed(const RowTask& t) : task(t) {}

    // A lane without a point never reaches its last step.
    static constexpr int PARKED = 1 << 30;

    // Gives the lane the row's next point, z and c as the kind starts them
    // (Julia: z the point, c the constant; Mandelbrot: z 0, c the point),
    // and the pass its first step is in. Once the row is used up the lane
    // computes harmless values until the row is done, and this returns
    // false.
    bool Load(int lane, bool julia, double* zr, double* zi, double* cr, double* ci, int pass, int* start, int* index)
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
            start[lane] = pass;
            return true;
        }
        index[lane] = -1;
        zr[lane] = zi[lane] = cr[lane] = ci[lane] = 0.0;
        start[lane] = PARKED;
        return false;
    }

    void Finish(int index, int count, double re, double im, int* counts) const
    {
        counts[index] = count;
        if (task.lastRe)
            task.lastRe[index] = re;
        if (task.lastIm)
            task.lastIm[index] = im;
    }
};

// any |= modulus >= threshold, lane by lane.
inline void OrEscaped(v4& any, const v4& modulus, const v4& threshold)
{
#if defined(FASTKERNELS_X86_AVX)
    any = reinterpret_cast<v4>(_mm256_or_pd(reinterpret_cast<__m256d>(any),
        _mm256_cmp_pd(reinterpret_cast<__m256d>(modulus), reinterpret_cast<__m256d>(threshold), _CMP_GE_OQ)));
#elif defined(FASTKERNELS_X86)
    // Two SSE2 halves: the generic vector compare would go lane by lane.
    const __m128d* m = reinterpret_cast<const __m128d*>(&modulus);
    const __m128d* t = reinterpret_cast<const __m128d*>(&threshold);
    __m128d* a = reinterpret_cast<__m128d*>(&any);
    a[0] = _mm_or_pd(a[0], _mm_cmpge_pd(m[0], t[0]));
    a[1] = _mm_or_pd(a[1], _mm_cmpge_pd(m[1], t[1]));
#else
    // An ordered compare, as the x86 ones: a NaN modulus never escapes.
    any = reinterpret_cast<v4>(reinterpret_cast<m4>(any) | (modulus >= threshold));
#endif
}

// The lanes whose modulus >= threshold, lane 0 in bit 0.
inline int EscapedBits(const v4& modulus, const v4& threshold)
{
    v4 escaped = v4{};
    OrEscaped(escaped, modulus, threshold);
    return Bits(reinterpret_cast<const m4&>(escaped));
}

// Lane masks by their four bits, lane 0 in bit 0.
struct MaskTable {
    alignas(32) long long mask[16][4];
    constexpr MaskTable() : mask()
    {
        for (int bits = 0; bits < 16; ++bits)
            for (int lane = 0; lane < 4; ++lane)
                mask[bits][lane] = (bits >> lane & 1) ? -1 : 0;
    }
};
constexpr MaskTable MASKS;

// The same masks for four 32-bit lanes.
typedef int i4 __attribute__((vector_size(16), __may_alias__));
typedef int i4u __attribute__((vector_size(16), __may_alias__, aligned(4)));
struct LaneMaskTable {
    alignas(16) int mask[16][4];
    constexpr LaneMaskTable() : mask()
    {
        for (int bits = 0; bits < 16; ++bits)
            for (int lane = 0; lane < 4; ++lane)
                mask[bits][lane] = (bits >> lane & 1) ? -1 : 0;
    }
};
constexpr LaneMaskTable LANE_MASKS;

#if defined(FASTKERNELS_X86_AVX2)
// For each mask, the 32-bit halves that move the first, second ... of four
// consecutive values into the lanes the mask sets.
struct ExpandTable {
    int index[16][8];
    constexpr ExpandTable() : index()
    {
        for (int bits = 0; bits < 16; ++bits) {
            int rank = 0;
            for (int lane = 0; lane < 4; ++lane) {
                const int from = (bits >> lane & 1) ? rank++ : lane;
                index[bits][2 * lane] = 2 * from;
                index[bits][2 * lane + 1] = 2 * from + 1;
            }
        }
    }
};
constexpr ExpandTable EXPANDS;
#endif

#if defined(FASTKERNELS_X86_AVX)
// The same for four 32-bit values.
struct ExpandLaneTable {
    int index[16][4];
    constexpr ExpandLaneTable() : index()
    {
        for (int bits = 0; bits < 16; ++bits) {
            int rank = 0;
            for (int lane = 0; lane < 4; ++lane)
                index[bits][lane] = (bits >> lane & 1) ? rank++ : lane;
        }
    }
};
constexpr ExpandLaneTable EXPAND_LANES;
#endif

// values[0], values[1] ... in the lanes that bits sets, in lane order.
inline void Expand(const double* values, int bits, v4& out)
{
#if defined(FASTKERNELS_X86_AVX2)
    const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(EXPANDS.index[bits]));
    const __m256 moved = _mm256_permutevar8x32_ps(_mm256_castpd_ps(_mm256_loadu_pd(values)), index);
    out = reinterpret_cast<v4>(_mm256_castps_pd(moved));
#else
    int rank = 0;
    for (int lane = 0; lane < 4; ++lane)
        out[lane] = (bits >> lane & 1) ? values[rank++] : 0.0;
#endif
}

// The lanes of a 32-bit mask, lane 0 in bit 0.
inline int Bits(const i4& mask)
{
#if defined(FASTKERNELS_X86)
    return _mm_movemask_ps(reinterpret_cast<__m128>(mask));
#else
    const i4 bits = mask & i4{1, 2, 4, 8};
    return bits[0] | bits[1] | bits[2] | bits[3];
#endif
}

// values[0], values[1] ... in the lanes that bits sets, in lane order; the
// other lanes get values that are to be ignored.
inline void Expand(const int* values, int bits, i4& out)
{
#if defined(FASTKERNELS_X86_AVX)
    const __m128i index = _mm_loadu_si128(reinterpret_cast<const __m128i*>(EXPAND_LANES.index[bits]));
    const __m128 moved = _mm_permutevar_ps(_mm_loadu_ps(reinterpret_cast<const float*>(values)), index);
    out = reinterpret_cast<i4>(moved);
#else
    int rank = 0;
    for (int lane = 0; lane < 4; ++lane)
        out[lane] = (bits >> lane & 1) ? values[rank++] : 0;
#endif
}

// out = mask ? yes : no, lane by lane.
inline void Select(const i4& mask, const i4& yes, i4& out)
{
    out = (yes & mask) | (out & ~mask);
}

// x in every lane, its sign included: v4{} + x would make -0 into +0,
// which the next step's products carry on into the last z. Out by
// reference for the reason Bits takes its mask by reference.
inline void Broadcast(double x, v4& out)
{
    out = v4{x, x, x, x};
}

// out = mask ? yes : no, lane by lane.
inline void Select(const m4& mask, const v4& yes, v4& out)
{
    out = reinterpret_cast<v4>((reinterpret_cast<m4>(yes) & mask) | (reinterpret_cast<m4>(out) & ~mask));
}

// The step z <- z*z + c, with c either the point (z starting at 0) or the
// same for every point (z starting at the point): the kinds whose step is
// not the formula, and the formula kinds whose program is exactly that.
//
// The squares of z, z.re*z.re and z.im*z.im, are what the escape test of
// one step and the product of the next both need, so each is computed
// once; z.im*z.re + z.re*z.im is p + p with p = z.re*z.im (the two
// products are the same double). From one step to the next a lane carries
// only what the next step adds c to: z.re*z.re - z.im*z.im and p + p, two
// registers per vector, so that enough vectors fit in the registers to
// hide the latency of a step.
//
// The chunk's first group tells whether its points escape early; where
// they mostly do not (inside the set), the rest of the chunk goes straight
// to the long loop.
//
// Most points of a usual picture escape within a few steps. They are
// taken in fixed groups first: a group runs its first steps together and
// each lane keeps the step it escaped at. Only the points still inside
// after those steps go on, with their z, to the lanes of the long loop.

// One step of a vector of lanes that carry d = re*re - im*im and
// t = re*im + re*im of their last z: the new z (re = d + c.re, im = t +
// c.im) into re and im, what the next step needs of it into d and t, and
// its squared modulus, for the escape test, into m.
inline void SquareStep(v4& d, v4& t, const v4& cr, const v4& ci, v4& re, v4& im, v4& m)
{
    re = d + cr;
    im = t + ci;
    const v4 rr = re * re;
    const v4 ii = im * im;
    const v4 p = re * im;
    m = rr + ii;
    d = rr - ii;
    t = p + p;
}

// Steps the fixed groups take before a point goes to the long loop. Most
// points near the set that outlast a few steps escape within some dozens:
// a group steps on while any lane is inside, its escaped lanes idle, and
// that still costs less than handing each of those points through the
// long loop, which stops at every escape (the default view: about a
// quarter faster than with 8 steps; 96 to 160 measured alike). Under a
// limit of this many steps or fewer the groups take one step less than
// the limit, so that every point the long loop takes has a step left; at
// a limit of 1, none.
constexpr int FIRST_STEPS = 96;

inline int FirstStepsUnder(int limit)
{
    return limit - 1 < FIRST_STEPS ? limit - 1 : FIRST_STEPS;
}

// The long loops count steps from the row's start in an int: before the
// count could pass RowTask::rebaseStep, every step a lane keeps is moved
// back by the same amount, which leaves the distances, the counts, as they
// are. Far below the parked lanes' 1 << 30, even with a whole limit's
// steps added.
static_assert(RowTask::REBASE_STEP + MAX_ITERATION_LIMIT < (1 << 30));

inline int RebaseStep(const RowTask& task)
{
    return task.rebaseStep > 0 && task.rebaseStep < RowTask::REBASE_STEP ? task.rebaseStep : RowTask::REBASE_STEP;
}

template <int V, bool POINT_IS_C, bool RECORD>
class SquareFeed {
public:
    // Points whose first steps are done, and that did not escape, are
    // collected this many at a time (plus the four a lane refill may read).
    static constexpr int GROUP = 4 * V;
    static constexpr int CHUNK = 16 * GROUP;
    static constexpr int SIZE = CHUNK + GROUP + 4;

    // The entries need no clearing here: Fill writes every one that is
    // read, the four past the last included, before the lanes read them.
    SquareFeed(const RowTask& task, CComplex c, int* counts)
        : m_Task(task), m_C(c), m_Counts(counts), m_FirstSteps(FirstStepsUnder(task.limit))
    {
        for (int v = 0; v < V; ++v) {
            Broadcast(c.re, m_Cr[v]);
            Broadcast(POINT_IS_C ? task.y : c.im, m_Ci[v]);
        }
    }

    // At least four points wait, unless the row is used up: then the
    // entries past the last are 0 with index -1.
    __attribute__((noinline)) void Fill()
    {
        if (m_Count - m_Taken >= 4)
            return;
        int keep = 0;
        for (int k = m_Taken; k < m_Count; ++k, ++keep) {
            m_X[keep] = m_X[k];
            m_Re[keep] = m_Re[k];
            m_Im[keep] = m_Im[k];
            m_Index[keep] = m_Index[k];
            m_Done[keep] = m_Done[k];
        }
        m_Count = keep;
        m_Taken = 0;
        const int n = m_Task.n;
        while (m_Count < 4 && m_RowNext < n) {
            const int end = m_RowNext + CHUNK - m_Count < n ? m_RowNext + CHUNK - m_Count : n;
            // The chunk's first group tells whether its points mostly stay
            // inside for the first steps; if so, the others go straight
            // to the long loop, which takes those steps at full speed.
            bool direct = m_FirstSteps == 0;
            for (bool first = true; m_RowNext < end; m_RowNext += GROUP, first = false) {
                const int count = end - m_RowNext < GROUP ? end - m_RowNext : GROUP;
                if (direct) {
                    Direct(m_RowNext, count);
                } else {
                    const int before = m_Count;
                    FirstSteps(m_RowNext, count);
                    direct = first && 4 * (m_Count - before) >= 3 * count;
                }
            }
            m_RowNext = end;
        }
        for (int k = m_Count; k < m_Count + 4; ++k) {
            m_X[k] = m_Re[k] = m_Im[k] = 0.0;
            m_Index[k] = -1;
            m_Done[k] = 0;
        }
    }

    const double* X() const { return m_X + m_Taken; }
    const double* Re() const { return m_Re + m_Taken; }
    const double* Im() const { return m_Im + m_Taken; }
    // The points the next lanes get, in order, and the steps each has
    // taken; -1 for those past the row's last point. Skip(n) hands out the
    // first n.
    const int* Index() const { return m_Index + m_Taken; }
    const int* Done() const { return m_Done + m_Taken; }
    void Skip(int n) { m_Taken += n; }

private:
    // Points that take no step here: z as the kind starts it.
    void Direct(int first, int count)
    {
        for (int k = 0; k < count; ++k) {
            const double x = m_Task.xs[first + k];
            m_X[m_Count] = x;
            m_Re[m_Count] = POINT_IS_C ? 0.0 : x;
            m_Im[m_Count] = POINT_IS_C ? 0.0 : m_Task.y;
            m_Index[m_Count] = first + k;
            m_Done[m_Count] = 0;
            ++m_Count;
        }
    }

    // The first steps of up to GROUP points from `first` on. The lanes
    // only note which of them escaped at each step; the counts are read
    // off those notes afterwards.
    __attribute__((noinline)) void FirstSteps(int first, int count)
    {
        const RowTask& task = m_Task;
        v4 threshold;
        Broadcast(task.threshold, threshold);
        double* const points = reinterpret_cast<double*>(m_Points);
        if (count == GROUP) {
            // Whole vectors, stored as the step loads them: a vector load
            // of what narrower stores have just written waits for them to
            // reach the cache.
            for (int v = 0; v < V; ++v)
                m_Points[v] = *reinterpret_cast<const v4u*>(task.xs + first + 4 * v);
        } else {
            for (int k = 0; k < GROUP; ++k)
                points[k] = k < count ? task.xs[first + k] : 0.0;
        }
        // c from memory, as in the long loop: the registers are for z.
        const v4* const crV = POINT_IS_C ? m_Points : m_Cr;
        const v4* const ciV = m_Ci;
        // What the next step needs of z: the difference of its squares
        // and twice the product of its parts.
        v4 d[V], t[V];
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            if (POINT_IS_C) {
                d[v] = t[v] = v4{};
            } else {
                v4 y;
                Broadcast(task.y, y);
                const v4 p = m_Points[v] * y;
                d[v] = m_Points[v] * m_Points[v] - y * y;
                t[v] = p + p;
            }
        }
        const unsigned all = (1u << GROUP) - 1;
        unsigned seen = all & ~((1u << count) - 1);
        unsigned escapedAt[FIRST_STEPS];
        int steps = 0;
        // One step of every lane; `last` keeps the z it reaches. Each
        // vector's escapes go straight to the step's bits: most groups have
        // some within these steps, so a test for any first would not save
        // the work of finding which.
        auto step = [&](bool last) {
            unsigned bits = 0;
#pragma GCC unroll 8
            for (int v = 0; v < V; ++v) {
                v4 re, im, m;
                SquareStep(d[v], t[v], crV[v], ciV[v], re, im, m);
                bits |= static_cast<unsigned>(EscapedBits(m, threshold)) << (4 * v);
                if (last) {
                    m_LastRe[v] = re;
                    m_LastIm[v] = im;
                }
                if (RECORD) {
                    m_HistoryRe[steps][v] = re;
                    m_HistoryIm[steps][v] = im;
                }
            }
            escapedAt[steps++] = bits;
            seen |= bits;
        };
        while (steps < m_FirstSteps - 1 && seen != all)
            step(false);
        if (seen != all)
            step(true);
        // Every point escaped at the first step, as in wide areas well
        // outside the set: all counts are 0.
        if (!RECORD && steps == 1 && seen == all) {
            if (count == GROUP)
                __builtin_memset(m_Counts + first, 0, sizeof(int) * GROUP);
            else
                __builtin_memset(m_Counts + first, 0, sizeof(int) * static_cast<unsigned>(count));
            return;
        }
        // A lane's count is the number of steps before the first that saw
        // it escape: one for every step whose escapes so far leave it out.
        // The lanes still inside get a count too, which the long loop
        // writes over when they finish.
        i4 laneCounts[V];
        for (int v = 0; v < V; ++v)
            laneCounts[v] = i4{};
        unsigned escaped = 0;
        for (int s = 0; s < steps; ++s) {
            escaped |= escapedAt[s];
#pragma GCC unroll 8
            for (int v = 0; v < V; ++v)
                laneCounts[v] -= *reinterpret_cast<const i4*>(LANE_MASKS.mask[~escaped >> (4 * v) & 15]);
        }
        if (count == GROUP) {
            for (int v = 0; v < V; ++v)
                *reinterpret_cast<i4u*>(m_Counts + first + 4 * v) = laneCounts[v];
        } else {
            const int* laneCount = reinterpret_cast<const int*>(laneCounts);
            for (int lane = 0; lane < count; ++lane)
                m_Counts[first + lane] = laneCount[lane];
        }
        unsigned counted = ~((1u << count) - 1);
        for (int step = 0; step < steps; ++step) {
            if (RECORD) {
                for (unsigned bits = escapedAt[step] & ~counted; bits != 0; bits &= bits - 1) {
                    const int lane = __builtin_ctz(bits);
                    const int index = first + lane;
                    if (task.lastRe)
                        task.lastRe[index] = m_HistoryRe[step][lane / 4][lane % 4];
                    if (task.lastIm)
                        task.lastIm[index] = m_HistoryIm[step][lane / 4][lane % 4];
                }
            }
            counted |= escapedAt[step];
        }
        // The points still inside go on with the z of their last step.
        const double* lastRe = reinterpret_cast<const double*>(m_LastRe);
        const double* lastIm = reinterpret_cast<const double*>(m_LastIm);
        for (unsigned bits = ~counted & all; bits != 0; bits &= bits - 1) {
            const int lane = __builtin_ctz(bits);
            m_X[m_Count] = points[lane];
            m_Re[m_Count] = lastRe[lane];
            m_Im[m_Count] = lastIm[lane];
            m_Index[m_Count] = first + lane;
            m_Done[m_Count] = m_FirstSteps;
            ++m_Count;
        }
    }

    const RowTask& m_Task;
    const CComplex m_C;
    int* const m_Counts;
    const int m_FirstSteps;
    alignas(32) v4 m_Points[V];
    alignas(32) v4 m_Cr[V];
    alignas(32) v4 m_Ci[V];
    alignas(32) v4 m_LastRe[V];
    alignas(32) v4 m_LastIm[V];
    alignas(32) v4 m_HistoryRe[RECORD ? FIRST_STEPS : 1][V];
    alignas(32) v4 m_HistoryIm[RECORD ? FIRST_STEPS : 1][V];
    alignas(32) double m_X[SIZE];
    alignas(32) double m_Re[SIZE];
    alignas(32) double m_Im[SIZE];
    int m_Index[SIZE];
    int m_Done[SIZE];  // steps taken
    int m_Count = 0;
    int m_Taken = 0;
    int m_RowNext = 0;
};

// The long loop. Its vectors share one step counter; every lane knows the
// step it started at, so its count is the distance to it, and the loop
// stops only when a lane escapes or the oldest lane reaches its last step:
// new points go into the finished lanes in place, and the loop goes on.
// V vectors of four lanes: enough to hide the latency of a step, few
// enough that with AVX all of them stay in registers (checked in the
// disassembly: the loop reads c and the threshold from memory, stores only
// the moduli, and spills nothing). Without AVX a vector is two registers
// and three vectors spill a little, yet run faster than two.
// The steps of the long loop in whole blocks of BLOCK, while more than a
// block is left: their escapes are tested once a block, so that the test
// and the branch cost little per step. Returns the steps left, with d and
// t as at the start of the block in which a lane escaped (the single steps
// take it again and find the step exactly), or as after the last block.
// Out of line, so that the registers are for this loop alone.
template <int V, int BLOCK>
__attribute__((noinline)) int SquareBlocks(v4* d, v4* t, const v4* crV, const v4* ciV, const v4* threshold, int left)
{
#if defined(FASTKERNELS_X86_AVX) && defined(__x86_64__)
    if constexpr (V == 5 && BLOCK == 4) {
        // Written out for the registers and the order: the compiler's own
        // allocation of five vectors' steps spills z; and with c added
        // right after the subtraction that ends a step, as here, the adders
        // stay busier than with c added at the start of the next step, as
        // in the C step below (some 10% on a Zen 3). The operations are
        // those of the C step, operand for operand: re = d + c, rr = re*re,
        // ii = im*im, p = re*im, rr + ii >= the threshold, d = rr - ii,
        // t = p + p.
        v4 d0 = d[0], d1 = d[1], d2 = d[2], d3 = d[3], d4 = d[4];
        v4 t0 = t[0], t1 = t[1], t2 = t[2], t3 = t[3], t4 = t[4];
// z from what the lanes carry: re = d + c.re, im = t + c.im.
#define ZENTAVO_ADD_C(D, T, OFFSET)                                                                    \
    "vaddpd " #OFFSET "(%[cr]), %[" #D "], %[" #D "]\n\t"                                            \
    "vaddpd " #OFFSET "(%[ci]), %[" #T "], %[" #T "]\n\t"
// The squares and the product; the escape test into any; d = rr - ii, and
// the product left in T.
#define ZENTAVO_SQUARE(D, T)                                                                           \
    "vmulpd %[" #D "], %[" #D "], %[a]\n\t"                                                          \
    "vmulpd %[" #T "], %[" #T "], %[b]\n\t"                                                          \
    "vmulpd %[" #T "], %[" #D "], %[" #T "]\n\t"                                                     \
    "vaddpd %[b], %[a], %[" #D "]\n\t"                                                               \
    "vcmppd $0x1d, (%[limit]), %[" #D "], %[" #D "]\n\t"                                             \
    "vorpd %[" #D "], %[any], %[any]\n\t"                                                            \
    "vsubpd %[b], %[a], %[" #D "]\n\t"
// t = p + p, then the next step's z.
#define ZENTAVO_NEXT(D, T, OFFSET)                                                                     \
    "vaddpd " #OFFSET "(%[cr]), %[" #D "], %[" #D "]\n\t"                                            \
    "vaddpd %[" #T "], %[" #T "], %[" #T "]\n\t"                                                     \
    "vaddpd " #OFFSET "(%[ci]), %[" #T "], %[" #T "]\n\t"
// t = p + p, the block's last.
#define ZENTAVO_LAST(D, T) "vaddpd %[" #T "], %[" #T "], %[" #T "]\n\t"
#define ZENTAVO_FIRST_STEP(D, T, OFFSET) ZENTAVO_ADD_C(D, T, OFFSET) ZENTAVO_SQUARE(D, T) ZENTAVO_NEXT(D, T, OFFSET)
#define ZENTAVO_MIDDLE_STEP(D, T, OFFSET) ZENTAVO_SQUARE(D, T) ZENTAVO_NEXT(D, T, OFFSET)
#define ZENTAVO_LAST_STEP(D, T, OFFSET) ZENTAVO_SQUARE(D, T) ZENTAVO_LAST(D, T)
#define ZENTAVO_ALL(STEP) STEP(d0, t0, 0) STEP(d1, t1, 32) STEP(d2, t2, 64) STEP(d3, t3, 96) STEP(d4, t4, 128)
        while (left > BLOCK) {
            v4 any = v4{}, a, b;
            __asm__(ZENTAVO_ALL(ZENTAVO_FIRST_STEP) ZENTAVO_ALL(ZENTAVO_MIDDLE_STEP) ZENTAVO_ALL(ZENTAVO_MIDDLE_STEP)
                        ZENTAVO_ALL(ZENTAVO_LAST_STEP)
                    : [d0] "+x"(d0), [d1] "+x"(d1), [d2] "+x"(d2), [d3] "+x"(d3), [d4] "+x"(d4), [t0] "+x"(t0),
                    [t1] "+x"(t1), [t2] "+x"(t2), [t3] "+x"(t3), [t4] "+x"(t4), [any] "+x"(any), [a] "=&x"(a),
                    [b] "=&x"(b)
                    : [cr] "r"(crV), [ci] "r"(ciV), [limit] "r"(threshold),
                    "m"(*reinterpret_cast<const v4(*)[5]>(crV)), "m"(*reinterpret_cast<const v4(*)[5]>(ciV)),
                    "m"(*threshold));
            if (__builtin_expect(Any(reinterpret_cast<const m4&>(any)), 0))
                return left;
            left -= BLOCK;
            d[0] = d0, d[1] = d1, d[2] = d2, d[3] = d3, d[4] = d4;
            t[0] = t0, t[1] = t1, t[2] = t2, t[3] = t3, t[4] = t4;
        }
#undef ZENTAVO_ALL
#undef ZENTAVO_LAST_STEP
#undef ZENTAVO_MIDDLE_STEP
#undef ZENTAVO_FIRST_STEP
#undef ZENTAVO_LAST
#undef ZENTAVO_NEXT
#undef ZENTAVO_SQUARE
#undef ZENTAVO_ADD_C
        return left;
    }
#endif
    v4 dr[V], tr[V];
    for (int v = 0; v < V; ++v) {
        dr[v] = d[v];
        tr[v] = t[v];
    }
    while (left > BLOCK) {
        v4 any = v4{};
#pragma GCC unroll 8
        for (int s = 0; s < BLOCK; ++s) {
#pragma GCC unroll 8
            for (int v = 0; v < V; ++v) {
                v4 re, im, m;
                SquareStep(dr[v], tr[v], crV[v], ciV[v], re, im, m);
                OrEscaped(any, m, *threshold);
            }
        }
        if (__builtin_expect(Any(reinterpret_cast<const m4&>(any)), 0))
            return left;
        left -= BLOCK;
        for (int v = 0; v < V; ++v) {
            d[v] = dr[v];
            t[v] = tr[v];
        }
    }
    return left;
}

template <int V, bool POINT_IS_C, bool RECORD>
void IterateSquare(const RowTask& task, CComplex c, int* counts)
{
    constexpr int LANES = 4 * V;
    const int STEPS = task.limit;
    const int rebaseStep = RebaseStep(task);
    // Steps taken between two tests for an escape, where no lane is near its last step.
    constexpr int BLOCK = 4;
    // A finished lane the row has no more points for never reaches a last step.
    constexpr int PARKED = 1 << 30;
    v4 threshold;
    Broadcast(task.threshold, threshold);
    const v4 thresholdInMemory = threshold;

    // c of each lane, read from memory by the step: registers are for z.
    alignas(32) double cr[LANES];
    alignas(32) double ci[LANES];
    for (double& value : ci)
        value = POINT_IS_C ? task.y : c.im;
    for (double& value : cr)
        value = c.re;
    const v4* const ciV = reinterpret_cast<const v4*>(ci);
    v4* const crV = reinterpret_cast<v4*>(cr);
    alignas(32) double savedRe[LANES] = {}, savedIm[LANES] = {};
    alignas(16) int start[LANES];
    alignas(16) int index[LANES];
    // What the next step needs of each lane's z: z.re*z.re - z.im*z.im and
    // z.re*z.im + z.re*z.im; and the squared modulus of the last z tested.
    v4 d[V], t[V], modulus[V];
    for (int v = 0; v < V; ++v)
        d[v] = t[v] = modulus[v] = v4{};
    for (int lane = 0; lane < LANES; ++lane)
        index[lane] = -1;

    SquareFeed<V, POINT_IS_C, RECORD> feed(task, c, counts);
    int active = 0;
    int step = -1;       // the step whose z the lanes test
    int lastStep = -1;   // no lane is done by its steps before this one
    int skipBlocks = 0;   // long-loop runs to go without blocks
    int blockMisses = 0;  // first blocks in a row that had an escape

    // Finished lanes: their counts out, new points in, so that the step
    // after this one gives each new lane its next z. Out of line, like the
    // feed's work: the loop above keeps the registers to itself (measured
    // faster on the default view and the interior alike).
    auto refill = [&](int v, int done, int escapedBits) __attribute__((noinline)) {
        i4& laneIndex = *reinterpret_cast<i4*>(index + 4 * v);
        i4& laneStart = *reinterpret_cast<i4*>(start + 4 * v);
        const i4& doneMask = *reinterpret_cast<const i4*>(LANE_MASKS.mask[done]);
        const i4& escaped = *reinterpret_cast<const i4*>(LANE_MASKS.mask[escapedBits]);
        // A lane that escaped counts the steps since its start; one whose
        // steps ran out, -1.
        alignas(16) int finished[4];
        *reinterpret_cast<i4*>(finished) = ((i4{} + step - laneStart) & escaped) | ~escaped;
        const int had = Bits(laneIndex >= 0) & done;
        for (int bits = had; bits != 0; bits &= bits - 1) {
            const int j = __builtin_ctz(static_cast<unsigned>(bits));
            const int k = index[4 * v + j];
            counts[k] = finished[j];
            if (RECORD) {
                if (task.lastRe)
                    task.lastRe[k] = savedRe[4 * v + j];
                if (task.lastIm)
                    task.lastIm[k] = savedIm[4 * v + j];
            }
        }
        active -= __builtin_popcount(static_cast<unsigned>(had));
        feed.Fill();
        v4 x, re, im;
        Expand(feed.X(), done, x);
        Expand(feed.Re(), done, re);
        Expand(feed.Im(), done, im);
        // The lanes that get a point are the first ones in lane order: the
        // entries past the row's last point have index -1.
        i4 newIndex, newDone;
        Expand(feed.Index(), done, newIndex);
        Expand(feed.Done(), done, newDone);
        const i4 taken = (newIndex >= 0) & doneMask;
        const int count = __builtin_popcount(static_cast<unsigned>(Bits(taken)));
        feed.Skip(count);
        active += count;
        Select(doneMask, newIndex, laneIndex);
        Select(doneMask, ((i4{} + (step + 1) - newDone) & taken) | ((i4{} + PARKED) & ~taken), laneStart);
        // A point that took its first steps in a group may have fewer
        // steps left than the oldest lane: the loop stops at its last too.
        for (int bits = Bits(taken); bits != 0; bits &= bits - 1) {
            const int last = start[4 * v + __builtin_ctz(static_cast<unsigned>(bits))] + STEPS - 1;
            lastStep = last < lastStep ? last : lastStep;
        }
        const m4& mask = *reinterpret_cast<const m4*>(MASKS.mask[done]);
        if (POINT_IS_C)
            Select(mask, x, crV[v]);
        const v4 p = re * im;
        Select(mask, re * re - im * im, d[v]);
        Select(mask, p + p, t[v]);
    };
    auto nextLastStep = [&] {
        int first = PARKED;
        for (int lane = 0; lane < LANES; ++lane)
            first = start[lane] < first ? start[lane] : first;
        return first == PARKED ? PARKED : first + STEPS - 1;
    };

    for (int v = 0; v < V; ++v)
        refill(v, 15, 0);
    if (active == 0)
        return;
    lastStep = nextLastStep();

    for (;;) {
        // Steps to go before the oldest lane's last one, counted down.
        int left = lastStep - step;
        // Where lanes escape often, a block would mostly be taken twice:
        // after a first block that had an escape, the lanes go on by single
        // steps for a while, longer each time blocks fail again.
        if (left > BLOCK && skipBlocks == 0) {
            const int before = left;
            left = SquareBlocks<V, BLOCK>(d, t, crV, ciV, &thresholdInMemory, left);
            if (left == before) {
                blockMisses = blockMisses < 6 ? blockMisses + 1 : 6;
                skipBlocks = 1 << blockMisses;
            } else {
                blockMisses = 0;
            }
        } else if (skipBlocks > 0) {
            --skipBlocks;
        }
        // Two registers a vector carry the lanes from step to step; the
        // loop runs until a lane escapes or the oldest lane takes its last
        // step. The squared moduli go to memory, for the lanes' own tests
        // afterwards.
        v4 dr[V], tr[V];
        for (int v = 0; v < V; ++v) {
            dr[v] = d[v];
            tr[v] = t[v];
        }
        for (;;) {
            // The threshold too is read from memory by the compares.
            const v4* limit = &thresholdInMemory;
            __asm__("" : "+r"(limit));
            v4 any = v4{};
#pragma GCC unroll 8
            for (int v = 0; v < V; ++v) {
                v4 re, im, m;
                SquareStep(dr[v], tr[v], crV[v], ciV[v], re, im, m);
                OrEscaped(any, m, *limit);
                modulus[v] = m;
                if (RECORD) {
                    reinterpret_cast<v4*>(savedRe)[v] = re;
                    reinterpret_cast<v4*>(savedIm)[v] = im;
                }
            }
            // The moduli are stored at every step, not kept for after.
            __asm__("" : : "m"(modulus));
            --left;
            if (__builtin_expect(Any(reinterpret_cast<const m4&>(any)), 0))
                break;
            if (__builtin_expect(left == 0, 0))
                break;
        }
        step = lastStep - left;
        for (int v = 0; v < V; ++v) {
            d[v] = dr[v];
            t[v] = tr[v];
        }
        const bool last = step == lastStep;
        for (int v = 0; v < V; ++v) {
            const int escapedBits = EscapedBits(modulus[v], threshold);
            int done = escapedBits;
            if (last)
                for (int j = 0; j < 4; ++j)
                    done |= (start[4 * v + j] + STEPS - 1 == step ? 1 : 0) << j;
            if (done != 0)
                refill(v, done, escapedBits);
        }
        if (active == 0)
            return;
        if (last)
            lastStep = nextLastStep();
        if (__builtin_expect(step > rebaseStep, 0)) {
            for (int lane = 0; lane < LANES; ++lane)
                start[lane] = start[lane] == PARKED ? PARKED : start[lane] - step;
            lastStep -= step;
            step = 0;
        }
    }
}

// The kinds that step z*z + c: c the point (z from 0), or the constant.
template <int V>
void IterateFixed(const RowTask& task, bool pointIsC, int* counts)
{
    const bool record = task.lastRe || task.lastIm;
    if (!pointIsC) {
        if (record)
            IterateSquare<V, false, true>(task, task.constant, counts);
        else
            IterateSquare<V, false, false>(task, task.constant, counts);
    } else {
        if (record)
            IterateSquare<V, true, true>(task, CComplex(), counts);
        else
            IterateSquare<V, true, false>(task, CComplex(), counts);
    }
}

// The formula kinds: the traced program, one dispatch per operation for all
// lanes; `julia` when z starts at the point and c is the constant.
void IterateProgram(const RowTask& task, bool julia, KernelScratch& scratch, int* counts)
{
    constexpr int LANES = KernelScratch::LANES;
    constexpr int VECTORS = LANES / 4;
    static_assert(LANES % 4 == 0 && LANES <= 32, "lanes are whole vectors and fit the bit masks");
    const BatchProgram& program = *task.program;
    v4 threshold;
    Broadcast(task.threshold, threshold);
    const int STEPS = task.limit;
    const int rebaseStep = RebaseStep(task);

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
    // One pass is one step of every lane; a lane knows the pass it started
    // in, so its count is the distance to it.
    int start[LANES];
    int index[LANES];
    LaneFeed feed(task);
    int active = 0;
    int pass = 0;

    auto load = [&](int lane) { return feed.Load(lane, julia, zRe, zIm, cRe, cIm, pass, start, index); };
    for (int lane = 0; lane < LANES; ++lane)
        active += load(lane) ? 1 : 0;
    // No lane takes its last step before this pass.
    auto nextLastPass = [&] {
        int first = LaneFeed::PARKED;
        for (int lane = 0; lane < LANES; ++lane)
            first = start[lane] < first ? start[lane] : first;
        return first + STEPS - 1;
    };
    int lastPass = nextLastPass();

    const v4* resultRe = reinterpret_cast<const v4*>(scratch.re[program.result]);
    const v4* resultIm = reinterpret_cast<const v4*>(scratch.im[program.result]);
    v4* nextRe = reinterpret_cast<v4*>(zRe);
    v4* nextIm = reinterpret_cast<v4*>(zIm);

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

        int escapedBits = 0;
        for (int v = 0; v < VECTORS; ++v) {
            const v4 re = resultRe[v];
            const v4 im = resultIm[v];
            nextRe[v] = re;
            nextIm[v] = im;
            escapedBits |= EscapedBits(re * re + im * im, threshold) << (4 * v);
        }
        int doneBits = escapedBits;
        const bool last = pass == lastPass;
        if (last)
            for (int lane = 0; lane < LANES; ++lane)
                doneBits |= (start[lane] + STEPS - 1 == pass ? 1 : 0) << lane;
        ++pass;  // lanes loaded now take their first step in the next pass
        for (; doneBits != 0; doneBits &= doneBits - 1) {
            const int lane = __builtin_ctz(static_cast<unsigned>(doneBits));
            if (index[lane] < 0)
                continue;
            const int count = (escapedBits >> lane & 1) ? pass - 1 - start[lane] : -1;
            feed.Finish(index[lane], count, zRe[lane], zIm[lane], counts);
            if (!load(lane))
                --active;
        }
        if (last)
            lastPass = nextLastPass();
        if (__builtin_expect(pass > rebaseStep, 0)) {
            for (int lane = 0; lane < LANES; ++lane)
                start[lane] = start[lane] == LaneFeed::PARKED ? LaneFeed::PARKED : start[lane] - pass;
            lastPass -= pass;
            pass = 0;
        }
    }
}

} // namespace

void IterateRow(const RowTask& task, KernelScratch& scratch, int* counts)
{
    const FractalKindInfo* kind = FindFractalKind(task.type);
    // No step under a limit below 1, as in Iterate.
    if (kind == nullptr || task.limit < 1) {
        for (int k = 0; k < task.n; ++k)
            counts[k] = -1;
        return;
    }
    const bool pointIsC = kind->start == KindStart::ZeroWithPointAsC;
    if (!kind->bGeneric) {
        IterateFixed<SQUARE_VECTORS>(task, pointIsC, counts);
        return;
    }
    // A formula that is exactly z*z + c, or z*z plus a value the same for
    // every point when z starts at the point, runs in the square kernel.
    const BatchProgram& program = *task.program;
    const int added = program.squarePlus;
    const bool record = task.lastRe || task.lastIm;
    if (added == REG_C && pointIsC) {
        if (record)
            IterateSquare<SQUARE_VECTORS, true, true>(task, CComplex(), counts);
        else
            IterateSquare<SQUARE_VECTORS, true, false>(task, CComplex(), counts);
    } else if (added >= REG_C && !pointIsC) {
        const CComplex c = added == REG_C ? task.constant : program.uniforms[added - REG_UNIFORM];
        if (record)
            IterateSquare<SQUARE_VECTORS, false, true>(task, c, counts);
        else
            IterateSquare<SQUARE_VECTORS, false, false>(task, c, counts);
    } else {
        IterateProgram(task, !pointIsC, scratch, counts);
    }
}

} // namespace FASTKERNELS_NS
