// The arbitrary-precision reading of decimal texts on any bytes, at any
// precision: it takes exactly the decimal texts (fractal/ExactView.h) whose
// value MPFR's exponents hold, its value is MPFR's own reading of the text
// in the C locale, the shortest text reads back as the same value, and the
// text for a spacing reads back within half of its last place.
#include <cstddef>
#include <cstdint>
#include <string>

#include <locale.h>

#include "deep/DecimalText.h"
#include "fractal/ExactView.h"
#include "fuzz/FuzzInput.h"

namespace {

void UseCLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    static const bool used = uselocale(c) != static_cast<locale_t>(nullptr);
    (void)used;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    UseCLocale();
    CFuzzInput in(data, size);
    const mpfr_prec_t bits = in.Range(2, 4000);
    const int spacingShift = in.Range(0, 4000);
    const std::string text = in.Rest();
    if (text.size() > 4096)
        return 0;

    CPrecise value(7, 64);
    std::string error;
    const bool read = ReadPreciseText(text, bits, &value, &error);
    FUZZ_CHECK(!read || IsDecimalText(text));
    // A decimal text is refused only for its magnitude.
    FUZZ_CHECK(read || !IsDecimalText(text) || error.find("too ") == 0);
    if (!read) {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(value == CPrecise(7, 64));
        return 0;
    }
    FUZZ_CHECK(value.Bits() == bits);

    CPrecise oracle(0, bits);
    const std::string plain = text[0] == '+' ? text.substr(1) : text;
    FUZZ_CHECK(mpfr_set_str(oracle.Get(), plain.c_str(), 10, MPFR_RNDN) == 0);
    FUZZ_CHECK(oracle == value);

    CPrecise back(0, bits);
    FUZZ_CHECK(ReadPreciseText(PreciseShortestText(value), bits, &back, &error));
    FUZZ_CHECK(back == value);

    if (mpfr_regular_p(value.Get())) {
        CPrecise spacing = abs(value);
        mpfr_mul_2si(spacing.Get(), spacing.Get(), -spacingShift, MPFR_RNDN);
        if (mpfr_regular_p(spacing.Get())) {
            const std::string spaced = PreciseTextForSpacing(value, spacing);
            CPrecise near(0, bits + 64);
            FUZZ_CHECK(ReadPreciseText(spaced, bits + 64, &near, &error));
            // Within half a place below the spacing's first digit, which
            // is at most a twentieth of the spacing; a little more for the
            // value's own rounding at the spacing's first place.
            FUZZ_CHECK(abs(near - value) <= spacing / 19);
        }
    }
    return 0;
}
