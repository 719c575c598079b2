#include "deep/DecimalText.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "fractal/ExactView.h"

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A decimal exponent beyond this either way is far outside MPFR's range
// (about 3.3e8), and keeps every sum below within 64 bits.
constexpr std::int64_t EXPONENT_CAP = 4'000'000'000'000'000LL;

// The text split into its sign, its significant digits (no leading or
// trailing zeros; empty for a zero) and the power of ten of the last one.
struct DecimalParts {
    bool negative = false;
    std::string digits;
    std::int64_t exponent = 0;
};

// A text IsDecimalText takes, split.
DecimalParts SplitDecimalText(std::string_view text)
{
    std::size_t i = 0;
    DecimalParts out;
    if (text[i] == '+' || text[i] == '-')
        out.negative = text[i++] == '-';
    std::int64_t fractionDigits = 0;
    bool point = false;
    for (; i < text.size() && (IsDigit(text[i]) || text[i] == '.'); ++i) {
        if (text[i] == '.') {
            point = true;
            continue;
        }
        if (point && fractionDigits < EXPONENT_CAP)
            ++fractionDigits;
        if (text[i] != '0' || !out.digits.empty())
            out.digits.push_back(text[i]);
    }
    std::int64_t exponent = 0;
    if (i < text.size()) {
        ++i;
        const bool negativeExponent = text[i] == '-';
        if (text[i] == '+' || text[i] == '-')
            ++i;
        for (; i < text.size(); ++i)
            exponent = std::min<std::int64_t>(exponent * 10 + (text[i] - '0'), EXPONENT_CAP);
        if (negativeExponent)
            exponent = -exponent;
    }
    // The trailing zeros dropped raise the power of the last digit kept.
    std::int64_t last = exponent - fractionDigits;
    while (!out.digits.empty() && out.digits.back() == '0') {
        out.digits.pop_back();
        ++last;
    }
    out.exponent = last;
    return out;
}

// A value in MPFR's text form, digits "@" exponent, which its reading
// rounds once; written without a point, it needs no locale.
void SetFromDigits(mpfr_ptr value, bool negative, const std::string& digits, std::int64_t exponent)
{
    std::string form;
    form.reserve(digits.size() + 24);
    if (negative)
        form.push_back('-');
    form += digits;
    form += '@';
    form += std::to_string(exponent);
    mpfr_set_str(value, form.c_str(), 10, MPFR_RNDN);
}

// mpfr_get_str's digits and exponent: value = 0.d1d2... x 10^exponent.
struct Digits {
    bool negative = false;
    std::string digits;
    long exponent = 0;
};

Digits GetDigits(mpfr_srcptr value, std::size_t count)
{
    mpfr_exp_t exponent = 0;
    char* text = mpfr_get_str(nullptr, &exponent, 10, count, value, MPFR_RNDN);
    Digits out;
    out.digits = text;
    mpfr_free_str(text);
    if (!out.digits.empty() && out.digits[0] == '-') {
        out.negative = true;
        out.digits.erase(0, 1);
    }
    out.exponent = static_cast<long>(exponent);
    return out;
}

// Digits with the point placed: the first digit stands at the 10^(exponent
// - 1) place.
std::string Notation(const Digits& d)
{
    std::string out = d.negative ? "-" : "";
    const long first = d.exponent - 1;
    const long count = static_cast<long>(d.digits.size());
    if (first >= -5 && first <= 20) {
        if (d.exponent <= 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-d.exponent), '0');
            out += d.digits;
        } else if (d.exponent >= count) {
            out += d.digits;
            out.append(static_cast<std::size_t>(d.exponent - count), '0');
        } else {
            out.append(d.digits, 0, static_cast<std::size_t>(d.exponent));
            out += '.';
            out.append(d.digits, static_cast<std::size_t>(d.exponent));
        }
        return out;
    }
    out += d.digits[0];
    if (count > 1) {
        out += '.';
        out.append(d.digits, 1);
    }
    out += 'e';
    out += std::to_string(first);
    return out;
}

std::string SpecialText(const CPrecise& value)
{
    if (mpfr_nan_p(value.Get()))
        return "nan";
    if (mpfr_inf_p(value.Get()))
        return mpfr_signbit(value.Get()) ? "-inf" : "inf";
    return mpfr_signbit(value.Get()) ? "-0" : "0";
}

bool ReadsBack(const Digits& d, const CPrecise& value)
{
    CPrecise back(0, value.Bits());
    SetFromDigits(back.Get(), d.negative, d.digits,
                  static_cast<std::int64_t>(d.exponent) - static_cast<std::int64_t>(d.digits.size()));
    return back == value;
}

// floor(log10(|v|)) for a regular v, near enough: a power of ten may come
// out one too low, which only costs a digit more.
long FloorLog10(const CPrecise& v)
{
    mpfr_t log;
    mpfr_init2(log, 64);
    mpfr_abs(log, v.Get(), MPFR_RNDN);
    mpfr_log10(log, log, MPFR_RNDN);
    mpfr_floor(log, log);
    const long result = mpfr_get_si(log, MPFR_RNDN);
    mpfr_clear(log);
    return result;
}

}  // namespace

