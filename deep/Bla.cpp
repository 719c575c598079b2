#include "deep/Bla.h"

#include <cmath>

namespace {

using ExpStep = BlaStep<FloatExp>;

// The NaN of a bad reference or of 0/0 fails every test here: a radius
// that is not above 0 is 0.
FloatExp ValidRadius(FloatExp r)
{
    return r > FloatExp(0.0) ? r : FloatExp(0.0);
}

ExpStep SingleStep(std::complex<double> z, FloatExp maxDeltaC, double epsilon)
{
    ExpStep step;
    step.a = ComplexExp(2.0 * z);
    step.b = ComplexExp(1.0);
    const double twiceModulus = 2.0 * Abs(z);
    // Z_m = 0 (the critical point itself) or a reference gone to infinity
    // or NaN: no approximation of the step holds.
    if (twiceModulus > 0.0 && std::isfinite(twiceModulus))
        step.radius = ValidRadius(FloatExp(epsilon * twiceModulus) - maxDeltaC / FloatExp(twiceModulus));
    return step;
}

// x, then y.
ExpStep Merged(const ExpStep& x, const ExpStep& y, FloatExp maxDeltaC)
{
    ExpStep step;
    step.a = y.a * x.a;
    step.b = y.a * x.b + y.b;
    if (x.radius > FloatExp(0.0)) {
        const FloatExp room = y.radius - Abs(x.b) * maxDeltaC;
        // x.radius > 0 makes |Ax| > 0: every single step in x had Z_m != 0.
        if (room > FloatExp(0.0)) {
            const FloatExp reach = room / Abs(x.a);
            step.radius = ValidRadius(reach < x.radius ? reach : x.radius);
        }
    }
    return step;
}

// The entries as the FloatExp table holds them.
void Keep(std::vector<ExpStep>& steps, const ExpStep& step)
{
    steps.push_back(step);
}

// Rounded to doubles, and never valid where a double would lose what the
// FloatExp entry holds.
void Keep(std::vector<BlaStep<double>>& steps, const ExpStep& step)
{
    const auto fits = [](FloatExp x) { return x.IsZero() || (x.Exponent() >= -1022 && x.Exponent() <= 1023); };
    BlaStep<double> rounded;
    rounded.a = step.a.ToComplexDouble();
    rounded.b = step.b.ToComplexDouble();
    if (fits(step.a.re) && fits(step.a.im) && fits(step.b.re) && fits(step.b.im) && fits(step.radius))
        rounded.radius = step.radius.ToDouble();
    steps.push_back(rounded);
}

} // namespace

template <class Real>
BlaTable<Real>::BlaTable(std::span<const std::complex<double>> reference, FloatExp maxDeltaC, double epsilon)
{
    if (reference.size() < 3)
        return;
    m_ReferenceSteps = static_cast<std::int64_t>(reference.size()) - 1;
    std::size_t size = reference.size() - 2; // the single steps from 1 to n - 1
    std::size_t total = 0;
    for (std::size_t s = size; s > 0; s /= 2)
        total += s;
    m_Steps.reserve(total);
    m_LevelStart.reserve(64);

    // Each level is built from the one below in FloatExp, whatever Real is:
    // a double table's coefficients may pass through a range it lacks. The
    // single steps are merged as they are made, so that only the level
    // above them is held twice.
    std::vector<ExpStep> above(size / 2);
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const ExpStep x = SingleStep(reference[i + 1], maxDeltaC, epsilon);
        const ExpStep y = SingleStep(reference[i + 2], maxDeltaC, epsilon);
        Keep(m_Steps, x);
        Keep(m_Steps, y);
        above[i / 2] = Merged(x, y, maxDeltaC);
    }
    if (size % 2 != 0)
        Keep(m_Steps, SingleStep(reference[size], maxDeltaC, epsilon));
    m_LevelStart.push_back(m_Steps.size());
    for (size /= 2; size > 0; size /= 2) {
        for (std::size_t j = 0; j < size; ++j)
            Keep(m_Steps, above[j]);
        m_LevelStart.push_back(m_Steps.size());
        for (std::size_t j = 0; j < size / 2; ++j)
            above[j] = Merged(above[2 * j], above[2 * j + 1], maxDeltaC);
    }
}

template class BlaTable<double>;
template class BlaTable<FloatExp>;
