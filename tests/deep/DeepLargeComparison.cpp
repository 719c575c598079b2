// The deep renderer against the plain loop in arbitrary precision on
// pictures of 64 x 36 (a screen of that size: halves of 32 and 18), at
// depths and limits that take the plain loop minutes: built only where
// ZENTAVO_DEEP_LARGE_TESTS is on (the native release build).
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "DeepTestSupport.h"

namespace {

// The public benchmark location.
const char* const BENCHMARK_X = "-0.0494700290631040937516922267273536301187457124882248793181049402326421947726869034279915499747594190000000000000000000";
const char* const BENCHMARK_Y = "-0.6747875758446753640113920531305976563347707068224034806979997947909941983454845111514208499540310299999999999999999880";

// At least 99.9 % of the 2304 pixels equal: at most 2 differ.
constexpr int ALLOWED = 2;

const DeepCase LARGE_CASES[] = {
    {"mandelbrot at i, 1e-50", 0, {"0", "1", "1e-50", 64, 36, 5000}, ALLOWED},
    {"mandelbrot at i, 1e-300", 0, {"0", "1", "1e-300", 64, 36, 5000}, ALLOWED},
    {"mandelbrot at i, 1e-1000", 0, {"0", "1", "1e-1000", 64, 36, 5000}, ALLOWED},
    // i lies on the Julia set of c = i (a dendrite): it is the critical
    // value, and its orbit falls on the cycle -1 + i, -i.
    {"julia of i at i, 1e-300", 1, {"0", "1", "1e-300", 64, 36, 5000, true, 0.0, 1.0}, ALLOWED},
    {"the benchmark location, 2e-50", 0, {BENCHMARK_X, BENCHMARK_Y, "2e-50", 64, 36, 263010}, ALLOWED},
};

class DeepLargeComparison : public testing::TestWithParam<DeepCase> {};

TEST_P(DeepLargeComparison, EqualsThePlainLoopInArbitraryPrecision)
{
    const DeepCase& test = GetParam();
    CFractal fractal;
    ConfigureKind(fractal, test);
    const PictureRequest request = DeepRequest(fractal, test);
    CCountsSink sink(test.view.columns, test.view.rows);
    IRenderObserver observer;
    ASSERT_EQ(RenderDeep(request, sink, observer), RenderOutcome::Complete);
    const std::vector<int> plain = MpfrPlainCounts(test.view, PlainPrecision(test.view));
    int differences = 0;
    int escaped = 0;
    std::string listed;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        escaped += plain[i] >= 0;
        if (plain[i] != sink.counts[i]) {
            ++differences;
            listed += " (" + std::to_string(i % test.view.columns) + ", " + std::to_string(i / test.view.columns)
                    + "): plain " + std::to_string(plain[i]) + ", deep " + std::to_string(sink.counts[i]) + ";";
        }
    }
    std::cout << test.name << ": " << differences << " of " << plain.size() << " differ" << (differences ? ":" : "")
              << listed << '\n';
    EXPECT_LE(differences, test.allowedDifferences) << listed;
    EXPECT_GT(escaped, 0);
}

INSTANTIATE_TEST_SUITE_P(Views, DeepLargeComparison, testing::ValuesIn(LARGE_CASES),
    [](const testing::TestParamInfo<DeepCase>& info) {
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name.push_back((*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') ? *p : '_');
        return name;
    });

} // namespace