bool ReadPreciseText(std::string_view text, mpfr_prec_t bits, CPrecise* value, std::string* error)
{
    if (!IsDecimalText(text)) {
        *error = text.empty() ? "is empty, not a decimal number"
                              : "not a decimal number: an optional sign, digits with at most one point among "
                                "them, then optionally e, an optional sign and digits";
        return false;
    }
    const DecimalParts parts = SplitDecimalText(text);
    CPrecise read(0, bits);
    if (parts.digits.empty()) {
        mpfr_set_zero(read.Get(), parts.negative ? -1 : 1);
        *value = std::move(read);
        return true;
    }
    // The first digit's place; far outside the exponents MPFR holds the
    // text is refused without asking MPFR to read it.
    const std::int64_t magnitude = parts.exponent + static_cast<std::int64_t>(parts.digits.size());
    constexpr std::int64_t FAR = 1'000'000'000;
    if (magnitude > FAR) {
        *error = "too large a number for the arbitrary precision (beyond about 1e323228496)";
        return false;
    }
    if (magnitude < -FAR) {
        *error = "too small a number for the arbitrary precision (below about 1e-323228496)";
        return false;
    }
    SetFromDigits(read.Get(), parts.negative, parts.digits, parts.exponent);
    if (mpfr_inf_p(read.Get())) {
        *error = "too large a number for the arbitrary precision (beyond about 1e323228496)";
        return false;
    }
    if (mpfr_zero_p(read.Get())) {
        *error = "too small a number for the arbitrary precision (below about 1e-323228496)";
        return false;
    }
    *value = std::move(read);
    return true;
}

std::string PreciseShortestText(const CPrecise& value)
{
    if (!mpfr_regular_p(value.Get()))
        return SpecialText(value);
    // Enough digits always read back; fewer digits that still do are
    // looked for by halving, as a text that reads back keeps doing so
    // with a digit more.
    std::size_t high = mpfr_get_str_ndigits(10, value.Bits());
    std::size_t low = 1;
    Digits best = GetDigits(value.Get(), high);
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        Digits d = GetDigits(value.Get(), middle);
        if (ReadsBack(d, value)) {
            best = std::move(d);
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    while (best.digits.size() > 1 && best.digits.back() == '0')
        best.digits.pop_back();
    return Notation(best);
}

std::string PreciseTextForSpacing(const CPrecise& value, const CPrecise& spacing)
{
    if (!mpfr_regular_p(spacing.Get()) || mpfr_sgn(spacing.Get()) < 0)
        return PreciseShortestText(value);
    if (!mpfr_regular_p(value.Get()))
        return mpfr_zero_p(value.Get()) ? std::string("0") : SpecialText(value);
    // The last digit shown stands at the 10^last place: the value over
    // 10^last, rounded to a whole number, is the digits.
    const long last = FloorLog10(spacing) - 1;
    const long digitsAbout = std::max(FloorLog10(value) + 2 - last, 1L);
    const mpfr_prec_t bits = std::max<mpfr_prec_t>(value.Bits(), static_cast<mpfr_prec_t>(digitsAbout * 10 / 3)) + 64;
    mpfr_t scaled;
    mpfr_init2(scaled, bits);
    mpfr_ui_pow_ui(scaled, 10, static_cast<unsigned long>(last < 0 ? -last : last), MPFR_RNDN);
    if (last < 0)
        mpfr_mul(scaled, value.Get(), scaled, MPFR_RNDN);
    else
        mpfr_div(scaled, value.Get(), scaled, MPFR_RNDN);
    mpz_t whole;
    mpz_init(whole);
    mpfr_get_z(whole, scaled, MPFR_RNDN);
    mpfr_clear(scaled);
    Digits d;
    d.negative = mpz_sgn(whole) < 0;
    mpz_abs(whole, whole);
    std::vector<char> buffer(mpz_sizeinbase(whole, 10) + 2);
    mpz_get_str(buffer.data(), 10, whole);
    mpz_clear(whole);
    d.digits = buffer.data();
    if (d.digits == "0")
        return "0";
    d.exponent = static_cast<long>(d.digits.size()) + last;
    return Notation(d);
}

bool ReadPreciseView(const ExactView& texts, const Viewport& doubles, GridHalves grid, PreciseViewport* view,
                     std::string* error)
{
    struct Field {
        const char* name;
        const std::string& text;
        double fallback;
        CPrecise PreciseViewport::*member;
    };
    const Field fields[] = {
        {"x", texts.x, doubles.x, &PreciseViewport::x},
        {"y", texts.y, doubles.y, &PreciseViewport::y},
        {"size", texts.size, doubles.size, &PreciseViewport::size},
    };
    auto readAll = [&](mpfr_prec_t bits, PreciseViewport* out) {
        for (const Field& field : fields) {
            CPrecise value(0, bits);
            std::string fault;
            if (field.text.empty()) {
                mpfr_set_d(value.Get(), field.fallback, MPFR_RNDN);
            } else if (!ReadPreciseText(field.text, bits, &value, &fault)) {
                *error = std::string(field.name) + ": " + fault;
                return false;
            }
            out->*field.member = std::move(value);
        }
        return true;
    };
    // The exponents decide the precision; a double's bits read them.
    PreciseViewport rough;
    if (!readAll(CPrecise::DEFAULT_BITS, &rough))
        return false;
    const mpfr_prec_t bits = PreciseBitsForView(rough, grid);
    if (bits == 0) {
        *error = "the view pictures nothing: its size must be positive and its centre and size finite";
        return false;
    }
    if (bits > PRECISE_MOST_BITS) {
        *error = "the view is too deep: it needs " + std::to_string(bits) + " bits of precision, at most " +
                 std::to_string(PRECISE_MOST_BITS) + " are allowed";
        return false;
    }
    PreciseViewport exact;
    if (!readAll(bits, &exact))
        return false;
    *view = std::move(exact);
    return true;
}
