// The pieces of a poster kept in files of their own: a band file (the
// pieces of one band of the picture, with the picture's head, for a join
// on another machine) and a kept batch (finished pieces beside the target,
// one after the other, for a run that is killed and started again). Each says which
// picture it belongs to by a digest its writer makes, and each piece
// carries its lengths, its Adler-32 and a CRC of its bytes; a reader
// checks all of it, and inflates the piece to prove its Adler-32, before a
// byte of it goes into a PNG image.
//
// All numbers little-endian. A file begins with its magic (8 bytes), the
// digest (32), width, height and level (u32 each). A band file goes on with
// the band's number and the number of bands, the head's length (u32) and
// the head (PngHeadBytes), then its pieces; a kept batch with its pieces.
// A piece: "PIEC", its index (u32), its filtered bytes (u64), its Adler-32
// (u32), its deflated bytes (u64), their CRC-32 (u32), the bytes. Both end
// in "BEND" and the count of their pieces (u32).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "picture/PngPieces.h"
#include "picture/PosterPngStream.h"
#include "picture/WholeFile.h"

using PictureDigest = std::array<uint8_t, 32>;

// What a band file or a kept piece says of its picture.
struct PieceFileHead {
    PictureDigest digest{};
    int width = 0;
    int height = 0;
    int level = 0;
    bool bBand = false;
    int band = 0;   // of a band file
    int bands = 0;
    std::vector<uint8_t> head;  // of a band file: the PNG's head
};

// The pieces `first` to `end - 1` of band `band` of `bands` of a picture of
// `pieces` pieces: floor(pieces * band / bands) on.
int BandFirstPiece(int pieces, int band, int bands);

// Writes a band file into a begun file as its pieces come.
class CBandFileWriter : public IPieceSink {
public:
    CBandFileWriter(CWholeFile& file, const BitmapReport& report);
    bool Begin(const PieceFileHead& head);
    bool TakePiece(int index, const PngPiece& piece) override;
    bool Finish();

private:
    bool Write(const std::vector<uint8_t>& bytes);

    CWholeFile& m_File;
    BitmapReport m_Report;
    uint32_t m_nPieces = 0;
    bool m_bFailed = false;
};

// Writes kept pieces, each with its index, into `path`: whole or not at
// all, with one flush to the disk for all of them.
bool WriteKeptPieces(const std::string& path, const PieceFileHead& head,
                     const std::vector<std::pair<int, PngPiece>>& pieces, const BitmapReport& report);

// Reads a band file or a kept piece from a source of bytes, which gives
// exactly `size` bytes or false.
class CPieceFileReader {
public:
    using Source = std::function<bool(uint8_t* to, std::size_t size)>;
    explicit CPieceFileReader(Source source) : m_Source(std::move(source)) {}

    // The file's head; false with *error set when it is none.
    bool ReadHead(PieceFileHead* head, std::string* error);
    // The next piece, checked against the head: its index, its length for
    // that index, its CRC, and its bytes inflated to its Adler-32. False
    // with *error set at a fault; the file's end gives false with *bEnd
    // set and no error.
    bool ReadPiece(int* index, PngPiece* piece, bool* bEnd, std::string* error);

private:
    bool Bytes(uint8_t* to, std::size_t size, std::string* error);

    Source m_Source;
    PieceFileHead m_Head;
    uint32_t m_nRead = 0;
};

// A source over the bytes of a file; false when it cannot be opened.
CPieceFileReader::Source FileSource(const std::string& path, std::string* error);
