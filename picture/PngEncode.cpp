// The PNG encoder, on libpng.
#include "picture/PngFile.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>


namespace {

// Where libpng's output goes, and what stopped it.
struct PngSink {
    std::vector<uint8_t>* bytes;
    char message[200];
};

void WriteBytes(png_structp png, png_bytep data, png_size_t size)
{
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    try {
        sink->bytes->insert(sink->bytes->end(), data, data + size);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}

void Flush(png_structp) {}

// libpng ends an error by jumping back into EncodeRows; the message stays
// for the report.
[[noreturn]] void OnError(png_structp png, png_const_charp message)
{
    auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", message != nullptr ? message : "libpng failed");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// The only part libpng may leave by its jump: nothing in here owns
// anything, so the jump skips no destructor. `row` holds 3 * width bytes.
bool EncodeRows(png_structp png, png_infop info, const BitmapInfoBlock& block, const uint8_t* rows,
                png_textp texts, int textCount, png_bytep row)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    const auto width = static_cast<png_uint_32>(block.header.width);
    const auto height = static_cast<png_uint_32>(block.header.height);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (textCount > 0)
        png_set_text(png, info, texts, textCount);
    png_write_info(png, info);
    const std::size_t rowBytes = block.RowBytes();
    const std::size_t bytesPerPixel = block.depthClass / 8;
    // The bitmap's rows run bottom-up, the image's top-down.
    for (png_uint_32 y = 0; y < height; ++y) {
        const uint8_t* src = rows + static_cast<std::size_t>(height - 1 - y) * rowBytes;
        png_bytep dst = row;
        for (png_uint_32 x = 0; x < width; ++x) {
            *dst++ = src[2];  // red
            *dst++ = src[1];  // green
            *dst++ = src[0];  // blue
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
    png_destroy_write_struct(&png, pngInfo != nullptr ? &pngInfo : nullptr);
    if (!ok) {
        out->clear();
        *reason = sink.message[0] != '\0' ? sink.message : "libpng failed";
    }
    return ok;
}
