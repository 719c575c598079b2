/*
 * Turns the settings of a drawn picture into lines of Key=value and reads such lines back. One
 * table drives both directions: the writer walks it from top to bottom and escapes what each entry
 * writes, the reader finds a line's entry by its key and hands it the unescaped value. Reading
 * collects optional fields, then checks what the keys ask of one another, and gives the fields out
 * only when everything held. Putting them into settings is a separate step, which changes only
 * what the text gave.
 */
#include "render/ViewText.h"

#include <charconv>
#include <climits>
#include <iterator>

#include "colour/PaletteText.h"
#include "expr/ComplexParser.h"
#include "expr/NumberText.h"
#include "fractal/ExactView.h"
#include "fractal/FractalKinds.h"
#include "render/ColourSettings.h"
#include "render/ScreenSize.h"

namespace {

// HexByte indexes this with a half byte, 0 to 15; the closing null of the literal is never
// reached.
constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

std::string Quoted(std::string_view text)
{
    // The reasons quote what the text held; escaped, so that a reason is
    // one line of plain ASCII whatever the text was.
    return '"' + EscapeViewValue(text) + '"';
}

// The form of to_chars without a precision gives the shortest text that reads back to the same
// double, with a point whatever the locale. So 0.1 is written as 0.1, and a view survives being
// written and read without drifting.
std::string ShortestNumber(double value)
{
    char text[64];
    // The shortest form of a double needs at most 24 characters, so the 64 are enough and
    // result.ec need not be looked at. The text has no closing null; result.ptr is its end.
    const auto result = std::to_chars(text, text + sizeof(text), value);
    return std::string(text, result.ptr);
}

// The profile writes whole numbers as std::to_string does: an optional
// minus and decimal digits. Nothing else is taken, and nothing beyond int.
bool ReadWholeNumber(std::string_view text, int* out)
{
    const char* first = text.data();
    const char* last = first + text.size();
    // The empty text has to be turned away before *first is read.
    if (first == last || *first == '+')
        return false;
    int value = 0;
    const auto result = std::from_chars(first, last, value);
    // Both looks are needed: ec tells of no digits or a number beyond int, ptr of something left
    // over, as in "12x", where from_chars itself succeeds with 12. *out is left alone on each
    // refusal.
    if (result.ec != std::errc() || result.ptr != last)
        return false;
    *out = value;
    return true;
}

// What a picture was drawn with.
struct Drawn {
    // References only: a Drawn lives no longer than the arguments FormatViewText made it from.
    const FractalSettings& settings;
    const Viewport& viewport;
    const ScreenMetrics& screen;
    const std::optional<PosterSize>& poster;
};

// One key of the text: its name, its value's text for a picture, and the
// reading of that text into the fields. Read fails with the reason.
struct ViewKey {
    // Also handed to `read`, so that one reader can serve several keys and still name the right
    // one in its reason.
    const char* name;
    // A plain function pointer, so the lambdas of the table can capture nothing: all they write
    // comes from the picture, all they read goes into the fields.
    std::string (*write)(const Drawn& picture);
    bool (*read)(const char* name, const std::string& value, ViewFields& fields, std::string* reason);
    // Whether a picture's text has the key; every picture's without it.
    bool (*has)(const Drawn& picture) = nullptr;
};

// The writers of the poster's keys dereference p.poster unasked; having this as their `has` is
// what keeps them from running for a picture without one.
bool IsPoster(const Drawn& p)
{
    return p.poster.has_value();
}

// Without the palette rule none of the palette's keys is written, the rule's own included. That is
// why the ColorRule entry can write the fixed word "palette".
bool HasPalette(const Drawn& p)
{
    return p.settings.ColorRule == COLOR_RULE_PALETTE;
}

// The words are compared exactly: "On" or "on " is refused, and the field then stays unset.
bool ReadOnOff(const char* name, const std::string& value, std::optional<bool>& field, std::string* reason)
{
    if (value != "on" && value != "off") {
        *reason = std::string(name) + " takes on or off, not " + Quoted(value);
        return false;
    }
    field = value == "on";
    return true;
}

// An exact text belongs to the viewport's double only while it rounds to
// it, and is written only for a picture drawn with deep zoom on (with it
// off, the doubles drew it) and where the shortest text of the double does
// not say it all: a picture drawn without one has the text it always had.
bool ExactBelongs(const FractalSettings& settings, const std::string& exact, double value)
{
    std::string plain;
    double rounded = 0.0;
    // The order counts: `rounded` holds the text's double only once ReadDecimalText has returned
    // true, so SameDouble has to come last.
    return settings.DeepZoom && ExactSaysMore(exact, value) && ReadDecimalText(exact, &plain, &rounded) && SameDouble(rounded, value);
}

// Keeps the text as ReadDecimalText gives it back, not as it stood in the line. The rounded double
// is dropped here: the key it belongs to may come on a later line, so ReadViewText compares the
// two at the end. The reason quotes no more than the first 40 characters, as the number may be of
// any length.
bool ReadExact(const char* name, const std::string& value, std::optional<std::string>& field, std::string* reason)
{
    std::string plain;
    double rounded = 0.0;
    if (!ReadDecimalText(value, &plain, &rounded)) {
        *reason = std::string(name) + " takes a decimal number of any length (digits with one point, an optional sign "
                                      "and exponent), not " + Quoted(value.substr(0, 40))
                + (value.size() > 40 ? "..." : "");
        return false;
    }
    field = std::move(plain);
    return true;
}

// Settles only that the text is a number; the field stays unset when it is not.
bool ReadNumber(const char* name, const std::string& value, std::optional<double>& field, std::string* reason)
{
    double number = 0.0;
    if (!ReadStrictNumber(value, &number)) {
        *reason = std::string(name) + " takes a number, not " + Quoted(value);
        return false;
    }
    field = number;
    return true;
}

// Width and Height each fill their part of the poster; whether the other
// part was given too is settled once every line is read.
bool ReadSide(const char* name, const std::string& value, int PosterSize::*side, ViewFields& fields,
              std::string* reason)
{
    int count = 0;
    if (!ReadWholeNumber(value, &count) || count < 1) {
        *reason = std::string(name) + " takes a whole number from 1 to " + std::to_string(MAX_POSTER_SIDE) + ", not "
                + Quoted(value);
        return false;
    }
    // Whichever of the poster's keys comes first makes the poster, and the later ones must add to
    // it. Were it made anew each time, Height after Width would throw the columns away.
    if (!fields.poster)
        fields.poster = PosterSize{};
    (*fields.poster).*side = count;
    return true;
}

// The order here is the order of the lines written; a text being read may have them in any order.
// Names must differ, since KeyIndex stops at the first match. An entry with a `has` may be missing
// from a text, so a reader of the fields must be ready for the value to be absent.
const ViewKey VIEW_KEYS[] = {
    {PROFILE_KEY_TYPE, [](const Drawn& p) { return std::to_string(p.settings.Type); },
     [](const char* name, const std::string& value, ViewFields& fields, std::string* reason) {
         int kind = 0;
         // FindFractalKind is asked only for a text that was a number, and null from it means
         // there is no such kind.
         if (!ReadWholeNumber(value, &kind) || FindFractalKind(kind) == nullptr) {
             *reason = std::string(name) + " takes a fractal kind, 0 to " + std::to_string(FRACTAL_KIND_COUNT - 1)
                     + ", not " + Quoted(value);
             return false;
         }
         fields.type = kind;
         return true;
     }},
    {PROFILE_KEY_XPOS, [](const Drawn& p) { return ShortestNumber(p.viewport.x); },
     [](const char* name, const std::string& value, ViewFields& fields, std::string* reason) {
         return ReadNumber(name, value, fields.x, reason);
     }},
    {PROFILE_KEY_YPOS, [](const Drawn& p) { return ShortestNumber(p.viewport.y); },
     [](const char* name, const std::string& value, ViewFields& fields, std::string* reason) {
         return ReadNumber(name, value, fields.y, reason);
     }},
    {PROFILE_KEY_SIZE, [](const Drawn& p) { return ShortestNumber(p.viewport.size); },
     [](const char* name, const std::string& value, ViewFields& fields, std::string* reason) {
         return ReadNumber(name, value, fields.size, reason);
     }},
    {PROFILE_KEY_BOUND, [](const Drawn& p) { return ShortestNumber(p.settings.Bound); },
     [](const char* name, const std::string& value, ViewFields& fields, std::string* reason) {
         return ReadNumber(name, value, fields.bound, reason);
     }},
    // The profile's form and reading: whatever the text, Parse gives a
    // value, as the profile load takes it.
    {PROFILE_KEY_CONSTANT,
     [](const Drawn& p) { return CComplexParser().Format(p.settings.Constant); },
     [](const char*, const std::string& value, ViewFields& fields, std::string*) {
         fields.constant = CComplexParser().Parse(value.c_str());
         return true;
     }},
    // The formula's own bytes; whether it compiles is the drawing's
    // question, as for the profile's formula.
    {PROFILE_KEY_FUNCTION, [](const Drawn& p) { return p.settings.Function; },
     [](const char*, const std::string& value, ViewFields& fields, std::string*) {
         // Any byte may occur in it, line breaks too: the text carries them as escapes, so a
         // formula over two lines still takes one line here.
         fields.function = value;
         return true;
     }},
    {PROFILE_KEY_COLOR, [](const Drawn& p) { return std::to_string(p.settings.Color); },
     [](const char* name, const std::string& value, ViewFields& fields, std::string* reason) {
         int color = 0;
         // The whole range of int is taken, negative numbers included, unlike Interior below.
         if (!ReadWholeNumber(value, &color)) {
             *reason = std::string(name) + " takes a whole decimal number, not " + Quoted(value);
             return false;
         }
         fields.color = color;
         return true;
     }},
    {VIEW_KEY_SCREEN,
     [](const Drawn& p) { return std::to_string(p.screen.width) + "x" + std::to_string(p.screen.height); },
     [](const char* name, const std::string& value, ViewFields& fields, std::string* reason) {
         ScreenMetrics screen;
         // The writer joins the sides with a small x, as in 800x600, which is one of the two forms
         // ParseScreenSize takes.
         if (!ParseScreenSize(value, &screen)) {
             *reason = std::string(name) + " takes WIDTHxHEIGHT, two whole numbers from 1 to "
                     + std::to_string(MAX_SCREEN_SIDE) + ", not " + Quoted(value);
             return false;
         }
         fields.screen = screen;
         return true;
     }},
    {VIEW_KEY_WIDTH, [](const Drawn& p) { return std::to_string(p.poster->columns); },
     [](const char* name, const std::string& value, ViewFields& fields, std::string* reason) {
         return ReadSide(name, value, &PosterSize::columns, fields, reason);
     },
     IsPoster},
    {VIEW_KEY_HEIGHT, [](const Drawn& p) { return std::to_string(p.poster->rows); },
     [](const char* name, const std::string& value, ViewFields& fields, std::string* reason) {
         return ReadSide(name, value, &PosterSize::rows, fields, reason);
     },
     IsPoster},
    // The words of --pixels, as the writer writes them: one spelling each.
    {VIEW_KEY_PIXELS,
     [](const Drawn& p) { return std::string(p.poster->pixels == PixelShape::Square ? "square" : "stretched"); },
     [](const char* name, const std::string& value, ViewFields& fields, std::string* reason) {
         // Starts as Stretched, so the chain below has only to change it for "square" and to
         // refuse the words that are neither.
         PixelShape shape = PixelShape::Stretched;
         if (value == "square")
             shape = PixelShape::Square;
         else if (value != "stretched") {
             *reason = std::string(name) + " takes stretched or square, not " + Quoted(value);
             return false;
         }
         // Pixels may stand before Width and Height. The poster made here then waits for its
         // sides, and ReadViewText refuses the text if they never come.
         if (!fields.poster)
             fields.poster = PosterSize{};
         fields.poster->pixels = shape;
         return true;
     },
     IsPoster},
    {PROFILE_KEY_ITERATIONS, [](const Drawn& p) { return std::to_string(p.settings.Iterations); },
     [](const char* name, const std::string& value, ViewFields& fields, std::string* reason) {
         // The line is written only for a limit other than the default; without it the field stays
         // unset rather than holding the default.
         int limit = 0;
         if (!ReadIterationLimit(value, &limit)) {
             *reason = std::string(name) + " takes a whole number from " + std::to_string(MIN_ITERATION_LIMIT) + " to "
                     + std::to_string(MAX_ITERATION_LIMIT) + ", not " + Quoted(value);
             return false;
         }
         fields.iterations = limit;
         return true;
     },
     [](const Drawn& p) { return p.settings.Iterations != DEFAULT_ITERATIONS; }},
    // The words of --deep, one spelling each.
    {PROFILE_KEY_DEEPZOOM, [](const Drawn& p) { return std::string(p.settings.DeepZoom ? "on" : "off"); },
     [](const char* name, const std::string& value, ViewFields& fields, std::string* reason) {
         if (value != "on" && value != "off") {
             *reason = std::string(name) + " takes on or off, not " + Quoted(value);
             return false;
         }
         fields.deepZoom = value == "on";
         return true;
     },
     [](const Drawn& p) { return p.settings.DeepZoom != DEFAULT_DEEPZOOM; }},
    {PROFILE_KEY_EXACTX, [](const Drawn& p) { return p.settings.ExactX; },
     [](const char* name, const std::string& value, ViewFields& fields, std::string* reason) {
         return ReadExact(name, value, fields.exactX, reason);
     },
     [](const Drawn& p) { return ExactBelongs(p.settings, p.settings.ExactX, p.viewport.x); }},
    {PROFILE_KEY_EXACTY, [](const Drawn& p) { return p.settings.ExactY; },
     [](const char* name, const std::string& value, ViewFields& fields, std::string* reason) {
         return ReadExact(name, value, fields.exactY, reason);
     },
     [](const Drawn& p) { return ExactBelongs(p.settings, p.settings.ExactY, p.viewport.y); }},
    {PROFILE_KEY_EXACTSIZE, [](const Drawn& p) { return p.settings.ExactSize; },
     [](const char* name, const std::string& value, ViewFields& fields, std::string* reason) {
         return ReadExact(name, value, fields.exactSize, reason);
     },
     [](const Drawn& p) { return ExactBelongs(p.settings, p.settings.ExactSize, p.viewport.size); }},
    {PROFILE_KEY_COLORRULE, [](const Drawn&) { return std::string("palette"); },
     [](const char* name, const std::string& value, ViewFields& fields, std::string* reason) {
         // "parts" is only ever read: the writer leaves the key out for such a picture. Given in a
         // text, it sets the same false that ReadViewText fills in when Color stands without a
         // rule.
         if (value != "palette" && value != "parts") {
             *reason = std::string(name) + " takes palette or parts, not " + Quoted(value);
             return false;
         }
         fields.paletteRule = value == "palette";
         return true;
     },
     HasPalette},
    // The palette the rule colours with, the default's by its name too.
    {PROFILE_KEY_PALETTE, [](const Drawn& p) { return PaletteSettingText(PaletteRuleOfSettings(p.settings).palette); },
     [](const char* name, const std::string& value, ViewFields& fields, std::string* reason) {
         // The empty value is refused before PaletteOfSettingText is asked about it.
         if (value.empty() || !PaletteOfSettingText(value)) {
             *reason = std::string(name) + " takes a built-in palette's name or the stops #rrggbb with one blank "
                                           "between, not " + Quoted(value.substr(0, 40)) + (value.size() > 40 ? "..." : "");
             return false;
         }
         // The field holds the text, a name or a list of stops, not the palette it stands for; the
         // call above only checks that there is one.
         fields.palette = value;
         return true;
     },
     HasPalette},
    {PROFILE_KEY_DENSITY, [](const Drawn& p) { return ShortestNumber(p.settings.Density); },
     [](const char* name, const std::string& value, ViewFields& fields, std::string* reason) {
         return ReadNumber(name, value, fields.density, reason);
     },
     HasPalette},
    {PROFILE_KEY_OFFSET, [](const Drawn& p) { return ShortestNumber(p.settings.Offset); },
     [](const char* name, const std::string& value, ViewFields& fields, std::string* reason) {
         return ReadNumber(name, value, fields.offset, reason);
     },
     HasPalette},
    {PROFILE_KEY_LOGSCALE, [](const Drawn& p) { return std::string(p.settings.LogScale ? "on" : "off"); },
     [](const char* name, const std::string& value, ViewFields& fields, std::string* reason) {
         return ReadOnOff(name, value, fields.logScale, reason);
     },
     HasPalette},
    {PROFILE_KEY_SMOOTH, [](const Drawn& p) { return std::string(p.settings.Smooth ? "on" : "off"); },
     [](const char* name, const std::string& value, ViewFields& fields, std::string* reason) {
         return ReadOnOff(name, value, fields.smooth, reason);
     },
     HasPalette},
    {PROFILE_KEY_INTERIOR, [](const Drawn& p) { return std::to_string(p.settings.Interior); },
     [](const char* name, const std::string& value, ViewFields& fields, std::string* reason) {
         int colour = 0;
         // ReadWholeNumber lets negative numbers through, so the lower end has to be checked here
         // as well.
         if (!ReadWholeNumber(value, &colour) || colour < 0 || colour > MAX_INTERIOR) {
             *reason = std::string(name) + " takes a colour 0xBBGGRR as a whole decimal number from 0 to "
                     + std::to_string(MAX_INTERIOR) + ", not " + Quoted(value);
             return false;
         }
         fields.interior = colour;
         return true;
     },
     HasPalette},
    {PROFILE_KEY_SUPERSAMPLE, [](const Drawn& p) { return std::to_string(p.settings.Supersample); },
     [](const char* name, const std::string& value, ViewFields& fields, std::string* reason) {
         int factor = 0;
         if (!ReadWholeNumber(value, &factor) || factor < 1 || factor > MAX_SUPERSAMPLE) {
             *reason = std::string(name) + " takes a whole number from 1 to " + std::to_string(MAX_SUPERSAMPLE)
                     + ", not " + Quoted(value);
             return false;
         }
         fields.supersample = factor;
         return true;
     },
     [](const Drawn& p) { return p.settings.Supersample != DEFAULT_SUPERSAMPLE; }},
};

// Serves twice: as the size of the reader's table of line numbers, and as KeyIndex's answer for a
// name that is not in the table.
constexpr std::size_t VIEW_KEY_COUNT = std::size(VIEW_KEYS);

// Names match exactly, upper and lower case apart. The answer is VIEW_KEY_COUNT for an unknown
// name, which must be checked before it is used as an index.
std::size_t KeyIndex(std::string_view name)
{
    std::size_t k = 0;
    while (k < VIEW_KEY_COUNT && name != VIEW_KEYS[k].name)
        ++k;
    return k;
}

// Asked before the lookup, so that a line such as " XPos=1" is told its name is malformed rather
// than merely unknown. An empty name, as in "=5", fails here too.
bool IsKeyName(std::string_view name)
{
    if (name.empty())
        return false;
    for (const char c : name) {
        // Compared by hand rather than with isalnum, which depends on the locale and must not be
        // given a negative char.
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter && !(c >= '0' && c <= '9'))
            return false;
    }
    return true;
}

