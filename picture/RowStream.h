// What a picture written into its file while it is drawn looks like to the
// drawing: rows asked for by number, each filled with blue, green and red
// bytes (BytesPerPixel apart), then finished once every row is there. The
// bitmap stream and the PNG stream are the two kinds.
#pragma once

#include <cstddef>
#include <cstdint>

class IRowStream {
public:
    virtual ~IRowStream() = default;
    // The bytes of row `row` (0 the top), to be filled by the caller; null
    // after a failure.
    virtual uint8_t* Row(int row) = 0;
    // The same for a caller that fills every pixel byte of the row itself,
    // so that they need no clearing first.
    virtual uint8_t* WholeRow(int row) = 0;
    // Every row written? False (reported) when a row never came or a write
    // failed.
    virtual bool Finish() = 0;
    // Bytes from one pixel of a row to the next (3 or 4).
    virtual std::size_t BytesPerPixel() const = 0;
};
