#include "picture/BitmapFile.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

std::string SystemReason(int error)
{
    return std::strerror(error);
}

void Report(const BitmapReport& report, const char* step, const std::string& path,
            const std::string& reason)
{
    if (report)
        report(BitmapFailure{step, path, reason, 0});
}

void ReportSystem(const BitmapReport& report, const char* step, const std::string& path, int error)
{
    if (report)
        report(BitmapFailure{step, path, SystemReason(error), error});
}

}  // namespace

bool ExtractBitmapRows(const std::string& path, BitmapInfoBlock& info, IBitmapSource& source,
                       std::unique_ptr<uint8_t[]>* pixels, const BitmapReport& report)
{
    const std::size_t imageSize = info.header.sizeImage;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[imageSize > 0 ? imageSize : 1]());
    if (!buffer) {
        ReportSystem(report, STEP_GLOBALALLOC, path, ENOMEM);
        return false;
    }

    info.colorTable.resize(4 * static_cast<std::size_t>(info.header.clrUsed), 0);
    std::string reason;
    if (!source.ExtractRows(info, buffer.get(), imageSize, &reason)) {
        Report(report, STEP_GETDIBITS, path, reason.empty() ? "no row could be read" : reason);
        return false;
    }
    *pixels = std::move(buffer);
    return true;
}

bool WriteBitmapFile(const std::string& path, BitmapInfoBlock& info, IBitmapSource& source,
                     const BitmapReport& report, ExistingFile existing)
{
    std::unique_ptr<uint8_t[]> pixels;
    if (!ExtractBitmapRows(path, info, source, &pixels, report))
        return false;
    const std::size_t imageSize = info.header.sizeImage;

    const auto fileHeader = EncodeFileHeader(info);
    const std::vector<uint8_t> infoBytes = info.Encode();
    return WriteWholeFile(path,
                          {FileBytes{fileHeader.data(), fileHeader.size()}, FileBytes{infoBytes.data(), infoBytes.size()},
                           FileBytes{pixels.get(), imageSize}},
                          report, existing);
}

bool SaveBitmapFile(const std::string& path, IBitmapSource& source, const BitmapReport& report,
                    ExistingFile existing)
{
    BitmapInfoBlock info;
    if (!BuildBitmapInfo(source, &info, report))
        return false;
    return WriteBitmapFile(path, info, source, report, existing);
}