// Takes small letters too, although HexByte writes capitals only. -1 says the character is no
// hexadecimal digit.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string HexByte(unsigned char byte)
{
    // The high half comes first: 0x1F gives 1 and 15, so \x1F. The braces list four characters,
    // and the string is exactly those.
    return std::string{'\\', 'x', HEX_DIGITS[byte >> 4], HEX_DIGITS[byte & 0xF]};
}

}  // namespace

// The result holds only the bytes 0x20 to 0x7E, so no line break of a value can end its line
// early, and UnescapeViewValue gives the same bytes back.
std::string EscapeViewValue(std::string_view bytes)
{
    std::string text;
    // A first guess only: an escaped byte takes two or four characters, and the string grows for
    // them.
    text.reserve(bytes.size());
    for (const char c : bytes) {
        // Where char is signed, bytes from 0x80 up are negative; as unsigned they compare as 128
        // to 255.
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is itself printable and would pass the range check below, so it needs its
        // own branch. Left single, it would be read back as the start of an escape.
        if (byte == '\\')
            text += "\\\\";
        else if (byte == '\n')
            text += "\\n";
        else if (byte == '\r')
            text += "\\r";
        else if (byte < 0x20 || byte > 0x7E)
            text += HexByte(byte);
        else
            text += c;
    }
    return text;
}

