/*
 * Pins the rules that decide, for each fractal kind, how its constant is treated, and the words by
 * which the kinds are known. A parameterized test puts every kind of a table through four
 * predicates; a second test looks the words up by kind number and expects null outside the table.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fractal/FractalKinds.h"

namespace {

struct KindCase {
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

// Outside 0 to 3 the dialog still enables the constant but the command does not store it, so those
// two rules cannot be merged although they agree on the known kinds.
INSTANTIATE_TEST_SUITE_P(Kinds, KindRules,
    ::testing::Values(
        KindCase{0, false, false, false, true},
        KindCase{1, false, true, true, false},
        KindCase{2, true, false, false, true},
        KindCase{3, true, true, true, false},
        KindCase{-1, false, true, false, false},
        KindCase{4, false, true, false, false},
        KindCase{1000, false, true, false, false}));

TEST(FractalKinds, WordsAreThoseOfTheNamesAndTheCommandLine)
{
    // The position in this array is the kind number, so the order matters.
    const char* words[] = {"mandelbrot", "julia", "mandelbrot_generic", "julia_generic"};
    for (int kind = 0; kind < FRACTAL_KIND_COUNT; ++kind) {
        // Must stop the test on null, as the next lines dereference the result.
        ASSERT_NE(FindFractalKind(kind), nullptr);
        EXPECT_STREQ(FindFractalKind(kind)->fileWord, words[kind]);
        EXPECT_STREQ(FindFractalKind(kind)->cliWord, words[kind]);
    }
    EXPECT_EQ(FindFractalKind(FRACTAL_KIND_COUNT), nullptr);
    EXPECT_EQ(FindFractalKind(-1), nullptr);
    EXPECT_EQ(CliKindList(), "0 mandelbrot, 1 julia, 2 mandelbrot_generic, 3 julia_generic");
    EXPECT_EQ(CliKindWords(), "mandelbrot, julia, mandelbrot_generic, julia_generic");
}
