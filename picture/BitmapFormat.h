// The uncompressed Windows bitmap format (".bmp") with a 40-byte info
// header, the layout every reader knows:
//   14 bytes file header, 40 bytes info header, the colour table
//   (4 bytes per entry: blue, green, red, 0), then the pixel rows, bottom
//   row first, each padded to a multiple of 4 bytes. All numbers are
//   little-endian.
//
// Failures are reported once, naming the step that failed ("CreateFile",
// "WriteFile", ...), the path and the system's reason.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr uint32_t BITMAP_FILE_HEADER_SIZE = 14;
inline constexpr uint32_t BITMAP_INFO_HEADER_SIZE = 40;
inline constexpr uint16_t BITMAP_FILE_TYPE = 19778;  // "BM"

// The names of the steps, as a failure report shows them.
inline constexpr const char* STEP_GETOBJECT = "GetObject";
inline constexpr const char* STEP_GLOBALALLOC = "GlobalAlloc";
inline constexpr const char* STEP_GETDIBITS = "GetDIBits";
inline constexpr const char* STEP_CREATEFILE = "CreateFile";
inline constexpr const char* STEP_WRITEFILE = "WriteFile";
inline constexpr const char* STEP_CLOSEHANDLE = "CloseHandle";

// What GetObject tells of a bitmap.
struct BitmapProperties {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 0;
    uint16_t bitsPerPixel = 0;
};

// The 40-byte info header, field by field in file order.
struct BitmapInfoHeader {
    uint32_t size = 0;
    int32_t width = 0;
    int32_t height = 0;  // positive: rows run bottom-up
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t clrUsed = 0;
    uint32_t clrImportant = 0;
};

// The header block: info header plus colour table. The table holds
// 4 * header.clrUsed bytes, each entry blue, green, red, 0.
struct BitmapInfoBlock {
    BitmapInfoHeader header;
    std::vector<uint8_t> colorTable;
    uint16_t depthClass = 0;  // 1, 4, 8, 16, 24 or 32

    // The 40 + 4 * clrUsed bytes as they stand in the file.
    std::vector<uint8_t> Encode() const;
    // Offset of the pixel rows in the file: 14 + 40 + 4 * clrUsed.
    uint32_t PixelOffset() const;
    // Bytes of one padded pixel row.
    uint32_t RowBytes() const;
};

// Bytes of one row of `width` pixels at `bits` per pixel, padded to 4.
uint64_t BitmapRowBytes(int64_t width, unsigned bits);

// Bytes of the whole file of a width x height bitmap at `bits` per pixel
// (1, 4, 8, 16, 24 or 32), headers and colour table included.
uint64_t BitmapFileBytes(int64_t width, int64_t height, unsigned bits);

// The most bytes a bitmap file can have: its sizes are 32-bit fields.
inline constexpr uint64_t MAX_BITMAP_FILE_BYTES = UINT32_MAX;

// The 14-byte file header for a block in its final state.
std::array<uint8_t, BITMAP_FILE_HEADER_SIZE> EncodeFileHeader(const BitmapInfoBlock& info);

// A failed step. path is empty for a step that concerns no file.
struct BitmapFailure {
    std::string step;    // STEP_...
    std::string path;
    std::string reason;  // strerror() or the step's own text
    int error = 0;       // the errno behind reason; 0 when it is not the system's

    // "CreateFile: /home/ann/x.bmp: Permission denied"
    std::string Message() const;
};

// Receives the one failure of a save: the window shows it in a message box,
// the command-line renderer prints it. An empty function ignores failures.
using BitmapReport = std::function<void(const BitmapFailure& failure)>;

// The header block for a bitmap of these properties. It refuses one whose
// sizes a bitmap file cannot hold (negative sizes, more than 4 GiB): it
// reports "GetObject" and returns false, leaving *out alone.
bool BuildBitmapInfo(const BitmapProperties& props, BitmapInfoBlock* out, const BitmapReport& report);
