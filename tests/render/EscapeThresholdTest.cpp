#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "render/EscapeThreshold.h"

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

double Up(double v, int ulps)
{
    for (int i = 0; i < ulps; ++i)
        v = std::nextafter(v, INF);
    for (int i = 0; i > ulps; --i)
        v = std::nextafter(v, -INF);
    return v;
}

// The squared moduli where the two tests could part: around the threshold,
// around bound * bound, and the special values.
std::vector<double> Probes(double bound, double threshold)
{
    std::vector<double> probes = {0.0, -0.0, DBL_MIN, DBL_TRUE_MIN, 1.0, 4.0, DBL_MAX, INF, NOT_A_NUMBER};
    for (double centre : {threshold, bound * bound, bound, std::fabs(bound)}) {
        if (std::isnan(centre))
            continue;
        for (int ulps = -8; ulps <= 8; ++ulps)
            probes.push_back(Up(centre, ulps));
    }
    return probes;
}

TEST(EscapeThresholdTest, DecidesExactlyWhatTheSquareRootDecides)
{
    const double bounds[] = {2.0, 0.0, -0.0, -1.0, -INF, 0.7, 100.0, 1e-200, DBL_TRUE_MIN, 1e154,
        std::sqrt(DBL_MAX), Up(std::sqrt(DBL_MAX), -1), Up(std::sqrt(DBL_MAX), 1), 1e200, DBL_MAX, INF,
        NOT_A_NUMBER, Up(2.0, 1), Up(2.0, -1), 3.0, 1.0 / 3.0};
    for (double bound : bounds) {
        const double t = EscapeThreshold(bound);
        SCOPED_TRACE(testing::Message() << "bound " << bound << " threshold " << t);
        for (double m : Probes(bound, t)) {
            if (m < 0.0)
                continue;  // a sum of squares is never negative
            EXPECT_EQ(m >= t, std::sqrt(m) > bound) << "m " << m;
        }
    }
}

TEST(EscapeThresholdTest, TheThresholdIsTheFirstSquareThatEscapes)
{
    for (double bound : {2.0, 0.7, 100.0, 1e-200, 1e154, 0.0}) {
        const double t = EscapeThreshold(bound);
        SCOPED_TRACE(bound);
        EXPECT_TRUE(std::sqrt(t) > bound);
        EXPECT_FALSE(std::sqrt(std::nextafter(t, 0.0)) > bound);
    }
}

TEST(EscapeThresholdTest, NamedCases)
{
    // Two ulps above 4: both m > 4 and m > bound * bound would let 4 + 1 ulp escape.
    EXPECT_EQ(EscapeThreshold(2.0), Up(4.0, 2));
    EXPECT_FALSE(std::sqrt(Up(4.0, 1)) > 2.0);
    // Every number escapes a negative bound; NaN still does not.
    EXPECT_EQ(EscapeThreshold(-1.0), 0.0);
    EXPECT_FALSE(NOT_A_NUMBER >= EscapeThreshold(-1.0));
    // Bound 0: only a modulus above 0 escapes.
    EXPECT_EQ(EscapeThreshold(0.0), DBL_TRUE_MIN);
    // Past the square root of the largest double only infinity escapes.
    EXPECT_EQ(EscapeThreshold(1e200), INF);
    EXPECT_TRUE(INF >= EscapeThreshold(1e200));
    // Nothing escapes an infinite or NaN bound.
    EXPECT_FALSE(INF >= EscapeThreshold(INF));
    EXPECT_FALSE(INF >= EscapeThreshold(NOT_A_NUMBER));
}

} // namespace
