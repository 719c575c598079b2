// The constant's text: any text reads as some value, and the text Format
// writes for a value reads back to a value with that very text, so a
// constant stored and loaded again never changes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "expr/ComplexParser.h"
#include "fuzz/FuzzInput.h"

namespace {

void ExpectStableText(const CComplex& value)
{
    CComplexParser parser;
    const std::string text = parser.Format(value);
    const CComplex back = parser.Parse(text.c_str());
    FUZZ_CHECK(parser.Format(back) == text);
    // The text has its two parts and the imaginary unit last.
    FUZZ_CHECK(!text.empty() && text.back() == 'i');
    FUZZ_CHECK(text.find("+ -") == std::string::npos);
}

// Values whose text a constant can hold: the reader takes whole numbers in
// an int and six decimals.
bool Storable(double x)
{
    return std::isfinite(x) && std::fabs(x) < 1e9;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    CFuzzInput in(data, size);
    const double re = in.RawDouble();
    const double im = in.RawDouble();
    if (Storable(re) && Storable(im))
        ExpectStableText(CComplex(re, im));

    // The same bytes as a text the user typed.
    const std::string typed(reinterpret_cast<const char*>(data), size);
    CComplexParser parser;
    const CComplex value = parser.Parse(typed.substr(0, typed.find('\0')).c_str());
    FUZZ_CHECK(parser.m_Pos >= 0);
    if (Storable(value.re) && Storable(value.im))
        ExpectStableText(value);
    return 0;
}
