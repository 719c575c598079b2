// A picture held in memory, as the window keeps the one it shows, pushed
// row by row into a picture stream (RowStream.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/RowStream.h"

// Top-down words 0x00RRGGBB (the top byte is ignored, so a QImage of
// Format_RGB32 can be handed over as it is). What is written is an area
// with the picture at its top left: `fill` (0x00RRGGBB) where the picture
// does not reach, and what of the picture lies beyond the area is left
// out. The window saves its client area so, straight from the picture it
// shows, which is never copied.
struct HeldPicture {
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;  // words from one row to the next; 0 means width
    int areaWidth = 0;
    int areaHeight = 0;
    uint32_t fill = 0;
};

// Every row of the area, top row first, into a stream begun for
// areaWidth x areaHeight; false once the stream has failed (and reported).
bool StreamHeldPicture(const HeldPicture& picture, IRowStream& stream);
