/*
 * Walks a source tree, reads the include lines of its .h and .cpp files and reports those that
 * break the layer rules. CheckLayering derives a file's folder from its path and asks
 * AllowedFolders for the list that folder may use. Each line then goes through ParseIncludeLine,
 * the Qt test and IncludedFolder, whose answer must be on the list. The table in Rules() drives
 * both the lists and the recognition of a folder's name, so a folder missing there is neither
 * checked nor known as a target.
 */
#include "tests/layering/Layering.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

// Each folder with the folders it may include besides itself. render and
// picture are siblings over fractal: neither includes the other, so the
// renderer never learns of files and the writer never of drawing. colour
// stands on nothing: a palette knows counts only as numbers.
const std::map<std::string, std::vector<std::string>>& Rules()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // The lists are not followed transitively: deep must name expr itself, though render already
    // names it.
    static const std::map<std::string, std::vector<std::string>> rules = {
        {"viewport", {}},
        {"expr", {}},
        {"fractal", {"expr", "viewport"}},
        {"colour", {}},
        {"render", {"expr", "fractal", "viewport", "colour"}},
        {"deep", {"expr", "fractal", "viewport", "colour", "render"}},
        {"picture", {"expr", "fractal", "viewport"}},
        {"video", {"expr", "fractal", "viewport", "colour", "render", "deep", "picture"}},
        {"profile", {"expr", "fractal", "viewport"}},
        {"dialogs", {"expr", "fractal", "viewport", "colour", "profile"}},
        {"poster", {"expr", "fractal", "viewport", "colour", "render", "deep", "picture"}},
        {"view", {"expr", "fractal", "viewport", "colour", "render", "deep", "picture", "video", "profile", "dialogs",
                  "poster"}},
        {"app", {"expr", "fractal", "viewport", "colour", "render", "deep", "picture", "video", "profile", "dialogs",
                 "poster", "view"}},
        {"cli", {"expr", "fractal", "viewport", "colour", "render", "deep", "picture", "video", "profile", "poster"}},
        {"bench", {"expr", "fractal", "viewport", "colour", "render", "deep", "picture", "profile"}},
        {"fuzz", {"expr", "fractal", "viewport", "colour", "render", "deep", "picture", "profile"}},
        {"tests/support", {"expr", "fractal", "viewport", "colour", "render"}},
        {"tests/layering", {"tests/support"}},
        {"tests/sanitizer", {}},
        {"tests/help", {"tests/support"}},
        {"tests/package", {"tests/support", "app"}},
    };
    return rules;
}

const std::vector<std::string> CORE = {"viewport", "expr", "colour", "fractal", "render", "deep", "picture", "video"};

bool IsQtHeader(const std::string& include)
{
    const std::string first = include.substr(0, include.find('/'));
    // Qt's headers are "QString", "QtCore/...", or the lower-case "qglobal.h" kind.
    // Written out by hand: g++ 12 warns falsely inside <regex> in the sanitizer build.
    const auto isWordChar = [](char ch) {
        return std::isalnum(static_cast<unsigned char>(ch)) != 0 || ch == '_';
    };
    // The name must consist of word characters to its end, so "QString" and the "QtCore" of
    // "QtCore/QString" match, while "Quad.h" fails on its dot.
    if (!first.empty() && first[0] == 'Q')
        return std::all_of(first.begin() + 1, first.end(), isWordChar);
    const std::string suffix = ".h";
    // More than three characters, as "q.h" would leave an empty stem, for which all_of is true.
    if (first.size() > 3 && first[0] == 'q' && first.ends_with(suffix)) {
        // Drops the q and the two characters of ".h": "qglobal.h" has 9 characters, so 6 remain,
        // "global".
        const std::string stem = first.substr(1, first.size() - 3);
        return std::all_of(stem.begin(), stem.end(), [&](char ch) {
            return isWordChar(ch) && std::isupper(static_cast<unsigned char>(ch)) == 0;
        });
    }
    return false;
}

// The folder of the tree an include names: its first component when that
// is a folder the rules know ("render/Renderer.h"), or the including file's
// own folder for a bare name ("ViewFixture.h"). Empty for a system header.
std::string IncludedFolder(const std::string& include, const std::string& fileFolder, bool quoted,
                           const std::string& root, const fs::path& fileDir)
{
    const std::string first = include.substr(0, include.find('/'));
    if (first == "tests") {
        // The search starts behind "tests/", which is 6 characters long, so
        // "tests/support/TempDir.h" gives "tests/support".
        const std::size_t second = include.find('/', 6);
        return include.substr(0, second);
    }
    // Comes before the test for quotes, so that <view/ZentavoView.h> is judged like the quoted
    // form.
    if (Rules().count(first) != 0)
        return first;
    if (!quoted)
        return {};
    // A quoted name relative to the including file, "../app/X.h" too.
    std::error_code ec;
    // weakly_canonical resolves ".." without needing the file to exist. From render,
    // "../view/ZentavoView.h" becomes view/ZentavoView.h under the root, and the top folder is
    // view.
    const fs::path resolved = fs::weakly_canonical(fileDir / include, ec);
    // The root gets the same treatment; with a symbolic link in only one of the two paths, the
    // relative path would seem to leave the tree.
    const fs::path base = fs::weakly_canonical(root, ec);
    const std::string relative = resolved.lexically_relative(base).generic_string();
    // A name that leads out of the tree counts as the file's own folder, which is on its list, and
    // so is not reported.
    if (relative.empty() || relative.rfind("..", 0) == 0)
        return fileFolder;
    const std::string top = relative.substr(0, relative.find('/'));
    if (top == "tests")
        return relative.substr(0, relative.find('/', 6));
    return Rules().count(top) != 0 ? top : fileFolder;
}

}  // namespace

