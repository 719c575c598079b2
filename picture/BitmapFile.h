// Writing a bitmap file whole or not at all: into a temporary file in the
// target folder, renamed into place only after every write succeeded. On a
// failure nothing more is tried, the temporary file is removed and a file
// that was at the path stays as it was.
#pragma once

#include <string>

#include <cstdint>
#include <memory>

#include "picture/BitmapFormat.h"
#include "picture/WholeFile.h"

// The rows of the source's bitmap in the format `info` describes, into a
// buffer of info.header.sizeImage bytes that *pixels receives, the colour
// table filled. A failure goes to `report` (STEP_GLOBALALLOC or
// STEP_GETDIBITS, naming `path`) and leaves nothing in *pixels.
bool ExtractBitmapRows(const std::string& path, BitmapInfoBlock& info, IBitmapSource& source,
                       std::unique_ptr<uint8_t[]>* pixels, const BitmapReport& report);

// Writes the file at `path`; true when it is there, complete. On failure
// the report gets the first failing step, the temporary file is gone and a
// file that was at `path` is as it was.
bool WriteBitmapFile(const std::string& path, BitmapInfoBlock& info, IBitmapSource& source,
                     const BitmapReport& report, ExistingFile existing = ExistingFile::Replace);

// BuildBitmapInfo, then WriteBitmapFile: the whole save of one picture.
bool SaveBitmapFile(const std::string& path, IBitmapSource& source, const BitmapReport& report,
                    ExistingFile existing = ExistingFile::Replace);
