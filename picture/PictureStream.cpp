/*
 * Picks one of three writers for a save: the bitmap stream, the PNG stream, or the poster stream,
 * which is created only when pieces are asked for. Begin must come first, since its choice decides
 * where later rows go.
 */
#include "picture/PictureStream.h"

CPictureStream::CPictureStream(CWholeFile& file, const BitmapReport& report)
    : m_File(file), m_Report(report), m_Bitmap(file, report), m_Png(file, report)
{
}

bool CPictureStream::Begin(PictureFormat format, int width, int height, int bitsPerPixel,
                           const std::vector<PngText>& texts, const PngChoices& png)
{
    m_Format = format;
    if (format == PictureFormat::Png && png.bPieces) {
        // A negative level becomes the default here; the plain PNG stream gets it unchanged.
        const PosterPngOptions options{png.level < 0 ? PNG_DEFAULT_LEVEL : png.level, png.threads};
        m_pPieces = BeginPosterPng(m_File, m_Report, options, width, height, texts);
        return m_pPieces != nullptr;
    }
    if (format == PictureFormat::Png)
        return m_Png.Begin(width, height, texts, png.level);
    return m_Bitmap.Begin(width, height, bitsPerPixel);
}
