// The definition the deep renderer is held against: every pixel of a small
// picture iterated by itself in arbitrary precision, z <- z * z + c until
// the modulus passes the bound, with the pixel's point placed as the deep
// renderer places it.
#pragma once

#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/deep/MpfrPixelLoop.h"

struct PlainView {
    std::string x, y, size;  // decimal texts, C locale
    int columns = 0;
    int rows = 0;
    int limit = 0;
    bool julia = false;
    double constantRe = 0.0, constantIm = 0.0;
    double bound = 2.0;
};

// Row by row, -1 for a point that none of the limit's steps took past the
// bound.
inline std::vector<int> MpfrPlainCounts(const PlainView& view, mpfr_prec_t precision, int threads = 6)
{
    std::vector<int> counts(static_cast<std::size_t>(view.columns) * view.rows);
    std::atomic<int> nextRow{0};
    const auto work = [&] {
        mpfr_t x, y, size, step, pr, pi, zr, zi, cr, ci, bound;
        mpfr_t* all[] = {&x, &y, &size, &step, &pr, &pi, &zr, &zi, &cr, &ci, &bound};
        for (mpfr_t* v : all)
            mpfr_init2(*v, precision);
        MpfrEscapeScratch scratch(precision);
        mpfr_set_str(x, view.x.c_str(), 10, MPFR_RNDN);
        mpfr_set_str(y, view.y.c_str(), 10, MPFR_RNDN);
        mpfr_set_str(size, view.size.c_str(), 10, MPFR_RNDN);
        mpfr_set_d(bound, view.bound, MPFR_RNDN);
        for (int row = nextRow++; row < view.rows; row = nextRow++) {
            mpfr_mul_2ui(step, size, 1, MPFR_RNDN);
            mpfr_div_si(step, step, view.rows, MPFR_RNDN);
            mpfr_mul_si(pi, step, row, MPFR_RNDN);
            mpfr_add(pi, pi, y, MPFR_RNDN);
            mpfr_sub(pi, pi, size, MPFR_RNDN);
            for (int column = 0; column < view.columns; ++column) {
                mpfr_mul_2ui(step, size, 1, MPFR_RNDN);
                mpfr_div_si(step, step, view.columns, MPFR_RNDN);
                mpfr_mul_si(pr, step, column, MPFR_RNDN);
                mpfr_add(pr, pr, x, MPFR_RNDN);
                mpfr_sub(pr, pr, size, MPFR_RNDN);
                if (view.julia) {
                    mpfr_set(zr, pr, MPFR_RNDN);
                    mpfr_set(zi, pi, MPFR_RNDN);
                    mpfr_set_d(cr, view.constantRe, MPFR_RNDN);
                    mpfr_set_d(ci, view.constantIm, MPFR_RNDN);
                } else {
                    mpfr_set_zero(zr, 1);
                    mpfr_set_zero(zi, 1);
                    mpfr_set(cr, pr, MPFR_RNDN);
                    mpfr_set(ci, pi, MPFR_RNDN);
                }
                counts[static_cast<std::size_t>(row) * view.columns + column] =
                    MpfrEscapeCount(zr, zi, cr, ci, bound, view.limit, scratch);
            }
        }
        for (mpfr_t* v : all)
            mpfr_clear(*v);
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < std::max(threads, 1); ++i)
        pool.emplace_back(work);
    work();
    for (std::thread& thread : pool)
        thread.join();
    return counts;
}
