// The window's save, whole or nothing: for any picture held in memory, any
// area and depth, a file or nothing at the target, a chosen name or an
// automatic one, the save leaves either the complete file and nothing
// else changed, or the folder exactly as it was, with one report. An
// automatic save never replaces what is at its name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "picture/SavePicture.h"

namespace fs = std::filesystem;

namespace {

// A folder of this process's own, emptied before every case and removed
// when the run ends.
class CFuzzFolder {
public:
    CFuzzFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "zentavo-fuzz-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        if (made == nullptr)
            std::abort();
        m_Path = made;
    }
    ~CFuzzFolder()
    {
        std::error_code ec;
        fs::remove_all(m_Path, ec);
    }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

const std::string& Folder()
{
    static const CFuzzFolder folder;
    return folder.Path();
}

std::map<std::string, std::vector<uint8_t>> Contents(const std::string& folder)
{
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// The file the save must leave, worked out from the format: both headers,
// then the area's rows bottom row first, blue, green, red (and a zero at
// 32 bits), each padded to 4 bytes.
std::vector<uint8_t> Expected(const HeldPicture& picture, int bits)
{
    BitmapInfoBlock info;
    if (!BuildBitmapInfo(BitmapProperties{picture.areaWidth, picture.areaHeight, 1, static_cast<uint16_t>(bits)},
                         &info, {}))
        std::abort();
    const auto fileHeader = EncodeFileHeader(info);
    std::vector<uint8_t> bytes(fileHeader.begin(), fileHeader.end());
    const std::vector<uint8_t> block = info.Encode();
    bytes.insert(bytes.end(), block.begin(), block.end());
    const std::size_t rowBytes = info.RowBytes();
    for (int row = picture.areaHeight - 1; row >= 0; --row) {
        std::vector<uint8_t> line(rowBytes, 0);
        for (int x = 0; x < picture.areaWidth; ++x) {
            const bool inside = x < picture.width && row < picture.height;
            const uint32_t rgb = inside ? picture.pixels[static_cast<std::size_t>(row) * picture.width + x] : picture.fill;
            line[static_cast<std::size_t>(x) * (bits / 8) + 0] = static_cast<uint8_t>(rgb);
            line[static_cast<std::size_t>(x) * (bits / 8) + 1] = static_cast<uint8_t>(rgb >> 8);
            line[static_cast<std::size_t>(x) * (bits / 8) + 2] = static_cast<uint8_t>(rgb >> 16);
        }
        bytes.insert(bytes.end(), line.begin(), line.end());
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    CFuzzInput in(data, size);
    const uint8_t flags = in.Byte();
    const bool fileThere = (flags & 16) != 0;
    const bool automatic = (flags & 32) != 0;
    // Small areas, negative and zero sizes too; any depth; a picture that
    // is smaller or larger than the area.
    HeldPicture picture;
    picture.areaWidth = in.Range(-3, 48);
    picture.areaHeight = in.Range(-3, 48);
    const int bits = in.Range(0, 40);
    picture.width = in.Range(0, 48);
    picture.height = in.Range(0, 48);
    const uint8_t seed = in.Byte();
    std::vector<uint32_t> words(static_cast<std::size_t>(picture.width) * picture.height);
    for (std::size_t k = 0; k < words.size(); ++k)
        words[k] = static_cast<uint32_t>(seed + k * 0x010307) | 0xAB000000u;
    picture.pixels = words.empty() ? nullptr : words.data();
    picture.fill = 0x102030u * seed;

    const std::string& folder = Folder();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder))
        fs::remove_all(entry.path(), ec);
    std::tm time{};
    time.tm_year = 103;
    time.tm_mday = 1;
    const SavePlan plan = automatic ? PlanAutomaticSave(folder, 0, CComplex(), "", time) : PlanChosenSave(folder + "/picture.bmp");
    if (!plan.ok)
        std::abort();
    if (fileThere) {
        std::ofstream out(plan.path, std::ios::binary);
        out << "the picture that was there";
    }
    const auto before = Contents(folder);

    int reports = 0;
    const std::string written = SaveHeldPicture(plan, picture, bits, [&](const BitmapFailure&) { ++reports; });
    const auto after = Contents(folder);
    if (!written.empty()) {
        FUZZ_CHECK(reports == 0);
        FUZZ_CHECK(written != plan.path || !(fileThere && automatic));
        const std::string name = fs::path(written).filename().string();
        auto expectedFolder = before;
        expectedFolder[name] = Expected(picture, bits);
        FUZZ_CHECK(after == expectedFolder);
    } else {
        FUZZ_CHECK(reports == 1);
        FUZZ_CHECK(after == before);
    }
    return 0;
}
