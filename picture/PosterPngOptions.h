// How a poster's PNG image is compressed, and the one way to begin one:
// a build without libpng has the call too, and refuses.
#pragma once

#include <memory>
#include <vector>

#include "picture/BitmapFormat.h"
#include "picture/PngFile.h"
#include "picture/RowStream.h"
#include "picture/WholeFile.h"

// The compression level of a poster's pieces when none is asked for, as
// zlib's own default (and libpng's).
inline constexpr int PNG_DEFAULT_LEVEL = 6;

struct PosterPngOptions {
    int level = PNG_DEFAULT_LEVEL;  // zlib's 0 to 9
    int threads = 1;                // pieces deflated at once, at least 1
};

// A begun poster stream (PosterPngStream.h) into `file` for a width x
// height image with `texts`; null once the failure has gone to the report.
std::unique_ptr<IRowStream> BeginPosterPng(CWholeFile& file, const BitmapReport& report,
                                           const PosterPngOptions& options, int width, int height,
                                           const std::vector<PngText>& texts);
