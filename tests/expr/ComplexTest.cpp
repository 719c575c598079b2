/*
 * Checks how complex numbers are read from text, written to text and calculated with. Most tests
 * walk a table of rows and use SCOPED_TRACE to name the row that fails. Reading and writing are
 * first tested apart and then chained, since a constant passes through its text whenever it is
 * stored and loaded again. The arithmetic tests fix the results for zero divisors, NaN and
 * overflow, where plain floating-point rules would leave several answers open.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expr/ComplexParser.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct ParseRow {
    const char* text;
    double re;
    double im;
    bool bNumber;  // the reading found a number
};

TEST(ComplexParserTest, ReadsTheConstantForms)
{
    // The rows fix the reader's rules for incomplete texts. A number that ends the text is the
    // real part, but one followed by something that starts no second term lands in the imaginary
    // part: "0.5 " reads as 0 + 0.5i. A second number without i or j is dropped, and an i without
    // digits counts as 1, so "0.5i" is 0.5 + 1i. A number must start with a digit, which is why
    // ".5" finds none.
    static const ParseRow rows[] = {
        {"0.5", 0.5, 0.0, true},
        {"-0.5", -0.5, 0.0, true},
        {"0.5 + 0.3i", 0.5, 0.3, true},
        {"0.5 - 0.3i", 0.5, -0.3, true},
        {"0.500000 -0.300000i", 0.5, -0.3, true},
        {"-0.5 - 0.3i", -0.5, -0.3, true},
        {" 0.5+0.3i", 0.5, 0.3, true},
        {"0.5 + 0.3 i", 0.5, 0.3, true},
        {"12 + 3j", 12.0, 3.0, true},
        {"12 + 3J", 12.0, 3.0, true},
        {"0.5 + i", 0.5, 1.0, true},
        {"0.5 - i", 0.5, -1.0, true},
        {"0.5i", 0.5, 1.0, true},
        {"0.5 ", 0.0, 0.5, true},
        {"0.5 +", 0.0, 0.5, true},
        {"0.5 -", 0.0, 0.5, true},
        {"0.5 + 0.3", 0.5, 0.0, true},
        {"12 + 3k", 12.0, 0.0, true},
        {"1.5x", 0.0, 1.5, true},
        {"1.2.3", 0.0, 1.2, true},
        {"3 4", 3.0, 0.0, true},
        {"1.", 1.0, 0.0, true},
        {"", 0.0, 0.0, false},
        {"i", 0.0, 0.0, false},
        {".5", 0.0, 0.0, false},
        {"abc", 0.0, 0.0, false},
        {"+", 0.0, 0.0, false},
        {"- abc", 0.0, 0.0, false},
        // Zeros that are written are numbers found.
        {"0", 0.0, 0.0, true},
        {"-0", 0.0, 0.0, true},
        {"0 + 0i", 0.0, 0.0, true},
        {"0.000000 + 0.000000i", 0.0, 0.0, true},
        {"0i", 0.0, 1.0, true},
        {"\t-0.7 + 0.27015i", -0.7, 0.27015, true},
        // Nine fraction digits are exact; the integer part holds 31 bits.
        {"0.123456789", 0.123456789, 0.0, true},
        {"2147483647", 2147483647.0, 0.0, true},
    };
    for (const ParseRow& row : rows) {
        SCOPED_TRACE(std::string("text \"") + row.text + "\"");
        CComplexParser parser;
        const CComplex value = parser.Parse(row.text);
        EXPECT_DOUBLE_EQ(value.re, row.re);
        EXPECT_DOUBLE_EQ(value.im, row.im);
        // Starts as the opposite of the expected answer, so a Parse that never sets the flag fails
        // the row.
        bool bNumber = !row.bNumber;
        // The optional flag must not change the value, so the same text is read again by a new
        // parser and compared exactly.
        const CComplex same = CComplexParser().Parse(row.text, &bNumber);
        EXPECT_EQ(bNumber, row.bNumber);
        EXPECT_EQ(same.re, value.re);
        EXPECT_EQ(same.im, value.im);
    }
}

TEST(ComplexParserTest, DigitRunsBeyondThirtyTwoBitsStayDefined)
{
    CComplexParser parser;
    // The integer part stops at 2147483647; fraction digits after the ninth are dropped.
    EXPECT_EQ(parser.Parse("99999999999999999999").re, 2147483647.0);
    EXPECT_DOUBLE_EQ(parser.Parse("0.1234567891234").re, 0.123456789);
    // Dropped digits are not rounded: 0.99999999999999 becomes 0.999999999 and not 1.
    EXPECT_DOUBLE_EQ(parser.Parse("1.5 + 0.99999999999999i").im, 0.999999999);
}

TEST(ComplexParserTest, TextLongerThanTheBufferIsCut)
{
    CComplexParser parser;
    // The number fits in the first 253 characters; the rest is never read.
    std::string text = "0.25 + 0.5i" + std::string(400, 'x');
    CComplex value = parser.Parse(text.c_str());
    EXPECT_EQ(value.re, 0.25);
    EXPECT_EQ(value.im, 0.5);
    // A number that runs across the cut is read up to the cut.
    std::string digits = "1." + std::string(600, '1');
    value = parser.Parse(digits.c_str());
    // The cut leaves a text that ends within the digits, so the number counts as the real part. Of
    // the ones that remain, nine fraction digits are used.
    EXPECT_DOUBLE_EQ(value.re, 1.111111111);
    EXPECT_EQ(value.im, 0.0);
}

TEST(ComplexParserTest, NullTextReadsAsZero)
{
    CComplexParser parser;
    const CComplex value = parser.Parse(nullptr);
    EXPECT_EQ(value.re, 0.0);
    EXPECT_EQ(value.im, 0.0);
}

struct FormatRow {
    double re;
    double im;
    const char* text;
};

TEST(ComplexParserTest, WritesTheFixedForm)
{
    // A negative imaginary part brings its own sign, so no plus is written and no blank follows
    // the minus. The sign is decided after rounding to six decimals: -0.0000004 is written as "+
    // 0.000000i", -0.0000006 as "-0.000001i". A real part of negative zero does keep its minus.
    static const FormatRow rows[] = {
        {0.5, 0.3, "0.500000 + 0.300000i"},
        {0.5, -0.3, "0.500000 -0.300000i"},
        {-0.5, -0.3, "-0.500000 -0.300000i"},
        {0.0, 0.0, "0.000000 + 0.000000i"},
        {0.5, -0.0, "0.500000 + 0.000000i"},
        {0.3, -0.0, "0.300000 + 0.000000i"},
        {-0.0, -0.0, "-0.000000 + 0.000000i"},
        {0.5, -0.0000004, "0.500000 + 0.000000i"},
        {0.5, -0.0000006, "0.500000 -0.000001i"},
        {-0.7, 0.27015, "-0.700000 + 0.270150i"},
        {1234.5, 0.0000004, "1234.500000 + 0.000000i"},
        {kInf, kNaN, " inf  nani"},
    };
    CComplexParser parser;
    for (const FormatRow& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(parser.Format(CComplex(row.re, row.im)), row.text);
    }
}

TEST(ComplexParserTest, WrittenTextReadsBack)
{
    CComplexParser parser;
    const CComplex values[] = {{0.5, 0.3}, {0.5, -0.3}, {-12.25, 3.0}, {0.0, 0.0}, {-0.7, 0.27015}};
    for (const CComplex& v : values) {
        const std::string text = parser.Format(v);
        SCOPED_TRACE(text);
        const CComplex back = parser.Parse(text.c_str());
        // Six decimals are written, so a value can come back changed by up to half of the last
        // one; 1e-6 leaves room for that.
        EXPECT_NEAR(back.re, v.re, 1e-6);
        EXPECT_NEAR(back.im, v.im, 1e-6);
    }
}

// A constant whose imaginary part is zero of either sign, or rounds to zero
// in six decimals, must keep its value through its text, and the text must
// stay the same over any number of rounds (restarts, repeated OKs).
TEST(ComplexParserTest, ZeroImaginaryPartSurvivesRoundTrips)
{
    CComplexParser parser;
    std::vector<CComplex> values = {{0.5, -0.0}, {-0.0, -0.0}, {0.3, -0.0000004}, {0.3, 0.0000004}};
    // Typed texts are added because reading a minus before a zero may give a negative zero, which
    // then has to be written and read like the others.
    for (const char* typed : {"0.3 - 0i", "0.3 + 0i", "-0.3 -0.000000i", "0.3 - 0.0000001i"})
        values.push_back(parser.Parse(typed));
    for (const CComplex& v : values) {
        // For example, 0.3 with an imaginary part of -0.0000004 gives "0.300000 + 0.000000i". That
        // reads back with a zero imaginary part and must give the same text in each further round.
        std::string text = parser.Format(v);
        SCOPED_TRACE(text);
        CComplex back = parser.Parse(text.c_str());
        EXPECT_NEAR(back.re, v.re, 1e-6);
        EXPECT_NEAR(back.im, v.im, 1e-6);
        for (int round = 0; round < 3; ++round) {
            const std::string again = parser.Format(back);
            EXPECT_EQ(again, text) << "round " << round;
            back = parser.Parse(again.c_str());
            EXPECT_NEAR(back.re, v.re, 1e-6);
            EXPECT_NEAR(back.im, v.im, 1e-6);
            text = again;
        }
    }
}

struct ArithmeticRow {
    const char* name;
    CComplex result;
    double re;
    double im;
};

TEST(ComplexTest, Arithmetic)
{
    const CComplex a(1, 2);
    const CComplex b(3, 4);
    // The product is (1*3 - 2*4) + (1*4 + 2*3)i = -5 + 10i. The quotient is (11 + 2i) / 25 = 0.44
    // + 0.08i. Dividing by zero, or by a number with a NaN in either part, must give plain zero
    // and not infinity or NaN.
    const ArithmeticRow rows[] = {
        {"sum", a + b, 4.0, 6.0},
        {"difference", a - b, -2.0, -2.0},
        {"product", a * b, -5.0, 10.0},
        {"quotient", a / b, 0.44, 0.08},
        {"by zero", a / CComplex(0, 0), 0.0, 0.0},
        {"by negative zero", a / CComplex(-0.0, 0.0), 0.0, 0.0},
        {"by NaN", a / CComplex(kNaN, 1.0), 0.0, 0.0},
        {"by NaN imaginary", a / CComplex(1.0, kNaN), 0.0, 0.0},
    };
    for (const ArithmeticRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_DOUBLE_EQ(row.result.re, row.re);
        EXPECT_DOUBLE_EQ(row.result.im, row.im);
    }
}

TEST(ComplexTest, OperandsAreUnchangedAndAssignmentFromDoubleClearsImaginary)
{
    const CComplex a(1, 2);
    const CComplex b(3, 4);
    (void)(a * b);
    EXPECT_EQ(a.re, 1.0);
    EXPECT_EQ(b.im, 4.0);
    CComplex c(5, 6);
    // The old imaginary part 6 must not survive the assignment of a real number.
    c = 2.5;
    EXPECT_EQ(c.re, 2.5);
    EXPECT_EQ(c.im, 0.0);
}

TEST(ComplexTest, Modulus)
{
    EXPECT_EQ(CComplex(3, 4).Modulus(), 5.0);
    EXPECT_EQ(CComplex(0, 0).Modulus(), 0.0);
    // No scaling: a square that overflows gives an infinite modulus.
    EXPECT_TRUE(std::isinf(CComplex(1e200, 0).Modulus()));
    // A NaN in one part must show in the modulus and not be turned into a number.
    EXPECT_TRUE(std::isnan(CComplex(kNaN, 0).Modulus()));
}

TEST(ComplexTest, InfinityPropagatesThroughProducts)
{
    const CComplex big(1e300, 1e300);
    // The imaginary part is the sum of two products of 1e600, which overflow to infinity. The real
    // part is the difference of two such products, infinity minus infinity, which is NaN.
    const CComplex sq = big * big;
    EXPECT_TRUE(std::isinf(sq.im));
    // With one part infinite and the other NaN, the result depends on how the modulus is
    // calculated, so both outcomes are allowed; a finite one is not.
    EXPECT_TRUE(std::isinf(sq.Modulus()) || std::isnan(sq.Modulus()));
}

} // namespace
