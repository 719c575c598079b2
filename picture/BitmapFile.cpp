#include "picture/BitmapFile.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "picture/PathStyle.h"
#include "picture/SafeFile.h"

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

bool WriteBitmapFile(const std::string& path, BitmapInfoBlock& info, IBitmapSource& source,
                     const BitmapReport& report, ExistingFile existing)
{
    const std::size_t imageSize = info.header.sizeImage;
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[imageSize > 0 ? imageSize : 1]());
    if (!pixels) {
        ReportSystem(report, STEP_GLOBALALLOC, path, ENOMEM);
        return false;
    }

    info.colorTable.resize(4 * static_cast<std::size_t>(info.header.clrUsed), 0);
    std::string reason;
    if (!source.ExtractRows(info, pixels.get(), imageSize, &reason)) {
        Report(report, STEP_GETDIBITS, path, reason.empty() ? "no row could be read" : reason);
        return false;
    }

    bool isLink = false;
    bool isRegular = false;
    bool targetExists = safefile::Examine(path, &isLink, &isRegular);
    if (existing == ExistingFile::Keep && targetExists) {
        ReportSystem(report, STEP_CREATEFILE, path, EEXIST);
        return false;
    }
    // Replacing through a link writes the file it leads to, as rewriting it
    // in place would; the link itself stays.
    std::string destination = path;
    if (targetExists && isLink) {
        std::string resolved;
        if (safefile::ResolveLink(path, &resolved))
            destination = resolved;
    }

    std::string tempPath;
    int fd = safefile::CreateTemporary(FolderOf(destination), &tempPath);
    if (fd < 0) {
        ReportSystem(report, STEP_CREATEFILE, path, errno);
        return false;
    }
    if (targetExists)
        safefile::CopyMode(fd, destination);

    auto fail = [&](const char* step, int error) {
        if (fd >= 0)
            safefile::CloseFile(fd);
        safefile::RemoveFile(tempPath);
        ReportSystem(report, step, path, error);
        return false;
    };

    const auto fileHeader = EncodeFileHeader(info);
    const std::vector<uint8_t> infoBytes = info.Encode();
    if (!safefile::WriteAll(fd, fileHeader.data(), fileHeader.size()) ||
        !safefile::WriteAll(fd, infoBytes.data(), infoBytes.size()) ||
        !safefile::WriteAll(fd, pixels.get(), imageSize))
        return fail(STEP_WRITEFILE, errno);
    // On disk before it takes the old file's place, or a crash could leave
    // an empty file where a good one was.
    if (!safefile::SyncFile(fd))
        return fail(STEP_WRITEFILE, errno);
    const bool closed = safefile::CloseFile(fd);
    fd = -1;
    if (!closed)
        return fail(STEP_CLOSEHANDLE, errno);

    const bool placed = existing == ExistingFile::Keep
                            ? safefile::RenameNoReplace(tempPath, path)
                            : safefile::ReplaceInto(tempPath, destination);
    if (!placed)
        return fail(STEP_CREATEFILE, errno);
    return true;
}

bool SaveBitmapFile(const std::string& path, IBitmapSource& source, const BitmapReport& report,
                    ExistingFile existing)
{
    BitmapInfoBlock info;
    if (!BuildBitmapInfo(source, &info, report))
        return false;
    return WriteBitmapFile(path, info, source, report, existing);
}
