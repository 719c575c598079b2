// The definition the deep pictures are held against: every pixel of a
// small grid iterated by itself in arbitrary precision, the plain loop's
// escape test (the modulus strictly above the bound) and count (the steps
// completed before the escaping one, -1 when none of the limit's steps
// escaped), pixel (k, r) at X - S + k * (S / halfW), Y - S + r * (S /
// halfH) computed in MPFR by the viewport's own PixelToPlane. Rows go to
// threads of their own: the deep cases are heavy.
#pragma once

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "deep/DecimalText.h"
#include "deep/Precise.h"
#include "fractal/FractalKinds.h"

struct MpfrPixelPicture {
    // The view as decimal texts.
    std::string x;
    std::string y;
    std::string size;
    // 2 * halfW columns by 2 * halfH rows, as --screen gives them.
    GridHalves grid;
    int kind = FRACTAL_MANDELBROT;
    // The Julia constant, for the kinds that use one.
    double constantRe = 0.0;
    double constantIm = 0.0;
    double bound = 2.0;
    int limit = 200;
    // 0: the precision the view needs (PreciseBitsForView).
    mpfr_prec_t bits = 0;
};

// Room for the steps of MpfrEscapeCount, at one precision.
struct MpfrEscapeScratch {
    explicit MpfrEscapeScratch(mpfr_prec_t bits)
    {
        mpfr_inits2(bits, rr, ii, t, static_cast<mpfr_ptr>(nullptr));
    }
    ~MpfrEscapeScratch() { mpfr_clears(rr, ii, t, static_cast<mpfr_ptr>(nullptr)); }
    MpfrEscapeScratch(const MpfrEscapeScratch&) = delete;
    MpfrEscapeScratch& operator=(const MpfrEscapeScratch&) = delete;
    mpfr_t rr, ii, t;
};

// The count of one point: z <- z * z + c from the z given, the steps
// completed before the one whose modulus is strictly above the bound, -1
// when none of the limit's steps escaped. z is left as the last step left it.
inline int MpfrEscapeCount(mpfr_t zr, mpfr_t zi, mpfr_srcptr cr, mpfr_srcptr ci, mpfr_srcptr bound, int limit,
    MpfrEscapeScratch& scratch)
{
    for (int n = 0; n < limit; ++n) {
        mpfr_sqr(scratch.rr, zr, MPFR_RNDN);
        mpfr_sqr(scratch.ii, zi, MPFR_RNDN);
        mpfr_mul(scratch.t, zr, zi, MPFR_RNDN);
        mpfr_sub(zr, scratch.rr, scratch.ii, MPFR_RNDN);
        mpfr_add(zr, zr, cr, MPFR_RNDN);
        mpfr_mul_2ui(zi, scratch.t, 1, MPFR_RNDN);
        mpfr_add(zi, zi, ci, MPFR_RNDN);
        // The modulus, correctly rounded: strictly above the bound
        // escapes, NaN never does, and every modulus is above a negative
        // bound.
        mpfr_hypot(scratch.t, zr, zi, MPFR_RNDN);
        if (mpfr_greater_p(scratch.t, bound))
            return n;
    }
    return -1;
}

// Row by row, top (smallest imaginary part) first. Empty when the view
// cannot be read.
inline std::vector<int> MpfrPixelCounts(const MpfrPixelPicture& picture, int threads = 6)
{
    PreciseViewport view;
    std::string error;
    if (!ReadPreciseView({picture.x, picture.y, picture.size}, {}, picture.grid, &view, &error))
        return {};
    const mpfr_prec_t bits = picture.bits > 0 ? picture.bits : view.x.Bits();
    view = PreciseViewport{view.x.Rounded(bits), view.y.Rounded(bits), view.size.Rounded(bits)};
    const FractalKindInfo* kind = FindFractalKind(picture.kind);
    const bool julia = kind != nullptr && kind->UsesConstant();
    const int columns = 2 * picture.grid.halfW;
    const int rows = 2 * picture.grid.halfH;
    std::vector<int> counts(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), -1);
    if (kind == nullptr)
        return counts;
    std::atomic<int> nextRow{0};
    const auto work = [&] {
        mpfr_t zr, zi, cr, ci, bound;
        mpfr_t* all[] = {&zr, &zi, &cr, &ci, &bound};
        for (mpfr_t* v : all)
            mpfr_init2(*v, bits);
        MpfrEscapeScratch scratch(bits);
        mpfr_set_d(bound, picture.bound, MPFR_RNDN);
        for (int row = nextRow++; row < rows; row = nextRow++) {
            for (int column = 0; column < columns; ++column) {
                const PrecisePlanePoint point = PixelToPlane(view, picture.grid, column, row);
                if (julia) {
                    mpfr_set(zr, point.re.Get(), MPFR_RNDN);
                    mpfr_set(zi, point.im.Get(), MPFR_RNDN);
                    mpfr_set_d(cr, picture.constantRe, MPFR_RNDN);
                    mpfr_set_d(ci, picture.constantIm, MPFR_RNDN);
                } else {
                    mpfr_set_zero(zr, 1);
                    mpfr_set_zero(zi, 1);
                    mpfr_set(cr, point.re.Get(), MPFR_RNDN);
                    mpfr_set(ci, point.im.Get(), MPFR_RNDN);
                }
                counts[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                       static_cast<std::size_t>(column)] = MpfrEscapeCount(zr, zi, cr, ci, bound, picture.limit, scratch);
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
