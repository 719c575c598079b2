// The PNG encoder, on libpng.
#include "picture/PngFile.h"
#include "picture/PngStream.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>


namespace {

// Where libpng's output goes, and what stopped it.
struct PngSink {
    // The caller's vector, not owned here; it grows with each piece libpng gives out.
    std::vector<uint8_t>* bytes;
    // A fixed array, so that an error can be noted without allocating; empty as long as nothing
    // has failed.
    char message[200];
};

void WriteBytes(png_structp png, png_bytep data, png_size_t size)
{
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    // A C++ exception must not travel through libpng's C code, so a failed insert is turned into a
    // libpng error.
    try {
        sink->bytes->insert(sink->bytes->end(), data, data + size);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}

// Has to be passed although it does nothing: with a null pointer libpng would install its own
// flush, which takes the io pointer for a stdio FILE.
void Flush(png_structp) {}

// libpng ends an error by jumping back into EncodeRows; the message stays
// for the report.
[[noreturn]] void OnError(png_structp png, png_const_charp message)
{
    auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", message != nullptr ? message : "libpng failed");
    // An error handler of libpng must not return; the jump lands at the setjmp set last for this
    // png struct.
    png_longjmp(png, 1);
}

// Warnings are dropped: they neither stop the encoding nor reach the report.
void OnWarning(png_structp, png_const_charp) {}

// The only part libpng may leave by its jump: nothing in here owns
// anything, so the jump skips no destructor. `row` holds 3 * width bytes.
bool EncodeRows(png_structp png, png_infop info, const BitmapInfoBlock& block, const uint8_t* rows,
                png_textp texts, int textCount, png_bytep row)
{
    // The first pass returns 0 and goes on; an error in any libpng call below comes back here with
    // 1. It must therefore stand before those calls.
    if (setjmp(png_jmpbuf(png)))
        return false;
    const auto width = static_cast<png_uint_32>(block.header.width);
    const auto height = static_cast<png_uint_32>(block.header.height);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Texts set before png_write_info are written ahead of the pixels.
    if (textCount > 0)
        png_set_text(png, info, texts, textCount);
    png_write_info(png, info);
    const std::size_t rowBytes = block.RowBytes();
    const std::size_t bytesPerPixel = block.depthClass / 8;
    // The bitmap's rows run bottom-up, the image's top-down.
    for (png_uint_32 y = 0; y < height; ++y) {
        // With a height of 3, image row 0 is read from stored row 2, and image row 2 from stored
        // row 0.
        const uint8_t* src = rows + static_cast<std::size_t>(height - 1 - y) * rowBytes;
        png_bytep dst = row;
        for (png_uint_32 x = 0; x < width; ++x) {
            *dst++ = src[2];  // red
            *dst++ = src[1];  // green
            *dst++ = src[0];  // blue
            // Steps over the fourth byte at 32 bits, so its value never reaches the image.
            src += bytesPerPixel;
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

} // namespace

bool EncodePng(const BitmapInfoBlock& info, const uint8_t* rows, const std::vector<PngText>& texts,
               std::vector<uint8_t>* out, std::string* reason)
{
    // Cleared before the checks, so that each early return leaves it empty too.
    out->clear();
    const BitmapInfoHeader& h = info.header;
    if (info.depthClass != 24 && info.depthClass != 32) {
        *reason = "only pictures of 24 and 32 bits per pixel can be written as PNG images";
        return false;
    }
    if (h.width <= 0 || h.height <= 0 || rows == nullptr) {
        *reason = "a PNG image needs at least one pixel";
        return false;
    }

    // The chunks only point into `texts`, whose strings must stay unchanged until the encoding is
    // over.
    std::vector<png_text> chunks(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].key.empty() || texts[i].key.size() > 79) {
            *reason = "a PNG text keyword has 1 to 79 characters";
            return false;
        }
        std::memset(&chunks[i], 0, sizeof chunks[i]);
        chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
        chunks[i].key = const_cast<char*>(texts[i].key.c_str());
        chunks[i].text = const_cast<char*>(texts[i].text.c_str());
        chunks[i].text_length = texts[i].text.size();
    }

    // Allocated here and not in EncodeRows, where a jump would skip its release. A failed nothrow
    // new gives null, which becomes an ordinary failure.
    std::unique_ptr<png_byte[]> row(new (std::nothrow) png_byte[3 * static_cast<std::size_t>(h.width)]);
    if (!row) {
        *reason = "out of memory";
        return false;
    }

    PngSink sink{out, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
    if (png == nullptr) {
        *reason = "out of memory";
        return false;
    }
    png_infop pngInfo = png_create_info_struct(png);
    bool ok = false;
    if (pngInfo == nullptr) {
        std::snprintf(sink.message, sizeof sink.message, "out of memory");
    } else {
        png_set_write_fn(png, &sink, WriteBytes, Flush);
        ok = EncodeRows(png, pngInfo, info, rows, chunks.data(), static_cast<int>(chunks.size()), row.get());
    }
    // Reached after success and after a jump alike, since EncodeRows turns the jump into a plain
    // false.
    png_destroy_write_struct(&png, pngInfo != nullptr ? &pngInfo : nullptr);
    if (!ok) {
        // An error midway leaves the first part of an image in the vector.
        out->clear();
        *reason = sink.message[0] != '\0' ? sink.message : "libpng failed";
    }
    return ok;
}

// ---------------------------------------------------------------------------
// The streaming encoder.

struct CPngStream::Encoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    CWholeFile* file = nullptr;
    // One row in the red, green, blue order libpng takes, 3 bytes a pixel.
    std::vector<png_byte> rgb;
    // Never more than `written`; the difference is what has been appended but not yet handed on.
    uint64_t handed = 0;   // bytes handed to the disk so far
    uint64_t written = 0;  // bytes written so far
    // Tells Fail that the file has made its own report, so that one failure is not told twice.
    bool bFileFailed = false;
    char message[200] = {};

    // Begin can fail after any of its steps, so either pointer may still be null here.
    ~Encoder()
    {
        if (png != nullptr)
            png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    }
};

namespace {

// Every few megabytes the written bytes go on their way to the disk.
constexpr uint64_t HAND_BYTES = 4u << 20;

void StreamBytes(png_structp png, png_bytep data, png_size_t size)
{
    auto* encoder = static_cast<CPngStream::Encoder*>(png_get_io_ptr(png));
    if (!encoder->file->Append(data, size)) {
        // The file has told its failure already.
        encoder->bFileFailed = true;
        png_error(png, "the file could not be written");
    }
    encoder->written += size;
    // The threshold is 4194304 bytes. If 4194300 are waiting and 10 more arrive, all 4194310 are
    // handed on in one piece and counting starts again from there.
    if (encoder->written - encoder->handed >= HAND_BYTES) {
        encoder->file->Hand(encoder->handed, encoder->written - encoder->handed);
        encoder->handed = encoder->written;
    }
}

[[noreturn]] void OnStreamError(png_structp png, png_const_charp message)
{
    auto* encoder = static_cast<CPngStream::Encoder*>(png_get_error_ptr(png));
    std::snprintf(encoder->message, sizeof encoder->message, "%s", message != nullptr ? message : "libpng failed");
    png_longjmp(png, 1);
}

// Each call into libpng below has its own landing place for libpng's jump;
// none of them owns anything that a jump would skip.
bool StartImage(CPngStream::Encoder* encoder, png_uint_32 width, png_uint_32 height, png_textp texts, int count)
{
    // The landing place is good only while this function runs, which is why WriteRgbRow and
    // EndImage each set their own.
    if (setjmp(png_jmpbuf(encoder->png)))
        return false;
    png_set_write_fn(encoder->png, encoder, StreamBytes, Flush);
    png_set_IHDR(encoder->png, encoder->info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (count > 0)
        png_set_text(encoder->png, encoder->info, texts, count);
    png_write_info(encoder->png, encoder->info);
    return true;
}

// Expects encoder->rgb to hold a full row already; Send fills it just before the call.
bool WriteRgbRow(CPngStream::Encoder* encoder)
{
    if (setjmp(png_jmpbuf(encoder->png)))
        return false;
    png_write_row(encoder->png, encoder->rgb.data());
    return true;
}

bool EndImage(CPngStream::Encoder* encoder)
{
    if (setjmp(png_jmpbuf(encoder->png)))
        return false;
    png_write_end(encoder->png, encoder->info);
    return true;
}

} // namespace

CPngStream::CPngStream(CWholeFile& file, const BitmapReport& report) : m_File(file), m_Report(report) {}

CPngStream::~CPngStream() = default;

// Reports the first failure only, and stays silent when the file has told its own. The file is
// abandoned in either case. It returns false so that callers can return its result, and it may run
// before there is an encoder.
bool CPngStream::Fail(const char* step, const char* reason)
{
    if (!m_bFailed && !(m_pEncoder && m_pEncoder->bFileFailed) && m_Report)
        m_Report(BitmapFailure{step, "", reason, 0});
    m_bFailed = true;
    m_File.Abandon();
    return false;
}

// Must succeed before Row or Finish can do anything. The text chunks are written out within
// StartImage, so the pointers into `texts` are not needed after this call.
bool CPngStream::Begin(int width, int height, const std::vector<PngText>& texts)
{
    if (width <= 0 || height <= 0)
        return Fail(STEP_ENCODEPNG, "a PNG image needs at least one pixel");
    std::vector<png_text> chunks(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].key.empty() || texts[i].key.size() > 79)
            return Fail(STEP_ENCODEPNG, "a PNG text keyword has 1 to 79 characters");
        std::memset(&chunks[i], 0, sizeof chunks[i]);
        chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
        chunks[i].key = const_cast<char*>(texts[i].key.c_str());
        chunks[i].text = const_cast<char*>(texts[i].text.c_str());
        chunks[i].text_length = texts[i].text.size();
    }
    try {
        m_pEncoder = std::make_unique<Encoder>();
        // Both buffers hold 3 bytes a pixel: m_Row in the blue, green, red order of the drawing,
        // rgb in libpng's order. A width of 100 takes 300 bytes in each.
        m_pEncoder->rgb.resize(3 * static_cast<std::size_t>(width));
        m_Row.assign(3 * static_cast<std::size_t>(width), 0);
    } catch (const std::bad_alloc&) {
        return Fail(STEP_GLOBALALLOC, "out of memory");
    }
    m_pEncoder->file = &m_File;
    m_pEncoder->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, m_pEncoder.get(), OnStreamError, OnWarning);
    if (m_pEncoder->png != nullptr)
        m_pEncoder->info = png_create_info_struct(m_pEncoder->png);
    // One test covers both structs, as info stays null when png could not be made.
    if (m_pEncoder->info == nullptr)
        return Fail(STEP_GLOBALALLOC, "out of memory");
    m_nWidth = width;
    m_nHeight = height;
    if (!StartImage(m_pEncoder.get(), static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                    chunks.data(), static_cast<int>(chunks.size())))
        return Fail(STEP_ENCODEPNG, m_pEncoder->message);
    return true;
}

