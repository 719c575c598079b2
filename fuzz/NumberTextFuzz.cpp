// The program's number texts against glibc's in the C locale: ScanDouble
// reads what sscanf's "%lf" reads, ScanHex what "%x" reads, bit for bit,
// and FormatFixed writes what "%*.*lf" writes.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <locale.h>

#include "expr/NumberText.h"
#include "fuzz/FuzzInput.h"

namespace {

// The reference reads and writes in the C locale on this thread.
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
    const int decimals = in.Range(0, 20);
    const int width = in.Range(0, 40);
    const double value = in.RawDouble();
    const std::string text = in.Rest();

    char buf[512];
    std::snprintf(buf, sizeof buf, "%*.*lf", width, decimals, value);
    FUZZ_CHECK(FormatFixed(value, decimals, width) == buf);

    double mine = 4242.0;
    double reference = 4242.0;
    const bool mineOk = ScanDouble(text.c_str(), &mine);
    const bool referenceOk = std::sscanf(text.c_str(), "%lf", &reference) == 1;
    FUZZ_CHECK(mineOk == referenceOk);
    FUZZ_CHECK(std::bit_cast<uint64_t>(mine) == std::bit_cast<uint64_t>(reference));

    unsigned mineHex = 0x4242u;
    unsigned referenceHex = 0x4242u;
    const bool mineHexOk = ScanHex(text.c_str(), &mineHex);
    const bool referenceHexOk = std::sscanf(text.c_str(), "%x", &referenceHex) == 1;
    FUZZ_CHECK(mineHexOk == referenceHexOk);
    FUZZ_CHECK(mineHex == referenceHex);
    return 0;
}
