/*
 * Builds the name and path under which a picture is saved without asking the user. The path starts
 * at a folder and a broken-down time; the time is turned into text, the fractal's constant and
 * formula are cleaned and, if need be, cut, and the pieces are joined around the kind's word.
 * MakeAutoSavePath drives this in a loop, rebuilding the name with a higher counter until one is
 * found that nothing on disk holds. Apart from the clock and that disk lookup, results depend on
 * the arguments alone.
 */
#include "picture/AutoSavePath.h"

#include <charconv>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "expr/ComplexParser.h"
#include "fractal/FractalKinds.h"

namespace {

const char* const WEEKDAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
static_assert(std::size(WEEKDAYS) == 7 && std::size(MONTHS) == 12, "one name per tm_wday and tm_mon");

// Highest counter tried before a save gives up on a name.
constexpr int MAX_COUNTER = 9999;

bool IsForbiddenInName(char c, PathStyle style)
{
    // A slash is refused under both styles, since it would split the name into a folder and a
    // file; a zero byte would end the path early in C calls.
    if (c == '/' || c == '\0')
        return true;
    if (style != PathStyle::Windows)
        return false;
    // Plain char may be signed, so without the cast the bytes of a UTF-8 character would be
    // negative and count as control characters.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 32)
        return true;
    switch (c) {
    case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
        return true;
    default:
        return false;
    }
}

// Blanks and "*" go; what the platform forbids becomes the replacement.
std::string CleanNamePart(const std::string& text, PathStyle style)
{
    // For example "z*z / 2" becomes "zz_2": blanks and stars vanish, the slash is replaced. The
    // result is never longer than the text.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == ' ' || c == '*')
            continue;
        out += IsForbiddenInName(c, style) ? AUTO_SAVE_REPLACEMENT : c;
    }
    return out;
}

// The first `bytes` bytes of text, moved back to the start of a UTF-8
// character so no broken sequence ends the name.
std::string CutUtf8(const std::string& text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    // text[end] is the first byte dropped; while it is a continuation byte (10xxxxxx) the cut
    // would split a character. Cutting "aé" (3 bytes) to 2 finds the second byte of "é" there,
    // steps back to 1 and leaves "a".
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// Zeros pad the digits only, with the sign in front and not counted: -5 with two digits gives
// "-05". to_chars ignores the locale, and 24 characters hold any 64-bit number.
void AppendNumber(std::string& out, long long value, int minDigits)
{
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value < 0 ? -value : value);
    (void)ec;
    if (value < 0)
        out += '-';
    for (int n = static_cast<int>(end - digits); n < minDigits; ++n)
        out += '0';
    out.append(digits, end);
}

std::string JoinFolder(const std::string& folder, const std::string& name, PathStyle style)
{
    if (folder.empty())
        return name;
    if (IsPathSeparator(folder.back(), style))
        return folder + name;
    return folder + PathSeparator(style) + name;
}

bool Exists(const std::string& path)
{
    // The error_code overload keeps a failed lookup from throwing; such a path counts as not
    // taken.
    std::error_code ec;
    // symlink_status: a dangling link still takes the name.
    const auto status = std::filesystem::symlink_status(path, ec);
    return !ec && status.type() != std::filesystem::file_type::not_found;
}

}  // namespace

std::size_t PathMaxFor(PathStyle style)
{
    return style == PathStyle::Windows ? 259 : 4095;
}

std::string FormatCtime(const std::tm& time)
{
    std::string out;
    out += time.tm_wday >= 0 && time.tm_wday < 7 ? WEEKDAYS[time.tm_wday] : "???";
    out += ' ';
    out += time.tm_mon >= 0 && time.tm_mon < 12 ? MONTHS[time.tm_mon] : "???";
    out += ' ';
    AppendNumber(out, time.tm_mday, 2);
    out += ' ';
    AppendNumber(out, time.tm_hour, 2);
    out += ':';
    AppendNumber(out, time.tm_min, 2);
    out += ':';
    AppendNumber(out, time.tm_sec, 2);
    out += ' ';
    // The long long constant keeps the sum from overflowing an int.
    AppendNumber(out, 1900LL + time.tm_year, 4);
    return out;
}

std::tm LocalTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    // The two platform functions take their arguments in opposite order; both fill the caller's
    // own struct instead of a shared static one.
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return local;
}

