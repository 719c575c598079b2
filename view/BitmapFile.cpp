/*
 * Writes a picture as an uncompressed bitmap file and lets only a finished file appear under the
 * wanted name. SaveBitmapFile has the source's properties turned into a header block, then passes
 * block and source to the writer, which fetches the rows into memory before it touches the disk.
 * The bytes go to a temporary file in the destination's folder, which is synced, closed and then
 * moved into place. A failed step makes the save return false and reaches the caller's report
 * function if one is set. Windows and POSIX each supply the same small set of file helpers.
 */
#include "view/BitmapFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <filesystem>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Shifts make the byte order independent of the machine, and the address needs no alignment: 24
// becomes 18 00 in hex.
void PutLE16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// Same scheme with four bytes: 54 becomes 36 00 00 00 in hex. The caller provides the room.
void PutLE32(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    at[3] = static_cast<uint8_t>(value >> 24);
}

// Rounds a row up to whole 32-bit words, as bitmap files require. 131 pixels of 24 bits are 3144
// bits; adding 31 and clearing the low five bits gives 3168, or 396 bytes. The width must not be
// negative, because it is made unsigned.
uint64_t RowBytesFor(int64_t width, unsigned bits)
{
    return ((static_cast<uint64_t>(width) * bits + 31) & ~uint64_t{31}) / 8;
}

std::string SystemReason(int error)
{
    // Copied into a string at once, since a later strerror call may overwrite the text.
    return std::strerror(error);
}

// For failures without a system error: the code is 0 and the reason is given in words. An empty
// report function is allowed and just keeps the failure silent.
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

// The few file operations the writer needs, on the platform's own calls.
// Paths are UTF-8; every failure leaves errno set.
#ifdef _WIN32

