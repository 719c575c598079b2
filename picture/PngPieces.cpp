/*
 * Compresses runs of a picture's rows independently of one another, and wraps the results into one
 * PNG image. The rows in a piece depend on the width alone, so any machine places the cuts alike.
 * DeflatePiece sends each row through CRowFilter and then CDeflater and shares no state between
 * calls, while CPngChunker is a single ordered consumer: it must be given the pieces from top to
 * bottom, then Finish once. The bytes from PngHeadBytes have to be written before anything the
 * chunker emits, because the chunker starts directly with IDAT chunks.
 */
#include "picture/PngPieces.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

static_assert(sizeof(z_off_t) >= 8, "a row of a poster can hold more than 2^31 bytes");

uint64_t PngRowBytes(int width)
{
    return 1 + 3 * static_cast<uint64_t>(width);
}

// Rounds down so that a piece stays within the limit: at width 1000 a row is 3001 bytes, and
// 1048576 / 3001 gives 349 rows. From width 349526 on, a single row is over the limit and the
// quotient is 0, so the piece still gets one row.
int PngPieceRows(int width)
{
    const uint64_t rows = PNG_PIECE_BYTES / PngRowBytes(width);
    return rows < 1 ? 1 : static_cast<int>(rows);
}

int PngPieceCount(int width, int height)
{
    const long long rows = PngPieceRows(width);
    return static_cast<int>((height + rows - 1) / rows);
}

void ZlibHeader(int level, uint8_t out[2])
{
    // The level's class in the header's FLEVEL bits, as deflate sets it.
    const unsigned flevel = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    unsigned header = (0x78u << 8) | (flevel << 6);
    // zlib requires the two bytes, read big-endian, to be a multiple of 31. Level 6 gives 0x7880 =
    // 30848, remainder 3, so 28 is added and the header is 0x789C.
    header += 31 - header % 31;
    out[0] = static_cast<uint8_t>(header >> 8);
    out[1] = static_cast<uint8_t>(header);
}

namespace {

// zlib counts its lengths in 32 bits; a row may be longer.
constexpr std::size_t SLICE = 1u << 30;

// Ties must fall to a, then b, then c, since a decoder repeats the same choice. With 50, 60 and
// 55, p is 55 and the distances are 5, 5 and 0, so c is taken.
int Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

// The five filters of a row (`above` null for the first row of a piece,
// which may use neither the row above nor anything made from it), each
// into its own candidate, and the one whose bytes, read as signed, sum
// smallest in size: libpng's own choice. Ties go to the earlier filter.
class CRowFilter {
public:
    explicit CRowFilter(std::size_t rowBytes)
    {
        for (auto& candidate : m_Candidates)
            candidate.resize(1 + rowBytes);
    }

