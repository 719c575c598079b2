// Kept samples coloured again: the colours a drawing gives, on any number
// of threads, and the mean of a pixel's samples in linear light.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "colour/BuiltinPalettes.h"
#include "fractal/FractalSettings.h"
#include "render/FastRenderer.h"
#include "render/Recolour.h"

namespace {

// The colours of a picture as a drawing gives them, row after row.
class ColoursSink : public CColoringRowSink {
public:
    ColoursSink(const ColorRule& rule, int columns) : CColoringRowSink(rule, columns) {}
    void TakeColors(int row, const uint32_t* colorrefs, int count) override
    {
        rows.push_back(row);
        colours.insert(colours.end(), colorrefs, colorrefs + count);
        width = count;
    }
    std::vector<int> rows;
    std::vector<uint32_t> colours;
    int width = 0;
};

struct Picture {
    CFractal fractal;
    FractalSettings settings;
    Viewport viewport;
    explicit Picture(int kind = 0)
    {
        DefineIteratorVariables(fractal.m_Engine);
        settings.Type = kind;
        settings.Bound = 2.0;
        settings.Size = 1.5;
        settings.XPos = -0.5;
        settings.Function = "z = z * z + c";
        settings.Constant = CComplex(-0.8, 0.156);
        ConfigureFractal(fractal, settings);
        viewport = SettingsViewport(settings);
    }
    PictureRequest Request(const ScreenMetrics& screen, const ColorRule& rule, bool smooth)
    {
        PictureRequest request(fractal, viewport, ScreenPictureGrid(viewport, screen), rule);
        request.options.smooth = smooth;
        return request;
    }
};

ColorRule SmoothPalette(bool smooth, double density = 0.37)
{
    auto palette = std::make_shared<PaletteRule>(PaletteRule{DefaultPalette()});
    palette->density = density;
    palette->offset = 0.5;
    palette->smooth = smooth;
    palette->interior = 0x203040;
    return ColorRule{0x1F0000, palette};
}

double Linear(uint32_t colorref, int shift)
{
    return LinearFromSrgb(static_cast<uint8_t>((colorref >> shift) & 0xFFu));
}

} // namespace

struct RuleCase {
    const char* name;
    ColorRule rule;
    bool smooth;  // the picture drawn with fractions
};

class Recolouring : public ::testing::TestWithParam<RuleCase> {};

