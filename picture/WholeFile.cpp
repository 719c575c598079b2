#include "picture/WholeFile.h"

#include <cerrno>
#include <cstring>

#include "picture/PathStyle.h"
#include "picture/SafeFile.h"

namespace {

void ReportSystem(const BitmapReport& report, const char* step, const std::string& path, int error)
{
    if (report)
        report(BitmapFailure{step, path, std::strerror(error), error});
}

}  // namespace

bool WriteWholeFile(const std::string& path, std::initializer_list<FileBytes> parts, const BitmapReport& report,
                    ExistingFile existing)
{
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

    for (const FileBytes& part : parts) {
        if (!safefile::WriteAll(fd, part.data, part.size))
            return fail(STEP_WRITEFILE, errno);
    }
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