// Builds the bytes apart, so *bytes changes only when the whole text was good; otherwise *reason
// tells of the first thing that was not.
bool UnescapeViewValue(std::string_view text, std::string* bytes, std::string* reason)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Strict on purpose of the form: a raw tab is refused and has to be written \x09. For the
        // message HexByte gives \x09, and substr(2) cuts that to the 09 of "0x09".
        if (byte < 0x20 || byte > 0x7E) {
            *reason = "the byte 0x" + HexByte(byte).substr(2) + " stands unescaped (write it as " + HexByte(byte) + ")";
            return false;
        }
        if (byte != '\\') {
            result += text[i];
            continue;
        }
        // A backslash at the very end has nothing after it; the null set here matches no branch,
        // so it ends in the refusal below.
        const char kind = i + 1 < text.size() ? text[i + 1] : '\0';
        if (kind == '\\') {
            result += '\\';
            // Skips the second character of the escape; the loop's own ++i skips the first.
            i += 1;
        } else if (kind == 'n') {
            result += '\n';
            i += 1;
        } else if (kind == 'r') {
            result += '\r';
            i += 1;
        } else if (kind == 'x' && i + 3 < text.size() && HexValue(text[i + 2]) >= 0 && HexValue(text[i + 3]) >= 0) {
            // The condition has made sure that both digits are there and valid. \xC3 gives 12 * 16
            // + 3 = 195, the byte 0xC3.
            result += static_cast<char>(HexValue(text[i + 2]) * 16 + HexValue(text[i + 3]));
            i += 3;
        } else {
            // Written out step by step: g++ 12 warns about the operator+ chain.
            std::string told = Quoted(text.substr(i, kind == 'x' ? 4 : 2));
            told += " is not an escape (\\\\, \\n, \\r or \\x and two hexadecimal digits)";
            *reason = std::move(told);
            return false;
        }
    }
    *bytes = std::move(result);
    return true;
}

