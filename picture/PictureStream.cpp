#include "picture/PictureStream.h"

CPictureStream::CPictureStream(CWholeFile& file, const BitmapReport& report) : m_Bitmap(file, report), m_Png(file, report)
{
}

bool CPictureStream::Begin(PictureFormat format, int width, int height, int bitsPerPixel,
                           const std::vector<PngText>& texts)
{
    m_Format = format;
    if (format == PictureFormat::Png)
        return m_Png.Begin(width, height, texts);
    return m_Bitmap.Begin(width, height, bitsPerPixel);
}
