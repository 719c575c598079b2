/*
 * Saves one picture from an IBitmapSource as a bitmap file, by one of two routes. A source with
 * bands and no colour table is read and written a band at a time into a file already begun;
 * otherwise the whole picture is read into a buffer first. On both routes the headers precede the
 * rows, and each step runs only if the one before returned true. WriteBitmapFile begins and
 * commits its own file, while WriteBitmapInto leaves the commit to its caller. Failures of the
 * source or of memory are reported here; a false from the file is passed on without a report.
 */
#include "picture/BitmapFile.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// The error number 0 tells the receiver that the reason is not a system error.
void Report(const BitmapReport& report, const char* step, const std::string& path,
            const std::string& reason)
{
    if (report)
        report(BitmapFailure{step, path, reason, 0});
}

void ReportSystem(const BitmapReport& report, const char* step, const std::string& path, int error)
{
    if (report)
        report(BitmapFailure{step, path, std::strerror(error), error});
}

// About this many bytes of rows go to the file at once: few enough to stay
// in the processor's caches, many enough that the calls cost nothing.
constexpr std::size_t BAND_BYTES = 256 * 1024;

// Encode copies the colour table, so the table must be final before this call. For 24 and 32 bits
// there is none, and the headers take 14 + 40 = 54 bytes.
bool WriteHeaders(CWholeFile& file, const BitmapInfoBlock& info)
{
    const auto fileHeader = EncodeFileHeader(info);
    const std::vector<uint8_t> infoBytes = info.Encode();
    return file.Append(fileHeader.data(), fileHeader.size()) && file.Append(infoBytes.data(), infoBytes.size());
}

// The rows a band at a time, handed to the disk as they are written.
bool WriteBands(CWholeFile& file, const std::string& path, const BitmapInfoBlock& info, IBitmapSource& source,
                const BitmapReport& report)
{
    const std::size_t rowBytes = info.RowBytes();
    const int height = info.header.height;
    if (rowBytes == 0 || height <= 0)
        return true;
    // A 1920 pixel row at 24 bits takes 5760 bytes, so 262144 / 5760 gives bands of 45 rows. A row
    // longer than BAND_BYTES gives 0, which is raised to 1 so that the loop advances.
    const std::size_t bandRows = std::max<std::size_t>(1, std::min<std::size_t>(height, BAND_BYTES / rowBytes));
    std::unique_ptr<uint8_t[]> band(new (std::nothrow) uint8_t[bandRows * rowBytes]);
    if (!band) {
        // The headers have already gone to the file, so it has to be given up here.
        file.Abandon();
        ReportSystem(report, STEP_GLOBALALLOC, path, ENOMEM);
        return false;
    }
    for (int first = 0; first < height; first += static_cast<int>(bandRows)) {
        // The last band may be shorter: 100 rows in bands of 45 go out as 45, 45 and 10.
        const int count = std::min(static_cast<int>(bandRows), height - first);
        std::string reason;
        if (!source.ExtractBand(info, first, count, band.get(), &reason)) {
            file.Abandon();
            Report(report, STEP_GETDIBITS, path, reason.empty() ? "no row could be read" : reason);
            return false;
        }
        // The cast comes before the multiplication, so the product is formed in 64 bits. With
        // 5760-byte rows, the band at row 45 starts at 54 + 259200 = 259254.
        const uint64_t offset = info.PixelOffset() + static_cast<uint64_t>(first) * rowBytes;
        const std::size_t size = static_cast<std::size_t>(count) * rowBytes;
        if (!file.WriteAt(offset, band.get(), size))
            return false;
        file.Hand(offset, size);
    }
    return true;
}

// The whole picture in one buffer, for sources that have no bands; read
// before anything is written, so that a failed read touches no file.
std::unique_ptr<uint8_t[]> ExtractAll(BitmapInfoBlock& info, IBitmapSource& source, const std::string& path,
                                      const BitmapReport& report)
{
    std::unique_ptr<uint8_t[]> pixels;
    if (!ExtractBitmapRows(path, info, source, &pixels, report))
        return nullptr;
    return pixels;
}

// A colour table rules bands out: it stands in the file before the rows, and ExtractBand gets a
// const info that it cannot fill.
bool UsesBands(const BitmapInfoBlock& info, IBitmapSource& source)
{
    return source.HasBands() && info.header.clrUsed == 0;
}

}  // namespace

bool ExtractBitmapRows(const std::string& path, BitmapInfoBlock& info, IBitmapSource& source,
                       std::unique_ptr<uint8_t[]>* pixels, const BitmapReport& report)
{
    const std::size_t imageSize = info.header.sizeImage;
    // The buffer starts as zeros, and at least one byte is requested even when sizeImage is 0.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[imageSize > 0 ? imageSize : 1]());
    if (!buffer) {
        ReportSystem(report, STEP_GLOBALALLOC, path, ENOMEM);
        return false;
    }

    // ExtractRows fills the table in place, so it needs its full size first: 16 colours take 64
    // bytes.
    info.colorTable.resize(4 * static_cast<std::size_t>(info.header.clrUsed), 0);
    std::string reason;
    if (!source.ExtractRows(info, buffer.get(), imageSize, &reason)) {
        Report(report, STEP_GETDIBITS, path, reason.empty() ? "no row could be read" : reason);
        return false;
    }
    *pixels = std::move(buffer);
    return true;
}

// Expects a file already begun. A failed read abandons it here, because the caller has it open.
bool WriteBitmapInto(CWholeFile& file, const std::string& path, BitmapInfoBlock& info, IBitmapSource& source,
                     const BitmapReport& report)
{
    info.colorTable.resize(4 * static_cast<std::size_t>(info.header.clrUsed), 0);
    if (UsesBands(info, source))
        return WriteHeaders(file, info) && WriteBands(file, path, info, source, report);
    const std::unique_ptr<uint8_t[]> pixels = ExtractAll(info, source, path, report);
    if (!pixels) {
        file.Abandon();
        return false;
    }
    // This has to follow ExtractAll, which fills the colour table that the headers contain.
    return WriteHeaders(file, info) && file.Append(pixels.get(), info.header.sizeImage);
}

bool WriteBitmapFile(const std::string& path, BitmapInfoBlock& info, IBitmapSource& source,
                     const BitmapReport& report, ExistingFile existing)
{
    info.colorTable.resize(4 * static_cast<std::size_t>(info.header.clrUsed), 0);
    CWholeFile file;
    // The band route must begin the file before it reads a row, since each band goes straight into
    // it.
    if (UsesBands(info, source)) {
        if (!file.Begin(path, existing, report))
            return false;
        return WriteHeaders(file, info) && WriteBands(file, path, info, source, report) && file.Commit();
    }
    const std::unique_ptr<uint8_t[]> pixels = ExtractAll(info, source, path, report);
    if (!pixels || !file.Begin(path, existing, report))
        return false;
    // Commit comes last in the chain, so a header or row write that fails leaves the file
    // uncommitted.
    return WriteHeaders(file, info) && file.Append(pixels.get(), info.header.sizeImage) && file.Commit();
}

// The header block is built first, so a bitmap with unusable properties is refused before any file
// is begun.
bool SaveBitmapFile(const std::string& path, IBitmapSource& source, const BitmapReport& report,
                    ExistingFile existing)
{
    BitmapInfoBlock info;
    if (!BuildBitmapInfo(source, &info, report))
        return false;
    return WriteBitmapFile(path, info, source, report, existing);
}
