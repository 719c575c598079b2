/*
 * Checks the frames of a zoom between two views against values worked out apart from CZoomPath.
 * Short zooms in doubles are compared with a table, and a deep zoom with 400-bit arithmetic on the
 * exact texts of its frames. Further tests ask for the same frames in opposite orders and give Set
 * ends it must refuse. Set comes first, with the ends and the number of frames; Frame(k) then
 * counts from 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "deep/DecimalText.h"
#include "video/ZoomPath.h"

namespace {

constexpr GridHalves GRID{160, 90};

ZoomView Doubles(double x, double y, double size)
{
    return ZoomView{Viewport{x, y, size}, ExactView{}};
}

struct FrameCase {
    const char* name;
    ZoomView start;
    ZoomView target;
    long long frames;
    // The share of the way is u = k / (frames - 1), so frame 1 of 5 is a quarter. From size 16 to
    // 1 that gives size 8, and with the fixed point at 16 the centre is 16 - 16 * 8 / 16 = 8.
    // Equal sizes have no fixed point: the centre then moves evenly. A single frame is the target.
    long long k;
    // Worked out by hand from s = s0^(1-u) s1^u and the centre that keeps
    // the zoom's fixed point on its pixel.
    double x;
    double y;
    double size;
};

class ZoomFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(ZoomFrames, FrameKIsTheViewOfTheSteadyZoom)
{
    const FrameCase& c = GetParam();
    CZoomPath path;
    std::string error;
    ASSERT_TRUE(path.Set(c.start, c.target, c.frames, false, GRID, &error)) << error;
    const ZoomView frame = path.Frame(c.k);
    // Compared without a tolerance: 2.0 / 3 is the double nearest to two thirds, and Frame must
    // return that very one.
    EXPECT_EQ(frame.viewport.x, c.x);
    EXPECT_EQ(frame.viewport.y, c.y);
    EXPECT_EQ(frame.viewport.size, c.size);
    EXPECT_TRUE(frame.exact.x.empty() && frame.exact.y.empty() && frame.exact.size.empty());
}

// Halfway in log size from 1 to 1/4 is 1/2; the fixed point of the zoom
// from 0 (size 1) to 1 (size 1/4) is 4/3, so the centre is 4/3 - (4/3) / 2.
INSTANTIATE_TEST_SUITE_P(
    Table, ZoomFrames,
    ::testing::Values(FrameCase{"QuarterSizeHalfway", Doubles(0, 0, 1), Doubles(1, 0, 0.25), 3, 1, 2.0 / 3, 0, 0.5},
                      FrameCase{"BothAxesHalfway", Doubles(-1, 2, 4), Doubles(1, -2, 1), 3, 1, 1.0 / 3, -2.0 / 3, 2},
                      FrameCase{"ZoomOutHalfway", Doubles(0, 0, 1), Doubles(1, 0, 4), 3, 1, 1.0 / 3, 0, 2},
                      FrameCase{"SixteenToOneFirstStep", Doubles(0, 0, 16), Doubles(15, 0, 1), 5, 1, 8, 0, 8},
                      FrameCase{"SixteenToOneSecondStep", Doubles(0, 0, 16), Doubles(15, 0, 1), 5, 2, 12, 0, 4},
                      FrameCase{"SixteenToOneThirdStep", Doubles(0, 0, 16), Doubles(15, 0, 1), 5, 3, 14, 0, 2},
                      FrameCase{"OneSizePansSteadily", Doubles(0, 0, 1), Doubles(3, 6, 1), 4, 1, 1, 2, 1},
                      FrameCase{"FirstFrameIsTheStart", Doubles(0.1, 0.2, 0.3), Doubles(-1, 1, 1e-9), 7, 0, 0.1, 0.2,
                                0.3},
                      FrameCase{"LastFrameIsTheTarget", Doubles(0.1, 0.2, 0.3), Doubles(-1, 1, 1e-9), 7, 6, -1, 1,
                                1e-9},
                      FrameCase{"OneFrameIsTheTarget", Doubles(0.1, 0.2, 0.3), Doubles(-1, 1, 1e-9), 1, 0, -1, 1,
                                1e-9}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

CPrecise Read(const std::string& text, mpfr_prec_t bits)
{
    CPrecise value;
    std::string error;
    EXPECT_TRUE(ReadPreciseText(text, bits, &value, &error)) << text << ": " << error;
    return value;
}

TEST(ZoomPath, ADeepZoomKeepsItsFixedPointOnOnePixelToTheLastDigits)
{
    const ZoomView start = Doubles(-0.5, 0, 2);
    const ZoomView target{Viewport{-0.743643887037151, 0.131825904205330, 1e-30},
                          ExactView{"-0.743643887037151", "0.131825904205330", "1e-30"}};
    CZoomPath path;
    std::string error;
    ASSERT_TRUE(path.Set(start, target, 601, true, GRID, &error)) << error;
    // About 120 decimal digits. The checks below look for 1e-20 of a size that falls to near
    // 1e-30, so for 1e-50 beside centres near 1, far beyond a double's 16 digits.
    const mpfr_prec_t bits = 400;
    const CPrecise c0x = Read("-0.5", bits), c0y = Read("0", bits), s0 = Read("2", bits);
    const CPrecise c1x = Read(target.exact.x, bits), c1y = Read(target.exact.y, bits), s1 = Read("1e-30", bits);
    const CPrecise r = s1 / s0;
    // A point p keeps its pixel when (p - c) / s is the same at both ends; solved for p with r =
    // s1 / s0, that gives this quotient.
    const CPrecise px = (c1x - c0x * r) / (1 - r), py = (c1y - c0y * r) / (1 - r);
    const CPrecise startX = (px - c0x) / s0, startY = (py - c0y) / s0;
    for (long long k : {1LL, 150LL, 300LL, 599LL}) {
        const ZoomView frame = path.Frame(k);
        SCOPED_TRACE(k);
        const CPrecise x = Read(frame.exact.x, bits), y = Read(frame.exact.y, bits), s = Read(frame.exact.size, bits);
        // The fixed point sits where it sat in the first frame, to far
        // below a pixel (1 / 90 of the size).
        EXPECT_LT(abs((px - x) / s - startX).ToDouble(), 1e-20);
        EXPECT_LT(abs((py - y) / s - startY).ToDouble(), 1e-20);
        // The log of the size is k / 600 of the way.
        CPrecise logShare(0, bits), logS(0, bits), logS0(0, bits), logS1(0, bits);
        mpfr_log(logS.Get(), s.Get(), MPFR_RNDN);
        mpfr_log(logS0.Get(), s0.Get(), MPFR_RNDN);
        mpfr_log(logS1.Get(), s1.Get(), MPFR_RNDN);
        // Equal steps in the log are equal factors in size: frame 150 of 600 must give 0.25.
        logShare = (logS - logS0) / (logS1 - logS0);
        EXPECT_NEAR(logShare.ToDouble(), static_cast<double>(k) / 600, 1e-15);
        // Each double is the one its exact text rounds to.
        EXPECT_EQ(frame.viewport.x, Read(frame.exact.x, 53).ToDouble());
        EXPECT_EQ(frame.viewport.size, Read(frame.exact.size, 53).ToDouble());
    }
    // Compared as strings: the last frame has to carry the target's own digits, not the same
    // number written another way.
    const ZoomView last = path.Frame(600);
    EXPECT_EQ(last.exact.x, target.exact.x);
    EXPECT_EQ(last.exact.size, target.exact.size);
}

TEST(ZoomPath, AFrameIsComputedFromTheEndsAloneWhateverWasAskedBefore)
{
    CZoomPath forward, backward;
    std::string error;
    ASSERT_TRUE(forward.Set(Doubles(-0.5, 0, 2), Doubles(-0.74, 0.13, 1e-6), 100, false, GRID, &error));
    ASSERT_TRUE(backward.Set(Doubles(-0.5, 0, 2), Doubles(-0.74, 0.13, 1e-6), 100, false, GRID, &error));
    std::vector<ZoomView> ahead;
    for (long long k = 0; k < 100; ++k)
        ahead.push_back(forward.Frame(k));
    // Starts at the far end. Frames built up from the one asked before would gather different
    // rounding errors in the two orders, and the exact comparison would show it.
    for (long long k = 99; k >= 0; --k) {
        const ZoomView frame = backward.Frame(k);
        EXPECT_EQ(frame.viewport.x, ahead[static_cast<std::size_t>(k)].viewport.x) << k;
        EXPECT_EQ(frame.viewport.size, ahead[static_cast<std::size_t>(k)].viewport.size) << k;
    }
}

TEST(ZoomPath, AnEndThatPicturesNothingIsRefusedByName)
{
    const struct {
        ZoomView start;
        ZoomView target;
        bool deep;
        // How the message must begin. In the third case the double size is a valid 1, so it is the
        // text "1e-", an exponent without digits, that has to be refused.
        const char* named;
    } cases[] = {{Doubles(0, 0, 0), Doubles(0, 0, 1), false, "the start view"},
                 {Doubles(0, 0, 1), Doubles(0, 0, -1), false, "the target view"},
                 {Doubles(0, 0, 1), ZoomView{Viewport{0, 0, 1}, ExactView{"", "", "1e-"}}, true, "the target view: size"}};
    for (const auto& c : cases) {
        CZoomPath path;
        std::string error;
        EXPECT_FALSE(path.Set(c.start, c.target, 10, c.deep, GRID, &error)) << c.named;
        // A search back from position 0 can match at the very start alone, so 0 means the message
        // begins with the name.
        EXPECT_EQ(error.rfind(c.named, 0), 0u) << error;
    }
}

} // namespace
