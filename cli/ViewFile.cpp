/*
 * Gets a view text out of a PNG image or a plain text file and parses it into the fields. The
 * first bytes decide which of the two it is, not the file's name. Both ways leave the text in one
 * string, which a single ReadViewText call then parses.
 */
#include "cli/ViewFile.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "picture/PngFile.h"
#include "picture/PngTextReader.h"

bool ReadViewFile(const std::filesystem::path& path, ViewFields* fields, std::string* reason)
{
    std::error_code error;
    // Told apart first, because opening a folder can succeed on some systems and fail only at the
    // read.
    if (std::filesystem::is_directory(path, error)) {
        *reason = "it is a folder, not a file";
        return false;
    }
    // Cleared so that an older error is not reported; if the stream sets none, ENOENT or EIO
    // stands in.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *reason = "it cannot be opened (" + std::generic_category().message(errno != 0 ? errno : ENOENT) + ")";
        return false;
    }
    // Read in order, never back: a pipe (such as a shell's <(...)) serves too.
    std::string text(PNG_SIGNATURE_SIZE, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the signature is no error: the string shrinks to what was read and goes
    // on as text.
    text.resize(static_cast<std::size_t>(in.gcount()));
    const bool png = IsPngSignature(text);
    if (png) {
        if (!ReadPngText(in, PNG_KEY_SETTINGS, MAX_VIEW_TEXT, &text, reason))
            return false;
    } else if (!in.bad()) {
        // One byte past the limit tells a text that is too long.
        std::string rest(MAX_VIEW_TEXT + 1 - text.size(), '\0');
        // After a short first read the stream has already failed, so this takes nothing and gcount
        // is 0.
        in.read(rest.data(), static_cast<std::streamsize>(rest.size()));
        text.append(rest.data(), static_cast<std::size_t>(in.gcount()));
        if (text.size() > MAX_VIEW_TEXT) {
            *reason = "it is neither a PNG image nor a view text of at most " + std::to_string(MAX_VIEW_TEXT)
                    + " bytes";
            return false;
        }
    }
    // Tests bad() alone, since merely reaching the end of a short text also sets the fail bit.
    if (in.bad()) {
        *reason = "it cannot be read (" + std::generic_category().message(errno != 0 ? errno : EIO) + ")";
        return false;
    }
    ViewTextError where;
    if (!ReadViewText(text, fields, &where)) {
        *reason = png ? "its \"" + std::string(PNG_KEY_SETTINGS) + "\" text's " + where.Message() : where.Message();
        return false;
    }
    return true;
}
