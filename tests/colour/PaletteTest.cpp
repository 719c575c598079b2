// The colours of a palette: the stops themselves at whole indices, OKLab's
// mixture between them (checked against lightness worked out from the
// greys' own formula), the way round the cycle, and the index of a count.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "colour/BuiltinPalettes.h"
#include "colour/Palette.h"

namespace {

// sRGB's transfer function, written here apart from the palette's own.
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

// For a grey, OKLab's lightness is the cube root of its linear value (the
// matrices' rows each add up to one), so the grey between two greys at
// `t` is the cube of the mixed roots.
int GreyBetween(int from, int to, double t)
{
    const double a = std::cbrt(Linear(from));
    const double b = std::cbrt(Linear(to));
    const double L = a + (b - a) * t;
    return Encoded(L * L * L);
}

} // namespace

TEST(PaletteTest, OkLabOfKnownColoursIsTheDefinitionsAndComesBackExactly)
{
    // The published values of OKLab's definition.
    const struct {
        Rgb8 rgb;
        double L, a, b;
    } known[] = {
        {{255, 255, 255}, 1.0, 0.0, 0.0},
        {{0, 0, 0}, 0.0, 0.0, 0.0},
        {{255, 0, 0}, 0.627955, 0.224863, 0.125846},
        {{0, 255, 0}, 0.866440, -0.233888, 0.179498},
        {{0, 0, 255}, 0.452014, -0.032457, -0.311528},
    };
    for (const auto& k : known) {
        const OkLab lab = OkLabFromRgb(k.rgb);
        EXPECT_NEAR(lab.L, k.L, 1e-5) << int(k.rgb.r) << " " << int(k.rgb.g) << " " << int(k.rgb.b);
        EXPECT_NEAR(lab.a, k.a, 1e-5) << int(k.rgb.r) << " " << int(k.rgb.g) << " " << int(k.rgb.b);
        EXPECT_NEAR(lab.b, k.b, 1e-5) << int(k.rgb.r) << " " << int(k.rgb.g) << " " << int(k.rgb.b);
    }
    for (int r = 0; r < 256; r += 5) {
        for (int g = 0; g < 256; g += 5) {
            for (int b = 0; b < 256; b += 5) {
                const Rgb8 rgb{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
                ASSERT_EQ(RgbFromOkLab(OkLabFromRgb(rgb)), rgb) << r << " " << g << " " << b;
            }
        }
    }
}

TEST(PaletteTest, EveryStopOfEveryBuiltInPaletteIsExactAtItsIndexOnEveryTurnOfTheCycle)
{
    ASSERT_GE(BuiltinPalettes().size(), 8u);
    for (const Palette& palette : BuiltinPalettes()) {
        SCOPED_TRACE(palette.Name());
        ASSERT_GE(palette.Size(), 2);
        const double n = palette.Size();
        for (int k = 0; k < palette.Size(); ++k) {
            const Rgb8 stop = palette.Stops()[static_cast<size_t>(k)];
            for (double turn : {0.0, 1.0, -1.0, 7.0, -1000.0})
                EXPECT_EQ(palette.ColourAt(k + turn * n), stop) << "stop " << k << " turn " << turn;
        }
    }
}

TEST(PaletteTest, TheBuiltInPalettesHaveNamesOfTheirOwnFoundInAnyCase)
{
    const auto& palettes = BuiltinPalettes();
    for (size_t i = 0; i < palettes.size(); ++i) {
        for (size_t j = i + 1; j < palettes.size(); ++j)
            EXPECT_NE(palettes[i].Name(), palettes[j].Name());
        EXPECT_EQ(FindBuiltinPalette(palettes[i].Name()), &palettes[i]);
    }
    EXPECT_EQ(FindBuiltinPalette("GREYS"), FindBuiltinPalette("greys"));
    EXPECT_NE(FindBuiltinPalette("Classic"), nullptr);
    EXPECT_EQ(FindBuiltinPalette("grey"), nullptr);
    EXPECT_EQ(FindBuiltinPalette(""), nullptr);
}

struct GreyCase {
    const char* name;
    int from;
    int to;
};

class GreyMixture : public ::testing::TestWithParam<GreyCase> {};

// Between two greys the colours are greys of OKLab's even lightness,
// steadily lighter (or darker), not sRGB's mean: from black to white the
// middle is 99, not 128.
TEST_P(GreyMixture, BetweenTwoGreysLightnessMovesEvenlyInOkLab)
{
    const GreyCase& c = GetParam();
    const Palette palette("two greys", {Rgb8{static_cast<uint8_t>(c.from), static_cast<uint8_t>(c.from),
                                             static_cast<uint8_t>(c.from)},
                                        Rgb8{static_cast<uint8_t>(c.to), static_cast<uint8_t>(c.to),
                                             static_cast<uint8_t>(c.to)}});
    int previous = c.from;
    constexpr int STEPS = 64;
    for (int i = 0; i <= STEPS; ++i) {
        const double t = static_cast<double>(i) / STEPS;
        const Rgb8 colour = palette.ColourAt(t);
        const int expected = GreyBetween(c.from, c.to, t);
        EXPECT_NEAR(colour.r, expected, 1) << "t " << t;
        EXPECT_NEAR(colour.g, expected, 1) << "t " << t;
        EXPECT_NEAR(colour.b, expected, 1) << "t " << t;
        if (c.to >= c.from)
            EXPECT_GE(colour.g, previous) << "t " << t;
        else
            EXPECT_LE(colour.g, previous) << "t " << t;
        previous = colour.g;
        // The way back, past the last stop to the first, mixes the same two.
        const Rgb8 back = palette.ColourAt(2.0 - t);
        EXPECT_NEAR(back.g, expected, 1) << "back, t " << t;
    }
    EXPECT_EQ(palette.ColourAt(1.0).g, c.to);
}

INSTANTIATE_TEST_SUITE_P(Greys, GreyMixture,
    ::testing::Values(GreyCase{"BlackToWhite", 0, 255}, GreyCase{"DarkToLight", 50, 200},
                      GreyCase{"LightToDark", 230, 20}, GreyCase{"CloseGreys", 120, 124}),
    [](const ::testing::TestParamInfo<GreyCase>& info) { return std::string(info.param.name); });

TEST(PaletteTest, BlackToWhiteIsHalfwayInLightnessNotInSrgb)
{
    const Palette palette("greys", {Rgb8{0, 0, 0}, Rgb8{255, 255, 255}});
    // (1/2)^3 of linear light, encoded: 99.
    EXPECT_EQ(palette.ColourAt(0.5), (Rgb8{99, 99, 99}));
    EXPECT_EQ(palette.ColourAt(1.5), (Rgb8{99, 99, 99}));
}

TEST(PaletteTest, TwoSaturatedColoursMixWithoutTheSrgbGrey)
{
    // sRGB's middle of blue and yellow is the grey (128, 128, 128); OKLab's
    // keeps a colour.
    const Palette palette("blue-yellow", {Rgb8{0, 0, 255}, Rgb8{255, 255, 0}});
    const Rgb8 middle = palette.ColourAt(0.5);
    const int spread = std::max({middle.r, middle.g, middle.b}) - std::min({middle.r, middle.g, middle.b});
    EXPECT_GT(spread, 20) << int(middle.r) << " " << int(middle.g) << " " << int(middle.b);
}

TEST(PaletteTest, AnIndexThatIsNotFiniteIsTheFirstStop)
{
    const Palette palette("three", {Rgb8{1, 2, 3}, Rgb8{4, 5, 6}, Rgb8{7, 8, 9}});
    for (double index : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(palette.ColourAt(index), (Rgb8{1, 2, 3})) << index;
    // Just below a whole turn of the cycle, with a remainder that rounds up.
    EXPECT_EQ(palette.ColourAt(-1e-300), palette.ColourAt(-1e-300 + 3.0));
}

struct CountCase {
    const char* name;
    double density;
    double offset;
    bool logScale;
    int count;
    int stop;  // the stop whose colour the count takes
};

class CountColour : public ::testing::TestWithParam<CountCase> {};

// Whole indices, worked out by hand, land on the stop of that number
// modulo three.
TEST_P(CountColour, ACountTakesTheStopAtCountTimesDensityPlusOffsetAroundTheCycle)
{
    const CountCase& c = GetParam();
    const Rgb8 stops[] = {Rgb8{255, 0, 0}, Rgb8{0, 255, 0}, Rgb8{0, 0, 255}};
    PaletteRule rule{Palette("rgb", {stops[0], stops[1], stops[2]})};
    rule.density = c.density;
    rule.offset = c.offset;
    rule.logScale = c.logScale;
    rule.interior = 0x123456;
    const Rgb8 stop = stops[c.stop];
    const uint32_t expected = stop.r | (stop.g << 8) | (stop.b << 16);
    EXPECT_EQ(rule.ColorrefOf(c.count), expected);
}

INSTANTIATE_TEST_SUITE_P(Counts, CountColour,
    ::testing::Values(CountCase{"ZeroTakesThePalette", 1.0, 0.0, false, 0, 0},
                      CountCase{"OneStopACount", 1.0, 0.0, false, 1, 1},
                      CountCase{"WrapsAfterTheLastStop", 1.0, 0.0, false, 4, 1},
                      CountCase{"DensityTwo", 2.0, 0.0, false, 2, 1},
                      CountCase{"DensityHalf", 0.5, 0.0, false, 6, 0},
                      CountCase{"OffsetMoves", 1.0, 1.0, false, 1, 2},
                      CountCase{"NegativeOffsetWrapsBack", 1.0, -1.0, false, 0, 2},
                      CountCase{"NegativeDensity", -1.0, 0.0, false, 2, 1},
                      CountCase{"LargestCount", 1.0, 0.0, false, INT_MAX, 1},
                      CountCase{"IndexPastTheDoublesRange", 1e308, 0.0, false, 1000, 0},
                      CountCase{"LogOfZeroIsZero", 1.0, 2.0, true, 0, 2},
                      CountCase{"LogOfSeven", 1.0 / std::log(8.0), 0.0, true, 7, 1}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

TEST(PaletteTest, TheLogScaleIndexIsTheNaturalLogarithmOfOnePlusTheCount)
{
    PaletteRule rule{Palette("greys", {Rgb8{0, 0, 0}, Rgb8{255, 255, 255}})};
    rule.logScale = true;
    EXPECT_DOUBLE_EQ(rule.IndexOf(1), 0.69314718055994531);
    EXPECT_DOUBLE_EQ(rule.IndexOf(1000), 6.9087547793152204);
    rule.density = 2.0;
    rule.offset = 0.25;
    EXPECT_DOUBLE_EQ(rule.IndexOf(1000), 2.0 * 6.9087547793152204 + 0.25);
    rule.logScale = false;
    EXPECT_DOUBLE_EQ(rule.IndexOf(1000), 2000.25);
}

TEST(PaletteTest, TheInteriorHasItsOwnColourBlackUnlessChosen)
{
    PaletteRule rule{Palette("white", {Rgb8{255, 255, 255}})};
    rule.offset = 0.5;
    EXPECT_EQ(rule.ColorrefOf(-1), 0u);
    EXPECT_EQ(rule.ColorrefOf(0), 0xFFFFFFu);
    rule.interior = 0x0000FF;
    EXPECT_EQ(rule.ColorrefOf(-1), 0x0000FFu);
    EXPECT_EQ(rule.ColorrefOf(5), 0xFFFFFFu);
}

// With smooth on, the fraction joins the count before the density, the
// offset and the logarithm; off, it is not looked at.
TEST(PaletteTest, TheSmoothIndexIsThatOfTheCountPlusItsFraction)
{
    PaletteRule rule{Palette("greys", {Rgb8{0, 0, 0}, Rgb8{255, 255, 255}})};
    rule.density = 2.0;
    rule.offset = 0.25;
    EXPECT_DOUBLE_EQ(rule.IndexOf(7, 0.5f), rule.IndexOf(7));
    rule.smooth = true;
    EXPECT_DOUBLE_EQ(rule.IndexOf(7, 0.5f), 7.5 * 2.0 + 0.25);
    EXPECT_DOUBLE_EQ(rule.IndexOf(7, 0.0f), rule.IndexOf(7));
    rule.logScale = true;
    EXPECT_DOUBLE_EQ(rule.IndexOf(7, 0.5f), std::log(8.5) * 2.0 + 0.25);
    rule.interior = 0x123456;
    EXPECT_EQ(rule.ColorrefOf(-1, 0.0f), 0x123456u);
}

// The smooth colours: ColourAt of the index rounded to the table's grain,
// whichever turn of the cycle, exact at the stops, and as fine as the
// table holds: eight stops of 8192 steps each, 256 of 256, a palette of
// the most stops a step a stop.
TEST(PaletteTest, ASmoothColourIsTheCyclesColourAtTheIndexRoundedToTheTablesGrain)
{
    const Palette eight = BuiltinPalettes().front();
    ASSERT_GE(eight.Size(), 2);
    const int steps = eight.SmoothSteps();
    EXPECT_EQ(static_cast<std::size_t>(steps) * eight.Size(), SMOOTH_TABLE_SIZE - SMOOTH_TABLE_SIZE % eight.Size());
    for (const double index : {0.0, 0.3, 1.0 / 3.0, 2.5, 7.999, -0.4, -13.7, 1e6 + 0.123}) {
        const double rounded = std::round(index * steps) / steps;
        EXPECT_EQ(eight.SmoothColorrefAt(index), ColorrefOf(eight.ColourAt(rounded))) << index;
    }
    for (int stop = 0; stop < eight.Size(); ++stop)
        EXPECT_EQ(eight.SmoothColorrefAt(stop + eight.Size() * 3), ColorrefOf(eight.Stops()[static_cast<std::size_t>(stop)]));
    EXPECT_EQ(eight.SmoothColorrefAt(NAN), ColorrefOf(eight.Stops()[0]));
    EXPECT_EQ(Palette("many", std::vector<Rgb8>(256)).SmoothSteps(), 256);
    EXPECT_EQ(Palette("most", std::vector<Rgb8>(MAX_PALETTE_STOPS)).SmoothSteps(), 1);
    // A copy shares the table, and colours the same.
    const Palette copy = eight;
    EXPECT_EQ(copy.SmoothColorrefAt(2.25), eight.SmoothColorrefAt(2.25));
}

// sRGB's transfer function both ways: the definition's fixed points, and
// every 8-bit value back to itself.
TEST(PaletteTest, LinearLightComesBackToEveryEightBitValue)
{
    EXPECT_EQ(LinearFromSrgb(0), 0.0);
    EXPECT_EQ(LinearFromSrgb(255), 1.0);
    EXPECT_NEAR(LinearFromSrgb(188), 0.5, 0.003);
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(SrgbFromLinear(LinearFromSrgb(static_cast<uint8_t>(v))), v);
    EXPECT_EQ(SrgbFromLinear(-1.0), 0);
    EXPECT_EQ(SrgbFromLinear(2.0), 255);
    EXPECT_EQ(SrgbFromLinear(NAN), 0);
}
