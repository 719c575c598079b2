// The reader of band files and kept batches of pieces on any bytes: a head and the
// pieces it finds, each checked whole, or one line saying what is wrong,
// never a crash, a hang or an allocation the bytes do not pay for.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzInput.h"
#include "picture/PieceFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::size_t at = 0;
    CPieceFileReader reader([&](uint8_t* to, std::size_t count) {
        if (count > size - at)
            return false;
        if (count > 0)
            std::memcpy(to, data + at, count);
        at += count;
        return true;
    });
    PieceFileHead head;
    std::string error;
    if (!reader.ReadHead(&head, &error)) {
        FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
        return 0;
    }
    FUZZ_CHECK(head.width >= 1 && head.height >= 1 && head.level >= 0 && head.level <= 9);
    FUZZ_CHECK(!head.bBand || (head.band >= 0 && head.band < head.bands));
    const int pieces = PngPieceCount(head.width, head.height);
    while (true) {
        int index = -1;
        PngPiece piece;
        bool bEnd = false;
        error.clear();
        if (!reader.ReadPiece(&index, &piece, &bEnd, &error)) {
            FUZZ_CHECK(bEnd == error.empty());
            FUZZ_CHECK(error.find('\n') == std::string::npos);
            break;
        }
        FUZZ_CHECK(index >= 0 && index < pieces);
        FUZZ_CHECK(piece.rawBytes > 0 && piece.rawBytes % PngRowBytes(head.width) == 0);
        FUZZ_CHECK(piece.deflated.size() <= size);
    }
    return 0;
}
