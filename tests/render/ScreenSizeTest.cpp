/*
 * Runs the screen size parser over tables of accepted and refused texts, and pins the exact
 * wording of its rule.
 */
#include <gtest/gtest.h>

#include <string>

#include "render/ScreenSize.h"

TEST(ScreenSize, TakesTwoPositiveSizes)
{
    // Either case of x separates the sizes, leading zeros stay decimal, so 0800 gives 800, and
    // both limits, 1 and 16384, are accepted.
    const struct {
        const char* text;
        int width;
        int height;
    } good[] = {
        {"1024x740", 1024, 740},
        {"1X1", 1, 1},
        {"800X600", 800, 600},
        {"800x600", 800, 600},
        {"1x16384", 1, 16384},
        {"16384x16384", 16384, 16384},
        {"0800x00600", 800, 600},
    };
    for (const auto& c : good) {
        ScreenMetrics screen;
        ASSERT_TRUE(ParseScreenSize(c.text, &screen)) << c.text;
        EXPECT_EQ(screen.width, c.width) << c.text;
        EXPECT_EQ(screen.height, c.height) << c.text;
    }

    const char* bad[] = {"0x100", "100x0", "100", "x100", "100x", "-5x10", "10x-5", "+5x10", "axb", "10 x 10",
                         " 10x10", "10x10 ", "1.5x10", "16385x10", "10x16385", "99999999999x1",
                         "1x99999999999999999999", "10x10x10", "10xX10", "", "x"};
    for (const char* text : bad) {
        // No refused text spells 3 or 4, so storing the width of 100x0 before refusing its height
        // would show here.
        ScreenMetrics untouched{3, 4};
        EXPECT_FALSE(ParseScreenSize(text, &untouched)) << text;
        EXPECT_EQ(untouched.width, 3) << text;
        EXPECT_EQ(untouched.height, 4) << text;
    }
}

TEST(ScreenSize, TheRuleNamesTheLargestSide)
{
    EXPECT_EQ(ScreenSizeRule(), "--screen takes WIDTHxHEIGHT, two whole numbers from 1 to 16384");
}
