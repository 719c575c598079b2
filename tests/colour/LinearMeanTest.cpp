// The mean of colours in linear light: against sRGB's transfer function
// written out here, apart from the palette's own.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "colour/LinearMean.h"
#include "colour/Palette.h"

namespace {

double Linear(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

int Encoded(double linear)
{
    const double c = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return static_cast<int>(std::floor(c * 255.0 + 0.5));
}

TEST(LinearMeanTest, TheMeanIsThatOfTheLightNotOfTheNumbers)
{
    const struct {
        const char* name;
        std::vector<uint32_t> colours;
    } cases[] = {
        {"black and white", {0x000000, 0xFFFFFF}},
        {"red and blue", {0x0000FF, 0xFF0000}},
        {"four samples", {0x102030, 0x405060, 0xA0B0C0, 0x00FF7F}},
        {"one of three", {0xFFFFFF, 0x000000, 0x000000}},
        {"only the low 24 bits count", {0x7F000000u | 0x204060, 0x204060}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLinearMean mean;
        double sums[3] = {};
        for (const uint32_t colour : c.colours) {
            mean.Add(colour);
            for (int channel = 0; channel < 3; ++channel)
                sums[channel] += Linear(static_cast<int>((colour >> (8 * channel)) & 0xFFu));
        }
        const uint32_t got = mean.Colorref();
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_EQ(static_cast<int>((got >> (8 * channel)) & 0xFFu),
                      Encoded(sums[channel] / static_cast<double>(c.colours.size())))
                << channel;
        EXPECT_EQ(got >> 24, 0u);
    }
    // Black and white give a grey well above the numbers' mean of 128.
    CLinearMean grey;
    grey.Add(0x000000);
    grey.Add(0xFFFFFF);
    EXPECT_EQ(grey.Colorref(), 0xBCBCBCu);
    EXPECT_EQ(CLinearMean().Colorref(), 0u);
    CLinearMean same;
    for (int k = 0; k < 16; ++k)
        same.Add(0x3366FF);
    EXPECT_EQ(same.Colorref(), 0x3366FFu);
}

} // namespace
