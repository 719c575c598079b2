/*
 * Walks the chunks of a PNG image from just past the signature to IEND and brings back the text of
 * one tEXt chunk. A chunk's eight-byte head decides whether it is skipped or its keyword read. The
 * stream is only read forward, so a chunk's data and its four check sum bytes must be consumed
 * before the next head.
 */
#include "picture/PngTextReader.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// PNG's CRC-32 (ISO 3309: the reflected polynomial 0xEDB88320), so that
// the reader needs no library and builds wherever the core does.
std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// The complements on the way in and out cancel between calls, so a finished value given as `crc`
// continues the sum over further bytes.
uint32_t Crc(const uint8_t* bytes, std::size_t size, uint32_t crc = 0)
{
    static const std::array<uint32_t, 256> table = MakeCrcTable();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

uint32_t BigEndian(const uint8_t* bytes)
{
    // The bytes are widened first: one of 0x80 or more, shifted by 24 as a plain int, would not
    // fit. 00 00 01 02 gives 258.
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16
         | static_cast<uint32_t>(bytes[2]) << 8 | static_cast<uint32_t>(bytes[3]);
}

bool ReadExactly(std::istream& in, uint8_t* bytes, std::size_t size)
{
    in.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(in.gcount()) == size;
}

bool Skip(std::istream& in, uint64_t size)
{
    // ignore() rather than a seek: a pipe can be read too.
    in.ignore(static_cast<std::streamsize>(size));
    return static_cast<uint64_t>(in.gcount()) == size;
}

bool IsChunkType(const uint8_t* type)
{
    for (int i = 0; i < 4; ++i) {
        const bool letter = (type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z');
        if (!letter)
            return false;
    }
    return true;
}

}  // namespace

bool IsPngSignature(std::string_view head)
{
    return head == std::string_view(PNG_SIGNATURE, PNG_SIGNATURE_SIZE);
}

bool ReadPngText(std::istream& in, std::string_view key, std::size_t maxText, std::string* text, std::string* reason)
{
    // The largest tEXt chunk that can hold the wanted text: the keyword,
    // its zero byte and the text.
    const uint64_t maxChunk = static_cast<uint64_t>(key.size()) + 1 + maxText;
    bool found = false;
    // Kept apart until IEND is reached, so that *text stays untouched on failure.
    std::string result;
    // Counted wide: a stream of empty chunks can be longer than an int counts.
    for (uint64_t chunk = 0;; ++chunk) {
        uint8_t head[8];
        if (!ReadExactly(in, head, sizeof head)) {
            *reason = "the PNG image ends before its last chunk (IEND)";
            return false;
        }
        const uint32_t length = BigEndian(head);
        const uint8_t* type = head + 4;
        // PNG bounds a chunk's length to 2^31 - 1.
        if (length > 0x7FFFFFFFu || !IsChunkType(type)) {
            *reason = "the PNG image's chunk " + std::to_string(chunk + 1) + " is damaged";
            return false;
        }
        if (chunk == 0 && std::memcmp(type, "IHDR", 4) != 0) {
            *reason = "the PNG image does not begin with its header chunk (IHDR)";
            return false;
        }
        const bool last = std::memcmp(type, "IEND", 4) == 0;
        // The keyword and its zero byte. A tEXt chunk shorter than this cannot carry the key and
        // is skipped, which also keeps length - named below from wrapping round.
        const std::size_t named = key.size() + 1;
        if (last || std::memcmp(type, "tEXt", 4) != 0 || length < named) {
            // The four bytes more are the check sum, passed over unverified in a skipped chunk.
            // IEND's must be there too before the loop ends.
            if (!Skip(in, static_cast<uint64_t>(length) + 4)) {
                *reason = "the PNG image ends inside a chunk";
                return false;
            }
            if (last)
                break;
            continue;
        }
        // The keyword first: only the wanted chunk is read whole.
        std::vector<uint8_t> data(4 + named);
        // The type goes in front because the check sum covers type and data together.
        std::memcpy(data.data(), type, 4);
        if (!ReadExactly(in, data.data() + 4, named)) {
            *reason = "the PNG image ends inside a chunk";
            return false;
        }
        // The zero byte is compared as well, or the key "ab" would also match a keyword "abc".
        if (std::memcmp(data.data() + 4, key.data(), key.size()) != 0 || data[4 + key.size()] != 0) {
            if (!Skip(in, static_cast<uint64_t>(length - named) + 4)) {
                *reason = "the PNG image ends inside a chunk";
                return false;
            }
            continue;
        }
        // Checked before the buffer grows, so that a large stated length costs no memory.
        if (length > maxChunk) {
            *reason = "the PNG image's \"" + std::string(key) + "\" text is longer than " + std::to_string(maxText)
                    + " bytes";
            return false;
        }
        // With a two-letter key and five bytes of text, length is 8 and the buffer grows to 16;
        // the 3 bytes read already stay, and the 9 left are the text and the check sum.
        data.resize(4 + static_cast<std::size_t>(length) + 4);
        if (!ReadExactly(in, data.data() + 4 + named, data.size() - 4 - named)) {
            *reason = "the PNG image ends inside a chunk";
            return false;
        }
        const uint8_t* end = data.data() + 4 + length;
        const uint8_t* zero = data.data() + 4 + key.size();
        if (Crc(data.data(), 4 + length) != BigEndian(end)) {
            *reason = "the PNG image's \"" + std::string(key) + "\" text is damaged (its check sum is wrong)";
            return false;
        }
        if (found) {
            *reason = "the PNG image holds two \"" + std::string(key) + "\" texts";
            return false;
        }
        // The walk goes on to IEND after a match, since a second one must be seen and refused.
        found = true;
        result.assign(reinterpret_cast<const char*>(zero + 1), reinterpret_cast<const char*>(end));
    }
    if (!found) {
        *reason = "the PNG image holds no \"" + std::string(key) + "\" text";
        return false;
    }
    *text = std::move(result);
    return true;
}
