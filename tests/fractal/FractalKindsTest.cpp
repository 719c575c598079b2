/*
 * Pins down the answers of four rule functions and of the word table for a kind number. A
 * parameterised suite feeds the rules seven kinds, three of them outside 0 to 3, and a plain test
 * walks the table through FindFractalKind and the two list texts. The tests share no state.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fractal/FractalKinds.h"

namespace {

struct KindCase {
    // Becomes the suffix of the test's name, so it must be unique and hold no spaces.
    const char* name;
    int kind;
    bool generic;
    bool dialogEnablesConstant;
    bool commandStoresConstant;
    bool acquirePointArms;
};

class KindRules : public ::testing::TestWithParam<KindCase> {};

}  // namespace

// The three constant rules agree on the four kinds and part on a kind that
// only a hand-edited profile can hold.
TEST_P(KindRules, EachRuleGivesItsOwnAnswer)
{
    const KindCase& c = GetParam();
    EXPECT_EQ(IsGenericKind(c.kind), c.generic) << c.kind;
    EXPECT_EQ(DialogEnablesConstant(c.kind), c.dialogEnablesConstant) << c.kind;
    EXPECT_EQ(CommandStoresConstant(c.kind), c.commandStoresConstant) << c.kind;
    EXPECT_EQ(AcquirePointArms(c.kind), c.acquirePointArms) << c.kind;
}

// For -1, 4 and 1000 the dialog enables the constant while the command does not store it, so
// neither rule can be replaced by the other.
INSTANTIATE_TEST_SUITE_P(Kinds, KindRules,
    ::testing::Values(
        KindCase{"Mandelbrot", 0, false, false, false, true},
        KindCase{"Julia", 1, false, true, true, false},
        KindCase{"MandelbrotGeneric", 2, true, false, false, true},
        KindCase{"JuliaGeneric", 3, true, true, true, false},
        KindCase{"BelowTheKinds", -1, false, true, false, false},
        KindCase{"JustAboveTheKinds", 4, false, true, false, false},
        KindCase{"FarAboveTheKinds", 1000, false, true, false, false}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

TEST(FractalKinds, WordsAreThoseOfTheNamesAndTheCommandLine)
{
    const char* words[] = {"mandelbrot", "julia", "mandelbrot_generic", "julia_generic"};
    // The kind indexes words, so a new kind needs its word added above before the count grows.
    for (int kind = 0; kind < FRACTAL_KIND_COUNT; ++kind) {
        ASSERT_NE(FindFractalKind(kind), nullptr);
        EXPECT_STREQ(FindFractalKind(kind)->fileWord, words[kind]);
        EXPECT_STREQ(FindFractalKind(kind)->cliWord, words[kind]);
    }
    EXPECT_EQ(FindFractalKind(FRACTAL_KIND_COUNT), nullptr);
    EXPECT_EQ(FindFractalKind(-1), nullptr);
    EXPECT_EQ(CliKindList(), "0 mandelbrot, 1 julia, 2 mandelbrot_generic, 3 julia_generic");
    EXPECT_EQ(CliKindWords(), "mandelbrot, julia, mandelbrot_generic, julia_generic");
}
