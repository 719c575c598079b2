/*
 * Finds uses of INSTANTIATE_TEST_SUITE_P that pass no name generator. FindUnnamedSuites walks the
 * tree and hands the text of each .cpp and .h file to UnnamedSuiteLines. That function first
 * blanks comments and literals through Code, so that brackets and commas inside them cannot upset
 * its count, and then counts the macro's top-level commas.
 */
#include "tests/layering/SuiteNames.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const std::string MACRO = "INSTANTIATE_TEST_SUITE_P";

bool IsWordChar(char ch)
{
    return std::isalnum(static_cast<unsigned char>(ch)) != 0 || ch == '_';
}

// The text with every comment and literal blanked out, line feeds kept, so
// that positions still give line numbers and a macro's name inside a string
// is not taken for a use of it.
std::string Code(const std::string& text)
{
    std::string code = text;
    std::size_t i = 0;
    const auto blank = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to && k < code.size(); ++k) {
            if (code[k] != '\n')
                code[k] = ' ';
        }
    };
    while (i < text.size()) {
        // The tests read the untouched text while the blanks go into the copy, so both keep the
        // same length and positions.
        if (text.compare(i, 2, "//") == 0) {
            const std::size_t end = text.find('\n', i);
            const std::size_t stop = end == std::string::npos ? text.size() : end;
            blank(i, stop);
            i = stop;
        } else if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            const std::size_t stop = end == std::string::npos ? text.size() : end + 2;
            blank(i, stop);
            i = stop;
        } else if (text[i] == 'R' && i + 1 < text.size() && text[i + 1] == '"' && (i == 0 || !IsWordChar(text[i - 1]))) {
            // Between the quote and the bracket stands the raw string's delimiter. R"x(a)x" has
            // the delimiter x, so close becomes )x" and a plain quote inside the literal does not
            // end it.
            const std::size_t open = text.find('(', i + 2);
            if (open == std::string::npos) {
                blank(i, text.size());
                break;
            }
            // Appended piece by piece: g++ 12 warns falsely on a joined one.
            std::string close(1, ')');
            close.append(text, i + 2, open - i - 2);
            close += '"';
            const std::size_t end = text.find(close, open);
            const std::size_t stop = end == std::string::npos ? text.size() : end + close.size();
            blank(i, stop);
            i = stop;
        } else if (text[i] == '"' || (text[i] == '\'' && (i == 0 || !std::isxdigit(static_cast<unsigned char>(text[i - 1]))))) {
            // A quote after a hexadecimal digit is a digit separator (1'000).
            const char quote = text[i];
            std::size_t k = i + 1;
            // A backslash skips the character after it, so \" does not end the literal. The step
            // of two can pass the end of the text, which the choice of stop allows for. A line
            // feed ends the search too, so a stray quote blanks no more than its line.
            while (k < text.size() && text[k] != quote && text[k] != '\n')
                k += text[k] == '\\' ? 2 : 1;
            const std::size_t stop = k < text.size() ? k + 1 : text.size();
            blank(i, stop);
            i = stop;
        } else {
            ++i;
        }
    }
    return code;
}

}  // namespace

std::vector<int> UnnamedSuiteLines(const std::string& text)
{
    const std::string code = Code(text);
    std::vector<int> lines;
    for (std::size_t at = code.find(MACRO); at != std::string::npos; at = code.find(MACRO, at + MACRO.size())) {
        const std::size_t after = at + MACRO.size();
        // Skips a longer identifier that merely contains the macro's name.
        if ((at > 0 && IsWordChar(code[at - 1])) || (after < code.size() && IsWordChar(code[after])))
            continue;
        std::size_t i = after;
        while (i < code.size() && std::isspace(static_cast<unsigned char>(code[i])) != 0)
            ++i;
        if (i >= code.size() || code[i] != '(')
            continue;  // the name alone, as in a #define's text
        // Only commas at depth 1 separate the macro's own arguments. In (A, B, Values(1, 2)) the
        // comma inside Values lies at depth 2, which leaves 2 commas and gets the line reported; a
        // fourth argument makes it 3.
        int depth = 0;
        int commas = 0;
        for (; i < code.size(); ++i) {
            const char ch = code[i];
            if (ch == '(' || ch == '{' || ch == '[') {
                ++depth;
            } else if (ch == ')' || ch == '}' || ch == ']') {
                if (--depth == 0)
                    break;
            } else if (ch == ',' && depth == 1) {
                ++commas;
            }
        }
        // Prefix, suite, generator of values, name generator.
        if (commas < 3)
            lines.push_back(1 + static_cast<int>(std::count(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(at), '\n')));
    }
    return lines;
}

std::vector<UnnamedSuite> FindUnnamedSuites(const std::string& root)
{
    std::vector<UnnamedSuite> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_directory()) {
            if (name == "build" || name == ".git")
                it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (ext != ".cpp" && ext != ".h")
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream text;
        // An empty file sets the stream's fail bit here, but str() still gives an empty text,
        // which yields no lines.
        text << in.rdbuf();
        const std::string relative = it->path().lexically_relative(root).generic_string();
        for (int line : UnnamedSuiteLines(text.str()))
            found.push_back({relative, line});
    }
    // Not sorted: files come in the order of the walk, with rising line numbers within each file.
    return found;
}
