// The writer, whole or nothing: for any picture properties, a source that
// fails at any step, a file or nothing at the target, either mode, the
// save leaves either the complete file and nothing else, or the folder
// exactly as it was, with one report. In the automatic mode (Keep) a file
// at the target is never replaced.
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
#include "picture/BitmapFile.h"

namespace fs = std::filesystem;

namespace {

class FuzzSource : public IBitmapSource {
public:
    BitmapProperties props;
    bool failProperties = false;
    bool failRows = false;
    uint8_t seed = 0;

    bool GetProperties(BitmapProperties* out, std::string* reason) override
    {
        if (failProperties) {
            *reason = "no such bitmap";
            return false;
        }
        *out = props;
        return true;
    }

    bool ExtractRows(BitmapInfoBlock& info, uint8_t* pixels, std::size_t size, std::string* reason) override
    {
        if (failRows) {
            *reason = "the device is gone";
            return false;
        }
        for (std::size_t k = 0; k < size; ++k)
            pixels[k] = static_cast<uint8_t>(seed + k * 7);
        for (std::size_t k = 0; k < info.colorTable.size(); ++k)
            info.colorTable[k] = static_cast<uint8_t>(seed ^ k);
        return true;
    }
};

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

// The file the writer must leave: both headers, then the rows as the
// source gave them.
std::vector<uint8_t> Expected(FuzzSource& source)
{
    BitmapInfoBlock info;
    if (!BuildBitmapInfo(source, &info, {}))
        std::abort();
    std::vector<uint8_t> pixels(info.header.sizeImage);
    std::string reason;
    source.ExtractRows(info, pixels.data(), pixels.size(), &reason);
    const auto fileHeader = EncodeFileHeader(info);
    std::vector<uint8_t> bytes(fileHeader.begin(), fileHeader.end());
    const std::vector<uint8_t> block = info.Encode();
    bytes.insert(bytes.end(), block.begin(), block.end());
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    CFuzzInput in(data, size);
    const uint8_t flags = in.Byte();
    FuzzSource source;
    source.failProperties = (flags & 1) != 0 && (flags & 2) != 0;
    source.failRows = (flags & 4) != 0 && (flags & 8) != 0;
    const bool fileThere = (flags & 16) != 0;
    const ExistingFile mode = (flags & 32) != 0 ? ExistingFile::Keep : ExistingFile::Replace;
    // Small pictures, negative and zero sizes too; any planes and depth.
    source.props.width = in.Range(-3, 48);
    source.props.height = in.Range(-3, 48);
    source.props.planes = static_cast<uint16_t>(in.Range(0, 3));
    source.props.bitsPerPixel = static_cast<uint16_t>(in.Range(0, 40));
    source.seed = in.Byte();

    const std::string& folder = Folder();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder))
        fs::remove_all(entry.path(), ec);
    const std::string target = folder + "/picture.bmp";
    if (fileThere) {
        std::ofstream out(target, std::ios::binary);
        out << "the picture that was there";
    }
    const auto before = Contents(folder);

    int reports = 0;
    const bool ok = SaveBitmapFile(target, source, [&](const BitmapFailure&) { ++reports; }, mode);
    const auto after = Contents(folder);
    if (ok) {
        FUZZ_CHECK(reports == 0);
        FUZZ_CHECK(!(fileThere && mode == ExistingFile::Keep));
        FUZZ_CHECK(after.size() == 1 && after.count("picture.bmp") == 1);
        FUZZ_CHECK(after.at("picture.bmp") == Expected(source));
    } else {
        FUZZ_CHECK(reports == 1);
        FUZZ_CHECK(after == before);
    }
    return 0;
}
