/*
 * Reads a palette file and gives either a palette or a message about the first fault, never both.
 * ReadPaletteFile loads the bytes up to a size limit, has PaletteFileKindOf choose the format, and
 * hands the text to ReadPaletteText. That goes line by line: control characters are refused,
 * blanks trimmed, a GIMP file's own lines taken out, and whatever is left must start with a
 * colour.
 */
#include "colour/PaletteFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

namespace {

constexpr std::string_view GIMP_HEADER = "GIMP Palette";
constexpr std::size_t MAP_COLOURS = 256;

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}

bool IsDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

// The result is a view into the caller's text, so it lasts only as long as that text does.
std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Only the name is folded to lower case, so `suffix` must be given in lower case.
bool EndsWithWord(std::string_view name, std::string_view suffix)
{
    if (name.size() < suffix.size())
        return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char ch = name[name.size() - suffix.size() + i];
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
        if (ch != suffix[i])
            return false;
    }
    return true;
}

// A word as a message shows it: at most a few characters, so that a line
// of nonsense does not make a message of pages.
std::string Shown(std::string_view word)
{
    constexpr std::size_t MOST = 16;
    return '"' + std::string(word.substr(0, MOST)) + (word.size() > MOST ? "...\"" : "\"");
}

// Puts the file's name, and the line where there is one, in front of a fault, and parses the
// colour lines of both formats.
class CReader {
public:
    explicit CReader(const std::string& fileName) : m_FileName(fileName) {}

    std::string Fault(int line, const std::string& what) const
    {
        return m_FileName + ":" + std::to_string(line) + ": " + what;
    }
    std::string Fault(const std::string& what) const { return m_FileName + ": " + what; }

    // Reads "R G B" from the start of `text` into *colour, and leaves in
    // *rest what follows the three numbers. Empty on success, else what is
    // wrong.
    static std::string ReadColour(std::string_view text, Rgb8* colour, std::string_view* rest)
    {
        // The numbers are gathered here first, so that a fault in any of them leaves *colour and
        // *rest untouched.
        int values[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            text = TrimBlanks(text);
            std::size_t end = 0;
            // Only a blank ends a word: "1,2,3" is a single word and is refused at its first
            // comma.
            while (end < text.size() && !IsBlank(text[end]))
                ++end;
            const std::string_view word = text.substr(0, end);
            if (word.empty())
                return "expected three numbers R G B, found " + std::to_string(i);
            int value = 0;
            // The digits are checked to the word's end even when the value is already too big, so
            // "999x" is reported as not a number rather than as above 255. The value itself stops
            // growing at 2559 at most and cannot overflow.
            for (const char ch : word) {
                if (!IsDigit(ch))
                    return "expected a number from 0 to 255, found " + Shown(word);
                // Past 255 the exact value no longer matters, only that it is too big.
                value = value > 255 ? value : value * 10 + (ch - '0');
            }
            if (value > 255)
                return "the value " + Shown(word) + " is above 255";
            values[i] = value;
            text.remove_prefix(end);
        }
        *colour = Rgb8{static_cast<uint8_t>(values[0]), static_cast<uint8_t>(values[1]),
                       static_cast<uint8_t>(values[2])};
        *rest = text;
        return {};
    }

private:
    // A reference, so the name must outlive the reader.
    const std::string& m_FileName;
};

// The file's name without its folders and extension.
std::string StemOf(const std::string& fileName)
{
    std::size_t start = fileName.find_last_of("/\\");
    start = start == std::string::npos ? 0 : start + 1;
    // The last dot counts only inside the name and after its first character: "blues.old.map"
    // gives "blues.old", while "a.b/blues" gives "blues" and ".map" stays whole.
    std::size_t end = fileName.rfind('.');
    if (end == std::string::npos || end <= start)
        end = fileName.size();
    return fileName.substr(start, end - start);
}

// The first control character of a line (tab aside), or -1.
int ControlCharacter(std::string_view line)
{
    for (const char ch : line) {
        // Where char is signed, the bytes of UTF-8 text from 0x80 up would be negative and pass
        // for control characters without this cast. A zero byte returns 0, so callers must test
        // for >= 0.
        const auto byte = static_cast<unsigned char>(ch);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f)
            return byte;
    }
    return -1;
}

std::string Hex2(int byte)
{
    static const char DIGITS[] = "0123456789abcdef";
    return std::string("0x") + DIGITS[(byte >> 4) & 0xf] + DIGITS[byte & 0xf];
}

} // namespace

PaletteFileKind PaletteFileKindOf(std::string_view fileName, std::string_view text)
{
    if (EndsWithWord(fileName, ".gpl"))
        return PaletteFileKind::Gimp;
    if (EndsWithWord(fileName, ".map"))
        return PaletteFileKind::Map;
    // A text shorter than the header simply does not match. Only the start is compared here;
    // ReadPaletteText wants the whole first line to be the header.
    return text.substr(0, GIMP_HEADER.size()) == GIMP_HEADER ? PaletteFileKind::Gimp : PaletteFileKind::Map;
}

