// The bilinear approximation of a reference orbit: for a delta z at
// reference step m small enough, l steps of z' = 2·Z·z + z² + δc at once as
// z ← A·z + B·δc, with z² dropped while it stays below ε of the linear part.
//
// Level 0 holds the single steps from m = 1, ..., n - 1 (A = 2·Z_m, B = 1,
// R = max(0, ε·2|Z_m| − |δc|max / (2|Z_m|))); level k + 1 merges
// neighbouring pairs x (earlier) and y of level k (A = Ay·Ax,
// B = Ay·Bx + By, R = max(0, min(Rx, (Ry − |Bx|·|δc|max) / |Ax|))), so that
// its entry j covers the 2^(k+1) steps from m = 1 + j·2^(k+1). Step 0 has
// no entry: against a reference from the critical point Z_0 = 0, and it is
// the step a rebased delta takes first. About 2·n entries in all.
//
// An entry is valid for |z| < R, and R never grows from a level to the one
// above at the same m, so the longest valid step from m is found by
// climbing from level 0 until an entry fails.
#pragma once

#include <complex>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "deep/FloatExp.h"

// ε of the radius: where the dropped z² is at most this much of the step's
// linear part. On the tests' real orbits (tests/deep/BlaTest.cpp) 2^-32
// keeps a skipped delta within 1.3e-9 (relative) of the one stepped one by
// one, far below what could move an escape count, and leaves a quarter
// fewer steps to the perturbation loop than 2^-40 (within 1.3e-11) and
// 40 % fewer than 2^-53; 2^-24 saves a few more steps at 2e-7.
inline constexpr double BLA_EPSILON = 0x1p-32;

// The complex type of a table over Real: std::complex<double> or
// std::complex<long double> for the hardware types (with the plain
// formulas below), ComplexExp for FloatExp.
template <class Real>
using BlaComplex = std::conditional_t<std::is_floating_point_v<Real>, std::complex<Real>, ComplexExp>;

template <class Real>
struct BlaStep {
    BlaComplex<Real> a;
    BlaComplex<Real> b;
    Real radius = Real(); // valid for |z| < radius; 0: never
};

// The step a lookup found: `step` null when none is valid at m.
template <class Real>
struct BlaSkip {
    const BlaStep<Real>* step = nullptr;
    std::int64_t length = 0;
    explicit operator bool() const { return step != nullptr; }
};

// The table over Real = FloatExp serves any depth; over Real = double (or
// long double) it is for views whose deltas that type holds: its entries
// are those of the FloatExp table rounded to the type, with R = 0 wherever
// A or B is outside the type's normal range or R below it.
template <class Real>
class BlaTable {
public:
    using Complex = BlaComplex<Real>;

    BlaTable() = default;
    // From the reference Z_0, ..., Z_n (doubles; a span of fewer than three
    // gives a table without entries) and the largest |δc| of the picture
    // (0 for the Julia kinds, whose δc is 0). A NaN or an infinity in the
    // reference leaves the entries over it invalid.
    BlaTable(std::span<const std::complex<double>> reference, FloatExp maxDeltaC, double epsilon = BLA_EPSILON);
    // The same from the reference in long double, every entry computed in
    // it: a long double table whose coefficients have its own 64 bits,
    // not a double's 53.
    BlaTable(std::span<const std::complex<long double>> reference, FloatExp maxDeltaC, double epsilon = BLA_EPSILON)
        requires std::is_same_v<Real, long double>;

    // The longest step from reference step m valid for a delta of modulus
    // r (r < R), or none: never past Z_n.
    BlaSkip<Real> Lookup(std::int64_t m, Real r) const
    {
        BlaSkip<Real> found;
        if (m < 1 || m >= m_ReferenceSteps)
            return found;
        const std::size_t offset = static_cast<std::size_t>(m - 1);
        const std::size_t first = m_OffsetStart[offset];
        const std::size_t levels = m_OffsetStart[offset + 1] - first;
        const BlaStep<Real>* steps = m_Steps.data() + first;
        for (std::size_t level = 0; level < levels; ++level) {
            if (!(r < steps[level].radius))
                break;
            found.step = &steps[level];
            found.length = std::int64_t{1} << level;
        }
        return found;
    }

    // z ← A·z + B·δc.
    static Complex Apply(const BlaStep<Real>& step, const Complex& z, const Complex& deltaC)
    {
        return Add(Multiply(step.a, z), Multiply(step.b, deltaC));
    }
    // z ← A·z: the Julia kinds' step, whose δc is 0.
    static Complex Apply(const BlaStep<Real>& step, const Complex& z) { return Multiply(step.a, z); }

    // The table's shape: its levels (0 when it is empty), the entries of
    // one, an entry, and n.
    int Levels() const { return static_cast<int>(m_LevelSize.size()); }
    std::size_t LevelSize(int level) const { return m_LevelSize[static_cast<std::size_t>(level)]; }
    const BlaStep<Real>& At(int level, std::size_t index) const
    {
        return m_Steps[m_OffsetStart[index << level] + static_cast<std::size_t>(level)];
    }
    std::int64_t ReferenceSteps() const { return m_ReferenceSteps; }

private:
    static Complex Multiply(const Complex& x, const Complex& y)
    {
        if constexpr (std::is_floating_point_v<Real>)
            return {x.real() * y.real() - x.imag() * y.imag(), x.real() * y.imag() + x.imag() * y.real()};
        else
            return x * y;
    }
    static Complex Add(const Complex& x, const Complex& y)
    {
        if constexpr (std::is_floating_point_v<Real>)
            return {x.real() + y.real(), x.imag() + y.imag()};
        else
            return x + y;
    }

    template <class Wide, class Z>
    void Build(std::span<const std::complex<Z>> reference, Wide maxDeltaC, double epsilon);

    // The entries of one m together, level 0 first: a lookup climbs
    // through neighbouring memory rather than through a level each far
    // from the last (the table of a long orbit is many times the cache).
    // The entries from reference step m = offset + 1 are
    // [m_OffsetStart[offset], m_OffsetStart[offset + 1]).
    std::vector<BlaStep<Real>> m_Steps;
    std::vector<std::size_t> m_OffsetStart;
    std::vector<std::size_t> m_LevelSize;
    std::int64_t m_ReferenceSteps = 0;           // n
};

extern template class BlaTable<double>;
extern template class BlaTable<long double>;
extern template class BlaTable<FloatExp>;
