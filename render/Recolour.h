// A picture's samples kept as the renderers hand them out, each sample's
// count and fraction, and the picture's pixels made from them under any
// colour rule without iterating again: what lets a change of palette,
// density, offset or interior colour show at once. A pixel is the mean of
// factor x factor samples (anti-aliasing), taken in linear light.
#pragma once

#include <cstdint>
#include <vector>

#include "fractal/FractalSettings.h"
#include "render/ColorRule.h"
#include "render/RowSink.h"

// The samples of one picture, row after row from the top.
struct PictureSamples {
    int columns = 0;
    int rows = 0;
    std::vector<int> counts;
    // Beside counts, one a sample; empty for a picture drawn without
    // smooth (as if all 0).
    std::vector<float> fractions;
};

// A sink that keeps every row into `samples`, made for `columns` x `rows`
// samples (the memory taken at once; rows past them and columns past the
// width are dropped). Fractions are kept when the rows come with them.
class CSampleSink : public IRowSink {
public:
    CSampleSink(PictureSamples& samples, int columns, int rows);

    void TakeRow(int row, const int* counts, int columns) override;
    void TakeSmoothRow(int row, const int* counts, const float* fractions, int columns) override;

private:
    PictureSamples& m_Samples;
};

// The pixels along a side of `samples` in groups of `factor`: a last group
// of fewer samples (the grid's count is not a multiple of the factor) is a
// pixel of its own, the mean of those it has.
inline int SupersampledSide(int samples, int factor)
{
    return samples <= 0 || factor <= 0 ? 0 : (samples - 1) / factor + 1;
}

// One row of pixels from `sampleRows` rows of sample colours (0x00BBGGRR,
// `sampleColumns` each; 1 to `factor` rows): pixel k the mean of samples
// factor*k .. factor*k + factor - 1 of every row, each channel decoded
// from sRGB to linear light, averaged, encoded and rounded to the nearest.
// Only the low 24 bits of a sample are its colour. With factor 1 and one
// row the colours are copied as they are, bits past 0xFFFFFF too.
void AverageSampleRows(const uint32_t* const* sampleRows, int sampleRowCount, int sampleColumns, int factor,
    uint32_t* pixels);

// The pixels (SupersampledSide of the samples' columns x rows, row after
// row, 0x00BBGGRR) of the samples under the rule, on up to `threads`
// threads of the worker pool (0: one per CPU the process may use; the
// caller's alone while a picture has the pool). No step of any orbit is
// taken. `pixels` must hold them all.
void ColourSamples(const ColorRule& rule, const PictureSamples& samples, int factor, uint32_t* pixels, int threads = 0);

// A sink for a picture drawn `factor` times finer than its pixels: the
// rows of samples coloured under the rule, each `factor` of them (or the
// last few) made into one row of pixels, handed to the target's TakeColors
// as row 0, 1, ...; only a group of rows is held at a time. With factor 1
// every row goes through as it is.
class CSupersamplingSink : public CColoringRowSink {
public:
    CSupersamplingSink(const ColorRule& rule, int sampleColumns, int sampleRows, int factor, CColoringRowSink& target);

    void TakeColors(int row, const uint32_t* colorrefs, int columns) override;

private:
    void Flush();

    CColoringRowSink& m_Target;
    int m_nFactor;
    int m_nSampleColumns;
    int m_nSampleRows;
    int m_nHeld = 0;        // sample rows of the group so far
    int m_nPixelRow = 0;    // the next row of pixels
    std::vector<uint32_t> m_Group;   // factor rows of sample colours
    std::vector<uint32_t> m_Pixels;  // a row of pixels
};
