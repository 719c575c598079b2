// A bitmap written into its file while the picture is drawn: the rows come
// top row first, as a drawing loop makes them, and go to the file a band
// at a time at their place (the format stores the bottom row first), each
// band handed to the disk once written. Only a band of rows is ever held,
// never the picture, and the file is put in place by the save layer only
// once every row is there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "picture/BitmapFormat.h"
#include "picture/RowStream.h"
#include "picture/WholeFile.h"

class CBitmapStream : public IRowStream {
public:
    // The file must have been begun; it is not committed here.
    CBitmapStream(CWholeFile& file, const BitmapReport& report);

    // Writes the headers of a width x height picture of 24 or 32 bits per
    // pixel. False once the failure has gone to the report.
    bool Begin(int width, int height, int bitsPerPixel);

    // The bytes of row `row` (0 the top), 3 or 4 per pixel in blue, green,
    // red order, to be filled by the caller; its padding is zero. The rows
    // of a band come in order; a row outside the band held sends the band
    // to the file first. Null after a failure.
    uint8_t* Row(int row) override;
    // The same for a caller that fills every byte of the row's pixels
    // itself (the fourth byte at 32 bits too): only the padding is cleared.
    uint8_t* WholeRow(int row) override;

    // Every row written? Sends the last band; false (reported) when a row
    // never came or a write failed.
    bool Finish() override;

    std::size_t RowBytes() const { return m_nRowBytes; }
    std::size_t BytesPerPixel() const override { return m_Info.header.bitCount / 8u; }

private:
    bool Flush();
    bool MarkWritten(int row);
    uint8_t* Place(int row, bool clear);

    CWholeFile& m_File;
    BitmapReport m_Report;
    BitmapInfoBlock m_Info;
    std::size_t m_nRowBytes = 0;
    int m_nHeight = 0;
    int m_nBandRows = 0;
    int m_nFirst = -1;    // the band's top row, -1 none
    int m_nCount = 0;     // rows in the band
    int m_nCleared = -1;  // the row Row() cleared last
    std::unique_ptr<uint8_t[]> m_Band;
    // The rows written, as runs of rows: the first row of each run and the
    // row after it. Rows come mostly in order, so there are few runs
    // however tall the picture.
    std::map<int, int> m_Written;
    bool m_bFailed = false;
};
