// Where a poster is drawn: the picture written into its file as the
// rows come, so that the process holds a band of rows, never the picture
// (PictureStream.h).
#pragma once

#include <cstdint>

#include "picture/RowStream.h"
#include "render/ColorRule.h"

class CStreamingPictureSink : public CColoringRowSink {
public:
    // columns: the grid's; the stream must have been begun for it.
    CStreamingPictureSink(const ColorRule& rule, int columns, IRowStream& stream);

    void TakeColors(int row, const uint32_t* colorrefs, int count) override;

private:
    IRowStream& m_Stream;
    int m_nColumns = 0;
    int m_nBytesPerPixel = 4;
};
