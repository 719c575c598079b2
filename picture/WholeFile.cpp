#include "picture/WholeFile.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "picture/PathStyle.h"
#include "picture/SafeFile.h"

// Flushes a file on a thread of its own, on request, while the writer goes
// on: the flush of a big file at its end otherwise waits for the disk to
// take everything the writer handed it, serially after all the work.
class CSyncBehind {
public:
    explicit CSyncBehind(int fd) : m_nFd(fd), m_Thread([this] { Run(); }) {}
    ~CSyncBehind() { Finish(); }
    CSyncBehind(const CSyncBehind&) = delete;
    CSyncBehind& operator=(const CSyncBehind&) = delete;

    // A flush of everything written so far; requests that come while one
    // runs make one more after it.
    void Request()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_bRequested = true;
        }
        m_Wake.notify_one();
    }

    // Ends the thread after the flush it is in; the error of a flush that
    // failed, or 0.
    int Finish()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_bStop = true;
            m_bRequested = false;
        }
        m_Wake.notify_one();
        if (m_Thread.joinable())
            m_Thread.join();
        return m_nError;
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;) {
            m_Wake.wait(lock, [this] { return m_bRequested || m_bStop; });
            if (m_bStop)
                return;
            m_bRequested = false;
            lock.unlock();
            // A failed flush is the file's failure: the error is kept for
            // the commit, since a later flush of the same file may no longer
            // report it.
            const int error = safefile::SyncBehind(m_nFd) ? 0 : errno;
            lock.lock();
            if (error != 0 && m_nError == 0)
                m_nError = error;
        }
    }

    const int m_nFd;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_bRequested = false;
    bool m_bStop = false;
    int m_nError = 0;
    std::thread m_Thread;  // last: it runs on the members above
};

CWholeFile::CWholeFile() = default;
CWholeFile::~CWholeFile() { Abandon(); }

int CWholeFile::StopSyncBehind()
{
    m_nHandedSinceSync = 0;
    if (!m_SyncBehind)
        return 0;
    const int error = m_SyncBehind->Finish();
    m_SyncBehind.reset();
    return error;
}

bool CWholeFile::Fail(const char* step, int error)
{
    return Fail(step, error, std::strerror(error));
}

bool CWholeFile::Fail(const char* step, int error, const std::string& reason)
{
    Release();
    m_bFailed = true;
    if (m_Report)
        m_Report(BitmapFailure{step, m_Path, reason, error});
    return false;
}

bool CWholeFile::NamingFailed(int error)
{
    if (error != EEXIST)
        return Fail(STEP_CREATEFILE, error);
    // The name is taken: the written file is kept for another name.
    if (m_Report)
        m_Report(BitmapFailure{STEP_CREATEFILE, m_Path, std::strerror(error), error});
    return false;
}

void CWholeFile::Release()
{
    StopSyncBehind();
    if (m_nFd >= 0)
        safefile::CloseFile(m_nFd);
    m_nFd = -1;
    if (!m_TempPath.empty()) {
        safefile::RemoveFile(m_TempPath);
        safefile::ForgetOnSignal(m_TempPath);
        m_TempPath.clear();
    }
}

void CWholeFile::Abandon()
{
    Release();
    m_bFailed = true;
}

bool CWholeFile::Open(const std::string& folder)
{
    m_Folder = folder;
    // A save into the folder clears what saves killed before have left.
    safefile::RemoveStaleTemporaries(folder);
    m_nFd = safefile::UnnamedTemporaries() ? safefile::OpenUnnamed(folder) : -1;
    if (m_nFd >= 0)
        return true;
    std::string tempPath;
    m_nFd = safefile::CreateTemporary(folder, &tempPath);
    if (m_nFd < 0)
        return Fail(STEP_CREATEFILE, errno);
    m_TempPath = tempPath;
    safefile::RemoveOnSignal(m_TempPath);
    return true;
}

bool CWholeFile::Begin(const std::string& path, ExistingFile existing, const BitmapReport& report)
{
    Release();
    m_Report = report;
    m_Path = path;
    m_Destination = path;
    m_Existing = existing;
    m_nEnd = 0;
    m_bSynced = false;
    m_bFailed = false;

    bool isLink = false;
    bool isRegular = false;
    bool targetExists = safefile::Examine(path, &isLink, &isRegular);
    if (existing == ExistingFile::Keep && targetExists)
        return Fail(STEP_CREATEFILE, EEXIST);
    // Replacing through a link writes the file it leads to, as rewriting it
    // in place would, or makes the file a link names; the link itself
    // stays. Where no file can be made through it, nothing is written.
    if (existing == ExistingFile::Replace &&
        !safefile::ResolveTarget(path, &m_Destination, &targetExists, &isRegular))
        return Fail(STEP_CREATEFILE, errno);
    // A device, a FIFO or a socket would be replaced by a regular file:
    // nothing the user can have meant by saving a picture over it.
    if (targetExists && !isRegular)
        return Fail(STEP_CREATEFILE, 0, "not a regular file; nothing was written");
    // The rename would replace a file its user may not write, which the
    // shell's ">" refuses too.
    if (targetExists && !safefile::MayWrite(m_Destination))
        return Fail(STEP_CREATEFILE, errno);

    if (!Open(FolderOf(m_Destination)))
        return false;
    if (targetExists)
        safefile::CopyMode(m_nFd, m_Destination);
    return true;
}

