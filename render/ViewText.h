// The view text: where a picture is and how it was drawn, as "Key=value"
// lines. A saved PNG image carries it, and zentavo-render --view-from reads
// it back, from such an image or from a plain text file.
//
// The keys come in a fixed order: Type, XPos, YPos, Size, Bound, Constant,
// Function, Color (the profile's keys), then Screen (the grid the picture
// was drawn for, since a picture's size does not give it back: 1024x740
// gives 1024 x 741 pixels); later keys follow them. XPos, YPos, Size and
// Bound are written in the shortest decimal form that reads back as the
// same double; Type, Constant and Color in the profile's forms; Screen as
// --screen takes it.
//
// After Screen, only for a picture of its own size (a poster), Width and
// Height (its columns and rows, 1 to MAX_POSTER_SIDE, in decimal) and
// Pixels ("stretched" or "square"): the screen's size does not give such a
// picture back. A picture drawn for a screen has none of them, so its text
// is what it was before posters had a view.
//
// After them, each only where it says something the keys before do not
// (so that a picture drawn without them keeps its text): Iterations, the
// limit in decimal, when it is not the default 200; DeepZoom "on" when deep
// zoom was on; ExactX, ExactY and ExactSize, the exact view's texts
// (fractal/ExactView.h), each with deep zoom on, when the settings hold one
// that rounds to the viewport's double and says more than its shortest
// text (with deep zoom off the doubles draw the picture). The reader
// takes an exact key only beside its double's key and rounding to it.
//
// Last, the colour beyond the multiplier, with the profile's keys: for a
// picture coloured by a palette, ColorRule ("palette", as --color-rule
// takes it), Palette (the palette's setting text, colour/PaletteText.h: a
// built-in one's name, any other's stops), Density and Offset (shortest
// decimal form), LogScale and Smooth ("on" or "off") and Interior
// (0xBBGGRR in decimal, as Color); Supersample (1 to MAX_SUPERSAMPLE) when
// it is not 1. A text with Color and without ColorRule is the multiplier's
// picture, and one with Screen and without Supersample is not
// anti-aliased, whatever the settings it is applied to said.
//
// Every value is escaped, so that no value can add a line or a key and
// every byte of it reads back: "\" as "\\", a line feed as "\n", a carriage
// return as "\r" and every other byte outside 0x20-0x7E as "\xHH" (upper
// case). The text is then plain ASCII, as a PNG text chunk wants it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "expr/Complex.h"
#include "fractal/FractalSettings.h"
#include "render/PictureGrid.h"
#include "viewport/Viewport.h"

inline constexpr const char* VIEW_KEY_SCREEN = "Screen";
inline constexpr const char* VIEW_KEY_WIDTH = "Width";
inline constexpr const char* VIEW_KEY_HEIGHT = "Height";
inline constexpr const char* VIEW_KEY_PIXELS = "Pixels";

// The grid of a picture of its own size, in place of the screen's.
struct PosterSize {
    int columns = 0;
    int rows = 0;
    PixelShape pixels = PixelShape::Stretched;
};

// A picture text this long is no view; the readers stop before it.
inline constexpr std::size_t MAX_VIEW_TEXT = 1u << 20;

// The lines of the picture drawn with `settings` at `viewport` (whose
// centre and size stand for the settings' own) for `screen`, each ending in
// a line feed; with `poster`, drawn on that grid instead of the screen's.
std::string FormatViewText(const FractalSettings& settings, const Viewport& viewport, const ScreenMetrics& screen,
                           const std::optional<PosterSize>& poster = std::nullopt);

// The keys a view text held, each with its value read.
struct ViewFields {
    std::optional<int> type;
    std::optional<double> x;
    std::optional<double> y;
    std::optional<double> size;
    std::optional<double> bound;
    std::optional<CComplex> constant;
    std::optional<std::string> function;
    std::optional<int> color;
    std::optional<ScreenMetrics> screen;
    // Width, Height and Pixels, read together: a text that gives one of
    // Width and Height gives both, and Pixels only beside them (without
    // it, stretched, as --pixels has it).
    std::optional<PosterSize> poster;
    std::optional<int> iterations;
    std::optional<bool> deepZoom;
    // The exact view's texts in their plain form, each beside its double.
    std::optional<std::string> exactX;
    std::optional<std::string> exactY;
    std::optional<std::string> exactSize;
    // The colour: the rule (true: the palette's), the palette's setting
    // text (colour/PaletteText.h) and its rule's values, and the samples a
    // side.
    std::optional<bool> paletteRule;
    std::optional<std::string> palette;
    std::optional<double> density;
    std::optional<double> offset;
    std::optional<bool> logScale;
    std::optional<bool> smooth;
    std::optional<int> interior;
    std::optional<int> supersample;
};

// Where and why a text is not a view text: `line` counts from 1.
struct ViewTextError {
    int line = 0;
    std::string reason;

    // "line 3: the key "Type" is given twice (first on line 1)"
    std::string Message() const;
};

// Reads a whole view text. Lines end in a line feed (a carriage return
// before it is taken as part of the line end, for files written on
// Windows); the last line may lack it. Refused, with the line and the
// reason: a line without "=", a key that is not letters and digits, a key
// given twice, a key this program does not know (a later program's view
// would be drawn without it, which is not the view), an escape other than
// the four above, a raw byte the writer would have escaped, a value not in
// its key's form, one of Width and Height without the other (on the line
// of the one given), Pixels without them (on its line), an exact key
// without its double's key or not rounding to it (on the exact key's line),
// and a text without any line. On failure *out is left alone.
bool ReadViewText(std::string_view text, ViewFields* out, ViewTextError* error);

// The fields the text held, in place of those in `settings` and `screen`
// (the poster's grid is the caller's to take, as its options allow). A
// double replaces its exact text too: with the one given beside it, else
// with none.
void ApplyViewFields(const ViewFields& fields, FractalSettings& settings, ScreenMetrics& screen);

// One value's escaped form, and back. UnescapeViewValue fails, with the
// reason, on an escape it does not know or a byte that needs one.
std::string EscapeViewValue(std::string_view bytes);
bool UnescapeViewValue(std::string_view text, std::string* bytes, std::string* reason);
