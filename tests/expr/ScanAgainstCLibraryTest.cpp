// The number scanners against the C library they imitate: glibc's sscanf
// with "%lf" and "%x" in the C locale. Run on glibc only; elsewhere the C
// library reads differently, and the scanners keep glibc's reading there.
#include <cstdio>  // defines __GLIBC__ where it applies

#if defined(__GLIBC__)

#include <bit>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <locale.h>

#include <gtest/gtest.h>

#include "expr/NumberText.h"

namespace {

// The C locale for this thread only, so the reference reads a point as the
// decimal separator whatever the process locale is.
class ThreadCLocale {
public:
    ThreadCLocale()
        : m_Locale(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr)))
        , m_Old(uselocale(m_Locale))
    {
    }
    ~ThreadCLocale()
    {
        uselocale(m_Old);
        freelocale(m_Locale);
    }
    ThreadCLocale(const ThreadCLocale&) = delete;
    ThreadCLocale& operator=(const ThreadCLocale&) = delete;

private:
    locale_t m_Locale;
    locale_t m_Old;
};

std::string Shown(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char ch : text) {
        if (ch >= 0x20 && ch < 0x7f && ch != '"' && ch != '\\') {
            out += static_cast<char>(ch);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", ch);
            out += buf;
        }
    }
    return out + "\"";
}

void ExpectDoubleAgrees(const std::string& text)
{
    const double kUntouched = 4242.0;
    double reference = kUntouched;
    const bool referenceOk = std::sscanf(text.c_str(), "%lf", &reference) == 1;
    double mine = kUntouched;
    const bool mineOk = ScanDouble(text.c_str(), &mine);
    ASSERT_EQ(mineOk, referenceOk) << Shown(text);
    // Bit patterns, so that NaN signs and the sign of zero count too.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(mine), std::bit_cast<std::uint64_t>(reference))
        << Shown(text) << " mine " << mine << " C library " << reference;
}

void ExpectHexAgrees(const std::string& text)
{
    const unsigned kUntouched = 0x4242u;
    unsigned reference = kUntouched;
    const bool referenceOk = std::sscanf(text.c_str(), "%x", &reference) == 1;
    unsigned mine = kUntouched;
    const bool mineOk = ScanHex(text.c_str(), &mine);
    ASSERT_EQ(mineOk, referenceOk) << Shown(text);
    EXPECT_EQ(mine, reference) << Shown(text);
}

// Texts at the edges of what the C library's reading accepts.
const char* const TRICKY[] = {
    "", " ", "\t\n\v\f\r", "+", "-", "+-1", "-+1", "- 1", "1", "-1", "+1", " \t 12", "\xa0" "1",
    "0", "-0", "00", "007", "0x", "0X", "-0x", "+0X", "0xg", "0x ", "0x+", "0x-1", "0x.", "0x.p1",
    "0xp", "0xp3", "-0xp", "0x1", "0x1p", "0x1p+", "0x1p-2", "0X1P3", "0x1.8p1", "0x.8", "0x1e",
    "0x1pa", "0xffffffffffffffffffffffff", "0x1p-1080", "0x1p1024", "0xg1", "0x0x1",
    ".", "-.", "+.", ".5", "5.", "-.5e1", ".e5", "1.5.3", "1..", "1e", "1e+", "1e-", "1E5",
    "1e5e", "1ee", "1e5+3", "1e+5", "1e-5", "0e", "0e5", "1e400", "-1e400", "1e-400", "4.9e-324",
    "2.4703282292062328e-324", "1,5", "1x", "1p5", "123456789012345678901234567890",
    "0.1000000000000000055511151231257827021181583404541015625",
    "i", "in", "inf", "-inf", "+INF", "infx", "infi", "infin", "infini", "infinit", "infinity",
    "INFINITY", "InFiNiTyx", "infinityy", "infinit y", "inff",
    "n", "na", "nan", "-nan", "NaN", "NAN(", "nan()", "nan(123)", "nan(abc)", "-nan(0x7)", "nanx",
    "nab", "abc", "e5", "p3", "x1",
};

TEST(ScanAgainstCLibraryTest, ScanDoubleAgreesOnTheEdges)
{
    ThreadCLocale locale;
    for (const char* text : TRICKY)
        ExpectDoubleAgrees(text);
}

TEST(ScanAgainstCLibraryTest, ScanHexAgreesOnTheEdges)
{
    ThreadCLocale locale;
    const char* const hex[] = {
        "-10000000000000000", "+10000000000000000", "10000000000000000", "ffffffffffffffff",
        "-ffffffffffffffff", "-fffffffffffffffff", "-8000000000000000", "8000000000000000",
        "-100000000", "100000000", "-ffffffff", "-80000000", "0000000000000000000000000001",
        "-0x10000000000000000", "0x0x1", "0x-1", "-0", "-0x", "+0xg", "0xx1",
    };
    for (const char* text : TRICKY)
        ExpectHexAgrees(text);
    for (const char* text : hex)
        ExpectHexAgrees(text);
}

// Random texts over the characters that matter to either reading, short
// enough that every interesting neighbour of a form turns up.
std::vector<std::string> RandomTexts(std::uint64_t seed, const std::string& alphabet, int count)
{
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int> length(0, 12);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        std::string text;
        for (int n = length(rng); n > 0; --n)
            text += alphabet[pick(rng)];
        texts.push_back(text);
    }
    return texts;
}

TEST(ScanAgainstCLibraryTest, ScanDoubleAgreesOnRandomTexts)
{
    ThreadCLocale locale;
    // Weighted towards the characters that start or continue a number.
    const std::string alphabet = "0000111999..++--eEeExXxXpPpPaAfFbinfINFtyTYnN  \t,()g\xa0";
    for (const std::string& text : RandomTexts(20240601, alphabet, 200000)) {
        ExpectDoubleAgrees(text);
        if (HasFatalFailure())
            return;
    }
}

// Well-formed numbers of every size, in the forms printf writes them.
TEST(ScanAgainstCLibraryTest, ScanDoubleAgreesOnPrintedNumbers)
{
    ThreadCLocale locale;
    std::mt19937_64 rng(20240604);
    const char* const formats[] = {"%.17g", "%a", "%f", "%.3e", "%+.25g"};
    for (int k = 0; k < 20000; ++k) {
        const double value = std::bit_cast<double>(rng());
        char text[512];
        std::snprintf(text, sizeof text, formats[k % std::size(formats)], value);
        ExpectDoubleAgrees(text);
        if (HasFatalFailure())
            return;
    }
}

TEST(ScanAgainstCLibraryTest, ScanHexAgreesOnRandomTexts)
{
    ThreadCLocale locale;
    const std::string alphabet = "0000fFfF1199aAxXxX++--  \tgG.";
    for (const std::string& text : RandomTexts(20240602, alphabet, 100000)) {
        ExpectHexAgrees(text);
        if (HasFatalFailure())
            return;
    }
    // Long digit runs around the 64-bit limit, with either sign.
    std::mt19937_64 rng(20240603);
    std::uniform_int_distribution<int> digit(0, 15);
    std::uniform_int_distribution<int> length(14, 20);
    for (int k = 0; k < 20000; ++k) {
        std::string text = k % 3 == 0 ? "-" : (k % 3 == 1 ? "+" : "");
        for (int n = length(rng); n > 0; --n)
            text += "0123456789abcdef"[digit(rng)];
        ExpectHexAgrees(text);
        if (HasFatalFailure())
            return;
    }
}

} // namespace

#endif