    // The result refers to a candidate buffer that the next call overwrites, so it must be used up
    // before then. `size` must not exceed the rowBytes given to the constructor.
    const std::vector<uint8_t>& Filter(const uint8_t* row, const uint8_t* above, std::size_t size)
    {
        uint64_t sums[5] = {};
        sums[0] = Apply<0>(row, above, size);
        sums[1] = Apply<1>(row, above, size);
        int chosen = sums[1] < sums[0] ? 1 : 0;
        if (above != nullptr) {
            sums[2] = Apply<2>(row, above, size);
            sums[3] = Apply<3>(row, above, size);
            sums[4] = Apply<4>(row, above, size);
            for (int kind = 2; kind < 5; ++kind)
                if (sums[kind] < sums[chosen])
                    chosen = kind;
        }
        return m_Candidates[chosen];
    }

private:
    template <int KIND>
    uint64_t Apply(const uint8_t* row, const uint8_t* above, std::size_t size)
    {
        uint8_t* out = m_Candidates[KIND].data();
        out[0] = static_cast<uint8_t>(KIND);
        ++out;
        uint64_t sum = 0;
        for (std::size_t i = 0; i < size; ++i) {
            [[maybe_unused]] const int a = i >= 3 ? row[i - 3] : 0;
            int predicted = 0;
            if constexpr (KIND == 1) {
                predicted = a;
            } else if constexpr (KIND == 2) {
                predicted = above[i];
            } else if constexpr (KIND == 3) {
                predicted = (a + above[i]) / 2;
            } else if constexpr (KIND == 4) {
                predicted = Paeth(a, above[i], i >= 3 ? above[i - 3] : 0);
            }
            // The difference wraps modulo 256, which a decoder undoes by adding: 10 predicted as
            // 20 is stored as 246, and counts as 256 - 246 = 10 in the sum.
            const auto byte = static_cast<uint8_t>(row[i] - predicted);
            out[i] = byte;
            sum += byte < 128 ? byte : 256u - byte;
        }
        return sum;
    }

private:
    std::vector<uint8_t> m_Candidates[5];
};

// One deflate stream for one piece. The output vector is kept larger than its contents and only
// the first Used() bytes count, so the caller must pass the same vector each time and trim it at
// the end.
class CDeflater {
public:
    explicit CDeflater(int level)
    {
        std::memset(&m_Stream, 0, sizeof m_Stream);
        // Raw deflate: the zlib header and check are the image's, not the
        // piece's. Filtered rows suit the filtered strategy, as libpng finds.
        if (deflateInit2(&m_Stream, level, Z_DEFLATED, -15, 8, level > 0 ? Z_FILTERED : Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::bad_alloc();
    }
    ~CDeflater() { deflateEnd(&m_Stream); }
    CDeflater(const CDeflater&) = delete;
    CDeflater& operator=(const CDeflater&) = delete;

    void Take(const uint8_t* data, std::size_t size, std::vector<uint8_t>& out, bool bLast)
    {
        do {
            const std::size_t slice = std::min(size, SLICE);
            m_Stream.next_in = const_cast<Bytef*>(data);
            m_Stream.avail_in = static_cast<uInt>(slice);
            data += slice;
            size -= slice;
            // Only the last slice of the last row is flushed: that brings the stream to a byte
            // boundary without marking a final block, so the next piece can follow directly.
            // Flushing each row would cost bytes.
            const int flush = bLast && size == 0 ? Z_SYNC_FLUSH : Z_NO_FLUSH;
            do {
                if (out.size() - m_nUsed < 64 * 1024)
                    out.resize(std::max<std::size_t>(out.size() * 2, m_nUsed + 256 * 1024));
                m_Stream.next_out = out.data() + m_nUsed;
                const std::size_t room = std::min(out.size() - m_nUsed, SLICE);
                m_Stream.avail_out = static_cast<uInt>(room);
                const int result = deflate(&m_Stream, flush);
                // Z_BUF_ERROR is let through: it only means that an extra round after a full
                // buffer found nothing left to do.
                if (result == Z_STREAM_ERROR)
                    throw std::bad_alloc();
                m_nUsed += room - m_Stream.avail_out;
            } while (m_Stream.avail_in != 0 || m_Stream.avail_out == 0);
        } while (size != 0);
    }

    std::size_t Used() const { return m_nUsed; }

private:
    z_stream m_Stream;
    std::size_t m_nUsed = 0;
};

} // namespace

PngPiece DeflatePiece(const uint8_t* bgr, int width, int rows, int level)
{
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
    // Two rows taken in turn: filters predict from the unfiltered row above, so row r - 1 must
    // stay intact while row r is converted.
    std::vector<uint8_t> rgb[2] = {std::vector<uint8_t>(rowBytes), std::vector<uint8_t>(rowBytes)};
    CRowFilter filter(rowBytes);
    CDeflater deflater(level);
    PngPiece piece;
    piece.deflated.resize(std::min<uint64_t>(rowBytes * rows / 2 + 1024, 64u << 20));
    uint32_t adler = static_cast<uint32_t>(adler32_z(0, nullptr, 0));
    for (int r = 0; r < rows; ++r) {
        const uint8_t* from = bgr + rowBytes * static_cast<std::size_t>(r);
        uint8_t* to = rgb[r & 1].data();
        for (std::size_t i = 0; i < rowBytes; i += 3) {
            to[i] = from[i + 2];
            to[i + 1] = from[i + 1];
            to[i + 2] = from[i];
        }
        const std::vector<uint8_t>& filtered = filter.Filter(to, r > 0 ? rgb[(r + 1) & 1].data() : nullptr, rowBytes);
        // The checksum covers the filter byte as well as the pixels, since a decoder computes it
        // over what it inflates.
        adler = static_cast<uint32_t>(adler32_z(adler, filtered.data(), filtered.size()));
        deflater.Take(filtered.data(), filtered.size(), piece.deflated, r + 1 == rows);
    }
    piece.deflated.resize(deflater.Used());
    piece.deflated.shrink_to_fit();
    piece.rawBytes = static_cast<uint64_t>(rows) * (1 + rowBytes);
    piece.adler = adler;
    return piece;
}

namespace {

struct HeadWriter {
    std::vector<uint8_t>* bytes;
    char message[200];
};

void AppendHead(png_structp png, png_bytep data, png_size_t size)
{
    auto* head = static_cast<HeadWriter*>(png_get_io_ptr(png));
    head->bytes->insert(head->bytes->end(), data, data + size);
}

void NoFlush(png_structp) {}

void NoWarning(png_structp, png_const_charp) {}

// libpng forbids its error handler to return, so this jumps to the setjmp in WriteHead; the
// message is copied first into the caller's struct, which outlives the jump.
[[noreturn]] void OnHeadError(png_structp png, png_const_charp message)
{
    auto* head = static_cast<HeadWriter*>(png_get_error_ptr(png));
    std::snprintf(head->message, sizeof head->message, "%s", message != nullptr ? message : "libpng failed");
    png_longjmp(png, 1);
}

// Holds no objects with destructors, as a jump out of libpng would skip them; PngHeadBytes owns
// and frees everything instead.
bool WriteHead(png_structp png, png_infop info, int width, int height, png_textp texts, int count)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (count > 0)
        png_set_text(png, info, texts, count);
    png_write_info(png, info);
    return true;
}

} // namespace

std::vector<uint8_t> PngHeadBytes(int width, int height, const std::vector<PngText>& texts, std::string* error)
{
    const std::string problem = PngProblem(width, height, texts);
    if (!problem.empty()) {
        *error = problem;
        return {};
    }
    std::vector<png_text> chunks(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::memset(&chunks[i], 0, sizeof chunks[i]);
        chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
        chunks[i].key = const_cast<char*>(texts[i].key.c_str());
        chunks[i].text = const_cast<char*>(texts[i].text.c_str());
        chunks[i].text_length = texts[i].text.size();
    }
    std::vector<uint8_t> bytes;
    HeadWriter head{&bytes, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &head, OnHeadError, NoWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        *error = "out of memory";
        return {};
    }
    png_set_write_fn(png, &head, AppendHead, NoFlush);
    const bool bWritten = WriteHead(png, info, width, height, chunks.data(), static_cast<int>(chunks.size()));
    png_destroy_write_struct(&png, &info);
    if (!bWritten) {
        *error = head.message;
        return {};
    }
    return bytes;
}

CPngChunker::CPngChunker(Writer write, int level) : m_Write(std::move(write))
{
    m_Chunk.reserve(CHUNK_BYTES);
    uint8_t header[2];
    ZlibHeader(level, header);
    m_Chunk.assign(header, header + 2);
}

// Writes length, type, data and CRC, with the numbers big-endian. The CRC covers the type and the
// data but not the length.
bool CPngChunker::Chunk(const char* type, const uint8_t* data, std::size_t size)
{
    uint8_t head[8] = {static_cast<uint8_t>(size >> 24), static_cast<uint8_t>(size >> 16),
                       static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)};
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32_z(0, head + 4, 4);
    // A null buffer would ask zlib for the starting value instead.
    if (size > 0)
        crc = crc32_z(crc, data, size);
    const uint8_t tail[4] = {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16),
                             static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)};
    return m_Write(head, sizeof head) && (size == 0 || m_Write(data, size)) && m_Write(tail, sizeof tail);
}