bool CWholeFile::BeginInFolder(const std::string& folder, const BitmapReport& report)
{
    Release();
    m_Report = report;
    m_Path = folder;
    m_Destination.clear();
    m_Existing = ExistingFile::Keep;
    m_nEnd = 0;
    m_bSynced = false;
    m_bFailed = false;
    return Open(folder);
}

bool CWholeFile::WriteAt(uint64_t offset, const uint8_t* data, std::size_t size)
{
    if (m_bFailed || m_nFd < 0)
        return false;
    if (!safefile::WriteAllAt(m_nFd, offset, data, size))
        return Fail(STEP_WRITEFILE, errno);
    if (offset + size > m_nEnd)
        m_nEnd = offset + size;
    return true;
}

bool CWholeFile::Append(const uint8_t* data, std::size_t size)
{
    return WriteAt(m_nEnd, data, size);
}

void CWholeFile::Hand(uint64_t offset, uint64_t size)
{
    if (m_bFailed || m_nFd < 0)
        return;
    safefile::StartWriteback(m_nFd, offset, size);
    m_nHandedSinceSync += size;
    if (m_nHandedSinceSync < SYNC_BEHIND_BYTES)
        return;
    m_nHandedSinceSync = 0;
    if (!m_SyncBehind) {
        try {
            m_SyncBehind = std::make_unique<CSyncBehind>(m_nFd);
        } catch (const std::system_error&) {
            return;  // no thread to be had: the commit's flush does it all
        }
    }
    m_SyncBehind->Request();
}

bool CWholeFile::Commit()
{
    if (m_Destination.empty() && !m_bFailed)
        return Fail(STEP_CREATEFILE, EINVAL);
    return m_Existing == ExistingFile::Keep ? CommitAs(m_Path) : Place(m_Destination);
}

bool CWholeFile::CommitAs(const std::string& path)
{
    m_Path = path;
    if (m_Existing != ExistingFile::Keep)
        m_Destination = path;
    return Place(path);
}

bool CWholeFile::Place(const std::string& path)
{
    if (m_bFailed || (m_nFd < 0 && m_TempPath.empty()))
        return false;
    // On disk before it takes its name, or a crash could leave an empty
    // file where a good one was.
    if (!m_bSynced) {
        if (const int error = StopSyncBehind(); error != 0)
            return Fail(STEP_WRITEFILE, error);
        if (!safefile::SyncFile(m_nFd))
            return Fail(STEP_WRITEFILE, errno);
        m_bSynced = true;
    }

    if (m_Existing == ExistingFile::Keep) {
        safefile::RunPlaceHook(path);
        if (m_TempPath.empty()) {
            // Linking fails when the name is taken: never-replace in one step.
            if (!safefile::LinkUnnamed(m_nFd, path))
                return NamingFailed(errno);
            const bool closed = safefile::CloseFile(m_nFd);
            m_nFd = -1;
            if (!closed) {
                const int error = errno;
                safefile::RemoveFile(path);
                return Fail(STEP_CLOSEHANDLE, error);
            }
            return true;
        }
        if (m_nFd >= 0) {
            const bool closed = safefile::CloseFile(m_nFd);
            m_nFd = -1;
            if (!closed)
                return Fail(STEP_CLOSEHANDLE, errno);
        }
        // On a taken name the closed file waits under its temporary name.
        if (!safefile::RenameNoReplace(m_TempPath, path))
            return NamingFailed(errno);
        safefile::ForgetOnSignal(m_TempPath);
        m_TempPath.clear();
        return true;
    }

    // Replacing: the file gets a temporary name of its own, then takes the
    // old file's place in one rename.
    if (m_TempPath.empty()) {
        std::string tempPath;
        if (!safefile::LinkTemporary(m_nFd, m_Folder, &tempPath))
            return Fail(STEP_CREATEFILE, errno);
        m_TempPath = tempPath;
        safefile::RemoveOnSignal(m_TempPath);
    }
    const bool closed = safefile::CloseFile(m_nFd);
    m_nFd = -1;
    if (!closed)
        return Fail(STEP_CLOSEHANDLE, errno);
    safefile::RunPlaceHook(path);
    if (!safefile::ReplaceInto(m_TempPath, path))
        return Fail(STEP_CREATEFILE, errno);
    safefile::ForgetOnSignal(m_TempPath);
    m_TempPath.clear();
    return true;
}
