// Saving a picture as a PNG image: 8-bit RGB, not interlaced, encoded by
// libpng, with text chunks. The pixels are the ones the bitmap writer
// would write (the same source rows, read the same way), and the file is
// written whole or not at all, through the same file layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture/BitmapFormat.h"
#include "picture/WholeFile.h"

// The step that names a failure of the encoder itself.
inline constexpr const char* STEP_ENCODEPNG = "EncodePng";

// One tEXt chunk: a keyword of 1 to 79 Latin-1 characters, and its text.
struct PngText {
    std::string key;
    std::string text;
};

// The keywords of the text chunks a saved picture carries: the program
// with its version, and the view's settings (FormatPictureSettings).
inline constexpr const char* PNG_KEY_SOFTWARE = "Software";
inline constexpr const char* PNG_KEY_SETTINGS = "Zentavo";

// "Zentavo 1.0": the program's name and version, as the build defines them.
std::string SoftwareText();

// The text chunks of a saved picture whose settings are `settingsLines`.
std::vector<PngText> PictureTexts(const std::string& settingsLines);

// Encodes rows as ExtractBitmapRows gives them (bottom row first, blue,
// green, red and at 32 bits a fourth byte, rows padded to 4 bytes) for
// `info`, which must describe 24 or 32 bits per pixel and at least one
// pixel. On failure returns false with the reason, *out left empty.
bool EncodePng(const BitmapInfoBlock& info, const uint8_t* rows, const std::vector<PngText>& texts,
               std::vector<uint8_t>* out, std::string* reason);

// The whole save of one picture as a PNG image at `path`: the property
// read and the extraction as for a bitmap, the encoding, then the file.
// true when the file is there, complete; otherwise the one failure has
// gone to `report` and nothing was left behind.
bool SavePngFile(const std::string& path, IBitmapSource& source, const std::vector<PngText>& texts,
                 const BitmapReport& report, ExistingFile existing = ExistingFile::Replace);
