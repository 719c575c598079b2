/*
 * Keeps the counts and fractions of a sampled picture and turns them into pixels whenever a colour
 * rule is given. Reset sizes the store, StoreRow fills it, and ColourPixelRow or Colour reads it
 * back through ColourRowOf, which averages the samples of each pixel. CSampleSink joins both
 * halves while rendering: it stores a row and then colours the pixel row which that row completes.
 * Colouring writes into one scratch buffer kept by the samples object, so two colourings of one
 * object must not overlap.
 */
#include "view/PictureSamples.h"

#include "colour/LinearMean.h"

#include <algorithm>
#include <new>
#include <optional>

namespace {

// The colours of one sample row: the memo's for a palette that does not
// look at the fractions (its mixture through OKLab costs far more than a
// look-up), otherwise the rule's own.
void ColourSamples(const ColorRule& rule, std::optional<CPaletteMemo>& memo, const int* counts, const float* fractions,
                   int columns, uint32_t* colorrefs)
{
    if (memo) {
        for (int k = 0; k < columns; ++k)
            colorrefs[k] = memo->ColorrefOf(counts[k]);
        return;
    }
    ColorRow(rule, counts, fractions, columns, colorrefs);
}

// Empty for a rule without a palette or with one that uses the fractions, which sends
// ColourSamples on to ColorRow. The caller holds the memo so that it can serve more than one
// sample row.
std::optional<CPaletteMemo> MemoFor(const ColorRule& rule)
{
    std::optional<CPaletteMemo> memo;
    if (rule.palette && !RuleUsesFractions(rule))
        memo.emplace(*rule.palette);
    return memo;
}

// Pixel row `pixelRow` of the image from the samples, with the memo the
// rule needs.
void ColourRowOf(const CPictureSamples& samples, const ColorRule& rule, std::optional<CPaletteMemo>& memo,
                 std::vector<uint32_t>& colors, int pixelRow, QImage& image)
{
    if (pixelRow < 0 || pixelRow >= image.height() || pixelRow >= samples.PixelRows())
        return;
    const int columns = samples.Columns();
    const int factor = samples.Factor();
    colors.resize(static_cast<std::size_t>(columns));
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(pixelRow));
    const int shown = std::min(samples.PixelColumns(), image.width());
    if (factor == 1) {
        ColourSamples(rule, memo, samples.Counts(pixelRow), samples.Fractions(pixelRow), columns, colors.data());
        for (int column = 0; column < shown; ++column)
            line[column] = 0xFF000000u | ColorrefToRgb(colors[static_cast<std::size_t>(column)]);  // opaque
        return;
    }
    // Each pixel's samples in linear light, row by row, each row from the
    // left: the same order for every pixel.
    std::vector<CLinearMean> means(static_cast<std::size_t>(shown));
    const int first = pixelRow * factor;
    const int last = std::min(first + factor, samples.Rows());
    for (int row = first; row < last; ++row) {
        ColourSamples(rule, memo, samples.Counts(row), samples.Fractions(row), columns, colors.data());
        // With 10 columns and a factor of 4, shown is 3 and the bound is min(10, 12) = 10, so the
        // last pixel averages two columns. An image only 2 pixels wide gives 8, which keeps column
        // / factor inside means.
        for (int column = 0; column < std::min(columns, shown * factor); ++column)
            means[static_cast<std::size_t>(column / factor)].Add(colors[static_cast<std::size_t>(column)]);
    }
    for (int pixel = 0; pixel < shown; ++pixel)
        line[pixel] = 0xFF000000u | ColorrefToRgb(means[static_cast<std::size_t>(pixel)].Colorref());
}

} // namespace

bool CPictureSamples::Reset(int columns, int rows, int factor)
{
    Clear();
    if (columns <= 0 || rows <= 0 || factor < 1)
        return true;
    const std::size_t count = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    try {
        m_Counts.assign(count, 0);
        m_Fractions.assign(count, 0.0f);
    } catch (const std::bad_alloc&) {
        // The counts may already have their memory when the fractions fail, so both are given up.
        Clear();
        return false;
    }
    m_nColumns = columns;
    m_nRows = rows;
    m_nFactor = factor;
    return true;
}

void CPictureSamples::Clear()
{
    // Assigning a fresh vector gives the memory back; clear() would keep the capacity.
    m_Counts = std::vector<int>();
    m_Fractions = std::vector<float>();
    m_nColumns = 0;
    m_nRows = 0;
    m_nFactor = 1;
}

void CPictureSamples::StoreRow(int row, const int* counts, const float* fractions, int columns)
{
    if (row < 0 || row >= m_nRows)
        return;
    columns = std::min(columns, m_nColumns);
    std::copy(counts, counts + columns, m_Counts.begin() + static_cast<std::ptrdiff_t>(Offset(row)));
    float* kept = m_Fractions.data() + Offset(row);
    if (fractions)
        std::copy(fractions, fractions + columns, kept);
    else
        std::fill(kept, kept + columns, 0.0f);
}

void CPictureSamples::ColourPixelRow(const ColorRule& rule, int pixelRow, QImage& image) const
{
    std::optional<CPaletteMemo> memo = MemoFor(rule);
    ColourRowOf(*this, rule, memo, m_RowColors, pixelRow, image);
}

void CPictureSamples::Colour(const ColorRule& rule, QImage& image) const
{
    // One memo serves the whole picture here, where ColourPixelRow makes one per call.
    std::optional<CPaletteMemo> memo = MemoFor(rule);
    for (int row = 0; row < PixelRows(); ++row)
        ColourRowOf(*this, rule, memo, m_RowColors, row, image);
}

CSampleSink::CSampleSink(CPictureSamples& samples, QImage& image, const ColorRule& rule)
    : m_Samples(samples), m_Image(image), m_Rule(rule)
{
}

void CSampleSink::TakeRow(int row, const int* counts, int columns)
{
    TakeSmoothRow(row, counts, nullptr, columns);
}

void CSampleSink::TakeSmoothRow(int row, const int* counts, const float* fractions, int columns)
{
    m_Samples.StoreRow(row, counts, fractions, columns);
    const int factor = m_Samples.Factor();
    // With a factor of 3 and 7 rows, rows 2, 5 and 6 colour pixel rows 0, 1 and 2, the last from a
    // single sample row. The other rows of a pixel must come before its last one, or it is
    // coloured from whatever the store held.
    if ((row + 1) % factor == 0 || row + 1 == m_Samples.Rows())
        m_Samples.ColourPixelRow(m_Rule, row / factor, m_Image);
}
