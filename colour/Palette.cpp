/*
 * Converts colours between 8-bit sRGB and OKLab, and turns escape counts into colours. A
 * PaletteRule maps a count to an index along the palette's cycle; without `smooth` the palette
 * mixes the colour at that index, with it the index is rounded to an entry of a table that
 * ColourAt fills at first use. The constructor works out the stops in OKLab once, so a mix needs
 * only the way back.
 */
#include "colour/Palette.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

// The flag and its colours sit behind a shared pointer because a once_flag can be neither copied
// nor moved, while a Palette can. Copies have the same stops, so one table serves them all.
struct Palette::SmoothTable {
    std::once_flag once;
    std::vector<uint32_t> colours;
};

double LinearFromSrgb(uint8_t value)
{
    const double c = value / 255.0;
    // The curve is a straight line near black and a power above it: 10 is 0.0392 and takes the
    // line, 11 is 0.0431 and takes the power.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

uint8_t SrgbFromLinear(double c)
{
    // NaN fails both comparisons and is taken as 0.
    if (!(c > 0.0))
        return 0;
    if (c >= 1.0)
        return 255;
    // Linear 0.5 encodes to about 0.7354, which times 255 is 187.5 and a little, so the result is
    // 188.
    const double encoded = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
    return static_cast<uint8_t>(std::lround(std::clamp(encoded, 0.0, 1.0) * 255.0));
}

// The matrices of OKLab's definition, from linear sRGB.
OkLab OkLabFromRgb(Rgb8 rgb)
{
    const double r = LinearFromSrgb(rgb.r);
    const double g = LinearFromSrgb(rgb.g);
    const double b = LinearFromSrgb(rgb.b);
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return OkLab{0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
                 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
                 0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

Rgb8 RgbFromOkLab(const OkLab& lab)
{
    const double l1 = lab.L + 0.3963377774 * lab.a + 0.2158037573 * lab.b;
    const double m1 = lab.L - 0.1055613458 * lab.a - 0.0638541728 * lab.b;
    const double s1 = lab.L - 0.0894841775 * lab.a - 1.2914855480 * lab.b;
    // Plain cubes undo the cube roots and keep the sign of a negative value, which a mixed colour
    // outside the gamut may have.
    const double l = l1 * l1 * l1;
    const double m = m1 * m1 * m1;
    const double s = s1 * s1 * s1;
    return Rgb8{SrgbFromLinear(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s),
                SrgbFromLinear(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s),
                SrgbFromLinear(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s)};
}

Palette::Palette(std::string name, std::vector<Rgb8> stops)
    : m_Name(std::move(name)), m_Stops(std::move(stops)), m_Smooth(std::make_shared<SmoothTable>())
{
    // ColourAt takes the index modulo the number of stops and SmoothSteps divides by it, so the
    // list must not stay empty.
    if (m_Stops.empty())
        m_Stops.push_back(Rgb8{});
    if (m_Stops.size() > MAX_PALETTE_STOPS)
        m_Stops.resize(MAX_PALETTE_STOPS);
    m_Lab.reserve(m_Stops.size());
    for (const Rgb8& stop : m_Stops)
        m_Lab.push_back(OkLabFromRgb(stop));
}

Rgb8 Palette::ColourAt(double index) const
{
    const double size = static_cast<double>(m_Stops.size());
    // fmod keeps the sign of the index: with 4 stops, -0.25 stays -0.25 and becomes 3.75 below,
    // three quarters of the way from stop 3 back to stop 0.
    double t = std::isfinite(index) ? std::fmod(index, size) : 0.0;
    if (t < 0.0)
        t += size;
    // A tiny negative remainder plus the size rounds to the size itself.
    if (!(t < size))
        t = 0.0;
    const auto stop = static_cast<std::size_t>(t);
    const double fraction = t - static_cast<double>(stop);
    // Exact at the stops whatever the system's cbrt and pow do in their
    // last bits: the stop's own colour, not its way through OKLab and back.
    if (fraction == 0.0)
        return m_Stops[stop];
    const OkLab& from = m_Lab[stop];
    const OkLab& to = m_Lab[stop + 1 == m_Stops.size() ? 0 : stop + 1];
    return RgbFromOkLab(OkLab{from.L + (to.L - from.L) * fraction, from.a + (to.a - from.a) * fraction,
                              from.b + (to.b - from.b) * fraction});
}

int Palette::SmoothSteps() const
{
    // Rounded down, so that stops times steps stays within SMOOTH_TABLE_SIZE: 3 stops get 21845
    // steps each, a table of 65535 colours.
    return static_cast<int>(std::max<std::size_t>(1, SMOOTH_TABLE_SIZE / m_Stops.size()));
}

const std::vector<uint32_t>& Palette::SmoothColours() const
{
    // Threads that arrive during the first call wait until the table is full; afterwards it is
    // only read.
    std::call_once(m_Smooth->once, [this] {
        const int steps = SmoothSteps();
        std::vector<uint32_t>& colours = m_Smooth->colours;
        colours.resize(m_Stops.size() * static_cast<std::size_t>(steps));
        // Entry j is the colour at index j / steps, so each stop's exact colour is at a multiple
        // of `steps`.
        for (std::size_t j = 0; j < colours.size(); ++j)
            colours[j] = ::ColorrefOf(ColourAt(static_cast<double>(j) / steps));
    });
    return m_Smooth->colours;
}

uint32_t Palette::SmoothColorrefAt(double index) const
{
    const std::vector<uint32_t>& colours = SmoothColours();
    const double size = static_cast<double>(colours.size());
    double t = index * SmoothSteps();
    // Far out the cycle is taken first, so that the rounding stays within
    // a long long; not finite, the first stop.
    if (!std::isfinite(t))
        t = 0.0;
    else if (!(std::fabs(t) < 0x1p52))
        t = std::fmod(t, size);
    // Rounding can reach the table's size, which the remainder brings back to entry 0. The size is
    // cast to a signed type so that a negative j stays negative for the correction below.
    long long j = std::llround(t) % static_cast<long long>(colours.size());
    if (j < 0)
        j += static_cast<long long>(colours.size());
    return colours[static_cast<std::size_t>(j)];
}

double PaletteRule::IndexOf(int count, float fraction) const
{
    if (!smooth)
        return IndexOf(count);
    // Added as doubles: a float has 24 bits of precision and would lose the fraction of a large
    // count.
    const double smoothCount = static_cast<double>(count) + static_cast<double>(fraction);
    const double scaled = logScale ? std::log1p(smoothCount) : smoothCount;
    return scaled * density + offset;
}

uint32_t PaletteRule::ColorrefOf(int count, float fraction) const
{
    if (!smooth)
        return ColorrefOf(count);
    if (count == -1)
        return interior;
    return palette.SmoothColorrefAt(IndexOf(count, fraction));
}

double PaletteRule::IndexOf(int count) const
{
    // With density 10 and offset 0, a count of 99 has the logarithm 4.605 and the index 46.05.
    const double scaled = logScale ? std::log1p(static_cast<double>(count)) : static_cast<double>(count);
    return scaled * density + offset;
}

uint32_t PaletteRule::ColorrefOf(int count) const
{
    // Caught before the index is made: log1p(-1) is minus infinity, which ColourAt would take as
    // the first stop. Counts below -1, such as the memo's INT_MIN, give NaN under the logarithm
    // and do land there.
    if (count == -1)
        return interior;
    return ::ColorrefOf(palette.ColourAt(IndexOf(count)));
}

// Every slot starts as the colour of a count of its own, so that no slot
// ever holds a colour that is not its count's.
CPaletteMemo::CPaletteMemo(const PaletteRule& rule)
    : m_Rule(rule), m_Counts(SLOTS, INT_MIN), m_Colors(SLOTS, rule.ColorrefOf(INT_MIN))
{
}
