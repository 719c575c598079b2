/*
 * Serves a top-down buffer of 32-bit words as the bottom-up, padded rows of a bitmap, converting
 * straight into the caller's memory. GetProperties gives out the area's size and depth; a header
 * with the same values must come back with each extraction, and Describes checks it before a byte
 * is written. ExtractRows is one band over the whole area, so ExtractBand holds the only pixel
 * loop.
 */
#include "picture/PixelBufferSource.h"

#include <cstring>

namespace {

bool WritableDepth(int bitsPerPixel)
{
    return bitsPerPixel == 24 || bitsPerPixel == 32;
}

constexpr const char* DEPTH_REFUSED = "only 24 and 32 bits per pixel can be written";

}  // namespace

CPixelBufferSource::CPixelBufferSource(const uint32_t* pixels, int width, int height,
                                       int bitsPerPixel, std::size_t strideWords)
    : m_pPixels(pixels),
      m_nWidth(width),
      m_nHeight(height),
      m_nAreaWidth(width),
      m_nAreaHeight(height),
      // The rows are written 3 or 4 bytes a pixel: a smaller depth would
      // size them too short for that.
      m_nBitsPerPixel(WritableDepth(bitsPerPixel) ? bitsPerPixel : 0),
      m_nStride(strideWords != 0 ? strideWords : static_cast<std::size_t>(width > 0 ? width : 0))
{
}

void CPixelBufferSource::SetArea(int width, int height, uint32_t fill)
{
    m_nAreaWidth = width;
    m_nAreaHeight = height;
    m_nFill = fill;
}

bool CPixelBufferSource::GetProperties(BitmapProperties* out, std::string* reason)
{
    if (!WritableDepth(m_nBitsPerPixel)) {
        *reason = DEPTH_REFUSED;
        return false;
    }
    // Null pixels pass only for a picture that is itself empty, such as 0 x 0; an area set around
    // it is then all fill.
    if (m_nWidth < 0 || m_nHeight < 0 || m_nAreaWidth < 0 || m_nAreaHeight < 0 ||
        (m_pPixels == nullptr && m_nWidth > 0 && m_nHeight > 0)) {
        *reason = "the picture has no pixels";
        return false;
    }
    out->width = m_nAreaWidth;
    out->height = m_nAreaHeight;
    out->planes = 1;
    out->bitsPerPixel = static_cast<uint16_t>(m_nBitsPerPixel);
    return true;
}

// Compares with the area as it is now: a SetArea that changes the size after the header was built
// makes the extraction fail.
bool CPixelBufferSource::Describes(const BitmapInfoBlock& info, std::string* reason) const
{
    if (!WritableDepth(m_nBitsPerPixel)) {
        *reason = DEPTH_REFUSED;
        return false;
    }
    const BitmapInfoHeader& h = info.header;
    if (h.width != m_nAreaWidth || h.height != m_nAreaHeight || h.planes != 1 ||
        h.bitCount != m_nBitsPerPixel || h.compression != 0 || m_nAreaWidth < 0 || m_nAreaHeight < 0) {
        *reason = "the header does not describe this picture";
        return false;
    }
    return true;
}

bool CPixelBufferSource::ExtractRows(BitmapInfoBlock& info, uint8_t* pixels, std::size_t size,
                                     std::string* reason)
{
    if (!Describes(info, reason))
        return false;
    const std::size_t rowBytes = static_cast<std::size_t>(BitmapRowBytes(m_nAreaWidth, m_nBitsPerPixel));
    if (size < rowBytes * static_cast<std::size_t>(m_nAreaHeight)) {
        *reason = "the pixel buffer is too small";
        return false;
    }
    return ExtractBand(info, 0, m_nAreaHeight, pixels, reason);
}

// `pixels` must have room for count padded rows; row k of the band starts at k * rowBytes.
bool CPixelBufferSource::ExtractBand(const BitmapInfoBlock& info, int firstRow, int count, uint8_t* pixels,
                                     std::string* reason)
{
    if (!Describes(info, reason))
        return false;
    // Subtracting avoids an overflow of firstRow + count. In an area of 10 rows a band of 4 may
    // start at 6 at the latest.
    if (firstRow < 0 || count < 0 || firstRow > m_nAreaHeight - count) {
        *reason = "the rows are not in the picture";
        return false;
    }
    const std::size_t bytesPerPixel = static_cast<std::size_t>(m_nBitsPerPixel / 8);
    const std::size_t rowBytes = static_cast<std::size_t>(BitmapRowBytes(m_nAreaWidth, m_nBitsPerPixel));
    const int shown = m_nWidth < m_nAreaWidth ? m_nWidth : m_nAreaWidth;
    for (int k = 0; k < count; ++k) {
        const int fileRow = firstRow + k;
        // File row 0 is the bottom one: with an area 10 high it reads picture row 9.
        const int row = m_nAreaHeight - 1 - fileRow;
        // An area row below the picture has no source; the null makes fromPicture 0, so the whole
        // row becomes fill.
        const uint32_t* src = row < m_nHeight ? m_pPixels + static_cast<std::size_t>(row) * m_nStride : nullptr;
        uint8_t* dst = pixels + static_cast<std::size_t>(k) * rowBytes;
        // Zeroes what the loop leaves untouched: the padding and, at 32 bits, the fourth byte. At
        // 24 bits, 3 pixels fill 9 bytes of a 12-byte row.
        std::memset(dst, 0, rowBytes);
        const int fromPicture = src != nullptr ? shown : 0;
        for (int x = 0; x < m_nAreaWidth; ++x) {
            const uint32_t rgb = x < fromPicture ? src[x] : m_nFill;
            dst[0] = static_cast<uint8_t>(rgb);        // blue
            dst[1] = static_cast<uint8_t>(rgb >> 8);   // green
            dst[2] = static_cast<uint8_t>(rgb >> 16);  // red
            dst += bytesPerPixel;                      // a fourth byte stays 0
        }
    }
    return true;
}
