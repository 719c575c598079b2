/*
 * Writes a palette as one line of setting text and reads it back. Writing prefers a built-in
 * palette's name and falls back on the stops; reading tells the two apart by the first character.
 * Stops come back exactly, since each channel is two hexadecimal digits.
 */
#include "colour/PaletteText.h"

#include <vector>

#include "colour/BuiltinPalettes.h"

namespace {

constexpr char DIGITS[] = "0123456789abcdef";
constexpr std::size_t STOP_CHARS = 7;  // "#rrggbb"

int HexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

bool ReadStop(std::string_view text, Rgb8* stop)
{
    // A stop cut short by the end of the text arrives with fewer than seven characters and is
    // refused here, before the digits are indexed.
    if (text.size() != STOP_CHARS || text[0] != '#')
        return false;
    uint8_t channels[3] = {};
    for (int k = 0; k < 3; ++k) {
        const int high = HexDigit(text[1 + 2 * k]);
        const int low = HexDigit(text[2 + 2 * k]);
        if (high < 0 || low < 0)
            return false;
        // "cb" is 12 * 16 + 11 = 203.
        channels[k] = static_cast<uint8_t>(high * 16 + low);
    }
    *stop = Rgb8{channels[0], channels[1], channels[2]};
    return true;
}

bool SameStops(const Palette& a, const Palette& b)
{
    return a.Stops() == b.Stops();
}

} // namespace

std::string PaletteStopsText(const Palette& palette)
{
    std::string text;
    text.reserve(palette.Stops().size() * (STOP_CHARS + 1));
    for (const Rgb8& stop : palette.Stops()) {
        if (!text.empty())
            text += ' ';
        text += '#';
        for (const uint8_t channel : {stop.r, stop.g, stop.b}) {
            text += DIGITS[channel >> 4];
            text += DIGITS[channel & 15];
        }
    }
    return text;
}

std::optional<Palette> ReadPaletteStopsText(std::string_view text, std::string name)
{
    if (text.empty())
        return std::nullopt;
    std::vector<Rgb8> stops;
    std::size_t at = 0;
    // `at` moves by eight from stop to stop. After a blank a stop must follow: "#00076e " leaves
    // `at` at the text's end, where substr gives an empty view that ReadStop refuses.
    while (true) {
        if (stops.size() == MAX_PALETTE_STOPS)
            return std::nullopt;
        Rgb8 stop;
        if (!ReadStop(text.substr(at, STOP_CHARS), &stop))
            return std::nullopt;
        stops.push_back(stop);
        at += STOP_CHARS;
        if (at == text.size())
            break;
        if (text[at] != ' ')
            return std::nullopt;
        ++at;
    }
    return Palette(std::move(name), std::move(stops));
}

std::string PaletteSettingText(const Palette& palette)
{
    const Palette* builtin = FindBuiltinPalette(palette.Name());
    // The name alone is not enough: a palette read from "classic.map" may be called "classic" and
    // hold other stops, which the name would lose.
    if (builtin && SameStops(*builtin, palette))
        return builtin->Name();
    return PaletteStopsText(palette);
}

std::optional<Palette> PaletteOfSettingText(std::string_view text)
{
    // Must come first, as the next test reads text[0].
    if (text.empty())
        return DefaultPalette();
    if (text[0] == '#')
        return ReadPaletteStopsText(text, std::string());
    if (const Palette* builtin = FindBuiltinPalette(text))
        return *builtin;
    return std::nullopt;
}
