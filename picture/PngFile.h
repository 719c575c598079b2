// What a saved PNG image is besides its pixels: the text chunks it
// carries, and what no PNG image can be. The image itself is written row
// by row (PngStream.h), whole or not at all, through the file layer every
// picture format goes through.
#pragma once

#include <string>
#include <vector>

// The step that names a failure of the encoder itself.
inline constexpr const char* STEP_ENCODEPNG = "EncodePng";

// One tEXt chunk: a keyword of 1 to 79 Latin-1 characters, and its text.
struct PngText {
    std::string key;
    std::string text;
};

// The keywords of the text chunks a saved picture carries: the program
// with its version, and the view text (FormatViewText).
inline constexpr const char* PNG_KEY_SOFTWARE = "Software";
inline constexpr const char* PNG_KEY_SETTINGS = "Zentavo";

// "Zentavo 1.0": the program's name and version, as the build defines them.
std::string SoftwareText();

// The text chunks of a saved picture whose view text is `viewText`.
std::vector<PngText> PictureTexts(const std::string& viewText);

// Why a width x height image with these texts cannot be a PNG image
// (no pixels, a keyword that is not 1 to 79 characters), or an empty text
// when it can.
std::string PngProblem(int width, int height, const std::vector<PngText>& texts);
