#include "deep/Bla.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The arithmetic an entry is made in: FloatExp, whose range no
// coefficient leaves, or long double, whose range (to 10^±4932) a table
// over it stays within where it is valid at all; either way with the
// plain formulas of complex arithmetic.
template <class Wide>
using WideComplex = BlaComplex<Wide>;

template <class Wide>
WideComplex<Wide> Multiply(const WideComplex<Wide>& x, const WideComplex<Wide>& y)
{
    return {x.real() * y.real() - x.imag() * y.imag(), x.real() * y.imag() + x.imag() * y.real()};
}

template <class Wide>
WideComplex<Wide> Add(const WideComplex<Wide>& x, const WideComplex<Wide>& y)
{
    return {x.real() + y.real(), x.imag() + y.imag()};
}

template <class Wide>
Wide Modulus(const WideComplex<Wide>& z)
{
    using std::sqrt;
    if constexpr (std::is_same_v<Wide, FloatExp>)
        return Abs(z);
    else
        return sqrt(z.real() * z.real() + z.imag() * z.imag());
}

// The NaN of a bad reference or of 0/0 fails every test here: a radius
// that is not above 0 is 0.
template <class Wide>
Wide ValidRadius(Wide r)
{
    return r > Wide(0.0) ? r : Wide(0.0);
}

template <class Wide, class Z>
BlaStep<Wide> SingleStep(std::complex<Z> z, Wide maxDeltaC, double epsilon)
{
    BlaStep<Wide> step;
    step.a = WideComplex<Wide>(Wide(Z(2.0) * z.real()), Wide(Z(2.0) * z.imag()));
    step.b = WideComplex<Wide>(Wide(1.0), Wide(0.0));
    const Z twiceModulus = Z(2.0) * std::sqrt(z.real() * z.real() + z.imag() * z.imag());
    // Z_m = 0 (the critical point itself) or a reference gone to infinity
    // or NaN: no approximation of the step holds.
    if (twiceModulus > Z(0.0) && std::isfinite(twiceModulus))
        step.radius = ValidRadius(Wide(epsilon) * Wide(twiceModulus) - maxDeltaC / Wide(twiceModulus));
    return step;
}

// x, then y.
template <class Wide>
BlaStep<Wide> Merged(const BlaStep<Wide>& x, const BlaStep<Wide>& y, Wide maxDeltaC)
{
    BlaStep<Wide> step;
    step.a = Multiply<Wide>(y.a, x.a);
    step.b = Add<Wide>(Multiply<Wide>(y.a, x.b), y.b);
    if (x.radius > Wide(0.0)) {
        const Wide room = y.radius - Modulus<Wide>(x.b) * maxDeltaC;
        // x.radius > 0 makes |Ax| > 0: every single step in x had Z_m != 0.
        if (room > Wide(0.0)) {
            const Wide reach = room / Modulus<Wide>(x.a);
            step.radius = ValidRadius(reach < x.radius ? reach : x.radius);
        }
    }
    return step;
}

// An entry in the arithmetic it was made in.
template <class Wide>
void Keep(std::vector<BlaStep<Wide>>& steps, const BlaStep<Wide>& step)
{
    steps.push_back(step);
}

// A FloatExp entry rounded to a hardware type, and never valid where the
// type would lose what the entry holds.
template <class Real>
void Keep(std::vector<BlaStep<Real>>& steps, const BlaStep<FloatExp>& step)
    requires std::is_floating_point_v<Real>
{
    using Limits = std::numeric_limits<Real>;
    const auto fits = [](FloatExp x) {
        return x.IsZero() || (x.Exponent() >= Limits::min_exponent - 1 && x.Exponent() <= Limits::max_exponent - 1);
    };
    const auto rounded = [](FloatExp x) -> Real {
        if constexpr (std::is_same_v<Real, double>)
            return x.ToDouble();
        else if (!x.IsFinite() || x.IsZero())
            return static_cast<Real>(x.Mantissa());
        else
            return std::ldexp(static_cast<Real>(x.Mantissa()), static_cast<int>(std::clamp<std::int64_t>(
                x.Exponent(), Limits::min_exponent - Limits::digits - 2, Limits::max_exponent + 1)));
    };
    BlaStep<Real> kept;
    kept.a = {rounded(step.a.re), rounded(step.a.im)};
    kept.b = {rounded(step.b.re), rounded(step.b.im)};
    if (fits(step.a.re) && fits(step.a.im) && fits(step.b.re) && fits(step.b.im) && fits(step.radius))
        kept.radius = rounded(step.radius);
    steps.push_back(kept);
}

} // namespace