// The row held goes to the encoder; one that was never drawn goes as
// black and is remembered as missing.
bool CPngStream::Send(bool bDrawn)
{
    // A black row keeps the image's row count right, so that later rows can still be sent;
    // m_bMissing makes Finish refuse the image in the end.
    if (!bDrawn) {
        m_bMissing = true;
        std::fill(m_Row.begin(), m_Row.end(), 0);
    }
    png_bytep to = m_pEncoder->rgb.data();
    for (int x = 0; x < m_nWidth; ++x) {
        const uint8_t* from = &m_Row[3 * static_cast<std::size_t>(x)];
        *to++ = from[2];  // red
        *to++ = from[1];  // green
        *to++ = from[0];  // blue
    }
    if (!WriteRgbRow(m_pEncoder.get()))
        return Fail(STEP_ENCODEPNG, m_pEncoder->message);
    return true;
}

// Holds one row back until a later one is asked for, since only then is the caller done with it.
// With row 2 held, Row(5) sends row 2 as drawn, then 3 and 4 as missing, and returns the buffer
// for row 5. The pointer is the same for each row, so earlier contents are gone.
uint8_t* CPngStream::Row(int row)
{
    if (m_bFailed || !m_pEncoder || row < 0 || row >= m_nHeight)
        return nullptr;
    // Asking again for the row held gives it back with what was drawn so far.
    if (row == m_nCurrent)
        return m_Row.data();
    if (row < m_nCurrent) {
        Fail(STEP_ENCODEPNG, "the rows of a PNG image must come top row first");
        return nullptr;
    }
    if (m_nCurrent >= 0 && !Send(true))
        return nullptr;
    for (int skipped = m_nCurrent + 1; skipped < row; ++skipped)
        if (!Send(false))
            return nullptr;
    m_nCurrent = row;
    // Pixels the caller leaves out come out black instead of showing the row before.
    std::fill(m_Row.begin(), m_Row.end(), 0);
    return m_Row.data();
}

// Sends the row still held, which no later Row call has pushed out, then stands in for rows
// missing at the bottom. With height 10 and row 7 held, rows 8 and 9 count as missing.
bool CPngStream::Finish()
{
    if (m_bFailed || !m_pEncoder)
        return false;
    if (m_nCurrent >= 0 && !Send(true))
        return false;
    for (int skipped = m_nCurrent + 1; skipped < m_nHeight; ++skipped)
        if (!Send(false))
            return false;
    // From here on, asking for any row of the image counts as going back and fails.
    m_nCurrent = m_nHeight;
    // Checked before EndImage, so an image with gaps is never given its end chunk.
    if (m_bMissing)
        return Fail(STEP_GETDIBITS, "some rows of the picture were never drawn");
    if (!EndImage(m_pEncoder.get()))
        return Fail(STEP_ENCODEPNG, m_pEncoder->message);
    return true;
}
