// The mean of colours in linear light, as anti-aliasing takes it: a pixel
// of f x f samples gets the colour of their light together, not the mean
// of their sRGB numbers, which darkens every edge between a bright colour
// and a dark one.
#pragma once

#include <cstdint>

class CLinearMean {
public:
    // A colour 0x00BBGGRR (its low 24 bits; red lowest), as the colour
    // rule hands it out.
    void Add(uint32_t colorref);
    int Count() const { return m_nCount; }
    // 0x00BBGGRR: each channel's linear light summed in the order of the
    // Adds, divided by the count, then the nearest 8-bit sRGB value
    // (SrgbFromLinear); 0 before any Add.
    uint32_t Colorref() const;

private:
    double m_Sum[3] = {0.0, 0.0, 0.0};
    int m_nCount = 0;
};
