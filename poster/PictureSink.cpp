#include "poster/PictureSink.h"

#include <bit>
#include <cstring>

CStreamingPictureSink::CStreamingPictureSink(const ColorRule& rule, int columns, IRowStream& stream)
    : CColoringRowSink(rule, columns),
      m_Stream(stream),
      m_nColumns(columns),
      m_nBytesPerPixel(static_cast<int>(stream.BytesPerPixel()))
{
}

void CStreamingPictureSink::TakeColors(int row, const uint32_t* colorrefs, int count)
{
    if (row < 0 || count <= 0)
        return;
    if (count > m_nColumns)
        count = m_nColumns;
    // Every byte of a full row is written below, so none needs clearing first.
    uint8_t* at = count == m_nColumns ? m_Stream.WholeRow(row) : m_Stream.Row(row);
    if (at == nullptr)
        return;
    // The colours are 0x00BBGGRR; the file wants blue, green, red (and a
    // fourth byte, zero, at 32 bits).
    if (m_nBytesPerPixel == 4 && std::endian::native == std::endian::little) {
        // Whole words the compiler can turn round many at a time.
        for (int column = 0; column < count; ++column) {
            const uint32_t c = colorrefs[column];
            const uint32_t bgr0 = ((c >> 16) & 0xFFu) | (c & 0xFF00u) | ((c & 0xFFu) << 16);
            std::memcpy(at + 4 * static_cast<std::size_t>(column), &bgr0, 4);
        }
        return;
    }
    const std::size_t step = static_cast<std::size_t>(m_nBytesPerPixel);
    for (int column = 0; column < count; ++column) {
        const uint32_t c = colorrefs[column];
        at[0] = static_cast<uint8_t>(c >> 16);
        at[1] = static_cast<uint8_t>(c >> 8);
        at[2] = static_cast<uint8_t>(c);
        if (step == 4)
            at[3] = 0;
        at += step;
    }
}
