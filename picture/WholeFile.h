// Writing a file whole or not at all: into a temporary file in the target
// folder, synced, then renamed into place only after every write
// succeeded. On a failure nothing more is tried, the temporary file is
// removed and a file that was at the path stays as it was. Every picture
// format is written through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "picture/BitmapFormat.h"

enum class ExistingFile {
    Replace,  // the save dialog has asked the user already
    Keep,     // automatic saving: a file that appeared meanwhile wins
};

// A run of bytes to write; the bytes must outlive the call.
struct FileBytes {
    const uint8_t* data = nullptr;
    std::size_t size = 0;
};

// Writes `parts` one after the other as the file at `path`; true when it is
// there, complete. A failure goes to `report` once, as the step that failed
// (STEP_CREATEFILE, STEP_WRITEFILE or STEP_CLOSEHANDLE).
bool WriteWholeFile(const std::string& path, std::initializer_list<FileBytes> parts, const BitmapReport& report,
                    ExistingFile existing);
