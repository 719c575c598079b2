/*
 * Checks how numbers are written as text and read back: fixed-point and hexadecimal writing, two
 * lenient scanners that stop at the first character they cannot use, and a strict reader that
 * takes the whole text or nothing. The fixed form of finite values is compared with printf, which
 * is only a valid reference in the C locale; the readers are checked against tables of literal
 * answers. Each reader table presets the output to a number that its rows do not expect, so a
 * failed read must also leave the output alone.
 */
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "expr/ComplexParser.h"
#include "expr/NumberText.h"
#include "tests/support/CommaLocale.h"

namespace {

std::string CFormat(const char* format, double value)
{
    // The longest text tested fits: -1e308 under "%lf" takes a sign, 309 digits, a point and 6
    // decimals, 317 characters.
    char buf[512];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

TEST(NumberTextTest, FixedFormMatchesTheCLibraryInTheCLocale)
{
    // printf takes its decimal separator from LC_NUMERIC, so under another locale the comparisons
    // below could fail although FormatFixed is right.
    ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> small(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    // 0.0078125 and 0.0234375 are exact in binary and lie halfway between two six-decimal texts.
    // Rounding half to even, as glibc does, gives 0.007812 for the first and 0.023438 for the
    // second, so plain half-up rounding would be caught.
    std::vector<double> values = {0.0, -0.0, 0.5, 2.0, -0.75, 0.0078125, 0.0234375, 1e-7, 5e-7,
        123456789.123456789, 1e300, -1e308, std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::max()};
    // The scale runs from 1e-30 to 1e30, so some values round to a zero that keeps its sign and
    // others have more integer digits than a double holds precisely.
    for (int k = 0; k < 5000; ++k)
        values.push_back(small(rng) * std::pow(10.0, exponent(rng)));
    for (double v : values) {
        SCOPED_TRACE(v);
        EXPECT_EQ(FormatFixed(v, 6, 0), CFormat("%lf", v));
        // With six decimals a finite value takes at least 8 characters, as "0.000000" does, so the
        // width of 4 must add nothing.
        EXPECT_EQ(FormatFixed(v, 6, 4), CFormat("%4.6lf", v));
    }
}

// Not-a-number and the infinities have the program's own forms, the same
// on every system; glibc writes them so, other C libraries do not (one
// writes every NaN as "nan", another "-nan(ind)"), so the comparison with
// the C library stands where glibc is the C library.
TEST(NumberTextTest, NonFiniteFormsAreTheProgramsOwn)
{
    constexpr double INF = std::numeric_limits<double>::infinity();
    constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
    // Negating the NaN flips its sign bit, which the text must show. The width is a minimum: it
    // pads on the left and never cuts, so "inf" stays whole at width 2.
    const struct {
        double value;
        int width;
        const char* text;
    } forms[] = {
        {NOT_A_NUMBER, 0, "nan"}, {-NOT_A_NUMBER, 0, "-nan"}, {INF, 0, "inf"}, {-INF, 0, "-inf"},
        {NOT_A_NUMBER, 4, " nan"}, {-NOT_A_NUMBER, 4, "-nan"}, {INF, 4, " inf"}, {-INF, 4, "-inf"},
        {NOT_A_NUMBER, 6, "   nan"}, {-INF, 6, "  -inf"}, {INF, 2, "inf"},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.text);
        EXPECT_EQ(FormatFixed(form.value, 6, form.width), form.text);
#if defined(__GLIBC__)
        char buf[32];
        std::snprintf(buf, sizeof buf, "%*.6lf", form.width, form.value);
        EXPECT_EQ(FormatFixed(form.value, 6, form.width), buf);
#endif
    }
    // The constant's text writes them the same way.
    EXPECT_EQ(CComplexParser().Format(CComplex(-NOT_A_NUMBER, INF)), "-nan +  infi");
}

TEST(NumberTextTest, TextFormsIgnoreACommaLocale)
{
    CCommaLocale locale;
    ASSERT_TRUE(locale.Ok()) << "no German locale: on Debian the setup installs locales-all";
    // The C library itself now writes a comma: this is what the forms must not follow.
    ASSERT_EQ(CFormat("%lf", 0.5), "0,500000");

    // Both directions run under the comma locale. The reader must turn "0.300000" into the very
    // double that the literal 0.3 gives, hence the exact comparison.
    CComplexParser parser;
    EXPECT_EQ(parser.Format(CComplex(0.5, 0.3)), "0.500000 + 0.300000i");
    const CComplex back = parser.Parse("0.500000 + 0.300000i");
    EXPECT_EQ(back.re, 0.5);
    EXPECT_EQ(back.im, 0.3);

    EXPECT_EQ(FormatFixed(-0.75), "-0.750000");
    double d = 0.0;
    ASSERT_TRUE(ScanDouble("1.5abc", &d));
    EXPECT_EQ(d, 1.5);
    unsigned x = 0;
    ASSERT_TRUE(ScanHex("1f0000", &x));
    EXPECT_EQ(x, 0x1F0000u);
}

// In a row with ok false the value field is not used: the test then expects the output to keep its
// 42.
struct ScanDoubleRow {
    const char* text;
    bool ok;
    double value;
};

TEST(NumberTextTest, ScanDoubleFollowsPercentLf)
{
    // The exponent after p is a power of two applied to the hexadecimal digits: "-0X.8P+1" is
    // -(8/16) * 2 = -1. In the two long rows the exponents -300 and 300 are within a double's
    // range by themselves, and only together with the digits does the value pass the limit. So the
    // range must be judged on the whole number.
    static const ScanDoubleRow rows[] = {
        {"2.000000", true, 2.0},
        {"-0.750000", true, -0.75},
        {"  +3.25", true, 3.25},
        {"1.5abc", true, 1.5},
        {"1e3", true, 1000.0},
        {"0x10", true, 16.0},
        {".5", true, 0.5},
        {"abc", false, 0.0},
        {"", false, 0.0},
        {"-", false, 0.0},
        {"1,5", true, 1.0},
        // Hexadecimal floats and numbers beyond the doubles read alike on
        // every system: the C library's own reader is not asked.
        {"0x1p-2", true, 0.25},
        {"-0X.8P+1", true, -1.0},
        {"0x1.8", true, 1.5},
        {"0x.", true, 0.0},
        {"1e400", true, std::numeric_limits<double>::infinity()},
        {"-0x1p2000", true, -std::numeric_limits<double>::infinity()},
        {"1e-400", true, 0.0},
        {"0x1p-1080", true, 0.0},
        {"0.000000000000000000000000000000000000000000000000001e-300", true, 0.0},
        {"100000000000000000000000000000000000000000000000000e300", true,
         std::numeric_limits<double>::infinity()},
        {"4.9406564584124654e-324", true, std::numeric_limits<double>::denorm_min()},
        {"-Infinity", true, -std::numeric_limits<double>::infinity()},
    };
    for (const ScanDoubleRow& row : rows) {
        SCOPED_TRACE(row.text);
        double value = 42.0;
        EXPECT_EQ(ScanDouble(row.text, &value), row.ok);
        EXPECT_EQ(value, row.ok ? row.value : 42.0);
    }
    double value = 42.0;
    // A null text counts as a failed read, not as a precondition of the caller.
    EXPECT_FALSE(ScanDouble(nullptr, &value));
    EXPECT_EQ(value, 42.0);
}

struct ScanHexRow {
    const char* text;
    bool ok;
    unsigned value;
};

TEST(NumberTextTest, ScanHexFollowsPercentX)
{
    // A minus sign wraps modulo 2^32, so "-1" gives 0xFFFFFFFF. Nine digits keep the low 32 bits:
    // 0x123456789 becomes 0x23456789. A bare "0x" succeeds with 0, while a text without any
    // leading digit fails.
    static const ScanHexRow rows[] = {
        {"ff", true, 255u},
        {"0x00ff00", true, 65280u},
        {"  0X1F0000", true, 0x1F0000u},
        {"1f0000zz", true, 0x1F0000u},
        {"-1", true, 0xFFFFFFFFu},
        {"+a", true, 10u},
        {"123456789", true, 0x23456789u},
        {"ffffffffffffffffffff", true, 0xFFFFFFFFu},
        {"0x", true, 0u},
        {"xyz", false, 0u},
        {"", false, 0u},
        {"g1", false, 0u},
    };
    for (const ScanHexRow& row : rows) {
        SCOPED_TRACE(row.text);
        unsigned value = 7u;
        EXPECT_EQ(ScanHex(row.text, &value), row.ok);
        EXPECT_EQ(value, row.ok ? row.value : 7u);
    }
}

TEST(NumberTextTest, FormatHexIsLowerCaseWithoutPrefix)
{
    EXPECT_EQ(FormatHex(0x1F0000u), "1f0000");
    // Zero has no significant digit but must still give one character, not an empty text.
    EXPECT_EQ(FormatHex(0u), "0");
    EXPECT_EQ(FormatHex(0xFFFFFFFFu), "ffffffff");
}

} // namespace

TEST(ReadStrictNumber, TakesOneWholeNumberOfTheDialogAndCommandLineForms)
{
    // Space is allowed around the number but not inside it. In "0x1e" the e is a hexadecimal
    // digit, 16 + 14 = 30, whereas in "1e" it opens an exponent without digits and the text is
    // refused. The p exponent belongs to hexadecimal only, so "1p3" fails. "1e-320" is below the
    // normal doubles and must still be accepted.
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5},
        {"  -0.75 ", true, -0.75},
        {"\t2\n", true, 2.0},
        {"+2", true, 2.0},
        {".5", true, 0.5},
        {"5.", true, 5.0},
        {"-2e-3", true, -0.002},
        {"1E300", true, 1e300},
        {"1e+2", true, 100.0},
        {"0x1p-2", true, 0.25},
        {"0X.8", true, 0.5},
        {"-0x10", true, -16.0},
        {"0x1P4", true, 16.0},
        {"0.1", true, 0.1},
        {"1e-320", true, 1e-320},
        {"1.5abc", false, 0.0},
        {"abc", false, 0.0},
        {"", false, 0.0},
        {"   ", false, 0.0},
        {"1,5", false, 0.0},
        {"1.5.2", false, 0.0},
        {"e5", false, 0.0},
        {".", false, 0.0},
        {"- 1", false, 0.0},
        {"+-1", false, 0.0},
        {"--1", false, 0.0},
        {"1e", false, 0.0},
        {"1e+", false, 0.0},
        {"0x", false, 0.0},
        {"0x.", false, 0.0},
        {"0xg", false, 0.0},
        {"0x1p", false, 0.0},
        {"0x1e", true, 30.0},
        {"1 000", false, 0.0},
        {"nan(1)", false, 0.0},
        {"infx", false, 0.0},
        {"infin", false, 0.0},
        {"1p3", false, 0.0},
    };
    for (const auto& c : cases) {
        double value = -123.0;
        EXPECT_EQ(ReadStrictNumber(c.text, &value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : -123.0) << c.text;
    }
    // The words are read in either case. NaN is unequal to itself, so it could not stand in the
    // table above, which compares with EXPECT_EQ.
    double value = 0.0;
    ASSERT_TRUE(ReadStrictNumber("-Infinity", &value));
    EXPECT_TRUE(std::isinf(value) && value < 0);
    ASSERT_TRUE(ReadStrictNumber("INF", &value));
    EXPECT_TRUE(std::isinf(value) && value > 0);
    ASSERT_TRUE(ReadStrictNumber(" NaN ", &value));
    EXPECT_TRUE(std::isnan(value));
}
