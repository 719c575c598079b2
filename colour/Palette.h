// A palette: colour stops evenly spaced around a cycle, and the colour of a
// point of the cycle between them. The stops are mixed in OKLab rather than
// in sRGB: there equal steps look like equal steps of lightness and hue, so
// a gradient keeps an even pace and mixing two saturated colours does not
// pass through a muddy grey, as the sRGB mean of blue and yellow does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Rgb8 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

struct OkLab {
    double L = 0.0;
    double a = 0.0;
    double b = 0.0;
};

OkLab OkLabFromRgb(Rgb8 rgb);
// Out-of-gamut colours are clipped channel by channel, then rounded.
Rgb8 RgbFromOkLab(const OkLab& lab);

// sRGB's transfer function: an 8-bit channel as linear light (0 to 1), and
// linear light back to the nearest 8-bit channel (clipped; NaN is 0).
double LinearFromSrgb(uint8_t value);
uint8_t SrgbFromLinear(double linear);

// A colour as the colour rule hands it out: 0x00BBGGRR, red lowest.
inline constexpr uint32_t ColorrefOf(Rgb8 rgb)
{
    return static_cast<uint32_t>(rgb.r) | (static_cast<uint32_t>(rgb.g) << 8) | (static_cast<uint32_t>(rgb.b) << 16);
}

// The most stops a palette takes: far more than any file in use holds, and
// few enough that a file of nonsense cannot take much memory.
inline constexpr std::size_t MAX_PALETTE_STOPS = 65536;

class Palette {
public:
    // At least one stop, at most MAX_PALETTE_STOPS (the readers see to it;
    // the constructor keeps one black stop for an empty list and drops the
    // stops past the most).
    Palette(std::string name, std::vector<Rgb8> stops);

    const std::string& Name() const { return m_Name; }
    const std::vector<Rgb8>& Stops() const { return m_Stops; }
    int Size() const { return static_cast<int>(m_Stops.size()); }

    // The colour at `index` stops along the cycle, taken modulo the number
    // of stops: a whole index is that stop's colour exactly, one between is
    // mixed from its two neighbours in OKLab, and past the last stop the
    // cycle comes back to the first. An index that is not finite is 0.
    Rgb8 ColourAt(double index) const;

    // The cycle at a finer grain for the smooth count, whose indices are
    // all different: ColourAt of the index rounded to the nearest
    // 1/SmoothSteps() of a stop, as 0x00BBGGRR, from a table of the whole
    // cycle at that grain worked out at the first call (any thread) and
    // shared by the palette's copies. The grain is as fine as a table of
    // SMOOTH_TABLE_SIZE colours allows, at least a stop.
    uint32_t SmoothColorrefAt(double index) const;
    int SmoothSteps() const;

private:
    struct SmoothTable;

    std::string m_Name;
    std::vector<Rgb8> m_Stops;
    std::vector<OkLab> m_Lab;  // m_Stops in OKLab, worked out once
    std::shared_ptr<SmoothTable> m_Smooth;
    const std::vector<uint32_t>& SmoothColours() const;
};

// Colours of the cycle in a palette's smooth table, at most: an eighth of
// a million steps a stop for a palette of eight, a fiftieth of a stop
// below the stop's colour step for one of 256, in 256 kB.
inline constexpr std::size_t SMOOTH_TABLE_SIZE = 1u << 16;

// How a palette colours a picture's escape counts.
struct PaletteRule {
    Palette palette;
    double density = 1.0;  // stops a count moves along the cycle
    double offset = 0.0;   // stops the cycle starts at
    // The count's natural logarithm ln(1 + count) takes the count's place,
    // so that the colours change at the pace of a deep zoom's growing
    // counts instead of wrapping many times over.
    bool logScale = false;
    uint32_t interior = 0;  // 0x00BBGGRR of the count -1 (never escaped)
    // The count's smooth fraction is added to it (count + fraction in the
    // count's place, under the logarithm too), and the colour is the
    // palette's SmoothColorrefAt; off, the fraction is not looked at.
    bool smooth = false;

    // The cycle's index of an escape count (0 and above).
    double IndexOf(int count) const;
    // Of a count and its fraction (0 <= fraction < 1), as `smooth` says.
    double IndexOf(int count, float fraction) const;
    // ColorrefOf with the fraction, as `smooth` says.
    uint32_t ColorrefOf(int count, float fraction) const;
    // 0x00BBGGRR: the interior colour for -1; any other count, 0 too, takes
    // the palette.
    uint32_t ColorrefOf(int count) const;
};

// The colours of a rule's counts, each worked out once: a picture has few
// counts and many pixels of each, and the mixture through OKLab costs far
// more than a look-up. The colours are the rule's own, whatever the count.
// One memo a thread; the rule must outlive it.
class CPaletteMemo {
public:
    explicit CPaletteMemo(const PaletteRule& rule);

    uint32_t ColorrefOf(int count)
    {
        const std::size_t slot = static_cast<uint32_t>(count) & (SLOTS - 1);
        if (m_Counts[slot] != count) {
            m_Counts[slot] = count;
            m_Colors[slot] = m_Rule.ColorrefOf(count);
        }
        return m_Colors[slot];
    }

private:
    static constexpr std::size_t SLOTS = 4096;
    const PaletteRule& m_Rule;
    std::vector<int> m_Counts;
    std::vector<uint32_t> m_Colors;
};
