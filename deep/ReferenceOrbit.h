// The reference orbit of a deep picture: z <- z * z + c from a starting
// point, in MPFR at the view's precision, each value rounded once to the
// nearest double for the pixels to perturb against. For the Mandelbrot
// kinds (and the generic ones stepping z = z * z + c) the start is 0 and c
// the centre; for the Julia kinds the start is the centre, or the critical
// point 0, with the Julia constant as c.
#pragma once

#include <complex>
#include <functional>
#include <vector>

#include "deep/Precise.h"

// Steps between two calls of the orbit's callback.
inline constexpr int ORBIT_CALLBACK_STEPS = 4096;

struct ReferenceOrbit {
    // Z_0 .. Z_n, each the nearest double of the arbitrary-precision
    // value: Z_0 is the start, Z_{m+1} = Z_m^2 + c. Either n is the limit,
    // or Z_n is the first value whose modulus is above the bound and the
    // orbit ends there.
    std::vector<std::complex<double>> z;
    // The same values each rounded once to long double, where they were
    // asked for (for differences taken in it); empty otherwise.
    std::vector<std::complex<long double>> wide;
    // Z_n's modulus is above the bound (the last value is the escaping
    // one), as the plain loop's count n - 1 says of a pixel at this point.
    bool escaped = false;
};

enum class OrbitOutcome {
    Complete,  // through the limit or the escaping value
    Stopped,   // the callback said stop; the orbit holds what was done
};

// Told the steps done so far, every ORBIT_CALLBACK_STEPS steps and once at
// the end; false (before the end) stops the orbit there. Called on the
// thread computing the orbit.
using OrbitCallback = std::function<bool(long long stepsDone)>;

// The escape test of the plain loop on arbitrary-precision numbers:
// whether |re + i im| is strictly above the bound, so a modulus equal to
// the bound stays; with a negative bound every number is above it, with a
// bound of 0 every number but 0, with a NaN bound none, and none is above
// an infinite one. The sum of the squares is compared with the bound's
// square (exact in 106 bits), so that no root is rounded.
class CEscapeBound {
public:
    explicit CEscapeBound(double bound);
    ~CEscapeBound();
    CEscapeBound(const CEscapeBound&) = delete;
    CEscapeBound& operator=(const CEscapeBound&) = delete;

    // With re^2 and im^2 as the step has them; `scratch` is any number of
    // their precision.
    bool Above(mpfr_srcptr reSquared, mpfr_srcptr imSquared, mpfr_ptr scratch) const;

private:
    enum class Rule { Never, Always, Compare };
    Rule m_Rule;
    mpfr_t m_Squared;
};

// The orbit from (startRe, startIm) under c = (cRe, cIm), at `bits` bits,
// for at most `limit` steps (none for a limit of 0 or less: Z_0 alone).
// The callback may be empty. *orbit is replaced; its `wide` values are
// kept where `keepWide` asks for them.
OrbitOutcome ComputeReferenceOrbit(const CPrecise& startRe, const CPrecise& startIm, const CPrecise& cRe,
                                   const CPrecise& cIm, int limit, double bound, mpfr_prec_t bits,
                                   const OrbitCallback& callback, ReferenceOrbit* orbit, bool keepWide = false);