std::string ViewTextError::Message() const
{
    return "line " + std::to_string(line) + ": " + reason;
}

// Each key gives at most one line, and every line ends with a line break, the last one too.
std::string FormatViewText(const FractalSettings& settings, const Viewport& viewport, const ScreenMetrics& screen,
                           const std::optional<PosterSize>& poster)
{
    std::string text;
    const Drawn picture{settings, viewport, screen, poster};
    for (const ViewKey& key : VIEW_KEYS) {
        // `has` must be asked before `write`, which may rely on what it checked.
        if (key.has != nullptr && !key.has(picture))
            continue;
        text += key.name;
        text += '=';
        text += EscapeViewValue(key.write(picture));
        text += '\n';
    }
    return text;
}

// Stops at the first thing wrong, with its line in *error. *out is written only on success, so a
// refused text leaves the caller's fields as they were; *error is left alone when all went well.
bool ReadViewText(std::string_view text, ViewFields* out, ViewTextError* error)
{
    ViewFields fields;
    // The line on which each key stood. Lines count from 1, so 0 can mean that the key was not
    // given.
    int firstLine[VIEW_KEY_COUNT] = {};
    int number = 0;
    // Holds `number` by reference: the checks after the loop set it to the line they blame before
    // they call this. It returns false so that a caller can return its answer directly.
    const auto fail = [&](std::string reason) {
        *error = ViewTextError{number, std::move(reason)};
        return false;
    };
    std::size_t at = 0;
    while (at < text.size()) {
        // Counted before anything can fail, so a reason names the line it is about. Blank lines
        // count too, and are refused for want of an "=".
        ++number;
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        // Steps over the line break. "Type=0\n" has 7 characters: end is 6, at becomes 7, and the
        // loop ends without an empty last line. Without a final line break at goes one past the
        // size, which ends it as well.
        at = end + 1;
        // Lines ending in CR LF are taken. This loses nothing of a value, whose own carriage
        // return is written as \r.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        // The first "=" divides the line; further ones belong to the value, as a formula may need.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return fail("no \"=\" in " + Quoted(line) + "; each line is Key=value");
        const std::string_view name = line.substr(0, equals);
        if (!IsKeyName(name))
            return fail(Quoted(name) + " is not a key (letters and digits before the \"=\")");
        const std::size_t k = KeyIndex(name);
        if (k == VIEW_KEY_COUNT)
            return fail("the key " + Quoted(name) + " is not one this program knows");
        // A second line for a key is refused even when it says the same, so no value silently
        // replaces another.
        if (firstLine[k] != 0)
            return fail("the key " + Quoted(name) + " is given twice (first on line " + std::to_string(firstLine[k])
                        + ")");
        firstLine[k] = number;

        std::string value;
        std::string reason;
        // The order matters: the entry reads the unescaped bytes, and it is not called when the
        // unescaping failed. Whichever of the two fails has filled in the reason.
        if (!UnescapeViewValue(line.substr(equals + 1), &value, &reason) ||
            !VIEW_KEYS[k].read(VIEW_KEYS[k].name, value, fields, &reason))
            return fail(reason);
    }
    if (number == 0) {
        number = 1;
        return fail("there is no Key=value line");
    }
    // A poster needs both of its sides; told on the line of the key given.
    const int widthLine = firstLine[KeyIndex(VIEW_KEY_WIDTH)];
    const int heightLine = firstLine[KeyIndex(VIEW_KEY_HEIGHT)];
    const int pixelsLine = firstLine[KeyIndex(VIEW_KEY_PIXELS)];
    // True when exactly one of the two was given, in which case that one's line is blamed.
    if ((widthLine == 0) != (heightLine == 0)) {
        const bool bWidth = widthLine != 0;
        number = bWidth ? widthLine : heightLine;
        return fail(std::string(bWidth ? VIEW_KEY_WIDTH : VIEW_KEY_HEIGHT) + " comes with "
                    + (bWidth ? VIEW_KEY_HEIGHT : VIEW_KEY_WIDTH) + ": a picture of its own size gives both");
    }
    // Past the check above both sides are there or neither is, so looking at the width is enough.
    if (pixelsLine != 0 && widthLine == 0) {
        number = pixelsLine;
        return fail(std::string(VIEW_KEY_PIXELS) + " shapes the pixels of a picture of its own size; give "
                    + VIEW_KEY_WIDTH + " and " + VIEW_KEY_HEIGHT + " too");
    }
    // An exact text is its double's: given beside it, and rounding to it.
    const struct {
        const char* exactKey;
        const char* doubleKey;
        // The two optionals are references into `fields`, so these checks have to be done before
        // `fields` is moved out at the end.
        const std::optional<std::string>& exact;
        const std::optional<double>& value;
    } exacts[] = {
        {PROFILE_KEY_EXACTX, PROFILE_KEY_XPOS, fields.exactX, fields.x},
        {PROFILE_KEY_EXACTY, PROFILE_KEY_YPOS, fields.exactY, fields.y},
        {PROFILE_KEY_EXACTSIZE, PROFILE_KEY_SIZE, fields.exactSize, fields.size},
    };
    for (const auto& exact : exacts) {
        if (!exact.exact)
            continue;
        number = firstLine[KeyIndex(exact.exactKey)];
        if (!exact.value)
            return fail(std::string(exact.exactKey) + " comes with " + exact.doubleKey + ", the double it rounds to");
        std::string plain;
        double rounded = 0.0;
        // Only the double is wanted here; the text itself came from this function, in ReadExact.
        // An ExactX of 0.1000000000000000000001 passes beside XPos=0.1, as both are the same
        // double, but not beside XPos=0.2.
        ReadDecimalText(*exact.exact, &plain, &rounded);
        if (!SameDouble(rounded, *exact.value))
            return fail(std::string(exact.exactKey) + " does not round to " + exact.doubleKey + "'s "
                        + ShortestNumber(*exact.value) + " (it rounds to " + ShortestNumber(rounded)
                        + "); one of them was changed without the other");
    }
    // A picture's text says its colour whole: without the palette's rule
    // it was the multiplier's, without a factor not anti-aliased.
    if (fields.color && !fields.paletteRule)
        fields.paletteRule = false;
    // Here and for the rule above, the look is at whether the optional holds something, not at its
    // value: a given rule or factor stays. Color and Screen are keys the writer gives for every
    // picture, which is why they stand for a picture's text.
    if (fields.screen && !fields.supersample)
        fields.supersample = DEFAULT_SUPERSAMPLE;
    *out = std::move(fields);
    return true;
}

