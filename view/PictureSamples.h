// The counts of the picture shown, kept beside its image so that a new
// palette, density, offset, log scale, smooth colouring or interior colour
// colours it again without iterating: one count and its smooth fraction a
// sample, `factor` x `factor` samples a pixel, whose colour is their
// colours' mean in linear light.
#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

#include "render/ColorRule.h"
#include "render/RowSink.h"

class CPictureSamples {
public:
    // Room for `columns` x `rows` samples of `factor` a side (1 or more);
    // false, keeping nothing, when there is no memory for them.
    bool Reset(int columns, int rows, int factor);
    void Clear();

    int Columns() const { return m_nColumns; }
    int Rows() const { return m_nRows; }
    int Factor() const { return m_nFactor; }
    bool Empty() const { return m_Counts.empty(); }
    // The picture's pixels: a last column or row of fewer samples than the
    // factor is a pixel of those it has.
    int PixelColumns() const { return (m_nColumns + m_nFactor - 1) / m_nFactor; }
    int PixelRows() const { return (m_nRows + m_nFactor - 1) / m_nFactor; }

    // Row `row` of the samples: its counts, and its fractions (all 0 for a
    // row handed over without them).
    void StoreRow(int row, const int* counts, const float* fractions, int columns);
    const int* Counts(int row) const { return m_Counts.data() + Offset(row); }
    const float* Fractions(int row) const { return m_Fractions.data() + Offset(row); }

    // Pixel row `pixelRow` of `image` (opaque, clipped to the image) in the
    // rule's colours of its samples.
    void ColourPixelRow(const ColorRule& rule, int pixelRow, QImage& image) const;
    // Every pixel row.
    void Colour(const ColorRule& rule, QImage& image) const;

private:
    std::size_t Offset(int row) const { return static_cast<std::size_t>(row) * static_cast<std::size_t>(m_nColumns); }

    int m_nColumns = 0;
    int m_nRows = 0;
    int m_nFactor = 1;
    std::vector<int> m_Counts;
    std::vector<float> m_Fractions;
    // One sample row's colours, for the colouring.
    mutable std::vector<uint32_t> m_RowColors;
};

// The renderer's sink over the samples and the image: each row of counts
// is kept, and each pixel row is coloured as soon as its last sample row
// has come.
class CSampleSink : public IRowSink {
public:
    CSampleSink(CPictureSamples& samples, QImage& image, const ColorRule& rule);

    void TakeRow(int row, const int* counts, int columns) override;
    void TakeSmoothRow(int row, const int* counts, const float* fractions, int columns) override;

private:
    CPictureSamples& m_Samples;
    QImage& m_Image;
    ColorRule m_Rule;
};
