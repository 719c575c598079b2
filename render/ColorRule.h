// The colour of a picture's pixels, a step of its own after the counting:
// a row of escape counts in, a row of colours out, so that a picture's
// counts can be coloured again without iterating.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "colour/Palette.h"
#include "render/RowSink.h"

// The rule: without a palette, black for -1 and 0, otherwise the colour
// multiplier times the count as a 32-bit product that wraps around; with
// one, the palette's colour of each count (PaletteRule). The palette is
// shared, so that a rule is copied into each sink without its stops.
struct ColorRule {
    ColorRule(int multiplier = 0, std::shared_ptr<const PaletteRule> rule = nullptr)
        : color(multiplier), palette(std::move(rule))
    {
    }

    int color;  // the multiplier, 0xBBGGRR
    std::shared_ptr<const PaletteRule> palette;
};

// The colour of one count under the rule.
inline uint32_t ColorForCount(int count, int color)
{
    if (count == -1 || count == 0)
        return 0;
    // Unsigned arithmetic wraps where the signed product would overflow.
    return static_cast<uint32_t>(color) * static_cast<uint32_t>(count);
}

// A colour 0x00BBGGRR (red in the lowest byte), as the colour rule gives
// it, as 0x00RRGGBB. Only the low 24 bits are a colour, as on a screen: a
// product past 0xFFFFFF shows those.
inline constexpr uint32_t ColorrefToRgb(uint32_t colorref)
{
    return ((colorref & 0xFFu) << 16) | (colorref & 0xFF00u) | ((colorref >> 16) & 0xFFu);
}

// The colours (0x00BBGGRR, possibly past 0xFFFFFF) of `columns` counts.
void ColorRow(const ColorRule& rule, const int* counts, int columns, uint32_t* colorrefs);
// The same with the counts' smooth fractions, which only a palette with
// `smooth` on looks at (null: all 0).
void ColorRow(const ColorRule& rule, const int* counts, const float* fractions, int columns, uint32_t* colorrefs);

// Whether the rule looks at the counts' fractions: a palette with smooth on.
inline bool RuleUsesFractions(const ColorRule& rule)
{
    return rule.palette && rule.palette->smooth;
}

// A row sink for what wants colours: each row of counts goes through the
// rule, and the row of colours to TakeColors. The row's memory is taken
// once, for rows of up to `columns` counts.
class CColoringRowSink : public IRowSink {
public:
    CColoringRowSink(const ColorRule& rule, int columns);

    void TakeRow(int row, const int* counts, int columns) final;
    void TakeSmoothRow(int row, const int* counts, const float* fractions, int columns) final;
    // colorrefs are 0x00BBGGRR (red in the lowest byte) and may exceed 0xFFFFFF.
    virtual void TakeColors(int row, const uint32_t* colorrefs, int columns) = 0;

private:
    ColorRule m_Rule;
    std::vector<uint32_t> m_Colors;
    std::optional<CPaletteMemo> m_Memo;  // with a palette
};
