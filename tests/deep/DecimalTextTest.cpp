/*
 * Checks decimal text going into CPrecise numbers and coming back out, with MPFR's own parser as
 * referee. Texts go through ReadPreciseText by way of Read, and Oracle parses the same text with
 * mpfr_set_str, so the two must agree at the same precision. The writing tests turn a value into
 * text and read it back, either exactly (PreciseShortestText) or to within a pixel spacing
 * (PreciseTextForSpacing). The last test reads a whole view at once. Oracle depends on the process
 * locale, so it has to run while the decimal point is ".".
 */
#include "deep/DecimalText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <random>
#include <string>
#include <vector>

#include "tests/support/CommaLocale.h"

namespace {

const char BENCH_X[] =
    "-0.0494700290631040937516922267273536301187457124882248793181049402326421947726869034279915499747594190000000"
    "000000000000";
const char BENCH_Y[] =
    "-0.6747875758446753640113920531305976563347707068224034806979997947909941983454845111514208499540310299999999"
    "999999999880";

// MPFR's own reading of a text, in the C locale where its point is ".":
// the one correct rounding the reading must give.
CPrecise Oracle(const std::string& text, mpfr_prec_t bits)
{
    // mpfr_set_str rounds to the precision its target already has, so the bits given here decide
    // the rounding. It returns 0 only when the whole text was a valid number.
    CPrecise value(0, bits);
    EXPECT_EQ(mpfr_set_str(value.Get(), text.c_str(), 10, MPFR_RNDN), 0) << text;
    return value;
}

CPrecise Read(const std::string& text, mpfr_prec_t bits)
{
    CPrecise value(0, bits);
    std::string error;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so do
    // not compile in a function that returns one.
    EXPECT_TRUE(ReadPreciseText(text, bits, &value, &error)) << text << ": " << error;
    EXPECT_EQ(value.Bits(), bits);
    return value;
}

// The significant digits of a decimal text, leading and trailing zeros
// dropped.
std::string SignificantDigits(const std::string& text)
{
    // The sign and point are skipped, and an 'e' ends the scan so that exponent digits are not
    // counted: "-0.0250e-7" gives "25". Zeros at the end of a whole number go too, so "100" gives
    // "1", and a zero gives an empty string.
    std::string digits;
    for (char c : text) {
        if (c == 'e')
            break;
        if (c >= '0' && c <= '9' && !(digits.empty() && c == '0'))
            digits.push_back(c);
    }
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    return digits;
}

}  // namespace

TEST(DecimalTextTest, ReadsAsMpfrRoundsOnceAtEveryPrecision)
{
    const std::vector<std::string> texts = {
        "0", "1", "-1", "+2.5", "0.1", ".5", "5.", "-.0625", "1e-1000", "1E+1000", "-3.25e-300", "7e0",
        "123456789012345678901234567890.123456789", "0.000000000000000000000000000000000000001",
        "1e-323228000", "9.99999999999999999999999999999999e99999999", BENCH_X, BENCH_Y,
        // Halfway between two numbers of 2 bits, and near it.
        "5", "5.000000000000000000000000000000000000000000000000001", "4.99999999999999999999999999999999999999999",
        std::string("0.") + std::string(5000, '3') + "e-20", std::string(3000, '9'),
        "00000000000000000000000017.5000000000000000000000000000000000e-00000000000000000000000001",
    };
    for (const std::string& text : texts) {
        // At 2 bits, 5 lies halfway between 4 and 6 and goes to the even one, 4. The text just
        // above 5 must give 6; a reader that first rounded it to 5 and then to 2 bits would give
        // 4.
        for (mpfr_prec_t bits : {2, 53, 64, 200, 1500, 3400}) {
            SCOPED_TRACE(text.substr(0, 60) + " at " + std::to_string(bits));
            const CPrecise read = Read(text, bits);
            const CPrecise oracle = Oracle(text[0] == '+' ? text.substr(1) : text, bits);
            EXPECT_EQ(read, oracle);
            // Floating-point equality takes -0 and 0 as equal, so the sign is compared on its own.
            EXPECT_EQ(mpfr_signbit(read.Get()), mpfr_signbit(oracle.Get()));
        }
    }
}

TEST(DecimalTextTest, ReadsTheSameUnderACommaLocale)
{
    CCommaLocale comma;
    if (!comma.Ok())
        GTEST_SKIP() << "no comma-decimal locale";
    CPrecise read(0, 300);
    std::string error;
    ASSERT_TRUE(ReadPreciseText(BENCH_X, 300, &read, &error)) << error;
    // The refused text must also leave the number read just before as it was, since that number is
    // compared with the oracle below.
    EXPECT_FALSE(ReadPreciseText("-0,5", 300, &read, &error));
    const std::string shortest = PreciseShortestText(read);
    const std::string spaced = PreciseTextForSpacing(read, CPrecise(1e-40, 64));
    // Both texts are made under the comma locale. It has to be restored before Oracle runs,
    // because mpfr_set_str follows the locale's decimal point, and so that the texts can be made
    // again under the usual one for comparison.
    comma.Restore();
    EXPECT_EQ(read, Oracle(BENCH_X, 300));
    EXPECT_EQ(shortest, PreciseShortestText(read));
    EXPECT_EQ(spaced, PreciseTextForSpacing(read, CPrecise(1e-40, 64)));
    EXPECT_EQ(shortest.find(','), std::string::npos);
}

