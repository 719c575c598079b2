/*
 * Steps z * z + c in MPFR and stores each value rounded for the pixels, until the limit, an escape
 * or the callback ends the orbit. The working numbers are allocated once and reused by every step.
 * The squares made at the end of a step feed its escape test and then the next step, so the order
 * of the operations matters.
 */
#include "deep/ReferenceOrbit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

// Squaring loses the sign, so a bound of -2 would act like 2; the rule is therefore settled first.
// Minus infinity falls under Always.
CEscapeBound::CEscapeBound(double bound)
    : m_Rule(std::isnan(bound) || (std::isinf(bound) && bound > 0.0) ? Rule::Never
             : bound < 0.0                                         ? Rule::Always
                                                                   : Rule::Compare)
{
    // Initialised under every rule, so that the destructor can clear it regardless.
    mpfr_init2(m_Squared, 2 * 53 + 2);
    mpfr_set_d(m_Squared, m_Rule == Rule::Compare ? bound : 0.0, MPFR_RNDN);
    mpfr_sqr(m_Squared, m_Squared, MPFR_RNDN);
}

CEscapeBound::~CEscapeBound()
{
    mpfr_clear(m_Squared);
}

bool CEscapeBound::Above(mpfr_srcptr reSquared, mpfr_srcptr imSquared, mpfr_ptr scratch) const
{
    if (m_Rule == Rule::Never)
        return false;
    mpfr_add(scratch, reSquared, imSquared, MPFR_RNDN);
    // A NaN sum is not above even a negative bound, just as a plain comparison with NaN is false.
    if (m_Rule == Rule::Always)
        return !mpfr_nan_p(scratch);
    return mpfr_greater_p(scratch, m_Squared) != 0;
}

namespace {

// Frees the working numbers on every way out, including the early return when the callback stops
// the orbit.
class CNumbers {
public:
    explicit CNumbers(mpfr_prec_t bits)
    {
        for (mpfr_t& v : m_All)
            mpfr_init2(v, bits);
    }
    ~CNumbers()
    {
        for (mpfr_t& v : m_All)
            mpfr_clear(v);
    }
    // A copied mpfr_t would share its digits, and both owners would clear them.
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;
    mpfr_ptr operator[](int i) { return m_All[i]; }

private:
    mpfr_t m_All[7];
};

}  // namespace

OrbitOutcome ComputeReferenceOrbit(const CPrecise& startRe, const CPrecise& startIm, const CPrecise& cRe,
                                   const CPrecise& cIm, int limit, double bound, mpfr_prec_t bits,
                                   const OrbitCallback& callback, ReferenceOrbit* orbit, bool keepWide)
{
    bits = std::max<mpfr_prec_t>(std::min<mpfr_prec_t>(bits, MPFR_PREC_MAX), MPFR_PREC_MIN);
    CNumbers n(bits);
    mpfr_ptr zr = n[0], zi = n[1], rr = n[2], ii = n[3], ri = n[4], cr = n[5], ci = n[6];
    mpfr_set(zr, startRe.Get(), MPFR_RNDN);
    mpfr_set(zi, startIm.Get(), MPFR_RNDN);
    mpfr_set(cr, cRe.Get(), MPFR_RNDN);
    mpfr_set(ci, cIm.Get(), MPFR_RNDN);
    orbit->z.clear();
    orbit->wide.clear();
    orbit->escaped = false;
    const auto keep = [&] {
        orbit->z.emplace_back(mpfr_get_d(zr, MPFR_RNDN), mpfr_get_d(zi, MPFR_RNDN));
        if (keepWide)
            orbit->wide.emplace_back(mpfr_get_ld(zr, MPFR_RNDN), mpfr_get_ld(zi, MPFR_RNDN));
    };
    // One more than the steps, for Z_0; a negative limit is raised to 0 before the unsigned cast.
    orbit->z.reserve(static_cast<std::size_t>(std::max(limit, 0)) + 1);
    if (keepWide)
        orbit->wide.reserve(static_cast<std::size_t>(std::max(limit, 0)) + 1);
    keep();
    // The squares of Z_m serve both Z_m's escape test and the step to
    // Z_{m+1}; the start itself is never tested, as the plain loop tests
    // only what a step gave.
    const CEscapeBound escape(bound);
    mpfr_sqr(rr, zr, MPFR_RNDN);
    mpfr_sqr(ii, zi, MPFR_RNDN);
    for (int m = 0; m < limit; ++m) {
        // At m = 4096 the orbit already holds Z_0 to Z_4096, so stopping here leaves it
        // consistent.
        if (callback && m > 0 && m % ORBIT_CALLBACK_STEPS == 0 && !callback(m))
            return OrbitOutcome::Stopped;
        // The product needs the old zr, which the next line overwrites.
        mpfr_mul(ri, zr, zi, MPFR_RNDN);
        mpfr_sub(zr, rr, ii, MPFR_RNDN);
        mpfr_add(zr, zr, cr, MPFR_RNDN);
        mpfr_mul_2ui(zi, ri, 1, MPFR_RNDN);
        mpfr_add(zi, zi, ci, MPFR_RNDN);
        keep();
        mpfr_sqr(rr, zr, MPFR_RNDN);
        mpfr_sqr(ii, zi, MPFR_RNDN);
        // ri is free as scratch here, since the next step recomputes it first.
        if (escape.Above(rr, ii, ri)) {
            orbit->escaped = true;
            break;
        }
    }
    // From 0 with c = 1 and bound 2 the values are 0, 1, 2, 5, so this reports 3 steps. The answer
    // is ignored, as nothing is left to stop.
    if (callback)
        callback(static_cast<long long>(orbit->z.size()) - 1);
    return OrbitOutcome::Complete;
}
