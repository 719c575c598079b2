// The file of --view-from: a PNG image that carries a view text (its
// "Zentavo" text chunk), or a plain text file holding one.
#pragma once

#include <filesystem>
#include <string>

#include "render/ViewText.h"

// Reads the view of the file at `path`. Fails with the reason, a sentence
// without the file's name ("line 3: ..." for a line of the text).
bool ReadViewFile(const std::filesystem::path& path, ViewFields* fields, std::string* reason);
