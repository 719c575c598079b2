// The automatic name of a saved picture: the saving folder, the fractal
// kind, its parameters and the local time, e.g.
//   /home/ann/Pictures/julia_(-0.700000+0.270150i)_Sat_Mar_01_09.05.07_2003.bmp
//
// The name never leaves the folder: characters a file name cannot hold on
// the platform ("/" on POSIX; also \ : * ? " < > | and control characters
// on Windows) are replaced by AUTO_SAVE_REPLACEMENT, so a formula with a
// division still gives a file in the saving folder. The time part is the
// English ctime form, never the user's locale.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

#include "expr/Complex.h"
#include "picture/PathStyle.h"
#include "picture/PictureFormat.h"

// Stands in for every character a file name cannot hold.
inline constexpr char AUTO_SAVE_REPLACEMENT = '_';

// The kind word of a kind outside 0 to 3 (only a hand-edited profile holds
// one); such a kind gets no parameter part, like kind 0.
inline constexpr const char* AUTO_SAVE_UNKNOWN_KIND = "fractal";

// Longest file name, in bytes, ".bmp" and any counter included.
inline constexpr std::size_t AUTO_SAVE_NAME_MAX = 255;

// Longest path, in bytes, for the given rules: 4095 on POSIX (PATH_MAX
// less its terminator), 259 on Windows (MAX_PATH less its terminator).
std::size_t PathMaxFor(PathStyle style);

// "Sat Mar 01 09:05:07 2003": ctime's form without the line break, with
// English names and a two-digit day whatever the locale.
std::string FormatCtime(const std::tm& time);

// The current local time, for the callers of MakeAutoSavePath.
std::tm LocalTimeNow();

// The name alone, ".bmp" (or the format's own ending) included, cleaned of blanks, "*" and characters
// the platform forbids. When it would be longer than maxNameBytes, the
// formula is shortened first and then the constant; the kind word and the
// time part always stay. Cuts fall between UTF-8 characters.
std::string BuildAutoSaveName(int type, const CComplex& constant, const std::string& function,
                              const std::tm& localTime, std::size_t maxNameBytes = AUTO_SAVE_NAME_MAX,
                              PathStyle style = NATIVE_PATH_STYLE, PictureFormat format = PictureFormat::Bitmap);

// Folder and name joined with the platform's separator. A folder that
// already ends in a separator gets no second one; an empty folder means the
// current directory, so the path is the name alone. Pure: it looks at no
// file and shortens nothing (see MakeAutoSavePath for that).
std::string BuildAutoSavePath(const std::string& folder, int type, const CComplex& constant,
                              const std::string& function, const std::tm& localTime,
                              PathStyle style = NATIVE_PATH_STYLE);

struct AutoSavePathResult {
    bool ok = false;
    std::string path;   // when ok
    std::string error;  // when not ok: one line for the user
};

// The path a Save in the automatic mode writes to, for the window and the
// command-line renderer alike. A name longer than AUTO_SAVE_NAME_MAX, or
// one that would make the path longer than the platform holds, is shortened
// so that it fits. A taken name is never replaced: a counter goes before
// ".bmp" (name.bmp, name_2.bmp, name_3.bmp, ...). A path that is too long
// even with the kind word and the time alone is refused with a message, and
// nothing may be written.
AutoSavePathResult MakeAutoSavePath(const std::string& folder, int type, const CComplex& constant,
                                    const std::string& function, const std::tm& localTime,
                                    PictureFormat format = PictureFormat::Bitmap);
