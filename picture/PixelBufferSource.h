// The plain pixel buffer as a bitmap source: what the window's capture and
// the command-line renderer's picture both hand to the writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "picture/BitmapFormat.h"

// A picture held as top-down words 0x00RRGGBB (the top byte is ignored, so
// a QImage of Format_RGB32 can be handed over as it is), written at 24 or 32
// bits per pixel. The pixels are not copied: they must outlive the source,
// and the writer takes them a band at a time, so that the picture is never
// held twice.
class CPixelBufferSource : public IBitmapSource {
public:
    // strideWords: words from one row to the next; 0 means width. Any other
    // depth than 24 or 32 gives a source that refuses every call.
    CPixelBufferSource(const uint32_t* pixels, int width, int height, int bitsPerPixel,
                       std::size_t strideWords = 0);

    // Makes the source a width x height area with the picture at its top
    // left: what lies beyond the picture is `fill` (0x00RRGGBB), and what
    // of the picture lies beyond the area is left out. The window saves
    // its client area so, straight from the picture it shows.
    void SetArea(int width, int height, uint32_t fill);

    bool GetProperties(BitmapProperties* out, std::string* reason) override;
    bool ExtractRows(BitmapInfoBlock& info, uint8_t* pixels, std::size_t size,
                     std::string* reason) override;
    bool HasBands() const override { return true; }
    bool ExtractBand(const BitmapInfoBlock& info, int firstRow, int count, uint8_t* pixels,
                     std::string* reason) override;

private:
    bool Describes(const BitmapInfoBlock& info, std::string* reason) const;

    const uint32_t* m_pPixels;
    int m_nWidth;   // the picture's
    int m_nHeight;
    int m_nAreaWidth;  // what is written
    int m_nAreaHeight;
    uint32_t m_nFill = 0;
    int m_nBitsPerPixel;
    std::size_t m_nStride;
};
