// The poster runs of zentavo-render that go beyond one stream into one
// file: a poster kept piece by piece beside its target, so that a run
// killed and started again goes on from the pieces finished; one band of a
// poster into a band file; band files joined into the poster's PNG image
// without compressing anything again.
#pragma once

#include <string>
#include <vector>

#include "picture/PieceFiles.h"
#include "render/PictureRequest.h"
#include "render/RowSink.h"

struct PosterJob {
    const PictureRequest* picture = nullptr;  // its grid the whole poster's
    std::vector<uint8_t> head;                // PngHeadBytes
    int level = 0;
    int threads = 1;
    PictureDigest digest{};
    IRenderObserver* observer = nullptr;
    // Anti-aliasing: the samples' grid, `supersample` times the poster's
    // columns and rows, drawn in its place and averaged (render/Recolour.h).
    int supersample = 1;
    PictureGrid samples;
};

// The folder the finished pieces of a poster written to `target` are kept
// in until the poster is complete: "<target>.pieces".
std::string KeptPiecesFolder(const std::string& target);

// Draws the poster into `target` (a PNG image), keeping each finished
// piece in KeptPiecesFolder(target) first and using those kept there for
// this picture (the same digest) instead of drawing them again; a piece
// of another picture, or one damaged, is removed. The folder goes once the
// poster is in place. The failure in a line, or empty.
std::string RunKeptPoster(const PosterJob& job, const std::string& target);

// Draws band `band` of `bands` into the band file `target`.
std::string RunBand(const PosterJob& job, int band, int bands, const std::string& target);

// Joins band files into the PNG image `target`: all of one picture, every
// band there once. The failure in a line, or empty.
std::string JoinBands(const std::vector<std::string>& bandFiles, const std::string& target);
