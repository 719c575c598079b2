// The PNG encoder, on libpng.
#include "picture/PngStream.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>


namespace {

void Flush(png_structp) {}

void OnWarning(png_structp, png_const_charp) {}

} // namespace


// libpng gets this struct as both its output and its error pointer, so the callbacks reach the
// file, the counters and the message buffer without globals.
struct CPngStream::Encoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    CWholeFile* file = nullptr;
    std::vector<png_byte> rgb;
    uint64_t handed = 0;   // bytes handed to the disk so far
    uint64_t written = 0;  // bytes written so far
    // Set when the file layer failed and has reported it; Fail then stays silent so that one fault
    // is not told twice.
    bool bFileFailed = false;
    char message[200] = {};

    ~Encoder()
    {
        if (png != nullptr)
            png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    }
};

namespace {

// Every few megabytes the written bytes go on their way to the disk.
constexpr uint64_t HAND_BYTES = 4u << 20;

// The callback has no return value, so a failed write leaves through png_error, which ends in
// OnStreamError and the latest setjmp.
void StreamBytes(png_structp png, png_bytep data, png_size_t size)
{
    auto* encoder = static_cast<CPngStream::Encoder*>(png_get_io_ptr(png));
    if (!encoder->file->Append(data, size)) {
        // The file has told its failure already.
        encoder->bFileFailed = true;
        png_error(png, "the file could not be written");
    }
    encoder->written += size;
    // Bytes are handed over in consecutive ranges: once 4 MiB or more have gathered since
    // `handed`, that whole stretch goes and `handed` catches up.
    if (encoder->written - encoder->handed >= HAND_BYTES) {
        encoder->file->Hand(encoder->handed, encoder->written - encoder->handed);
        encoder->handed = encoder->written;
    }
}

[[noreturn]] void OnStreamError(png_structp png, png_const_charp message)
{
    auto* encoder = static_cast<CPngStream::Encoder*>(png_get_error_ptr(png));
    // The message is copied before the jump, because libpng's text need not outlive the call.
    std::snprintf(encoder->message, sizeof encoder->message, "%s", message != nullptr ? message : "libpng failed");
    png_longjmp(png, 1);
}

// Each call into libpng below has its own landing place for libpng's jump;
// none of them owns anything that a jump would skip.
bool StartImage(CPngStream::Encoder* encoder, png_uint_32 width, png_uint_32 height, png_textp texts, int count,
                int level)
{
    if (setjmp(png_jmpbuf(encoder->png)))
        return false;
    png_set_write_fn(encoder->png, encoder, StreamBytes, Flush);
    // libpng refuses more than a million columns or rows unless told
    // otherwise; a PNG image may have 2^31 - 1 of each.
    png_set_user_limits(encoder->png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // A negative level leaves libpng's own default in force.
    if (level >= 0)
        png_set_compression_level(encoder->png, level);
    png_set_IHDR(encoder->png, encoder->info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (count > 0)
        png_set_text(encoder->png, encoder->info, texts, count);
    png_write_info(encoder->png, encoder->info);
    return true;
}

bool WriteRgbRow(CPngStream::Encoder* encoder)
{
    // The landing place is set anew in each function: the one from StartImage ended when that
    // function returned, and jumping to it would be undefined.
    if (setjmp(png_jmpbuf(encoder->png)))
        return false;
    png_write_row(encoder->png, encoder->rgb.data());
    return true;
}

bool EndImage(CPngStream::Encoder* encoder)
{
    if (setjmp(png_jmpbuf(encoder->png)))
        return false;
    // libpng expects all rows to have been written by now, which Finish sees to.
    png_write_end(encoder->png, encoder->info);
    return true;
}

} // namespace

CPngStream::CPngStream(CWholeFile& file, const BitmapReport& report) : m_File(file), m_Report(report) {}

// Defined here, where Encoder is complete, because the owning pointer must be able to delete it.
CPngStream::~CPngStream() = default;

// Reports only the first failure but abandons the file every time, and returns false so that
// callers can pass the result on.
bool CPngStream::Fail(const char* step, const char* reason)
{
    if (!m_bFailed && !(m_pEncoder && m_pEncoder->bFileFailed) && m_Report)
        m_Report(BitmapFailure{step, "", reason, 0});
    m_bFailed = true;
    m_File.Abandon();
    return false;
}

bool CPngStream::Begin(int width, int height, const std::vector<PngText>& texts, int level)
{
    const std::string problem = PngProblem(width, height, texts);
    if (!problem.empty())
        return Fail(STEP_ENCODEPNG, problem.c_str());
    std::vector<png_text> chunks(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::memset(&chunks[i], 0, sizeof chunks[i]);
        chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
        chunks[i].key = const_cast<char*>(texts[i].key.c_str());
        chunks[i].text = const_cast<char*>(texts[i].text.c_str());
        chunks[i].text_length = texts[i].text.size();
    }
    try {
        m_pEncoder = std::make_unique<Encoder>();
        m_pEncoder->rgb.resize(3 * static_cast<std::size_t>(width));
        m_Row.assign(3 * static_cast<std::size_t>(width), 0);
    } catch (const std::bad_alloc&) {
        return Fail(STEP_GLOBALALLOC, "out of memory");
    }
    // Must be set before StartImage, whose header bytes already go through StreamBytes into the
    // file.
    m_pEncoder->file = &m_File;
    m_pEncoder->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, m_pEncoder.get(), OnStreamError, OnWarning);
    if (m_pEncoder->png != nullptr)
        m_pEncoder->info = png_create_info_struct(m_pEncoder->png);
    if (m_pEncoder->info == nullptr)
        return Fail(STEP_GLOBALALLOC, "out of memory");
    m_nWidth = width;
    m_nHeight = height;
    if (!StartImage(m_pEncoder.get(), static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                    chunks.data(), static_cast<int>(chunks.size()), level))
        return Fail(STEP_ENCODEPNG, m_pEncoder->message);
    return true;
}

// The row held goes to the encoder; one that was never drawn goes as
// black and is remembered as missing.
bool CPngStream::Send(bool bDrawn)
{
    // m_Row may still hold the row sent before, so a skipped row has to be cleared or it would
    // repeat those pixels.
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

// A row is sent only when a later one is asked for, so the caller may draw into it until then.
// With row 4 held, Row(7) sends 4, sends 5 and 6 as black, then returns the cleared buffer for 7.
uint8_t* CPngStream::Row(int row)
{
    if (m_bFailed || !m_pEncoder || row < 0 || row >= m_nHeight)
        return nullptr;
    // Asking again for the held row returns it uncleared, so it can be drawn in several steps.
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
    std::fill(m_Row.begin(), m_Row.end(), 0);
    return m_Row.data();
}

bool CPngStream::Finish()
{
    if (m_bFailed || !m_pEncoder)
        return false;
    if (m_nCurrent >= 0 && !Send(true))
        return false;
    for (int skipped = m_nCurrent + 1; skipped < m_nHeight; ++skipped)
        if (!Send(false))
            return false;
    // Any later Row call now gives null, since no valid index reaches m_nCurrent.
    m_nCurrent = m_nHeight;
    // A gap fails the save even though black rows stood in for it; Fail abandons the file before
    // the image is ended.
    if (m_bMissing)
        return Fail(STEP_GETDIBITS, "some rows of the picture were never drawn");
    if (!EndImage(m_pEncoder.get()))
        return Fail(STEP_ENCODEPNG, m_pEncoder->message);
    return true;
}