TEST(DecimalTextTest, RefusesWhatIsNotADecimalTextAndLeavesTheValue)
{
    // Includes "nan" and "inf", which mpfr_set_str itself would take as numbers.
    const char* bad[] = {"", "-", "+", ".", "-.", "e5", "1e", "1e+", "1e-", "1.2.3", " 1", "1 ", "0x10", "nan", "inf",
                         "1,5", "1e5.0", "--1", "1e--1", "+-1", "1e5e5", "1_000", "\xd9\xa1", "1\n", "1e+-5"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // Starts at 7 so that a zero or a partial result written before the refusal would show.
        CPrecise value(7, 64);
        std::string error;
        EXPECT_FALSE(ReadPreciseText(text, 64, &value, &error));
        EXPECT_NE(error.find("decimal number"), std::string::npos) << error;
        EXPECT_EQ(value, CPrecise(7, 64));
    }
}

TEST(DecimalTextTest, RefusesAMagnitudeBeyondTheExponentsAndReadsAZeroOfAnyExponent)
{
    // MPFR's default largest exponent is 2^30 - 1, about 1.07e9, in powers of two. 1e400000000
    // needs about 1.33e9 and so lies beyond it. The longest exponents here do not even fit a
    // 64-bit integer.
    const char* large[] = {"1e400000000", "1e99999999999999999999999999999999", "-5e1000000001"};
    // In the last text the zeros after the point count as well: they take the true decimal
    // exponent below -1000000000, though the written one is above it.
    const char* small[] = {"1e-400000000", "1e-99999999999999999999999999999999",
                           "0.00000000000000000000001e-999999999"};
    for (const char* text : large) {
        CPrecise value(7, 64);
        std::string error;
        EXPECT_FALSE(ReadPreciseText(text, 64, &value, &error)) << text;
        EXPECT_NE(error.find("too large"), std::string::npos) << error;
        EXPECT_EQ(value, CPrecise(7, 64));
    }
    for (const char* text : small) {
        CPrecise value(7, 64);
        std::string error;
        EXPECT_FALSE(ReadPreciseText(text, 64, &value, &error)) << text;
        EXPECT_NE(error.find("too small"), std::string::npos) << error;
        EXPECT_EQ(value, CPrecise(7, 64));
    }
    // With no digit but 0 the exponent has no effect, so even one too long for a 64-bit integer is
    // no reason to refuse, and the minus sign is kept.
    EXPECT_EQ(Read("0e99999999999999999999999", 64), CPrecise(0, 64));
    EXPECT_TRUE(mpfr_signbit(Read("-0.000e-99999999999999999999", 64).Get()));
}

// The shortest text of a double's precision has as many digits as the
// double's shortest text (std::to_chars), the same ones, and reads back.
// (Below the doubles' normal range a double has fewer bits than 53, and
// its text fewer digits than MPFR's 53 bits need.)
TEST(DecimalTextTest, ShortestAtFiftyThreeBitsHasTheDoublesDigits)
{
    // A fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 random(1000);
    std::vector<double> values = {0.1, 1.0 / 3.0, 2.0, 1e-300, 2.2250738585072014e-308, 1.7976931348623157e308, 123456.75, -0.0494700290631041};
    // The shift leaves 53 bits, which a double holds exactly, and the scale of 2^-250 to 2^149
    // keeps the results well inside the normal range.
    for (int i = 0; i < 2000; ++i)
        values.push_back(std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 400) - 250));
    for (double d : values) {
        char buffer[64];
        // Without a precision argument to_chars writes the shortest text that reads back. It adds
        // no terminating null, so the string is built from the two pointers.
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::scientific).ptr;
        const std::string expected(buffer, end);
        const std::string text = PreciseShortestText(CPrecise(d, 53));
        // Only digits are compared, since the layouts differ: 0.1 is "1e-01" from to_chars and
        // "0.1" here, and both reduce to "1".
        EXPECT_EQ(SignificantDigits(text), SignificantDigits(expected)) << text << " vs " << expected;
        EXPECT_EQ(Read(text, 53), CPrecise(d, 53)) << text;
    }
}

