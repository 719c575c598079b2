// A picture drawn by the deep renderer into memory, and its comparison
// with the plain loop in arbitrary precision.
#pragma once

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "deep/DeepRenderer.h"
#include "fractal/Fractal.h"
#include "MpfrPlainLoop.h"

class CCountsSink : public IRowSink {
public:
    CCountsSink(int columns, int rows) : m_Columns(columns), counts(static_cast<std::size_t>(columns) * rows, -2) {}
    void TakeRow(int row, const int* values, int columns) override
    {
        rowsTaken.push_back(row);
        for (int k = 0; k < columns && k < m_Columns; ++k)
            counts[static_cast<std::size_t>(row) * m_Columns + k] = values[k];
    }

    int m_Columns;
    std::vector<int> counts;
    std::vector<int> rowsTaken;
};

// The nearest double, 0 below the doubles' range.
inline double TextDouble(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

// A picture of the kind at a view of decimal texts, `columns` x `rows`
// stretched over 2 * size.
struct DeepCase {
    const char* name;
    int kind;
    PlainView view;
    // Pixels whose counts may differ from the plain loop's: where a
    // pixel's orbit depends on the reference's digits beyond the double's
    // (the reference is held in doubles), each named in the output.
    int allowedDifferences = 0;
};

inline PictureGrid StretchedGrid(const DeepCase& test)
{
    const double size = TextDouble(test.view.size);
    return PosterPictureGrid(Viewport{TextDouble(test.view.x), TextDouble(test.view.y), size}, test.view.columns,
        test.view.rows, PixelShape::Stretched);
}

inline void ConfigureKind(CFractal& fractal, const DeepCase& test)
{
    DefineIteratorVariables(fractal.m_Engine);
    fractal.SetType(test.kind);
    fractal.SetBound(test.view.bound);
    fractal.SetConstant(CComplex(test.view.constantRe, test.view.constantIm));
    if (IsGenericKind(test.kind)) {
        fractal.m_CompiledFunction = "z = z * z + c";
        fractal.m_CompileResult = fractal.m_Engine.Compile("z = z * z + c");
    }
}

inline PictureRequest DeepRequest(CFractal& fractal, const DeepCase& test)
{
    PictureRequest request(fractal, Viewport{TextDouble(test.view.x), TextDouble(test.view.y), TextDouble(test.view.size)},
        StretchedGrid(test), ColorRule{});
    request.iterationLimit = test.view.limit;
    request.deepZoom = true;
    request.exact = ExactView{test.view.x, test.view.y, test.view.size};
    return request;
}

// The precision the plain loop needs at a view: the pixel step's bits and
// a margin wider than the deep renderer's.
inline mpfr_prec_t PlainPrecision(const PlainView& view)
{
    mpfr_t size;
    mpfr_init2(size, 64);
    mpfr_set_str(size, view.size.c_str(), 10, MPFR_RNDN);
    const long exponent = mpfr_get_exp(size);
    mpfr_clear(size);
    return static_cast<mpfr_prec_t>(160 - exponent + 12);
}