bool CPngChunker::Take(const uint8_t* data, std::size_t size)
{
    while (size > 0) {
        // Never 0, because a full buffer is emptied at once below. After the two header bytes,
        // 1500000 bytes split into 1048574 that fill the chunk and 451426 that wait for more.
        const std::size_t part = std::min(size, CHUNK_BYTES - m_Chunk.size());
        m_Chunk.insert(m_Chunk.end(), data, data + part);
        data += part;
        size -= part;
        if (m_Chunk.size() == CHUNK_BYTES) {
            if (!Chunk("IDAT", m_Chunk.data(), m_Chunk.size()))
                return false;
            m_Chunk.clear();
        }
    }
    return true;
}

bool CPngChunker::Piece(const uint8_t* deflated, std::size_t size, uint64_t rawBytes, uint32_t adler)
{
    // The combination depends on the order of the pieces and needs the length before compression,
    // not the deflated size.
    m_nAdler = static_cast<uint32_t>(adler32_combine(m_nAdler, adler, static_cast<z_off_t>(rawBytes)));
    return Take(deflated, size);
}

bool CPngChunker::Finish()
{
    // An empty last block of fixed codes, then the check, big-endian.
    const uint8_t end[6] = {0x03, 0x00, static_cast<uint8_t>(m_nAdler >> 24), static_cast<uint8_t>(m_nAdler >> 16),
                            static_cast<uint8_t>(m_nAdler >> 8), static_cast<uint8_t>(m_nAdler)};
    if (!Take(end, sizeof end))
        return false;
    // The buffer is empty here when the trailer exactly filled a chunk, which Take has then sent
    // already.
    if (!m_Chunk.empty() && !Chunk("IDAT", m_Chunk.data(), m_Chunk.size()))
        return false;
    m_Chunk.clear();
    return Chunk("IEND", nullptr, 0);
}