template <class Real>
BlaTable<Real>::BlaTable(std::span<const std::complex<double>> reference, FloatExp maxDeltaC, double epsilon)
{
    Build<FloatExp, double>(reference, maxDeltaC, epsilon);
}

template <class Real>
BlaTable<Real>::BlaTable(std::span<const std::complex<long double>> reference, FloatExp maxDeltaC, double epsilon)
    requires std::is_same_v<Real, long double>
{
    const long double wideDeltaC = maxDeltaC.IsZero() || !maxDeltaC.IsFinite()
        ? static_cast<long double>(maxDeltaC.Mantissa())
        : std::ldexp(static_cast<long double>(maxDeltaC.Mantissa()),
              static_cast<int>(std::clamp<std::int64_t>(maxDeltaC.Exponent(), -20000, 20000)));
    // Some compilers instantiate this body for a double table too, despite
    // the constraint, where a long double entry has no Keep.
    if constexpr (std::is_same_v<Real, long double>)
        Build<long double, long double>(reference, wideDeltaC, epsilon);
}

template <class Real>
template <class Wide, class Z>
void BlaTable<Real>::Build(std::span<const std::complex<Z>> reference, Wide maxDeltaC, double epsilon)
{
    if (reference.size() < 3)
        return;
    m_ReferenceSteps = static_cast<std::int64_t>(reference.size()) - 1;
    const std::size_t singles = reference.size() - 2; // the single steps from 1 to n - 1
    std::size_t total = 0;
    for (std::size_t s = singles; s > 0; s /= 2) {
        m_LevelSize.push_back(s);
        total += s;
    }
    // Level by level first, each built from the one below in the wide
    // arithmetic, whatever Real is: a double table's coefficients may pass
    // through a range it lacks. The single steps are merged as they are
    // made, so that only the level above them is held twice.
    std::vector<BlaStep<Real>> byLevel;
    byLevel.reserve(total);
    std::vector<BlaStep<Wide>> above(singles / 2);
    for (std::size_t i = 0; i + 1 < singles; i += 2) {
        const BlaStep<Wide> x = SingleStep<Wide, Z>(reference[i + 1], maxDeltaC, epsilon);
        const BlaStep<Wide> y = SingleStep<Wide, Z>(reference[i + 2], maxDeltaC, epsilon);
        Keep(byLevel, x);
        Keep(byLevel, y);
        above[i / 2] = Merged(x, y, maxDeltaC);
    }
    if (singles % 2 != 0)
        Keep(byLevel, SingleStep<Wide, Z>(reference[singles], maxDeltaC, epsilon));
    for (std::size_t size = singles / 2; size > 0; size /= 2) {
        for (std::size_t j = 0; j < size; ++j)
            Keep(byLevel, above[j]);
        for (std::size_t j = 0; j < size / 2; ++j)
            above[j] = Merged(above[2 * j], above[2 * j + 1], maxDeltaC);
    }

    // Then regrouped by m. The levels an offset has are a prefix: level k
    // holds offset o when 2^k divides o and o / 2^k is one of its entries,
    // and then level k - 1 holds it as well.
    const std::size_t levels = m_LevelSize.size();
    std::vector<std::size_t> levelStart(levels + 1, 0);
    for (std::size_t k = 0; k < levels; ++k)
        levelStart[k + 1] = levelStart[k] + m_LevelSize[k];
    m_OffsetStart.resize(singles + 1);
    m_Steps.reserve(total);
    for (std::size_t offset = 0; offset < singles; ++offset) {
        m_OffsetStart[offset] = m_Steps.size();
        for (std::size_t k = 0; k < levels; ++k) {
            const std::size_t index = offset >> k;
            if ((index << k) != offset || index >= m_LevelSize[k])
                break;
            m_Steps.push_back(byLevel[levelStart[k] + index]);
        }
    }
    m_OffsetStart[singles] = m_Steps.size();
}

template class BlaTable<double>;
template class BlaTable<long double>;
template class BlaTable<FloatExp>;
