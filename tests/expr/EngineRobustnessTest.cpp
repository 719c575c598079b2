// Compiles and evaluates thousands of random texts. The assertions are the
// engine's invariants; the real referee is the sanitizer build, which stops
// at the first out-of-range read or write or undefined operation.
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "tests/expr/EngineFixture.h"

namespace {

void CheckInvariants(ZcEngine& engine, int result)
{
    ASSERT_GE(result, 0);
    ASSERT_LT(result, ERR_COUNT);
    ASSERT_GE(engine.m_CodeCount, 0);
    ASSERT_LE(engine.m_CodeCount, CExpressionEngine::MAX_CODE);
    ASSERT_LE(engine.m_ConstCount, CExpressionEngine::MAX_CONSTANTS);
    ASSERT_LE(engine.m_Pos, engine.m_Length);
    for (int step = 0; step < 3; ++step) {
        engine.Step(CComplex(0.5 + step, -0.25), CComplex(0.1, 0.2));
        ASSERT_GE(engine.m_SP, 0);
        ASSERT_LE(engine.m_SP, CExpressionEngine::MAX_STACK);
    }
}

TEST(EngineRobustnessTest, RandomBytes)
{
    std::mt19937 rng(20261222);
    std::uniform_int_distribution<int> byte(1, 255);
    std::uniform_int_distribution<int> length(0, 300);
    for (int run = 0; run < 4000; ++run) {
        std::string text(static_cast<size_t>(length(rng)), ' ');
        for (char& ch : text)
            ch = static_cast<char>(byte(rng));
        ZcEngine engine;
        CheckInvariants(engine, engine.Compile(text.c_str()));
        if (HasFatalFailure())
            FAIL() << "run " << run;
    }
}

// A formula the grammar accepts, of random shape and depth.
std::string ValidExpression(std::mt19937& rng, int depth)
{
    static const char* const operands[] = {"z", "c", "2", "0.5", "3+4i", "i", "1-.5i", "0"};
    static const char* const operators[] = {" + ", "-", "*", " / "};
    std::uniform_int_distribution<int> choice(0, 9);
    std::string text;
    if (depth > 0 && choice(rng) < 3) {
        text.append(1, '(').append(ValidExpression(rng, depth - 1)).append(1, ')');
    } else {
        text.append(operands[choice(rng) % 8]);
    }
    while (choice(rng) < 5 && depth > 0)
        text.append(operators[choice(rng) % 4]).append(ValidExpression(rng, depth - 1));
    return text;
}

TEST(EngineRobustnessTest, RandomFormulaLikeTexts)
{
    static const char* const pieces[] = {"z", "c", "w", "=", "+", "-", "*", "/", "(", ")", "(", ")", " ",
        "1", "2.5", "3+4i", "i", "0i", ".", ";", "$", "1.", "99999999999", "zz", "J", "2-.5i", "\t"};
    std::mt19937 rng(7);
    std::uniform_int_distribution<size_t> pick(0, sizeof pieces / sizeof pieces[0] - 1);
    std::uniform_int_distribution<int> count(0, 140);
    ZcEngine engine;  // reused on purpose: compiles must not depend on what came before
    int compiled = 0;
    for (int run = 0; run < 6000; ++run) {
        std::string text;
        if (run % 3 == 0) {
            text = "z = ";
            text.append(ValidExpression(rng, 4));
        } else {
            text = run % 3 == 1 ? "z = " : "";
            for (int k = count(rng); k > 0; --k)
                text += pieces[pick(rng)];
        }
        const int result = engine.Compile(text.c_str());
        compiled += result == 0;
        CheckInvariants(engine, result);
        if (HasFatalFailure())
            FAIL() << "formula \"" << text << "\"";
    }
    // The generator must reach the evaluator with real programs too.
    EXPECT_GT(compiled, 0);
}

} // namespace
