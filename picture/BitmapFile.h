// Writing a bitmap file whole or not at all (WholeFile.h): on a failure
// nothing more is tried, nothing of the new file stays and a file that was
// at the path stays as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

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

// The same into a file already begun, left for the caller to commit: an
// automatic save tries one name after the other without writing again.
// `path` names the file in a report of the source's failure.
bool WriteBitmapInto(CWholeFile& file, const std::string& path, BitmapInfoBlock& info, IBitmapSource& source,
                     const BitmapReport& report);

// BuildBitmapInfo, then WriteBitmapFile: the whole save of one picture.
bool SaveBitmapFile(const std::string& path, IBitmapSource& source, const BitmapReport& report,
                    ExistingFile existing = ExistingFile::Replace);