std::string BuildAutoSaveName(int type, const CComplex& constant, const std::string& function,
                              const std::tm& localTime, std::size_t maxNameBytes, PathStyle style,
                              PictureFormat format)
{
    const std::string extension = PictureExtension(format);
    const FractalKindInfo* kind = FindFractalKind(type);
    const bool hasConstant = kind != nullptr && kind->UsesConstant();
    const bool hasFunction = kind != nullptr && kind->bGeneric;

    // Colons and blanks are swapped before the cleaning, which would otherwise drop the blanks
    // and, under the Windows rules, turn the colons into underscores.
    std::string timePart = FormatCtime(localTime);
    for (char& c : timePart) {
        if (c == ':')
            c = '.';
        else if (c == ' ')
            c = '_';
    }
    // The pieces around the two parameters hold nothing the cleaning
    // changes, so cleaning each parameter alone equals cleaning the name.
    timePart = CleanNamePart(timePart, style);

    std::string c = hasConstant ? CleanNamePart(CComplexParser().Format(constant), style) : "";
    std::string f = hasFunction ? CleanNamePart(function, style) : "";

    const std::string word = kind != nullptr ? kind->fileWord : AUTO_SAVE_UNKNOWN_KIND;
    // Bytes that are never cut. For "julia" with a 24-byte time and ".bmp" this is 5+1+24+4 = 34,
    // and 37 with the constant's "_(" and ")"; a limit of 255 then leaves 218 for the parameters.
    std::size_t fixed = word.size() + 1 + timePart.size() + extension.size();  // "_", T, ".bmp"
    if (hasConstant)
        fixed += 3;  // "_(" ")"
    if (hasFunction)
        fixed += 3;
    const std::size_t room = maxNameBytes > fixed ? maxNameBytes - fixed : 0;
    if (c.size() + f.size() > room) {
        // The formula gets what the whole constant leaves over, and the constant is cut only once
        // the formula is empty. With room 40, a constant of 20 bytes and a formula of 30, the
        // formula shrinks to 20. Neither subtraction can go below zero.
        f = CutUtf8(f, room > c.size() ? room - c.size() : 0);
        c = CutUtf8(c, room - f.size());
    }

    std::string name = word;
    if (hasConstant)
        name += "_(" + c + ")";
    if (hasFunction)
        name += "_(" + f + ")";
    name += "_" + timePart + extension;
    return name;
}

std::string BuildAutoSavePath(const std::string& folder, int type, const CComplex& constant,
                              const std::string& function, const std::tm& localTime, PathStyle style)
{
    // The largest size_t as limit means that no parameter is cut.
    const std::string name =
        BuildAutoSaveName(type, constant, function, localTime, static_cast<std::size_t>(-1), style);
    return JoinFolder(folder, name, style);
}

AutoSavePathResult MakeAutoSavePath(const std::string& folder, int type, const CComplex& constant,
                                    const std::string& function, const std::tm& localTime, PictureFormat format)
{
    const std::size_t extension = std::string(PictureExtension(format)).size();
    const PathStyle style = NATIVE_PATH_STYLE;
    AutoSavePathResult result;
    for (int counter = 1; counter <= MAX_COUNTER; ++counter) {
        std::string suffix;
        // The first try has no suffix, later ones "_2", "_3" and so on.
        if (counter > 1)
            AppendNumber(suffix = "_", counter, 1);
        // The parameters give way to the path limit as to the name limit:
        // Windows holds 259 bytes in all, so a long formula would otherwise
        // leave no automatic name in any but the shortest folders.
        const std::size_t folderBytes = JoinFolder(folder, "", style).size();
        // folderBytes includes the separator if one is added. A Windows folder of 99 bytes without
        // one takes 100, leaving 159 for the name, of which "_2" takes 2. The comparison guards
        // the unsigned subtraction.
        const std::size_t pathRoom = PathMaxFor(style) > folderBytes ? PathMaxFor(style) - folderBytes : 0;
        const std::size_t nameRoom = pathRoom < AUTO_SAVE_NAME_MAX ? pathRoom : AUTO_SAVE_NAME_MAX;
        std::string name = BuildAutoSaveName(type, constant, function, localTime,
                                             nameRoom > suffix.size() ? nameRoom - suffix.size() : 0, style,
                                             format);
        // Cuts touch only the parameters, so the name still ends in the whole extension and this
        // position is valid.
        name.insert(name.size() - extension, suffix);  // before the extension
        const std::string path = JoinFolder(folder, name, style);
        // Reached when even empty parameters leave the path too long. A higher counter only
        // lengthens the name, so the loop stops here.
        if (path.size() > PathMaxFor(style)) {
            result.error = "The saving folder's path is too long for a file name to be added to it";
            return result;
        }
        if (!Exists(path)) {
            result.ok = true;
            result.path = path;
            return result;
        }
    }
    result.error = "Every automatic name for this picture is taken in the saving folder";
    return result;
}