// Changes just the settings whose fields are set and checks none of them, so it relies on the
// checks of ReadViewText. The poster is not applied here, having no place in either argument; the
// caller takes it from the fields.
void ApplyViewFields(const ViewFields& fields, FractalSettings& settings, ScreenMetrics& screen)
{
    if (fields.type)
        settings.Type = *fields.type;
    // A double without its exact text stands for itself.
    if (fields.x) {
        settings.XPos = *fields.x;
        // Cleared when not given, or the exact text of an earlier place would stay beside the new
        // double. An exact text without its double is not looked at.
        settings.ExactX = fields.exactX.value_or("");
    }
    if (fields.y) {
        settings.YPos = *fields.y;
        settings.ExactY = fields.exactY.value_or("");
    }
    if (fields.size) {
        settings.Size = *fields.size;
        settings.ExactSize = fields.exactSize.value_or("");
    }
    if (fields.iterations)
        settings.Iterations = *fields.iterations;
    // The condition asks whether there is a value; "off" is a value too and switches the setting
    // off. The same goes for the other on/off fields below.
    if (fields.deepZoom)
        settings.DeepZoom = *fields.deepZoom;
    if (fields.bound)
        settings.Bound = *fields.bound;
    if (fields.constant)
        settings.Constant = *fields.constant;
    if (fields.function)
        settings.Function = *fields.function;
    if (fields.color)
        settings.Color = *fields.color;
    if (fields.screen)
        screen = *fields.screen;
    // Two questions in two lines: first whether a rule is known, then, through the star, which one
    // it is.
    if (fields.paletteRule)
        settings.ColorRule = *fields.paletteRule ? COLOR_RULE_PALETTE : COLOR_RULE_PARTS;
    if (fields.supersample)
        settings.Supersample = *fields.supersample;
    if (fields.palette)
        settings.Palette = *fields.palette;
    if (fields.density)
        settings.Density = *fields.density;
    if (fields.offset)
        settings.Offset = *fields.offset;
    if (fields.logScale)
        settings.LogScale = *fields.logScale;
    if (fields.smooth)
        settings.Smooth = *fields.smooth;
    if (fields.interior)
        settings.Interior = *fields.interior;
}
