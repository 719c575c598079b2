// Finding the view's text chunk in a PNG image: found among other chunks
// and texts, and every damaged, cut, doubled or missing chunk refused with
// its reason, never read past. The images are made chunk by chunk here,
// their check sums by zlib's own crc32.
#include <zlib.h>

#include <cstdint>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "picture/PngFile.h"
#include "picture/PngTextReader.h"

namespace {

// Brace initialisation keeps all four bytes, zeros included, highest first; each cast keeps only
// the low eight bits. 300 is 0x12C and gives 00 00 01 2C.
std::string BigEndian(uint32_t value)
{
    return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                       static_cast<char>(value)};
}

std::string Chunk(const std::string& type, const std::string& data)
{
    // The check sum covers type and data but not the length, while the length counts the data
    // alone. An empty IEND is thus 12 bytes: a zero length, four of type, four of check sum.
    const std::string checked = type + data;
    const auto crc = static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(checked.data()), static_cast<uInt>(checked.size())));
    return BigEndian(static_cast<uint32_t>(data.size())) + checked + BigEndian(crc);
}

std::string Text(const std::string& key, const std::string& text)
{
    // The zero byte is added as a counted string, since a "\0" literal would end at once and leave
    // key and text unseparated.
    return Chunk("tEXt", key + std::string(1, '\0') + text);
}

const std::string SIGNATURE(PNG_SIGNATURE, PNG_SIGNATURE_SIZE);
// The explicit 13 keeps the zero bytes, at the first of which the literal would otherwise end.
const std::string HEADER = Chunk("IHDR", std::string("\0\0\0\x07\0\0\0\x05\x08\x02\0\0\0", 13));
// Filler, not a compressed picture: these tests rest on the chunks' framing alone.
const std::string DATA = Chunk("IDAT", std::string(300, '\x5a'));
const std::string END = Chunk("IEND", "");
// Only the three single \n are line ends; the doubled backslashes put plain backslashes into the
// text, so its last line ends in the characters xE9.
const std::string VIEW = "Type=1\nSize=1.2345678901234566e-07\nFunction=a\\nb\\\\\\xE9\n";

struct Outcome {
    bool ok = false;
    std::string text;
    std::string reason;
};

// `image` after its signature, as a file's reader hands it on.
Outcome Read(const std::string& image, std::size_t maxText = 4096)
{
    Outcome outcome;
    EXPECT_TRUE(IsPngSignature(image.substr(0, PNG_SIGNATURE_SIZE)));
    std::istringstream in(image.substr(PNG_SIGNATURE_SIZE));
    // A marker that shows whether the reader wrote to the text at all.
    outcome.text = "untouched";
    outcome.ok = ReadPngText(in, PNG_KEY_SETTINGS, maxText, &outcome.text, &outcome.reason);
    return outcome;
}

TEST(PngTextReader, FindsTheTextAmongOtherChunksAndTexts)
{
    // One key is a letter longer than the wanted one and one a letter shorter, so matching by
    // prefix would find the wrong text.
    const std::string image = SIGNATURE + HEADER + Text("Software", "Zentavo 1.0") + Text("ZentavoX", "no")
                            + Text("Zentav", "no") + Chunk("tIME", "1234567") + Text(PNG_KEY_SETTINGS, VIEW) + DATA
                            + DATA + END;
    const Outcome outcome = Read(image);
    ASSERT_TRUE(outcome.ok) << outcome.reason;
    EXPECT_EQ(outcome.text, VIEW);
}

TEST(PngTextReader, AnEmptyTextAndATextAfterThePictureAreFound)
{
    // An empty result proves the text was found, since Read starts it as "untouched".
    EXPECT_EQ(Read(SIGNATURE + HEADER + Text(PNG_KEY_SETTINGS, "") + END).text, "");
    const Outcome after = Read(SIGNATURE + HEADER + DATA + Text(PNG_KEY_SETTINGS, VIEW) + END);
    ASSERT_TRUE(after.ok) << after.reason;
    EXPECT_EQ(after.text, VIEW);
}

TEST(PngTextReader, OnlyAPngSignatureIsOne)
{
    EXPECT_TRUE(IsPngSignature(SIGNATURE));
    // Eight bytes, as long as a signature, so the content decides here and not the length.
    EXPECT_FALSE(IsPngSignature("Type=1\nS"));
    EXPECT_FALSE(IsPngSignature(SIGNATURE.substr(0, 7)));
    EXPECT_FALSE(IsPngSignature(SIGNATURE.substr(0, 7) + "\x0b"));
}

struct RefusedImage {
    const char* name;
    std::string image;
    std::string reason;
    std::size_t maxText = 4096;
};

void PrintTo(const RefusedImage& c, std::ostream* out)
{
    *out << c.name;
}

// Works on its own copy, so GOOD stays whole for the other rows.
std::string WithByteFlipped(std::string image, std::size_t at)
{
    image[at] = static_cast<char>(image[at] ^ 0x01);
    return image;
}

