// The view text and the PNG chunk walk that finds it: any bytes, as a PNG
// image or as a text, are read or refused with a reason and never read
// past; a text that is read, written again, reads back to the same values
// and then to the same text (the limit, deep zoom and the exact view's
// digits and the colour included); and every escaped value reads back to its
// bytes, in plain ASCII.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "fractal/ExactView.h"
#include "fuzz/FuzzInput.h"
#include "picture/PngFile.h"
#include "picture/PngTextReader.h"
#include "render/ColourSettings.h"
#include "render/ViewText.h"

namespace {

// A limit small enough for the fuzzer to reach.
constexpr std::size_t MAX_TEXT = 4096;

bool OneAsciiLine(const std::string& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            return false;
    return true;
}

bool SameNumber(const std::optional<double>& a, const std::optional<double>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    if (std::isnan(*a) || std::isnan(*b))
        return std::isnan(*a) && std::isnan(*b);
    return std::memcmp(&*a, &*b, sizeof(double)) == 0;
}

// Values whose text a constant can hold (as the constant's own harness
// has it): whole parts in an int, six decimals.
bool Storable(double x)
{
    return std::isfinite(x) && std::fabs(x) < 1e9;
}

void ExpectStableView(const ViewFields& fields)
{
    FractalSettings settings;
    ScreenMetrics screen{1, 1};
    ApplyViewFields(fields, settings, screen);
    const std::string text =
        FormatViewText(settings, Viewport{settings.XPos, settings.YPos, settings.Size}, screen, fields.poster);
    // A palette's setting text may be a built-in's name written for stops,
    // or the stops of a name in other capitals: never far longer.
    FUZZ_CHECK(text.size() <= 4 * MAX_TEXT + 1024);
    ViewFields back;
    ViewTextError error;
    FUZZ_CHECK(ReadViewText(text, &back, &error));
    FUZZ_CHECK(SameNumber(back.x, settings.XPos));
    FUZZ_CHECK(SameNumber(back.y, settings.YPos));
    FUZZ_CHECK(SameNumber(back.size, settings.Size));
    FUZZ_CHECK(SameNumber(back.bound, settings.Bound));
    FUZZ_CHECK(back.type == settings.Type);
    FUZZ_CHECK(back.function == settings.Function);
    FUZZ_CHECK(back.color == settings.Color);
    FUZZ_CHECK(back.screen && back.screen->width == screen.width && back.screen->height == screen.height);
    FUZZ_CHECK(back.iterations.value_or(DEFAULT_ITERATIONS) == settings.Iterations);
    FUZZ_CHECK(back.deepZoom.value_or(DEFAULT_DEEPZOOM) == settings.DeepZoom);
    // An exact text comes back whole, or is left out: with deep zoom off,
    // or as saying no more than its double's shortest text.
    const std::pair<const std::optional<std::string>&, const std::string&> exacts[] = {
        {back.exactX, settings.ExactX}, {back.exactY, settings.ExactY}, {back.exactSize, settings.ExactSize}};
    const double doubles[] = {settings.XPos, settings.YPos, settings.Size};
    for (std::size_t k = 0; k < 3; ++k) {
        if (exacts[k].first)
            FUZZ_CHECK(*exacts[k].first == exacts[k].second);
        else
            FUZZ_CHECK(!settings.DeepZoom || !ExactSaysMore(exacts[k].second, doubles[k]));
    }
    FUZZ_CHECK(back.poster.has_value() == fields.poster.has_value());
    if (fields.poster)
        FUZZ_CHECK(back.poster->columns == fields.poster->columns && back.poster->rows == fields.poster->rows
                   && back.poster->pixels == fields.poster->pixels);
    // The colour comes back as it was: the rule, the palette's stops and
    // every value of its rule, the samples a side.
    FractalSettings colour;
    ScreenMetrics colourScreen{1, 1};
    ApplyViewFields(back, colour, colourScreen);
    FUZZ_CHECK(colour.ColorRule == settings.ColorRule && colour.Supersample == settings.Supersample);
    if (settings.ColorRule == COLOR_RULE_PALETTE) {
        const PaletteRule a = PaletteRuleOfSettings(settings);
        const PaletteRule b = PaletteRuleOfSettings(colour);
        FUZZ_CHECK(a.palette.Stops() == b.palette.Stops());
        FUZZ_CHECK(SameNumber(a.density, b.density) && SameNumber(a.offset, b.offset));
        FUZZ_CHECK(a.logScale == b.logScale && a.smooth == b.smooth && a.interior == b.interior);
    }
    if (!Storable(settings.Constant.re) || !Storable(settings.Constant.im))
        return;
    FractalSettings again;
    ScreenMetrics againScreen{1, 1};
    ApplyViewFields(back, again, againScreen);
    FUZZ_CHECK(FormatViewText(again, Viewport{again.XPos, again.YPos, again.Size}, againScreen, back.poster) == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const std::string escaped = EscapeViewValue(bytes);
    FUZZ_CHECK(OneAsciiLine(escaped));
    std::string unescaped;
    std::string reason;
    FUZZ_CHECK(UnescapeViewValue(escaped, &unescaped, &reason));
    FUZZ_CHECK(unescaped == bytes);

    std::string text = bytes;
    if (IsPngSignature(bytes.substr(0, PNG_SIGNATURE_SIZE))) {
        std::istringstream in(bytes.substr(PNG_SIGNATURE_SIZE));
        std::string found = "untouched";
        reason.clear();
        if (!ReadPngText(in, PNG_KEY_SETTINGS, MAX_TEXT, &found, &reason)) {
            FUZZ_CHECK(!reason.empty() && found == "untouched");
            return 0;
        }
        FUZZ_CHECK(found.size() <= MAX_TEXT && found.size() < bytes.size());
        FUZZ_CHECK(bytes.find(found) != std::string::npos);
        text = found;
    }

    ViewFields fields;
    ViewTextError error;
    if (!ReadViewText(text, &fields, &error)) {
        FUZZ_CHECK(error.line >= 1 && !error.reason.empty() && OneAsciiLine(error.Message()));
        return 0;
    }
    ExpectStableView(fields);
    return 0;
}