// At any precision the shortest text reads back, and one digit fewer,
// rounded, does not.
TEST(DecimalTextTest, ShortestReadsBackAndNoShorterTextDoes)
{
    std::mt19937_64 random(7);
    for (mpfr_prec_t bits : {2, 24, 64, 113, 400, 1500, 3400}) {
        for (int i = 0; i < 40; ++i) {
            CPrecise value(0, bits);
            // The | 1 keeps the value from being zero.
            mpfr_set_ui_2exp(value.Get(), random() | 1, static_cast<mpfr_exp_t>(random() % 4000) - 3500, MPFR_RNDN);
            // The start value fills one machine word at most, which would leave a wide number's
            // low bits zero. Each round shifts up by 60 bits and adds a random 60-bit number; 400
            // bits take 6 rounds, 2 and 24 bits none.
            for (int more = 0; more < bits / 60; ++more) {
                mpfr_mul_2si(value.Get(), value.Get(), 60, MPFR_RNDN);
                mpfr_add_ui(value.Get(), value.Get(), random() >> 4, MPFR_RNDN);
            }
            if (random() % 2)
                value = -value;
            const std::string text = PreciseShortestText(value);
            SCOPED_TRACE(text.substr(0, 80));
            EXPECT_EQ(Read(text, bits), value);
            const std::size_t digits = SignificantDigits(text).size();
            // A single digit cannot be shortened, and a count of 0 would make mpfr_get_str choose
            // enough digits to read back.
            if (digits > 1) {
                mpfr_exp_t exponent = 0;
                char* shorter = mpfr_get_str(nullptr, &exponent, 10, digits - 1, value.Get(), MPFR_RNDN);
                // mpfr_get_str returns bare digits with the point implied before the first, so
                // taking them as a whole number lowers the exponent by their count. For 136, two
                // digits give "14" with exponent 3, hence "14@1", which is 140. "@" is MPFR's
                // exponent mark.
                const std::string form = std::string(shorter) + "@" + std::to_string(exponent - static_cast<long>(digits - 1));
                // MPFR allocated the string because it was passed a null buffer, so MPFR's own
                // function has to free it, after the copy into form.
                mpfr_free_str(shorter);
                EXPECT_NE(Oracle(form, bits), value);
            }
        }
    }
}

