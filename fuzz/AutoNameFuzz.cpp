// Automatic names for any kind, constant, formula and time: one name of at
// most 255 bytes ending in ".bmp", holding nothing the platform forbids in
// a name, cut between UTF-8 characters, and a path whose folder is the
// saving folder, on both platforms' rules.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <iterator>
#include <limits>
#include <string>

#include "fuzz/FuzzInput.h"
#include "picture/AutoSavePath.h"
#include "picture/PathStyle.h"

namespace {

bool ValidUtf8(const std::string& text)
{
    for (std::size_t k = 0; k < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[k]);
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                           : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || k + length > text.size())
            return false;
        for (std::size_t j = 1; j < length; ++j)
            if ((static_cast<unsigned char>(text[k + j]) & 0xC0) != 0x80)
                return false;
        k += length;
    }
    return true;
}

bool ForbiddenOnWindows(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 32 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
           c == '>' || c == '|';
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Saving folders and the folder FolderOf finds in a path joined to them,
// with the POSIX and with the Windows rules.
struct FolderCase {
    const char* folder;
    const char* posix;
    const char* windows;
};
const FolderCase FOLDERS[] = {
    {"/home/ann/Pictures", "/home/ann/Pictures", "/home/ann/Pictures"},
    {"pics", "pics", "pics"},
    {"", ".", "."},
    {"/", "/", "/"},
    {"/home/ann/", "/home/ann", "/home/ann"},
    {"C:\\Pictures", "C:\\Pictures", "C:\\Pictures"},
    {"C:\\", "C:\\", "C:\\"},
    {"\\\\server\\share", "\\\\server\\share", "\\\\server\\share"},
    {"a b/c*d", "a b/c*d", "a b/c*d"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    CFuzzInput in(data, size);
    const int type = in.Range(-2, 5);
    const CComplex constant(in.RawDouble(), in.RawDouble());
    std::tm time{};
    time.tm_year = in.Range(-1900, 8099);
    time.tm_mon = in.Range(0, 11);
    time.tm_mday = in.Range(1, 31);
    time.tm_wday = in.Range(0, 6);
    time.tm_hour = in.Range(0, 23);
    time.tm_min = in.Range(0, 59);
    time.tm_sec = in.Range(0, 60);
    const std::size_t folderIndex = static_cast<std::size_t>(in.Range(0, static_cast<int>(std::size(FOLDERS)) - 1));
    const std::string deepFolder(static_cast<std::size_t>(in.Range(1, 4200)), 'd');
    const std::string function = in.Rest();

    // The name a save would take in a folder of any depth (none of them
    // exists, so the first name is free): inside the folder, within both
    // limits, or refused only when not even the shortest name fits.
    const AutoSavePathResult made = MakeAutoSavePath(deepFolder, type, constant, function, time);
    const std::size_t pathMax = PathMaxFor(NATIVE_PATH_STYLE);
    const std::string shortest = BuildAutoSaveName(type, constant, function, time, 0);
    if (made.ok) {
        FUZZ_CHECK(made.path.size() <= pathMax);
        FUZZ_CHECK(FolderOf(made.path) == deepFolder);
        FUZZ_CHECK(made.path.size() - deepFolder.size() - 1 <= AUTO_SAVE_NAME_MAX);
        FUZZ_CHECK(EndsWith(made.path, ".bmp"));
    } else {
        FUZZ_CHECK(!made.error.empty() && made.path.empty());
        FUZZ_CHECK(deepFolder.size() + 1 + shortest.size() > pathMax);
    }

    for (PathStyle style : {PathStyle::Posix, PathStyle::Windows}) {
        const std::string name = BuildAutoSaveName(type, constant, function, time, AUTO_SAVE_NAME_MAX, style);
        FUZZ_CHECK(name.size() <= AUTO_SAVE_NAME_MAX);
        FUZZ_CHECK(EndsWith(name, ".bmp"));
        FUZZ_CHECK(name.find(' ') == std::string::npos && name.find('*') == std::string::npos);
        for (char c : name) {
            FUZZ_CHECK(!IsPathSeparator(c, style) && c != '\0');
            if (style == PathStyle::Windows)
                FUZZ_CHECK(!ForbiddenOnWindows(c));
        }
        if (ValidUtf8(function))
            FUZZ_CHECK(ValidUtf8(name));

        const FolderCase& folder = FOLDERS[folderIndex];
        const std::string path = BuildAutoSavePath(folder.folder, type, constant, function, time, style);
        // The path is built from the whole name: only MakeAutoSavePath shortens.
        const std::string whole =
            BuildAutoSaveName(type, constant, function, time, std::numeric_limits<std::size_t>::max(), style);
        FUZZ_CHECK(whole.size() >= name.size());
        FUZZ_CHECK(EndsWith(path, whole));
        FUZZ_CHECK(FolderOf(path, style) == (style == PathStyle::Posix ? folder.posix : folder.windows));
        // The folder as given, at most one separator, then the name.
        const std::string head = path.substr(0, path.size() - whole.size());
        FUZZ_CHECK(head.rfind(folder.folder, 0) == 0);
        FUZZ_CHECK(head.size() - std::string(folder.folder).size() <= 1);
    }
    return 0;
}
