// Writing a bitmap file whole or not at all: into a temporary file in the
// target folder, renamed into place only after every write succeeded. On a
// failure nothing more is tried, the temporary file is removed and a file
// that was at the path stays as it was.
#pragma once

#include <string>

#include "picture/BitmapFormat.h"

enum class ExistingFile {
    Replace,  // the save dialog has asked the user already
    Keep,     // automatic saving: a file that appeared meanwhile wins
};

// Writes the file at `path`; true when it is there, complete. On failure
// the report gets the first failing step, the temporary file is gone and a
// file that was at `path` is as it was.
bool WriteBitmapFile(const std::string& path, BitmapInfoBlock& info, IBitmapSource& source,
                     const BitmapReport& report, ExistingFile existing = ExistingFile::Replace);

// BuildBitmapInfo, then WriteBitmapFile: the whole save of one picture.
bool SaveBitmapFile(const std::string& path, IBitmapSource& source, const BitmapReport& report,
                    ExistingFile existing = ExistingFile::Replace);
