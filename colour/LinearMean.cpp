/*
 * Adds up each channel's light in doubles and converts back to sRGB only when the mean is asked
 * for, so no 8-bit rounding builds up between colours. Colorref leaves the sums alone, and more
 * colours may be added after it.
 */
#include "colour/LinearMean.h"

#include <array>

#include "colour/Palette.h"

namespace {

// LinearFromSrgb of every channel value, looked up: the same values.
const std::array<double, 256>& LinearTable()
{
    static const std::array<double, 256> table = [] {
        std::array<double, 256> values{};
        // An int counts here, since a uint8_t would wrap from 255 to 0 and the loop would not end.
        for (int k = 0; k < 256; ++k)
            values[static_cast<std::size_t>(k)] = LinearFromSrgb(static_cast<uint8_t>(k));
        return values;
    }();
    return table;
}

} // namespace

void CLinearMean::Add(uint32_t colorref)
{
    const std::array<double, 256>& linear = LinearTable();
    m_Sum[0] += linear[colorref & 0xFFu];
    m_Sum[1] += linear[(colorref >> 8) & 0xFFu];
    m_Sum[2] += linear[(colorref >> 16) & 0xFFu];
    ++m_nCount;
}

uint32_t CLinearMean::Colorref() const
{
    if (m_nCount == 0)
        return 0;
    const double count = static_cast<double>(m_nCount);
    return ColorrefOf(Rgb8{SrgbFromLinear(m_Sum[0] / count), SrgbFromLinear(m_Sum[1] / count),
                           SrgbFromLinear(m_Sum[2] / count)});
}