std::string LayeringViolation::Message() const
{
    return file + ":" + std::to_string(line) + ": " + include + ": " + why;
}

bool IsCoreFolder(const std::string& folder)
{
    // Compares the whole name, so "tests/picture" is not a core folder although "picture" is, and
    // its tests may use Qt.
    return std::find(CORE.begin(), CORE.end(), folder) != CORE.end();
}

std::vector<std::string> AllowedFolders(const std::string& folder)
{
    std::string rulesFolder = folder;
    std::vector<std::string> allowed{folder};
    // A test folder with a rule of its own, such as tests/support, uses that rule; only the others
    // borrow one. So tests/render gets itself, render, tests/support and then what render may
    // include.
    const auto own = Rules().find(folder);
    if (own == Rules().end() && folder.rfind("tests/", 0) == 0) {
        // tests/<folder> stands on <folder> and on the shared test support.
        rulesFolder = folder.substr(6);
        if (Rules().count(rulesFolder) == 0)
            return {};
        allowed.push_back(rulesFolder);
        allowed.push_back("tests/support");
    } else if (own == Rules().end()) {
        return {};
    }
    // at() finds its entry here: both branches above have returned for a name without a rule.
    for (const std::string& below : Rules().at(rulesFolder))
        allowed.push_back(below);
    return allowed;
}

// Reads `#include "x"` or `#include <x>`, blanks allowed around the '#'.
bool ParseIncludeLine(const std::string& text, bool& quoted, std::string& include)
{
    const auto isBlank = [](char ch) { return ch == ' ' || ch == '\t'; };
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && isBlank(text[i]))
            ++i;
    };
    skipBlanks();
    if (i >= text.size() || text[i] != '#')
        return false;
    ++i;
    skipBlanks();
    const std::string word = "include";
    // i may equal text.size() after a lone '#'; compare accepts that position and finds no match.
    if (text.compare(i, word.size(), word) != 0)
        return false;
    i += word.size();
    skipBlanks();
    if (i >= text.size() || (text[i] != '"' && text[i] != '<'))
        return false;
    quoted = text[i] == '"';
    const std::size_t start = ++i;
    const std::size_t end = text.find_first_of(">\"", start);
    if (end == std::string::npos || end == start)
        return false;
    include = text.substr(start, end - start);
    return true;
}

std::vector<LayeringViolation> CheckLayering(const std::string& root)
{
    std::vector<LayeringViolation> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path& path = it->path();
        if (it->is_directory()) {
            // Build trees and the version control's store hold no sources of ours.
            const std::string name = path.filename().string();
            // Cancels the descent into this folder, at whatever depth it lies; it must be called
            // before the iterator moves on.
            if (name == "build" || name == ".git")
                it.disable_recursion_pending();
            continue;
        }
        const std::string ext = path.extension().string();
        if (ext != ".h" && ext != ".cpp")
            continue;
        const std::string relative = path.lexically_relative(root).generic_string();
        std::string folder = relative.substr(0, relative.find('/'));
        if (folder == "tests")
            folder = relative.substr(0, relative.find('/', 6));
        const std::vector<std::string> allowed = AllowedFolders(folder);
        // folder equals relative when the path has no further slash, that is for a file directly
        // in the root or directly in tests.
        if (allowed.empty() || folder == relative)
            continue;

        std::ifstream in(path);
        std::string text;
        int line = 0;
        while (std::getline(in, text)) {
            ++line;
            bool quoted = false;
            std::string include;
            if (!ParseIncludeLine(text, quoted, include))
                continue;
            // Decided before the layer test, because a Qt header has no folder in the table and
            // would pass there as a system header.
            if (!quoted && IsQtHeader(include)) {
                if (IsCoreFolder(folder))
                    found.push_back({relative, line, include, "a Qt header in a folder that must build without Qt"});
                continue;
            }
            const std::string target = IncludedFolder(include, folder, quoted, root, path.parent_path());
            if (target.empty())
                continue;
            if (std::find(allowed.begin(), allowed.end(), target) == allowed.end())
                found.push_back({relative, line, include, folder + " may not include " + target});
        }
    }
    // Directory iteration has no fixed order, so sorting by file and then by line number makes the
    // report repeatable.
    std::sort(found.begin(), found.end(),
              [](const LayeringViolation& a, const LayeringViolation& b) {
                  return a.file != b.file ? a.file < b.file : a.line < b.line;
              });
    return found;
}
