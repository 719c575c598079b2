/*
 * Tests the search for parameterised suites that lack a name generator, from two sides. One test
 * runs it over the source tree and reports each suite found with its file and line. The other
 * feeds it short texts and compares the line numbers it returns. The macros inside those texts
 * stand in string literals, which the search skips, so they do not count as suites of the tree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/layering/SuiteNames.h"

namespace {

struct SuiteText {
    const char* name;
    const char* text;
    std::vector<int> unnamedLines;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SuiteText.
void PrintTo(const SuiteText& c, std::ostream* out)
{
    *out << c.name;
}

class SuiteNameCases : public ::testing::TestWithParam<SuiteText> {};

}  // namespace

TEST(SuiteNames, EveryParameterisedSuiteOfTheTreeNamesItsCases)
{
    // ADD_FAILURE does not end the test, so one run lists every suite found.
    for (const UnnamedSuite& suite : FindUnnamedSuites(ZENTAVO_SOURCE_DIR))
        ADD_FAILURE() << suite.file << ":" << suite.line << ": a parameterised suite without a name generator";
}

TEST_P(SuiteNameCases, OnlyASuiteWithoutANameGeneratorIsFound)
{
    EXPECT_EQ(UnnamedSuiteLines(GetParam().text), GetParam().unnamedLines);
}

INSTANTIATE_TEST_SUITE_P(Texts, SuiteNameCases,
    ::testing::Values(
        SuiteText{"Named", "INSTANTIATE_TEST_SUITE_P(A, B, ::testing::Values(1, 2), Name);\n", {}},
        SuiteText{"Unnamed", "int x;\nINSTANTIATE_TEST_SUITE_P(A, B, ::testing::Values(1, 2));\n", {2}},
        SuiteText{"UnnamedOverLines",
                  "\n\nINSTANTIATE_TEST_SUITE_P(A, B,\n    ::testing::Values(\n        Case{1, {2, 3}},\n"
                  "        Case{4, {5, 6}}));\n",
                  {3}},
        SuiteText{"NamedByALambda",
                  "INSTANTIATE_TEST_SUITE_P(A, B, ::testing::ValuesIn(CASES),\n"
                  "    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });\n",
                  {}},
        SuiteText{"BlanksBeforeTheParenthesis", "INSTANTIATE_TEST_SUITE_P (A, B, ::testing::Values(1));\n", {1}},
        SuiteText{"InAComment", "// INSTANTIATE_TEST_SUITE_P(A, B, V);\n/* INSTANTIATE_TEST_SUITE_P(A, B, V); */\n", {}},
        SuiteText{"InAString",
                  "const char* t = \"INSTANTIATE_TEST_SUITE_P(A, B, V);\";\n"
                  "const char* r = R\"x(INSTANTIATE_TEST_SUITE_P(A, B, V);)x\";\n",
                  {}},
        SuiteText{"CommasOfAStringAreNotArguments", "INSTANTIATE_TEST_SUITE_P(A, B, Values(\",\", \")\"));\n", {1}},
        SuiteText{"ALongerName", "MY_INSTANTIATE_TEST_SUITE_P(A, B, V);\nINSTANTIATE_TEST_SUITE_PX(A, B, V);\n", {}},
        SuiteText{"TwoOfThem",
                  "INSTANTIATE_TEST_SUITE_P(A, B, V);\nINSTANTIATE_TEST_SUITE_P(C, D, V, N);\n"
                  "INSTANTIATE_TEST_SUITE_P(E, F, V);\n",
                  {1, 3}}),
    [](const ::testing::TestParamInfo<SuiteText>& info) { return std::string(info.param.name); });