PaletteReading ReadPaletteText(std::string_view text, const std::string& fileName, PaletteFileKind kind)
{
    const CReader reader(fileName);
    const std::size_t most = kind == PaletteFileKind::Map ? MAP_COLOURS : MAX_PALETTE_STOPS;
    // Stands unless a "Name:" line with something after it replaces it; of several such lines the
    // last one wins.
    std::string name = StemOf(fileName);
    std::vector<Rgb8> stops;
    int lineNumber = 0;
    while (!text.empty()) {
        // Blank and comment lines count too, so that a message gives the line as an editor numbers
        // it.
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // On a last line without a line end, `end` is npos, and npos + 1 wraps to 0: nothing would
        // be removed and the loop would never finish.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Taken off before the check for control characters, which would refuse it. Just one is
        // removed, so a CR elsewhere in the line is still a fault.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (const int control = ControlCharacter(line); control >= 0)
            return {std::nullopt, reader.Fault(lineNumber, "not a line of text (the byte " + Hex2(control) + ")")};
        line = TrimBlanks(line);

        if (kind == PaletteFileKind::Gimp) {
            if (lineNumber == 1) {
                if (line != GIMP_HEADER)
                    return {std::nullopt, reader.Fault(1, "the first line is not \"GIMP Palette\"")};
                continue;
            }
            // Comments belong to the GIMP format alone; in a map file a line starting with "#"
            // goes on to ReadColour and is a fault.
            if (line.empty() || line.front() == '#')
                continue;
            if (line.substr(0, 5) == "Name:") {
                if (const std::string_view given = TrimBlanks(line.substr(5)); !given.empty())
                    name = std::string(given);
                continue;
            }
            if (line.substr(0, 8) == "Columns:") {
                // Only how a palette editor lays the colours out; still a
                // number, or the file is not what it claims.
                const std::string_view columns = TrimBlanks(line.substr(8));
                bool bDigits = !columns.empty() && columns.size() <= 9;
                for (const char ch : columns)
                    bDigits = bDigits && IsDigit(ch);
                if (!bDigits)
                    return {std::nullopt,
                            reader.Fault(lineNumber, "\"Columns:\" takes a whole number, not " + Shown(columns))};
                continue;
            }
        } else if (line.empty()) {
            continue;
        }

        Rgb8 colour;
        std::string_view rest;
        const std::string problem = CReader::ReadColour(line, &colour, &rest);
        if (!problem.empty())
            return {std::nullopt, reader.Fault(lineNumber, problem)};
        // Checked after the line has parsed and before it is kept: a map's colour 257 is refused,
        // but blank lines after colour 256 do no harm.
        if (stops.size() == most)
            return {std::nullopt, reader.Fault(lineNumber, "more than " + std::to_string(most) + " colours")};
        stops.push_back(colour);
    }
    // An empty text never enters the loop, where the header is checked, and would otherwise be
    // reported only as having no colours.
    if (kind == PaletteFileKind::Gimp && lineNumber == 0)
        return {std::nullopt, reader.Fault("empty, not a GIMP palette")};
    if (stops.empty())
        return {std::nullopt, reader.Fault("no colours in the file")};
    return {Palette(std::move(name), std::move(stops)), {}};
}

PaletteReading ReadPaletteFile(const std::filesystem::path& path, const std::string& shownName)
{
    std::error_code error;
    // Opening a folder as a stream can succeed on some systems and fail only at the first read, so
    // it is told apart first. With the error_code a missing path does not throw; it gives false
    // here and is reported by the open below.
    if (std::filesystem::is_directory(path, error))
        return {std::nullopt, shownName + ": a folder, not a palette file"};
    // The stream is not bound to set errno, and an old value left there would put a wrong reason
    // in the message.
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // Copied at once, before building the message can change errno.
        const int code = errno;
        return {std::nullopt, shownName + ": cannot be read" + (code != 0 ? ": " + std::string(std::strerror(code)) : "")};
    }
    std::string text;
    char buffer[65536];
    while (file) {
        file.read(buffer, sizeof buffer);
        // The last read usually comes up short and fails the stream, yet its bytes are in the
        // buffer: 70000 bytes arrive as 65536 and then 4464.
        text.append(buffer, static_cast<std::size_t>(file.gcount()));
        // Tested after every block, so the text passes the limit by one buffer at most.
        if (text.size() > MAX_PALETTE_FILE_BYTES)
            return {std::nullopt, shownName + ": larger than " + std::to_string(MAX_PALETTE_FILE_BYTES >> 20)
                                      + " MiB, not a palette file"};
    }
    // Reaching the end sets only the eof and fail bits; the bad bit means that reading itself
    // broke off and the text may be incomplete.
    if (file.bad())
        return {std::nullopt, shownName + ": cannot be read"};
    return ReadPaletteText(text, shownName, PaletteFileKindOf(shownName, text));
}