TEST(DecimalTextTest, ShortestTextsOfKnownValues)
{
    struct Case {
        const char* text;
        mpfr_prec_t bits;
        const char* shortest;
    };
    // These pin where the layout changes: 0.00001 stays plain but 0.000001 becomes 1e-6, and 21
    // whole digits stay plain while 22 take an exponent. At 4 bits 0.1 is stored as 0.1015625, yet
    // "0.1" is enough to read it back.
    const Case cases[] = {
        {"0", 64, "0"},
        {"-0", 64, "-0"},
        {"1", 3400, "1"},
        {"1e-1000", 3400, "1e-1000"},
        {"-2.5e300", 1500, "-2.5e300"},
        {"0.00001", 200, "0.00001"},
        {"0.000001", 200, "1e-6"},
        {"123456789012345678901", 200, "123456789012345678901"},
        {"1234567890123456789012", 200, "1.234567890123456789012e21"},
        {"0.1", 4, "0.1"},
        {BENCH_X, 600, "-0.049470029063104093751692226727353630118745712488224879318104940232642194772686903427991549974759419"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreciseShortestText(Read(c.text, c.bits)), c.shortest) << c.text;
    const CPrecise zero(0, 64);
    // These texts are for showing only: ReadPreciseText refuses "nan" and "inf".
    EXPECT_EQ(PreciseShortestText(zero / zero), "nan");
    EXPECT_EQ(PreciseShortestText(CPrecise(1, 64) / zero), "inf");
    EXPECT_EQ(PreciseShortestText(CPrecise(-1, 64) / zero), "-inf");
}

// The coordinates of every pixel of a row a spacing apart have texts that
// differ and read back within half of the place they end at, one below the
// spacing's first digit.
TEST(DecimalTextTest, TextsForASpacingTellNeighbouringPixelsApart)
{
    struct Case {
        const char* centre;
        const char* spacing;
        mpfr_prec_t bits;
    };
    // The bits must hold centre and spacing together: 1 with a spacing of 1e-1003 takes about 3332
    // bits, hence 3400.
    const Case cases[] = {
        {BENCH_X, "3.1e-53", 300},
        {"0", "1e-1003", 3400},
        {"1", "1e-1003", 3400},
        {"-0.75", "0.00390625", 64},
        {"1e25", "0.9", 200},
        {"-7e-20", "1e-22", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.centre + std::string(" ") + c.spacing);
        const CPrecise spacing = Read(c.spacing, c.bits);
        // Starts 20 spacings before the centre, so the 41 values run evenly to both sides of it.
        const CPrecise first = Read(c.centre, c.bits) - 20 * spacing;
        std::string previous;
        for (int k = 0; k <= 40; ++k) {
            const CPrecise value = first + k * spacing;
            const std::string text = PreciseTextForSpacing(value, spacing);
            EXPECT_NE(text, previous) << k;
            previous = text;
            const CPrecise back = Read(text, c.bits);
            // The last place is at most a tenth of the spacing, so half of it is at most spacing /
            // 20. The slight excess over 0.5 leaves room for binary rounding.
            EXPECT_LE(abs(back - value), spacing / 10 * 0.5000001) << text;
        }
    }
    // Trailing zeros stay, so that neighbours have texts of one length.
    EXPECT_EQ(PreciseTextForSpacing(Read("0.5", 64), Read("0.001", 64)), "0.5000");
    // A spacing of 0.02 has its first digit in the hundredths, so the text ends at the
    // thousandths.
    EXPECT_EQ(PreciseTextForSpacing(Read("-2", 64), Read("0.02", 64)), "-2.000");
    EXPECT_EQ(PreciseTextForSpacing(Read("3e-1002", 3400), Read("1e-1003", 3400)), "3.00e-1002");
    EXPECT_EQ(PreciseTextForSpacing(Read("1e-30", 200), Read("0.001", 64)), "0");
    EXPECT_EQ(PreciseTextForSpacing(Read("0.00006", 200), Read("0.001", 64)), "0.0001");
    // A negative value that rounds to zero loses its minus sign.
    EXPECT_EQ(PreciseTextForSpacing(Read("-0.00004", 200), Read("0.001", 64)), "0");
    // The place may lie left of the point: for 2000 it is the hundreds, and zeros fill the rest.
    EXPECT_EQ(PreciseTextForSpacing(Read("1234567", 200), Read("2000", 64)), "1234600");
    // Rounding at the fourth decimal carries into a new leading digit, and the four decimals stay.
    EXPECT_EQ(PreciseTextForSpacing(Read("9.99996", 64), Read("0.001", 64)), "10.0000");
}

TEST(DecimalTextTest, APreciseViewTakesItsTextsOrItsDoublesAtTheDepthsPrecision)
{
    const GridHalves grid{32, 18};
    PreciseViewport view;
    std::string error;
    // The doubles differ from the texts, so a coordinate taken from the wrong source would show.
    ASSERT_TRUE(ReadPreciseView({BENCH_X, BENCH_Y, "2e-50"}, {1.0, 2.0, 3.0}, grid, &view, &error)) << error;
    const mpfr_prec_t bits = view.x.Bits();
    EXPECT_EQ(view.y.Bits(), bits);
    EXPECT_EQ(view.size.Bits(), bits);
    // The precision chosen while reading must be the one PreciseBitsForView gives for the finished
    // view.
    EXPECT_EQ(bits, PreciseBitsForView(view, grid));
    EXPECT_EQ(view.x, Oracle(BENCH_X, bits));
    EXPECT_EQ(view.y, Oracle(BENCH_Y, bits));
    EXPECT_EQ(view.size, Oracle("2e-50", bits));

    // An empty text falls back to its double. The size alone sets the depth here: 1e-1000 is about
    // 2^-3322, so x needs more than 3322 bits though its own value is short.
    ASSERT_TRUE(ReadPreciseView({"", "", "1e-1000"}, {-0.75, 0.1, 3.0}, grid, &view, &error)) << error;
    EXPECT_EQ(view.x, CPrecise(-0.75, 64));
    EXPECT_EQ(view.y, CPrecise(0.1, 64));
    EXPECT_GT(view.x.Bits(), 3322);
    ASSERT_TRUE(ReadPreciseView({}, {-0.75, 0.1, 3.0}, grid, &view, &error)) << error;
    EXPECT_EQ(view.size, CPrecise(3, 64));

    const PreciseViewport before = view;
    struct Bad {
        ExactView texts;
        const char* says;
    };
    // Coordinate errors begin with the name of the field. The last size is a readable number,
    // unlike 1e-99999999999, but is refused for its depth.
    const Bad bad[] = {
        {{"1.2.3", "", ""}, "x: not a decimal number"},
        {{"", "z", ""}, "y: "},
        {{"", "", "1e-99999999999"}, "size: too small"},
        {{"", "", "0"}, "pictures nothing"},
        {{"", "", "-1e-5"}, "pictures nothing"},
        {{"", "", "1e-2000000"}, "too deep"},
    };
    for (const Bad& b : bad) {
        EXPECT_FALSE(ReadPreciseView(b.texts, {0.0, 0.0, 1.0}, grid, &view, &error));
        EXPECT_NE(error.find(b.says), std::string::npos) << error;
        // A refusal must leave all of the view as it was, even when only one of the three texts is
        // bad.
        EXPECT_TRUE(SameViewport(view, before));
    }
}