std::filesystem::path NativePath(const std::string& path)
{
    // The char8_t string makes the constructor read the bytes as UTF-8 and not in the system's
    // code page.
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

// The filesystem library returns error codes and promises nothing about errno, which the callers
// read. A code not listed here becomes EIO.
int ErrnoOf(const std::error_code& error)
{
    if (error == std::errc::file_exists)
        return EEXIST;
    if (error == std::errc::no_such_file_or_directory)
        return ENOENT;
    if (error == std::errc::permission_denied)
        return EACCES;
    return EIO;
}

int OpenExclusive(const std::string& path)
{
    // The exclusive flag makes a taken name fail with EEXIST, which CreateTemporary relies on.
    // Binary mode keeps a 0x0A byte in the pixels from being written as two bytes.
    return ::_wopen(NativePath(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
}

long WriteSome(int fd, const uint8_t* data, std::size_t size)
{
    // _write returns an int, so one call is limited to 1 GiB; WriteAll asks again for the rest.
    const unsigned chunk = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
    return ::_write(fd, data, chunk);
}

bool SyncFile(int fd) { return ::_commit(fd) == 0; }
bool CloseFile(int fd) { return ::_close(fd) == 0; }
void RemoveFile(const std::string& path) { ::_wunlink(NativePath(path).c_str()); }

// What stands at the path: nothing (false), and whether it is a link.
bool Examine(const std::string& path, bool* isLink, bool* isRegular)
{
    std::error_code error;
    // symlink_status describes the link itself and not the file behind it. On false both flags
    // keep the values the caller gave them.
    const auto status = std::filesystem::symlink_status(NativePath(path), error);
    if (error || !std::filesystem::exists(status))
        return false;
    *isLink = std::filesystem::is_symlink(status);
    *isRegular = std::filesystem::is_regular_file(status);
    return true;
}

bool ResolveLink(const std::string& path, std::string* resolved)
{
    std::error_code error;
    // canonical needs an existing target, so a link that leads nowhere gives false and leaves
    // `resolved` untouched.
    const auto target = std::filesystem::canonical(NativePath(path), error);
    if (error)
        return false;
    const std::u8string text = target.u8string();
    resolved->assign(text.begin(), text.end());
    return true;
}

// The file's permission bits do not carry over on this platform.
void CopyMode(int, const std::string&) {}

bool ReplaceInto(const std::string& from, const std::string& to)
{
    std::error_code error;
    std::filesystem::rename(NativePath(from), NativePath(to), error);
    if (error)
        errno = ErrnoOf(error);
    return !error;
}

// A hard link fails when the name is taken, which makes it a rename that
// never replaces.
bool RenameNoReplace(const std::string& from, const std::string& to)
{
    std::error_code error;
    std::filesystem::create_hard_link(NativePath(from), NativePath(to), error);
    if (!error) {
        // Until this call the file has both names; removing the temporary one completes the move.
        RemoveFile(from);
        return true;
    }
    if (error == std::errc::file_exists) {
        errno = EEXIST;
        return false;
    }
    // The link failed for a reason other than a taken name, for instance on a file system without
    // hard links. Looking first and then renaming takes its place.
    bool isLink = false;
    bool isRegular = false;
    if (Examine(to, &isLink, &isRegular)) {
        errno = EEXIST;
        return false;
    }
    return ReplaceInto(from, to);
}

int ProcessId() { return ::_getpid(); }

#else

int OpenExclusive(const std::string& path)
{
    // 0666 is narrowed by the process's umask. O_EXCL also refuses a name that is a symbolic link,
    // and O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

long WriteSome(int fd, const uint8_t* data, std::size_t size)
{
    return static_cast<long>(::write(fd, data, size));
}

bool SyncFile(int fd) { return ::fsync(fd) == 0; }
bool CloseFile(int fd) { return ::close(fd) == 0; }
void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

bool Examine(const std::string& path, bool* isLink, bool* isRegular)
{
    struct stat st;
    // lstat looks at the link itself; stat would hide from the caller that there is one.
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    *isLink = S_ISLNK(st.st_mode);
    *isRegular = S_ISREG(st.st_mode);
    return true;
}

bool ResolveLink(const std::string& path, std::string* resolved)
{
    // With a null buffer realpath allocates the result, which must be freed after it has been
    // copied.
    char* target = ::realpath(path.c_str(), nullptr);
    if (target == nullptr)
        return false;
    *resolved = target;
    std::free(target);
    return true;
}

// A replaced file keeps its permissions, as if it had been rewritten.
void CopyMode(int fd, const std::string& from)
{
    struct stat st;
    // fchmod is not subject to the umask, so the old bits arrive unchanged. A failure is ignored:
    // the picture then keeps the permissions it was created with.
    if (::stat(from.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        (void)::fchmod(fd, st.st_mode & 07777);
}

bool ReplaceInto(const std::string& from, const std::string& to)
{
    // rename replaces an existing file in one step, but only within one file system, which is why
    // the temporary file is made in the destination's folder.
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Moves the finished file into place without ever replacing a file there.
bool RenameNoReplace(const std::string& from, const std::string& to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL comes from a file system that does not support the flag, ENOSYS from a kernel without
    // the call. Other errors, a taken name among them, are final and stay in errno.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    // link fails when the name exists, so it cannot replace anything either.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP)
        return false;
    // A file system without hard links: the check and the rename are two
    // steps, the best such a system allows.
    struct stat st;
    // lstat also counts a link that leads nowhere as a taken name.
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

int ProcessId() { return static_cast<int>(::getpid()); }

#endif

// write() until every byte is out; false with errno set otherwise.
bool WriteAll(int fd, const uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const long n = WriteSome(fd, data, size);
        if (n < 0) {
            // A signal arrived before anything was written, so the same bytes are tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        // Zero bytes written without an error would repeat forever. No errno comes with it, so one
        // is set.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        // A call may take only part of the data; the next one continues behind it.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The three cases: "a.bmp" gives ".", "/a.bmp" gives "/" and "/x/a.bmp" gives "/x".
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// A new, empty file beside the target, under a name no one else uses: the
// target's own name plus a suffix could pass the name length limit, so the
// temporary name is short and fixed in form.
int CreateTemporary(const std::string& folder, std::string* tempPath)
{
    // Saves from two threads at once must not draw the same number.
    static std::atomic<unsigned> s_nSerial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The process id separates programs that save to one folder, the serial number separates
        // saves within one: process 4321 starts with .zentavo-4321-1.tmp.
        const std::string candidate = folder + "/.zentavo-" + std::to_string(ProcessId()) + "-" +
                                      std::to_string(++s_nSerial) + ".tmp";
        const int fd = OpenExclusive(candidate);
        if (fd >= 0) {
            *tempPath = candidate;
            return fd;
        }
        // Only a taken name is worth another number; a missing folder or a refused permission
        // would fail the same way a hundred times.
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

std::vector<uint8_t> BitmapInfoBlock::Encode() const
{
    // The size follows clrUsed: 40 bytes without a table, 40 + 4 * 2 = 48 for two colours.
    std::vector<uint8_t> bytes(BITMAP_INFO_HEADER_SIZE + 4 * static_cast<std::size_t>(header.clrUsed), 0);
    uint8_t* p = bytes.data();
    PutLE32(p + 0, header.size);
    PutLE32(p + 4, static_cast<uint32_t>(header.width));
    PutLE32(p + 8, static_cast<uint32_t>(header.height));
    PutLE16(p + 12, header.planes);
    PutLE16(p + 14, header.bitCount);
    PutLE32(p + 16, header.compression);
    PutLE32(p + 20, header.sizeImage);
    PutLE32(p + 24, static_cast<uint32_t>(header.xPelsPerMeter));
    PutLE32(p + 28, static_cast<uint32_t>(header.yPelsPerMeter));
    PutLE32(p + 32, header.clrUsed);
    PutLE32(p + 36, header.clrImportant);
    // The table's space is fixed by clrUsed, not by colorTable. A longer table is cut and a
    // shorter one leaves zeros, so the pixels begin where PixelOffset says.
    const std::size_t table = bytes.size() - BITMAP_INFO_HEADER_SIZE;
    const std::size_t filled = colorTable.size() < table ? colorTable.size() : table;
    if (filled > 0)
        std::memcpy(p + BITMAP_INFO_HEADER_SIZE, colorTable.data(), filled);
    return bytes;
}

// Without colours 14 + 40 = 54; with 256 colours 54 + 1024 = 1078.
uint32_t BitmapInfoBlock::PixelOffset() const
{
    // The sum takes the 40 from the header's own size field.
    return BITMAP_FILE_HEADER_SIZE + header.size + 4 * header.clrUsed;
}

uint32_t BitmapInfoBlock::RowBytes() const
{
    return static_cast<uint32_t>(RowBytesFor(header.width, depthClass));
}

std::array<uint8_t, BITMAP_FILE_HEADER_SIZE> EncodeFileHeader(const BitmapInfoBlock& info)
{
    std::array<uint8_t, BITMAP_FILE_HEADER_SIZE> bytes{};
    PutLE16(&bytes[0], BITMAP_FILE_TYPE);
    // The size of the whole file: 131 by 87 pixels at 24 bits need 396 * 87 = 34452 bytes, plus 54
    // gives 34506. BuildBitmapInfo has made sure that the sum fits 32 bits.
    PutLE32(&bytes[2], info.PixelOffset() + info.header.sizeImage);
    PutLE16(&bytes[6], 0);
    PutLE16(&bytes[8], 0);
    PutLE32(&bytes[10], info.PixelOffset());
    return bytes;
}

// Joins step, path and reason with ": " and leaves out empty parts. The numeric error code is not
// part of the text.
std::string BitmapFailure::Message() const
{
    std::string text = step;
    if (!path.empty())
        text += ": " + path;
    if (!reason.empty())
        text += ": " + reason;
    return text;
}

// A stride of 0 means that the rows follow each other without a gap. The pixels are read when rows
// are extracted, so they must stay valid until then. A negative width gets a stride of 0 here and
// is refused by GetProperties.
CPixelBufferSource::CPixelBufferSource(const uint32_t* pixels, int width, int height,
                                       int bitsPerPixel, std::size_t strideWords)
    : m_pPixels(pixels),
      m_nWidth(width),
      m_nHeight(height),
      m_nBitsPerPixel(bitsPerPixel),
      m_nStride(strideWords != 0 ? strideWords : static_cast<std::size_t>(width > 0 ? width : 0))
{
}

bool CPixelBufferSource::GetProperties(BitmapProperties* out, std::string* reason)
{
    if (m_nBitsPerPixel != 24 && m_nBitsPerPixel != 32) {
        *reason = "only 24 and 32 bits per pixel can be written";
        return false;
    }
    // A picture of zero width or height is accepted even without a pixel pointer, since nothing
    // will be read from it.
    if (m_nWidth < 0 || m_nHeight < 0 || (m_pPixels == nullptr && m_nWidth > 0 && m_nHeight > 0)) {
        *reason = "the picture has no pixels";
        return false;
    }
    out->width = m_nWidth;
    out->height = m_nHeight;
    out->planes = 1;
    out->bitsPerPixel = static_cast<uint16_t>(m_nBitsPerPixel);
    return true;
}

bool CPixelBufferSource::ExtractRows(BitmapInfoBlock& info, uint8_t* pixels, std::size_t size,
                                     std::string* reason)
{
    const BitmapInfoHeader& h = info.header;
    // The rows are laid out by this object's own size and depth, so a header that says otherwise
    // would describe different data.
    if (h.width != m_nWidth || h.height != m_nHeight || h.planes != 1 ||
        h.bitCount != m_nBitsPerPixel || h.compression != 0) {
        *reason = "the header does not describe this picture";
        return false;
    }
    const std::size_t bytesPerPixel = static_cast<std::size_t>(m_nBitsPerPixel / 8);
    const std::size_t rowBytes = static_cast<std::size_t>(RowBytesFor(m_nWidth, m_nBitsPerPixel));
    if (size < rowBytes * static_cast<std::size_t>(m_nHeight)) {
        *reason = "the pixel buffer is too small";
        return false;
    }
    for (int fileRow = 0; fileRow < m_nHeight; ++fileRow) {
        // A positive height means that the file begins with the bottom row: with 87 rows, file row
        // 0 takes picture row 86.
        const uint32_t* src = m_pPixels + static_cast<std::size_t>(m_nHeight - 1 - fileRow) * m_nStride;
        uint8_t* dst = pixels + static_cast<std::size_t>(fileRow) * rowBytes;
        // Clears the padding as well: 131 pixels of 3 bytes fill 393 of the 396 bytes, and the
        // last three stay 0.
        std::memset(dst, 0, rowBytes);
        for (int x = 0; x < m_nWidth; ++x) {
            const uint32_t rgb = src[x];
            dst[0] = static_cast<uint8_t>(rgb);        // blue
            dst[1] = static_cast<uint8_t>(rgb >> 8);   // green
            dst[2] = static_cast<uint8_t>(rgb >> 16);  // red
            dst += bytesPerPixel;                      // a fourth byte stays 0
        }
    }
    return true;
}

bool BuildBitmapInfo(IBitmapSource& source, BitmapInfoBlock* out, const BitmapReport& report)
{
    BitmapProperties props;
    std::string reason;
    if (!source.GetProperties(&props, &reason)) {
        Report(report, STEP_GETOBJECT, "", reason.empty() ? "the bitmap cannot be read" : reason);
        return false;
    }
    // Checked again because another kind of source may not test its own size, and the unsigned
    // arithmetic below needs it.
    if (props.width < 0 || props.height < 0) {
        Report(report, STEP_GETOBJECT, "", "the bitmap has a negative size");
        return false;
    }

    const uint16_t depth = static_cast<uint16_t>(uint32_t{props.planes} * props.bitsPerPixel);
    uint16_t depthClass;
    // Rounds the depth up to one that bitmap files know: 15 becomes 16 and 30 becomes 32.
    if (depth == 1)
        depthClass = 1;
    else if (depth <= 4)
        depthClass = 4;
    else if (depth <= 8)
        depthClass = 8;
    else if (depth <= 16)
        depthClass = 16;
    else if (depth <= 24)
        depthClass = 24;
    else
        depthClass = 32;
    // Depths below 24 get a table with one entry per possible value, so 4 bits give 16 entries; 24
    // and 32 bits get none.
    const uint32_t colors = depthClass < 24 ? uint32_t{1} << depthClass : 0;

    // Calculated in 64 bits so that the limit is tested on the true size and not on a wrapped one.
    const uint64_t imageSize = RowBytesFor(props.width, depthClass) * static_cast<uint64_t>(props.height);
    const uint64_t fileSize = BITMAP_FILE_HEADER_SIZE + BITMAP_INFO_HEADER_SIZE + 4ull * colors + imageSize;
    if (fileSize > UINT32_MAX) {
        Report(report, STEP_GETOBJECT, "", "the bitmap is too large for a bitmap file");
        return false;
    }

    // Filled separately and moved out at the end, so a failure leaves the caller's block as it
    // was.
    BitmapInfoBlock block;
    block.depthClass = depthClass;
    block.colorTable.assign(4 * static_cast<std::size_t>(colors), 0);
    BitmapInfoHeader& h = block.header;
    h.size = BITMAP_INFO_HEADER_SIZE;
    h.width = props.width;
    h.height = props.height;
    h.planes = props.planes;
    h.bitCount = props.bitsPerPixel;
    h.compression = 0;
    h.sizeImage = static_cast<uint32_t>(imageSize);
    h.clrUsed = colors;
    h.clrImportant = 0;
    *out = std::move(block);
    return true;
}

bool WriteBitmapFile(const std::string& path, BitmapInfoBlock& info, IBitmapSource& source,
                     const BitmapReport& report, ExistingFile existing)
{
    const std::size_t imageSize = info.header.sizeImage;
    // The buffer starts zeroed, so bytes the source does not fill are written as 0.
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[imageSize > 0 ? imageSize : 1]());
    if (!pixels) {
        ReportSystem(report, STEP_GLOBALALLOC, path, ENOMEM);
        return false;
    }

    info.colorTable.resize(4 * static_cast<std::size_t>(info.header.clrUsed), 0);
    std::string reason;
    // Done before any file is created, so a source that fails leaves no trace on the disk.
    if (!source.ExtractRows(info, pixels.get(), imageSize, &reason)) {
        Report(report, STEP_GETDIBITS, path, reason.empty() ? "no row could be read" : reason);
        return false;
    }

    bool isLink = false;
    bool isRegular = false;
    bool targetExists = Examine(path, &isLink, &isRegular);
    // An early answer that saves the work. A file that appears after this check is still caught by
    // RenameNoReplace.
    if (existing == ExistingFile::Keep && targetExists) {
        ReportSystem(report, STEP_CREATEFILE, path, EEXIST);
        return false;
    }
    // Replacing through a link writes the file it leads to, as rewriting it
    // in place would; the link itself stays.
    std::string destination = path;
    if (targetExists && isLink) {
        std::string resolved;
        if (ResolveLink(path, &resolved))
            destination = resolved;
    }

    std::string tempPath;
    int fd = CreateTemporary(FolderOf(destination), &tempPath);
    if (fd < 0) {
        // The report names the path the caller asked for, not the temporary one.
        ReportSystem(report, STEP_CREATEFILE, path, errno);
        return false;
    }
    if (targetExists)
        CopyMode(fd, destination);

    // The callers pass errno as an argument, so its value is taken before closing and removing can
    // change it.
    auto fail = [&](const char* step, int error) {
        if (fd >= 0)
            CloseFile(fd);
        RemoveFile(tempPath);
        ReportSystem(report, step, path, error);
        return false;
    };

    const auto fileHeader = EncodeFileHeader(info);
    const std::vector<uint8_t> infoBytes = info.Encode();
    // The order is the file's layout: file header, info header with its table, then pixels.
    if (!WriteAll(fd, fileHeader.data(), fileHeader.size()) ||
        !WriteAll(fd, infoBytes.data(), infoBytes.size()) ||
        !WriteAll(fd, pixels.get(), imageSize))
        return fail(STEP_WRITEFILE, errno);
    // On disk before it takes the old file's place, or a crash could leave
    // an empty file where a good one was.
    if (!SyncFile(fd))
        return fail(STEP_WRITEFILE, errno);
    const bool closed = CloseFile(fd);
    // The descriptor is given up even when closing reports an error; -1 keeps `fail` from closing
    // it twice.
    fd = -1;
    if (!closed)
        return fail(STEP_CLOSEHANDLE, errno);

    // With Keep nothing stood at the path, so no link was followed and `path` itself is the
    // target.
    const bool placed = existing == ExistingFile::Keep
                            ? RenameNoReplace(tempPath, path)
                            : ReplaceInto(tempPath, destination);
    if (!placed)
        return fail(STEP_CREATEFILE, errno);
    return true;
}

bool SaveBitmapFile(const std::string& path, IBitmapSource& source, const BitmapReport& report,
                    ExistingFile existing)
{
    // The block lives for this one save; if building it fails, the failure is already reported and
    // no file has been touched.
    BitmapInfoBlock info;
    if (!BuildBitmapInfo(source, &info, report))
        return false;
    return WriteBitmapFile(path, info, source, report, existing);
}
