/*
 * Writes compressed pieces of a poster to files and reads them back with checks. Both kinds of
 * file share one layout: a head, then a record and the deflated bytes for each piece, then an end
 * mark with the count. A band file is written step by step through CBandFileWriter, from Begin
 * over TakePiece to Finish, while WriteKeptPieces writes its file in one call. When reading,
 * ReadHead must come before ReadPiece, which checks each piece against the picture size in the
 * head.
 */
#include "picture/PieceFiles.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <new>

namespace {

constexpr char BAND_MAGIC[8] = {'Z', 'T', 'V', 'B', 'A', 'N', 'D', '1'};
constexpr char KEPT_MAGIC[8] = {'Z', 'T', 'V', 'P', 'I', 'E', 'C', 'E'};
// A head longer than this is no head libpng wrote for a view text.
constexpr uint32_t MAX_HEAD = 1u << 20;

// Numbers are stored lowest byte first whatever the machine, and Get32 and Get64 read them the
// same way.
void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void Put64(std::vector<uint8_t>& out, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t Get32(const uint8_t* at)
{
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

uint64_t Get64(const uint8_t* at)
{
    return uint64_t{Get32(at)} | uint64_t{Get32(at + 4)} << 32;
}

// The magic, the digest, then width, height and level. Only a band file goes on with its band
// number, the number of bands and the PNG head with its length. ReadHead reads at these same
// offsets, so both must change together.
std::vector<uint8_t> FileHead(const PieceFileHead& head)
{
    std::vector<uint8_t> out;
    out.reserve(64 + head.head.size());
    const char* magic = head.bBand ? BAND_MAGIC : KEPT_MAGIC;
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(magic[i]));
    out.insert(out.end(), head.digest.begin(), head.digest.end());
    Put32(out, static_cast<uint32_t>(head.width));
    Put32(out, static_cast<uint32_t>(head.height));
    Put32(out, static_cast<uint32_t>(head.level));
    if (head.bBand) {
        Put32(out, static_cast<uint32_t>(head.band));
        Put32(out, static_cast<uint32_t>(head.bands));
        Put32(out, static_cast<uint32_t>(head.head.size()));
        out.insert(out.end(), head.head.begin(), head.head.end());
    }
    return out;
}

// The 32 bytes before a piece's data: tag, index, raw size, Adler-32, deflated size and CRC-32.
// The Adler-32 is that of the inflated bytes, while the CRC-32 covers the deflated bytes as
// stored.
std::vector<uint8_t> PieceRecord(int index, const PngPiece& piece)
{
    std::vector<uint8_t> out;
    out.reserve(32);
    for (const char c : {'P', 'I', 'E', 'C'})
        out.push_back(static_cast<uint8_t>(c));
    Put32(out, static_cast<uint32_t>(index));
    Put64(out, piece.rawBytes);
    Put32(out, piece.adler);
    Put64(out, piece.deflated.size());
    Put32(out, static_cast<uint32_t>(crc32_z(crc32_z(0, nullptr, 0), piece.deflated.data(), piece.deflated.size())));
    return out;
}

// The filtered bytes of piece `index` of a width x height picture.
uint64_t PieceRawBytes(int width, int height, int index)
{
    const long long rows = PngPieceRows(width);
    const long long first = rows * index;
    // The last piece may be shorter: with 32 rows to a piece and a height of 100, piece 3 starts
    // at row 96 and has 4 rows.
    const long long count = std::min<long long>(rows, height - first);
    return static_cast<uint64_t>(count) * PngRowBytes(width);
}

// Whether the bytes inflate, as a raw deflate stream ended by a sync flush,
// to exactly `rawBytes` bytes of that Adler-32.
bool InflatesTo(const std::vector<uint8_t>& deflated, uint64_t rawBytes, uint32_t adler)
{
    z_stream z;
    std::memset(&z, 0, sizeof z);
    // Negative window bits tell zlib to expect raw deflate data, without a zlib header or
    // checksum.
    if (inflateInit2(&z, -15) != Z_OK)
        throw std::bad_alloc();
    // The output is overwritten on each turn, as only its length and checksum are needed; a large
    // piece is never held inflated.
    std::vector<uint8_t> out(1u << 16);
    uint64_t produced = 0;
    uLong sum = adler32_z(0, nullptr, 0);
    std::size_t given = 0;
    bool bGood = true;
    while (true) {
        if (z.avail_in == 0 && given < deflated.size()) {
            // avail_in is narrower than size_t on many platforms, so the input is passed in slices
            // of at most 1 GiB.
            const std::size_t slice = std::min<std::size_t>(deflated.size() - given, 1u << 30);
            z.next_in = const_cast<Bytef*>(deflated.data() + given);
            z.avail_in = static_cast<uInt>(slice);
            given += slice;
        }
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        const int result = inflate(&z, Z_SYNC_FLUSH);
        const std::size_t made = out.size() - z.avail_out;
        produced += made;
        sum = adler32_z(sum, out.data(), made);
        // A piece ends with a sync flush, so a stream that declares its own end is refused.
        // Stopping once too much has come out also bounds the work on damaged data.
        if (result == Z_STREAM_END || (result != Z_OK && result != Z_BUF_ERROR) || produced > rawBytes) {
            // A last block, or no deflate stream at all.
            bGood = false;
            break;
        }
        // All input is used up and the last call produced nothing, so no output is left waiting
        // inside zlib.
        if (z.avail_in == 0 && given == deflated.size() && made == 0)
            break;
        if (result == Z_BUF_ERROR && z.avail_in == 0 && given == deflated.size())
            break;
    }
    inflateEnd(&z);
    return bGood && produced == rawBytes && static_cast<uint32_t>(sum) == adler;
}

} // namespace

int BandFirstPiece(int pieces, int band, int bands)
{
    // Spreads the pieces evenly: 10 pieces in 3 bands start at 0, 3 and 6. With band equal to
    // bands it gives 10, so a band ends where the next one begins. The product is taken in 64
    // bits, as it may not fit an int.
    return static_cast<int>(static_cast<long long>(pieces) * band / bands);
}

CBandFileWriter::CBandFileWriter(CWholeFile& file, const BitmapReport& report) : m_File(file), m_Report(report) {}

bool CBandFileWriter::Write(const std::vector<uint8_t>& bytes)
{
    // Any failure sticks, and the assignment inside the return makes the result false.
    if (m_bFailed || !m_File.Append(bytes.data(), bytes.size()))
        return !(m_bFailed = true);
    return true;
}

bool CBandFileWriter::Begin(const PieceFileHead& head)
{
    PieceFileHead band = head;
    band.bBand = true;
    return Write(FileHead(band));
}

bool CBandFileWriter::TakePiece(int index, const PngPiece& piece)
{
    if (!Write(PieceRecord(index, piece)))
        return false;
    // Counted for the end mark, which the reader compares with the number of pieces it has read.
    ++m_nPieces;
    if (m_bFailed || !m_File.Append(piece.deflated.data(), piece.deflated.size()))
        return !(m_bFailed = true);
    return true;
}

bool CBandFileWriter::Finish()
{
    std::vector<uint8_t> end;
    end.reserve(8);
    for (const char c : {'B', 'E', 'N', 'D'})
        end.push_back(static_cast<uint8_t>(c));
    Put32(end, m_nPieces);
    return Write(end);
}

bool WriteKeptPieces(const std::string& path, const PieceFileHead& head,
                     const std::vector<std::pair<int, PngPiece>>& pieces, const BitmapReport& report)
{
    // A kept file carries no PNG head, so the copy drops it, whatever the caller passed.
    PieceFileHead kept = head;
    kept.bBand = false;
    kept.head.clear();
    CWholeFile file;
    if (!file.Begin(path, ExistingFile::Replace, report))
        return false;
    const std::vector<uint8_t> bytes = FileHead(kept);
    if (!file.Append(bytes.data(), bytes.size()))
        return false;
    for (const auto& [index, piece] : pieces) {
        const std::vector<uint8_t> record = PieceRecord(index, piece);
        if (!file.Append(record.data(), record.size()) || !file.Append(piece.deflated.data(), piece.deflated.size()))
            return false;
    }
    std::vector<uint8_t> end;
    for (const char c : {'B', 'E', 'N', 'D'})
        end.push_back(static_cast<uint8_t>(c));
    Put32(end, static_cast<uint32_t>(pieces.size()));
    // Commit is reached only when the end mark has been appended too.
    return file.Append(end.data(), end.size()) && file.Commit();
}

bool CPieceFileReader::Bytes(uint8_t* to, std::size_t size, std::string* error)
{
    if (!m_Source(to, size)) {
        *error = "it ends too early";
        return false;
    }
    return true;
}

bool CPieceFileReader::ReadHead(PieceFileHead* head, std::string* error)
{
    uint8_t fixed[8 + 32 + 12];
    PieceFileHead read;
    // The magic is read alone, so that a file of another kind, even a very short one, is named as
    // such and not as cut short.
    if (!m_Source(fixed, 8) || (std::memcmp(fixed, BAND_MAGIC, 8) != 0 && std::memcmp(fixed, KEPT_MAGIC, 8) != 0)) {
        *error = "it is no band file or piece of a Zentavo poster";
        return false;
    }
    read.bBand = std::memcmp(fixed, BAND_MAGIC, 8) == 0;
    if (!Bytes(fixed + 8, sizeof fixed - 8, error))
        return false;
    std::memcpy(read.digest.data(), fixed + 8, 32);
    const uint32_t width = Get32(fixed + 40), height = Get32(fixed + 44), level = Get32(fixed + 48);
    // The upper limits keep the casts to int below from changing the values.
    if (width < 1 || width > 0x7fffffffu || height < 1 || height > 0x7fffffffu || level > 9) {
        *error = "its picture's size or level is none a PNG image can have";
        return false;
    }
    read.width = static_cast<int>(width);
    read.height = static_cast<int>(height);
    read.level = static_cast<int>(level);
    if (read.bBand) {
        uint8_t band[12];
        if (!Bytes(band, sizeof band, error))
            return false;
        const uint32_t k = Get32(band), n = Get32(band + 4), length = Get32(band + 8);
        if (n < 1 || n > 0x7fffffffu || k >= n) {
            *error = "its band is not one of its bands";
            return false;
        }
        // Checked before the resize, so a damaged length cannot ask for a huge buffer.
        if (length < 8 || length > MAX_HEAD) {
            *error = "its PNG head is too short or too long";
            return false;
        }
        read.band = static_cast<int>(k);
        read.bands = static_cast<int>(n);
        read.head.resize(length);
        if (!Bytes(read.head.data(), length, error))
            return false;
        static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        if (std::memcmp(read.head.data(), SIGNATURE, 8) != 0) {
            *error = "its PNG head is not one";
            return false;
        }
    }
    // ReadPiece takes the picture's size from this copy. Neither it nor *head changes when the
    // head is refused.
    m_Head = read;
    *head = read;
    return true;
}

// False means either the end or an error, and *bEnd tells which: it is true only after a valid end
// mark. The caller's *index and *piece are set only for a piece that passed every check.
bool CPieceFileReader::ReadPiece(int* index, PngPiece* piece, bool* bEnd, std::string* error)
{
    *bEnd = false;
    uint8_t tag[4];
    if (!Bytes(tag, 4, error))
        return false;
    if (std::memcmp(tag, "BEND", 4) == 0) {
        uint8_t count[4];
        if (!Bytes(count, 4, error))
            return false;
        if (Get32(count) != m_nRead) {
            *error = "its count of pieces is not the pieces it holds";
            return false;
        }
        uint8_t after;
        // Here a successful read is the error, as nothing may follow the count.
        if (m_Source(&after, 1)) {
            *error = "it goes on after its end";
            return false;
        }
        *bEnd = true;
        return false;
    }
    if (std::memcmp(tag, "PIEC", 4) != 0) {
        *error = "a piece of it is damaged";
        return false;
    }
    // The rest of the record after its tag, 28 bytes in the order PieceRecord writes them.
    uint8_t record[4 + 8 + 4 + 8 + 4];
    if (!Bytes(record, sizeof record, error))
        return false;
    const uint32_t at = Get32(record);
    const uint64_t raw = Get64(record + 4);
    const uint32_t adler = Get32(record + 12);
    const uint64_t size = Get64(record + 16);
    const uint32_t crc = Get32(record + 24);
    const int count = PngPieceCount(m_Head.width, m_Head.height);
    // The index is tested first, because PieceRawBytes needs a valid one. The last test limits the
    // allocation below: a piece of 1000000 raw bytes may claim at most 1000000 + 125000 + 1024
    // deflated bytes.
    if (at >= static_cast<uint32_t>(count) || raw != PieceRawBytes(m_Head.width, m_Head.height, static_cast<int>(at))
        || size > raw + raw / 8 + 1024) {
        *error = "a piece of it is not a piece of its picture";
        return false;
    }
    PngPiece read;
    read.rawBytes = raw;
    read.adler = adler;
    read.deflated.resize(static_cast<std::size_t>(size));
    if (!Bytes(read.deflated.data(), read.deflated.size(), error))
        return false;
    // The CRC-32 finds damage in the stored bytes before the costlier inflating, which runs only
    // when it matches and proves the size and Adler-32 of the content.
    if (static_cast<uint32_t>(crc32_z(crc32_z(0, nullptr, 0), read.deflated.data(), read.deflated.size())) != crc
        || !InflatesTo(read.deflated, raw, adler)) {
        *error = "a piece of it is damaged";
        return false;
    }
    ++m_nRead;
    *index = static_cast<int>(at);
    *piece = std::move(read);
    return true;
}

CPieceFileReader::Source FileSource(const std::string& path, std::string* error)
{
    // An ifstream cannot be copied, but the returned function can be when it holds a shared
    // pointer. Its copies then read on from one common position.
    auto in = std::make_shared<std::ifstream>(path, std::ios::binary);
    if (!*in) {
        *error = "it cannot be opened";
        return {};
    }
    return [in](uint8_t* to, std::size_t size) {
        in->read(reinterpret_cast<char*>(to), static_cast<std::streamsize>(size));
        // A read that ends short counts as a failure, even if some bytes were delivered.
        return static_cast<std::size_t>(in->gcount()) == size;
    };
}
