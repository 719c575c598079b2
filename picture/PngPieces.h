// A poster's PNG image as pieces: runs of rows at fixed places, each
// filtered and deflated on its own, so that many CPUs compress one image
// and the file's bytes are the same however the work was shared out.
//
// A piece is a raw deflate stream ended by a sync flush; its first row is
// filtered without the row above (None or Sub), so that it needs nothing
// of the piece before it. The image's zlib stream is the zlib header, the
// pieces one after the other, an empty last block, and the Adler-32 of all
// the filtered rows, made from the pieces' own with adler32_combine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "picture/PngFile.h"

// Raw bytes (filtered rows) a piece holds at most, unless one row alone is
// more: small enough that a piece per thread in flight stays within a few
// tens of megabytes, large enough that a new window every piece costs
// nothing worth telling.
inline constexpr uint64_t PNG_PIECE_BYTES = 1u << 20;

// The bytes of one row once filtered: the filter byte and 3 per pixel.
uint64_t PngRowBytes(int width);

// Rows of every piece of an image `width` columns wide (the last may have
// fewer): a function of the width alone.
int PngPieceRows(int width);

// Pieces of a width x height image.
int PngPieceCount(int width, int height);

// One piece deflated.
struct PngPiece {
    std::vector<uint8_t> deflated;  // raw deflate, ended by a sync flush
    uint64_t rawBytes = 0;          // the filtered rows' bytes it holds
    uint32_t adler = 1;             // Adler-32 of those bytes
};

// Filters and deflates `rows` rows of `width` pixels, 3 bytes each in blue,
// green, red order, one row after the other in `bgr`, at zlib level
// `level` (0 to 9). Throws std::bad_alloc when memory runs out.
PngPiece DeflatePiece(const uint8_t* bgr, int width, int rows, int level);

// What comes before the image data: the signature, the header of an 8-bit
// RGB image and the text chunks, as libpng writes them. Empty with *error
// set when that cannot be.
std::vector<uint8_t> PngHeadBytes(int width, int height, const std::vector<PngText>& texts, std::string* error);

// The image data and the end of the file from the pieces in order: IDAT
// chunks of a fixed size around the zlib stream, then IEND. Every byte goes
// to `write`, which returns false when it failed (and stops the rest).
class CPngChunker {
public:
    using Writer = std::function<bool(const uint8_t* data, std::size_t size)>;
    CPngChunker(Writer write, int level);

    bool Piece(const uint8_t* deflated, std::size_t size, uint64_t rawBytes, uint32_t adler);
    bool Finish();

    // IDAT chunks hold this many bytes of the zlib stream, the last fewer.
    static constexpr std::size_t CHUNK_BYTES = 1u << 20;

private:
    bool Take(const uint8_t* data, std::size_t size);
    bool Chunk(const char* type, const uint8_t* data, std::size_t size);

    Writer m_Write;
    std::vector<uint8_t> m_Chunk;
    uint32_t m_nAdler = 1;
};

// The two bytes of a zlib stream's header for `level`, as zlib writes them.
void ZlibHeader(int level, uint8_t out[2]);
