/*
 * Computes the sizes of a bitmap file and turns its headers into little-endian bytes.
 * BuildBitmapInfo comes first: it checks the properties, picks a depth class and fills a
 * BitmapInfoBlock. Encode, PixelOffset and EncodeFileHeader then work from that block alone. Its
 * clrUsed and depthClass have to agree, since one sets where the pixel rows begin and the other
 * how long each row is.
 */
#include "picture/BitmapFormat.h"

#include <cstring>
#include <utility>

namespace {

void PutLE16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void PutLE32(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    at[3] = static_cast<uint8_t>(value >> 24);
}

// The error number is 0 because the refusals made here have their own text and no errno behind
// them.
void Report(const BitmapReport& report, const char* step, const std::string& path,
            const std::string& reason)
{
    if (report)
        report(BitmapFailure{step, path, reason, 0});
}

}  // namespace

uint64_t BitmapRowBytes(int64_t width, unsigned bits)
{
    // Rounds the row's bits up to a multiple of 32, then converts to bytes. Three pixels at 24
    // bits are 72 bits; 72 + 31 = 103 rounds down to 96, which is 12 bytes.
    return ((static_cast<uint64_t>(width) * bits + 31) & ~uint64_t{31}) / 8;
}

uint64_t BitmapFileBytes(int64_t width, int64_t height, unsigned bits)
{
    const uint64_t colors = bits < 24 ? uint64_t{1} << bits : 0;
    const uint64_t headers = BITMAP_FILE_HEADER_SIZE + BITMAP_INFO_HEADER_SIZE + 4 * colors;
    // The check that follows divides instead of multiplying, so it cannot overflow itself; a width
    // of 0 gives empty rows and must skip that division.
    const uint64_t rowBytes = BitmapRowBytes(width, bits);
    // Past what 64 bits hold the answer stays the largest they do.
    if (rowBytes != 0 && static_cast<uint64_t>(height) > (UINT64_MAX - headers) / rowBytes)
        return UINT64_MAX;
    return headers + rowBytes * static_cast<uint64_t>(height);
}

std::vector<uint8_t> BitmapInfoBlock::Encode() const
{
    // The length comes from clrUsed, not from colorTable, so that the block always ends where
    // PixelOffset says the rows begin. Bytes not copied from the table stay 0.
    std::vector<uint8_t> bytes(BITMAP_INFO_HEADER_SIZE + 4 * static_cast<std::size_t>(header.clrUsed), 0);
    uint8_t* p = bytes.data();
    PutLE32(p + 0, header.size);
    PutLE32(p + 4, static_cast<uint32_t>(header.width));
    PutLE32(p + 8, static_cast<uint32_t>(header.height));
    PutLE16(p + 12, header.planes);
    PutLE16(p + 14, header.bitCount);
    PutLE32(p + 16, header.compression);
    PutLE32(p + 20, header.sizeImage);
    PutLE32(p + 24, static_cast<uint32_t>(header.xPelsPerMeter));
    PutLE32(p + 28, static_cast<uint32_t>(header.yPelsPerMeter));
    PutLE32(p + 32, header.clrUsed);
    PutLE32(p + 36, header.clrImportant);
    const std::size_t table = bytes.size() - BITMAP_INFO_HEADER_SIZE;
    // A table shorter than clrUsed asks for leaves zero entries at the end, and a longer one is
    // cut off.
    const std::size_t filled = colorTable.size() < table ? colorTable.size() : table;
    if (filled > 0)
        std::memcpy(p + BITMAP_INFO_HEADER_SIZE, colorTable.data(), filled);
    return bytes;
}

uint32_t BitmapInfoBlock::PixelOffset() const
{
    // The sum takes the 40 from the header's own size field.
    return BITMAP_FILE_HEADER_SIZE + header.size + 4 * header.clrUsed;
}

uint32_t BitmapInfoBlock::RowBytes() const
{
    // The depth class counts here, not header.bitCount, which holds the bits of a single plane.
    return static_cast<uint32_t>(BitmapRowBytes(header.width, depthClass));
}

std::array<uint8_t, BITMAP_FILE_HEADER_SIZE> EncodeFileHeader(const BitmapInfoBlock& info)
{
    std::array<uint8_t, BITMAP_FILE_HEADER_SIZE> bytes{};
    PutLE16(&bytes[0], BITMAP_FILE_TYPE);
    // The size of the whole file. For a block from BuildBitmapInfo the sum fits 32 bits, because
    // larger files are refused there.
    PutLE32(&bytes[2], info.PixelOffset() + info.header.sizeImage);
    PutLE16(&bytes[6], 0);
    PutLE16(&bytes[8], 0);
    PutLE32(&bytes[10], info.PixelOffset());
    return bytes;
}

std::string BitmapFailure::Message() const
{
    // Empty parts are left out with their colon, as in "GetObject: the bitmap has a negative
    // size".
    std::string text = step;
    if (!path.empty())
        text += ": " + path;
    if (!reason.empty())
        text += ": " + reason;
    return text;
}

bool BuildBitmapInfo(const BitmapProperties& props, BitmapInfoBlock* out, const BitmapReport& report)
{
    // This has to come before the sizes are cast to unsigned, where a negative one would turn into
    // a huge number.
    if (props.width < 0 || props.height < 0) {
        Report(report, STEP_GETOBJECT, "", "the bitmap has a negative size");
        return false;
    }

    // All planes count towards the depth: 4 planes of 1 bit give 4, thus class 4 with 16 colours.
    // The product is taken unsigned, as two 16-bit values can overflow an int.
    const uint16_t depth = static_cast<uint16_t>(uint32_t{props.planes} * props.bitsPerPixel);
    uint16_t depthClass;
    if (depth == 1)
        depthClass = 1;
    else if (depth <= 4)
        depthClass = 4;
    else if (depth <= 8)
        depthClass = 8;
    else if (depth <= 16)
        depthClass = 16;
    else if (depth <= 24)
        depthClass = 24;
    else
        depthClass = 32;
    const uint32_t colors = depthClass < 24 ? uint32_t{1} << depthClass : 0;

    // This cannot wrap: a row stays below 2^33 bytes and the height below 2^31.
    const uint64_t imageSize = BitmapRowBytes(props.width, depthClass) * static_cast<uint64_t>(props.height);
    if (BitmapFileBytes(props.width, props.height, depthClass) > MAX_BITMAP_FILE_BYTES) {
        Report(report, STEP_GETOBJECT, "", "the bitmap is too large for a bitmap file");
        return false;
    }

    // Filled in a local block first, so that *out also stays as it was when allocating the colour
    // table throws.
    BitmapInfoBlock block;
    block.depthClass = depthClass;
    block.colorTable.assign(4 * static_cast<std::size_t>(colors), 0);
    BitmapInfoHeader& h = block.header;
    h.size = BITMAP_INFO_HEADER_SIZE;
    h.width = props.width;
    h.height = props.height;
    h.planes = props.planes;
    h.bitCount = props.bitsPerPixel;
    h.compression = 0;
    // The cast loses nothing, since the whole file was found to fit 32 bits above.
    h.sizeImage = static_cast<uint32_t>(imageSize);
    h.clrUsed = colors;
    h.clrImportant = 0;
    *out = std::move(block);
    return true;
}
