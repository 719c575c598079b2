#include "colour/BuiltinPalettes.h"

namespace {

bool SameWord(std::string_view a, std::string_view b)
{
    // By hand, not through the C library's tolower: the locale has no say.
    const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

const std::vector<Palette>& BuiltinPalettes()
{
    // Each cycle ends on a colour that leads back to its first, so that a
    // picture's colours wrap around without a seam.
    static const std::vector<Palette> palettes = {
        Palette("classic", {{0, 7, 100}, {32, 107, 203}, {237, 255, 255}, {255, 170, 0}, {0, 2, 0}}),
        Palette("fire", {{20, 0, 0}, {160, 20, 0}, {255, 120, 0}, {255, 230, 80}, {255, 255, 230}, {255, 150, 0},
                         {120, 10, 0}}),
        Palette("ocean", {{0, 10, 40}, {0, 60, 120}, {0, 150, 200}, {120, 230, 240}, {240, 255, 255}, {0, 100, 160}}),
        Palette("forest", {{10, 30, 10}, {30, 100, 30}, {140, 190, 60}, {240, 230, 140}, {90, 60, 20}}),
        Palette("sunset", {{40, 0, 60}, {140, 20, 100}, {240, 80, 60}, {255, 180, 60}, {255, 240, 180},
                           {120, 40, 120}}),
        Palette("rainbow", {{255, 0, 0}, {255, 140, 0}, {255, 240, 0}, {0, 200, 0}, {0, 200, 220}, {0, 60, 255},
                            {150, 0, 220}}),
        Palette("ice", {{255, 255, 255}, {180, 220, 255}, {60, 120, 200}, {10, 20, 60}, {120, 180, 230}}),
        Palette("greys", {{0, 0, 0}, {255, 255, 255}}),
    };
    return palettes;
}

const Palette& DefaultPalette()
{
    return BuiltinPalettes().front();
}

const Palette* FindBuiltinPalette(std::string_view name)
{
    for (const Palette& palette : BuiltinPalettes()) {
        if (SameWord(palette.Name(), name))
            return &palette;
    }
    return nullptr;
}
