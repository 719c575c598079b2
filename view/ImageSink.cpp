/*
 * Writes rows of colours into a QImage, dropping the rows and columns outside it.
 */
#include "view/ImageSink.h"

#include <algorithm>

CImageSink::CImageSink(QImage& image, const ColorRule& rule) : CColoringRowSink(rule, image.width()), m_Image(image) {}

void CImageSink::TakeColors(int row, const uint32_t* colorrefs, int count)
{
    if (row < 0 || row >= m_Image.height())
        return;
    // Each pixel is written as a QRgb, so the image needs a 32-bit format.
    QRgb* line = reinterpret_cast<QRgb*>(m_Image.scanLine(row));
    const int columns = std::min(count, m_Image.width());
    for (int column = 0; column < columns; ++column)
        line[column] = 0xFF000000u | ColorrefToRgb(colorrefs[column]);  // opaque
}