// The samples kept from one drawing, coloured under a rule, are the
// colours a drawing under that rule gives, on one thread and on many;
// with the rule changed after the drawing too.
TEST_P(Recolouring, GivesTheColoursOfADrawingUnderTheRule)
{
    const RuleCase& c = GetParam();
    Picture picture;
    const ScreenMetrics screen{203, 117};
    PictureRequest request = picture.Request(screen, ColorRule{}, c.smooth);
    PictureSamples samples;
    CSampleSink keep(samples, request.grid.columns, request.grid.rows);
    IRenderObserver observer;
    ASSERT_EQ(RenderPicture(request, keep, observer), RenderOutcome::Complete);
    EXPECT_EQ(samples.fractions.empty(), !c.smooth);

    PictureRequest drawn = picture.Request(screen, c.rule, c.smooth);
    ColoursSink drawing(c.rule, drawn.grid.columns);
    ASSERT_EQ(RenderPicture(drawn, drawing, observer), RenderOutcome::Complete);
    for (const int threads : {1, 2, 7, 0}) {
        std::vector<uint32_t> pixels(samples.counts.size(), 0xDEADBEEF);
        ColourSamples(c.rule, samples, 1, pixels.data(), threads);
        EXPECT_EQ(pixels, drawing.colours) << threads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, Recolouring,
    ::testing::Values(RuleCase{"Multiplier", ColorRule{0x1F0000}, false},
        RuleCase{"MultiplierPastTheColours", ColorRule{0x7FFFFF}, true},
        RuleCase{"Palette", SmoothPalette(false), false},
        RuleCase{"PaletteWithFractionsNotUsed", SmoothPalette(false), true},
        RuleCase{"SmoothPalette", SmoothPalette(true), true},
        RuleCase{"SmoothPaletteLog", [] {
            ColorRule rule = SmoothPalette(true, 3.0);
            std::const_pointer_cast<PaletteRule>(rule.palette)->logScale = true;
            return rule;
        }(), true}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// Samples that came from no picture colour as the rule says: the step
// needs nothing of an orbit.
TEST(RecolourTest, SamplesOfNoPictureTakeTheRulesColours)
{
    PictureSamples samples;
    samples.columns = 3;
    samples.rows = 2;
    samples.counts = {-1, 0, 1, 2, 199, 7};
    samples.fractions = {0.0f, 0.5f, 0.25f, 0.0f, 0.75f, 0.999f};
    std::vector<uint32_t> pixels(6);
    ColourSamples(ColorRule{0x010203}, samples, 1, pixels.data());
    EXPECT_EQ(pixels, (std::vector<uint32_t>{0, 0, 0x010203, 0x020406, 0x010203u * 199u, 0x070e15}));
    const ColorRule smooth = SmoothPalette(true, 1.0);
    ColourSamples(smooth, samples, 1, pixels.data());
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_EQ(pixels[k], smooth.palette->ColorrefOf(samples.counts[k], samples.fractions[k])) << k;
}

struct MeanCase {
    const char* name;
    std::vector<uint32_t> top;
    std::vector<uint32_t> bottom;  // empty: one row of samples
    int factor;
    std::vector<uint32_t> pixels;
};

class LinearMean : public ::testing::TestWithParam<MeanCase> {};

// Means worked out by hand: black and white make sRGB 188 (linear 0.5),
// not 128; a colour and itself stay; the last group of fewer samples is
// the mean of those it has; the bits past 0xFFFFFF are no colour.
TEST_P(LinearMean, IsTheMeanOfTheSamplesInLinearLight)
{
    const MeanCase& c = GetParam();
    const uint32_t* rows[2] = {c.top.data(), c.bottom.data()};
    std::vector<uint32_t> pixels(c.pixels.size(), 0xDEADBEEF);
    AverageSampleRows(rows, c.bottom.empty() ? 1 : 2, static_cast<int>(c.top.size()), c.factor, pixels.data());
    EXPECT_EQ(pixels, c.pixels);
}

INSTANTIATE_TEST_SUITE_P(Means, LinearMean,
    ::testing::Values(MeanCase{"BlackAndWhite", {0x000000, 0xFFFFFF}, {0xFFFFFF, 0x000000}, 2, {0xBCBCBC}},
        MeanCase{"OneWhiteOfFour", {0x000000, 0x000000}, {0xFFFFFF, 0x000000}, 2, {0x898989}},
        MeanCase{"ChannelsApart", {0x0000FF, 0x00FF00}, {0xFF0000, 0x000000}, 2, {0x898989}},
        MeanCase{"SameColourStays", {0x336699, 0x336699}, {0x336699, 0x336699}, 2, {0x336699}},
        MeanCase{"LeftoverColumn", {0x000000, 0xFFFFFF, 0xFFFFFF}, {0xFFFFFF, 0x000000, 0x000000}, 2,
            {0xBCBCBC, 0xBCBCBC}},
        MeanCase{"LeftoverRowAndColumn", {0x000000, 0xFFFFFF, 0x00FF00}, {}, 2, {0xBCBCBC, 0x00FF00}},
        MeanCase{"HighBitsAreNoColour", {0x7F000000, 0x01FFFFFF}, {0xFF000000, 0x00FFFFFF}, 2, {0xBCBCBC}},
        MeanCase{"FactorOneCopies", {0x7F000001, 0x00123456}, {}, 1, {0x7F000001, 0x00123456}}),
    [](const ::testing::TestParamInfo<MeanCase>& info) { return std::string(info.param.name); });

// Anti-aliasing 2 x 2 against the picture for the screen twice as wide
// and high: pixel (k, r) is the linear mean of that picture's pixels
// (2k..2k+1, 2r..2r+1), a last odd column or row the mean of the samples
// it has; kept samples coloured at factor 2 and the streaming sink alike.
TEST(RecolourTest, TwoByTwoIsTheLinearMeanOfThePictureForTheScreenTwiceAsLarge)
{
    Picture picture;
    for (const ScreenMetrics screen : {ScreenMetrics{61, 41}, ScreenMetrics{64, 37}}) {
        const ColorRule rule = SmoothPalette(true, 0.8);
        PictureRequest fine = picture.Request(ScreenMetrics{2 * screen.width, 2 * screen.height}, rule, true);
        ColoursSink finePixels(rule, fine.grid.columns);
        IRenderObserver observer;
        ASSERT_EQ(RenderPicture(fine, finePixels, observer), RenderOutcome::Complete);
        const int columns = fine.grid.columns;
        const int rows = fine.grid.rows;
        const int outColumns = (columns + 1) / 2;
        const int outRows = (rows + 1) / 2;
        std::vector<uint32_t> expected;
        for (int r = 0; r < outRows; ++r) {
            for (int k = 0; k < outColumns; ++k) {
                double sum[3] = {0, 0, 0};
                int n = 0;
                for (int j = 2 * r; j < std::min(2 * r + 2, rows); ++j) {
                    for (int i = 2 * k; i < std::min(2 * k + 2, columns); ++i) {
                        const uint32_t c = finePixels.colours[static_cast<std::size_t>(j) * columns + i];
                        for (int ch = 0; ch < 3; ++ch)
                            sum[ch] += Linear(c, 8 * ch);
                        ++n;
                    }
                }
                expected.push_back(ColorrefOf(Rgb8{SrgbFromLinear(sum[0] / n), SrgbFromLinear(sum[1] / n), SrgbFromLinear(sum[2] / n)}));
            }
        }
        PictureSamples samples;
        CSampleSink keep(samples, columns, rows);
        ASSERT_EQ(RenderPicture(fine, keep, observer), RenderOutcome::Complete);
        std::vector<uint32_t> pixels(expected.size());
        ColourSamples(rule, samples, 2, pixels.data());
        EXPECT_EQ(pixels, expected);

        ColoursSink streamed(rule, outColumns);
        CSupersamplingSink supersampling(rule, columns, rows, 2, streamed);
        ASSERT_EQ(RenderPicture(fine, supersampling, observer), RenderOutcome::Complete);
        EXPECT_EQ(streamed.colours, expected);
        EXPECT_EQ(static_cast<int>(streamed.rows.size()), outRows);
        EXPECT_EQ(streamed.width, outColumns);
        // Without anti-aliasing the sink hands the rows on as they are.
        ColoursSink same(rule, columns);
        CSupersamplingSink once(rule, columns, rows, 1, same);
        ASSERT_EQ(RenderPicture(fine, once, observer), RenderOutcome::Complete);
        EXPECT_EQ(same.colours, finePixels.colours);
    }
}