// Constants here are set up in the order they stand, so GOOD must follow its parts and come before
// the offsets and the table.
const std::string GOOD = SIGNATURE + HEADER + Text(PNG_KEY_SETTINGS, VIEW) + DATA + END;
// Where the view's chunk begins and ends in GOOD.
const std::size_t VIEW_AT = SIGNATURE.size() + HEADER.size();
// One past the chunk's last byte. The check sum fills the last four, so VIEW_END - 1 damages the
// sum itself, and VIEW_END - 6 the 9 before the text's final line end.
const std::size_t VIEW_END = VIEW_AT + Text(PNG_KEY_SETTINGS, VIEW).size();

// Each image has one fault, matched to its exact reason. A cut at VIEW_AT + 5 leaves a length and
// one type byte, which counts as a missing end; at VIEW_AT + 10 the eight-byte head is whole, so
// the cut is inside a chunk. LengthAtPngsLimit holds no text after its keyword yet is refused as
// too long, so the declared length must be judged before the text is read.
const RefusedImage REFUSED_IMAGES[] = {
    {"NoViewText", SIGNATURE + HEADER + Text("Software", "Zentavo 1.0") + DATA + END,
     "the PNG image holds no \"Zentavo\" text"},
    {"TwoViewTexts", SIGNATURE + HEADER + Text(PNG_KEY_SETTINGS, VIEW) + Text(PNG_KEY_SETTINGS, "Type=2\n") + END,
     "the PNG image holds two \"Zentavo\" texts"},
    {"WrongCheckSum", WithByteFlipped(GOOD, VIEW_END - 1),
     "the PNG image's \"Zentavo\" text is damaged (its check sum is wrong)"},
    {"ChangedText", WithByteFlipped(GOOD, VIEW_END - 6),
     "the PNG image's \"Zentavo\" text is damaged (its check sum is wrong)"},
    {"TextTooLong", GOOD, "the PNG image's \"Zentavo\" text is longer than 10 bytes", 10},
    {"NoEnd", SIGNATURE + HEADER + Text(PNG_KEY_SETTINGS, VIEW) + DATA,
     "the PNG image ends before its last chunk (IEND)"},
    {"CutInsideThePicture", GOOD.substr(0, VIEW_END + 20), "the PNG image ends inside a chunk"},
    {"CutInsideTheKeyword", GOOD.substr(0, VIEW_AT + 10), "the PNG image ends inside a chunk"},
    {"CutInsideTheText", GOOD.substr(0, VIEW_END - 8), "the PNG image ends inside a chunk"},
    {"CutInsideAChunkHead", GOOD.substr(0, VIEW_AT + 5), "the PNG image ends before its last chunk (IEND)"},
    {"OnlyTheSignature", SIGNATURE, "the PNG image ends before its last chunk (IEND)"},
    {"LengthBeyondPngs", SIGNATURE + HEADER + BigEndian(0x80000000u) + "tEXt" + "Zentavo", "the PNG image's chunk 2 is damaged"},
    {"LengthAtPngsLimit", SIGNATURE + HEADER + BigEndian(0x7FFFFFFFu) + "tEXt" + "Zentavo" + std::string(1, '\0'),
     "the PNG image's \"Zentavo\" text is longer than 4096 bytes"},
    {"HugeOtherChunk", SIGNATURE + HEADER + BigEndian(0x7FFFFFFFu) + "IDAT" + "xx", "the PNG image ends inside a chunk"},
    {"TypeThatIsNoName", SIGNATURE + HEADER + Chunk("tE1t", "x") + END, "the PNG image's chunk 2 is damaged"},
    {"FirstChunkNotTheHeader", SIGNATURE + Text(PNG_KEY_SETTINGS, VIEW) + HEADER + END,
     "the PNG image does not begin with its header chunk (IHDR)"},
    {"ViewTextInAnotherKindOfChunk", SIGNATURE + HEADER + Chunk("zTXt", "Zentavo" + std::string(1, '\0') + VIEW) + END,
     "the PNG image holds no \"Zentavo\" text"},
};

class PngTextRefusal : public ::testing::TestWithParam<RefusedImage> {};

TEST_P(PngTextRefusal, TellsWhy)
{
    const Outcome outcome = Read(GetParam().image, GetParam().maxText);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.reason, GetParam().reason);
    // Holds even where the fault comes after a whole view text, as in NoEnd and TwoViewTexts: the
    // text may be handed out only once the image has been read to its end.
    EXPECT_EQ(outcome.text, "untouched");
}

// The names become parts of test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Images, PngTextRefusal, ::testing::ValuesIn(REFUSED_IMAGES),
                         [](const ::testing::TestParamInfo<RefusedImage>& info) { return info.param.name; });

TEST(PngTextReader, EveryCutOfAnImageIsRefused)
{
    // Starts with the bare signature, the least Read accepts, and stops one byte short of the
    // whole image.
    for (std::size_t size = PNG_SIGNATURE_SIZE; size < GOOD.size(); ++size) {
        const Outcome outcome = Read(GOOD.substr(0, size));
        EXPECT_FALSE(outcome.ok) << size;
        EXPECT_FALSE(outcome.reason.empty()) << size;
    }
    // The uncut image passes, so the refusals above come from the cuts.
    EXPECT_TRUE(Read(GOOD).ok);
}

}  // namespace
