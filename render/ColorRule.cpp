/*
 * Turns rows of escape counts into rows of colours, by a wrapping product or by a palette. The
 * sink cuts each row to the buffer its constructor sized, colours it there and hands that buffer
 * to TakeColors. The next row overwrites the buffer, so a subclass that keeps colours has to copy
 * them.
 */
#include "render/ColorRule.h"

void ColorRow(const ColorRule& rule, const int* counts, int columns, uint32_t* colorrefs)
{
    if (rule.palette) {
        const PaletteRule& palette = *rule.palette;
        for (int k = 0; k < columns; ++k)
            colorrefs[k] = palette.ColorrefOf(counts[k]);
        return;
    }
    const uint32_t color = static_cast<uint32_t>(rule.color);
    // ColorForCount without a branch, so that the loop runs many counts at
    // a time: the same colours.
    for (int k = 0; k < columns; ++k) {
        const int count = counts[k];
        // Wraps modulo 2^32: colour 0xFFFFFF times count 257 is 0x100FFFEFF and leaves 0x00FFFEFF.
        const uint32_t product = color * static_cast<uint32_t>(count);
        colorrefs[k] = count == -1 || count == 0 ? 0u : product;
    }
}

void ColorRow(const ColorRule& rule, const int* counts, const float* fractions, int columns, uint32_t* colorrefs)
{
    if (!fractions || !RuleUsesFractions(rule))
        return ColorRow(rule, counts, columns, colorrefs);
    // RuleUsesFractions was true, so the palette is not null here.
    const PaletteRule& palette = *rule.palette;
    for (int k = 0; k < columns; ++k)
        colorrefs[k] = palette.ColorrefOf(counts[k], fractions[k]);
}

CColoringRowSink::CColoringRowSink(const ColorRule& rule, int columns)
    : m_Rule(rule), m_Colors(static_cast<std::size_t>(columns > 0 ? columns : 0))
{
    // Built from the sink's own copy of the rule, whose shared pointer keeps the palette alive as
    // long as the sink.
    if (m_Rule.palette)
        m_Memo.emplace(*m_Rule.palette);
}

void CColoringRowSink::TakeRow(int row, const int* counts, int columns)
{
    if (columns > static_cast<int>(m_Colors.size()))
        columns = static_cast<int>(m_Colors.size());
    if (m_Memo) {
        for (int k = 0; k < columns; ++k)
            m_Colors[static_cast<std::size_t>(k)] = m_Memo->ColorrefOf(counts[k]);
    } else {
        ColorRow(m_Rule, counts, columns, m_Colors.data());
    }
    TakeColors(row, m_Colors.data(), columns);
}

void CColoringRowSink::TakeSmoothRow(int row, const int* counts, const float* fractions, int columns)
{
    // Falling back to TakeRow keeps the memo in use.
    if (!fractions || !RuleUsesFractions(m_Rule))
        return TakeRow(row, counts, columns);
    if (columns > static_cast<int>(m_Colors.size()))
        columns = static_cast<int>(m_Colors.size());
    ColorRow(m_Rule, counts, fractions, columns, m_Colors.data());
    TakeColors(row, m_Colors.data(), columns);
}
