// The palette files in common use, read into a palette:
//  - a map file (".map"): one colour a line, "R G B" from 0 to 255, with
//    anything after the three numbers ignored; at most 256 colours;
//  - a GIMP palette (".gpl"): "GIMP Palette" on the first line, then
//    optional "Name:" and "Columns:" lines, "#" comments and "R G B name"
//    colour lines.
// Blank lines are passed over in both; line ends may be LF or CR LF.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "colour/Palette.h"

enum class PaletteFileKind { Map, Gimp };

// The most a palette file may weigh: many times what MAX_PALETTE_STOPS
// colour lines take, so that no real file is refused, and a wrong file
// (a picture, a disk image) is not read whole into memory.
inline constexpr std::uintmax_t MAX_PALETTE_FILE_BYTES = 16u << 20;

struct PaletteReading {
    std::optional<Palette> palette;
    // Without a palette, one line naming the file, and the line where the
    // fault is: "blues.map:3: expected three numbers R G B, found 2".
    std::string error;
};

// The kind by the name's extension (".gpl" or ".map", in any case); for
// any other name, a GIMP palette when the text starts as one, else a map.
PaletteFileKind PaletteFileKindOf(std::string_view fileName, std::string_view text);

// Reads `text`, the content of the file `fileName` (as the messages name
// it). The palette is named after the file's "Name:" line, else after the
// file's name without its folder and extension.
PaletteReading ReadPaletteText(std::string_view text, const std::string& fileName, PaletteFileKind kind);

// Reads the file at `path`, its kind by PaletteFileKindOf; `shownName` is
// how the messages name it (the path as the user wrote it).
PaletteReading ReadPaletteFile(const std::filesystem::path& path, const std::string& shownName);
