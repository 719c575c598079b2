// The reference orbit against the plain MPFR loop it is built on: a
// million steps at 1500 bits, inside the set so that neither escapes.
// The ratio of the two is what the orbit's rounding to doubles, escape
// test and progress calls cost.
#include <benchmark/benchmark.h>

#include <mpfr.h>

#include "deep/ReferenceOrbit.h"

namespace {

constexpr int STEPS = 1'000'000;
constexpr mpfr_prec_t BITS = 1500;
// A point of the main cardioid.
constexpr double C_RE = -0.1;
constexpr double C_IM = 0.1;

void BM_ReferenceOrbit(benchmark::State& state)
{
    const CPrecise zero(0, BITS), cr(C_RE, BITS), ci(C_IM, BITS);
    ReferenceOrbit orbit;
    for (auto _ : state) {
        ComputeReferenceOrbit(zero, zero, cr, ci, STEPS, 2.0, BITS, [](long long) { return true; }, &orbit);
        benchmark::DoNotOptimize(orbit.z.data());
    }
    state.counters["steps/s"] = benchmark::Counter(double(STEPS), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReferenceOrbit)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same steps with nothing beside them: z <- z^2 + c on mpfr_t.
void BM_PlainMpfrLoop(benchmark::State& state)
{
    mpfr_t zr, zi, rr, ii, ri, cr, ci;
    mpfr_t* all[] = {&zr, &zi, &rr, &ii, &ri, &cr, &ci};
    for (mpfr_t* v : all)
        mpfr_init2(*v, BITS);
    mpfr_set_d(cr, C_RE, MPFR_RNDN);
    mpfr_set_d(ci, C_IM, MPFR_RNDN);
    for (auto _ : state) {
        mpfr_set_zero(zr, 1);
        mpfr_set_zero(zi, 1);
        for (int n = 0; n < STEPS; ++n) {
            mpfr_sqr(rr, zr, MPFR_RNDN);
            mpfr_sqr(ii, zi, MPFR_RNDN);
            mpfr_mul(ri, zr, zi, MPFR_RNDN);
            mpfr_sub(zr, rr, ii, MPFR_RNDN);
            mpfr_add(zr, zr, cr, MPFR_RNDN);
            mpfr_mul_2ui(zi, ri, 1, MPFR_RNDN);
            mpfr_add(zi, zi, ci, MPFR_RNDN);
        }
        benchmark::DoNotOptimize(mpfr_get_d(zr, MPFR_RNDN));
    }
    for (mpfr_t* v : all)
        mpfr_clear(*v);
    state.counters["steps/s"] = benchmark::Counter(double(STEPS), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlainMpfrLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
