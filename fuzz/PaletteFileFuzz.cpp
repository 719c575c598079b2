// The palette files' readers on any bytes: a palette or one line of
// message naming the file, never a crash; a palette read holds what a map
// file of its stops reads back as, and gives its stops exactly at their
// indices and a colour anywhere between.
#include <cstddef>
#include <cstdint>
#include <string>

#include "colour/PaletteFile.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    CFuzzInput in(data, size);
    const bool bGimp = (in.Byte() & 1) != 0;
    const double index = in.RawDouble();
    // The rest as it is, zero bytes too: a file may hold them.
    const std::size_t used = size < 9 ? size : 9;
    const std::string text(reinterpret_cast<const char*>(data) + used, size - used);
    const std::string fileName = bGimp ? "fuzz.gpl" : "fuzz.map";

    const PaletteReading reading =
        ReadPaletteText(text, fileName, bGimp ? PaletteFileKind::Gimp : PaletteFileKind::Map);
    if (!reading.palette) {
        FUZZ_CHECK(reading.error.rfind(fileName + ":", 0) == 0);
        FUZZ_CHECK(reading.error.find('\n') == std::string::npos);
        return 0;
    }
    FUZZ_CHECK(reading.error.empty());
    const Palette& palette = *reading.palette;
    FUZZ_CHECK(palette.Size() >= 1);
    FUZZ_CHECK(static_cast<std::size_t>(palette.Size()) <= (bGimp ? MAX_PALETTE_STOPS : 256u));

    std::string again;
    for (int k = 0; k < palette.Size(); ++k) {
        const Rgb8 stop = palette.Stops()[static_cast<std::size_t>(k)];
        FUZZ_CHECK(palette.ColourAt(k) == stop);
        again += std::to_string(stop.r) + " " + std::to_string(stop.g) + " " + std::to_string(stop.b) + "\n";
    }
    if (!bGimp) {
        const PaletteReading back = ReadPaletteText(again, fileName, PaletteFileKind::Map);
        FUZZ_CHECK(back.palette && back.palette->Stops() == palette.Stops());
    }
    (void)palette.ColourAt(index);
    PaletteRule rule{palette};
    rule.density = index;
    (void)rule.ColorrefOf(static_cast<int>(in.Byte()) * 1000003 - 1);
    return 0;
}
