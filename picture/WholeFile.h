// A file written whole or not at all: a temporary file you write, then
// commit, which puts it under its name only when every byte is written and
// on the disk; a failure or an abandoned file leaves nothing, and a file
// that was at the name stays as it was. Where the system allows, the
// temporary file has no name at all until the commit, so that a process
// killed while writing leaves nothing behind; elsewhere its name is removed
// on an interrupt, termination or hang-up, and by the next save into the
// folder once its process is gone.
//
// Each step that fails is reported once, naming the step ("CreateFile",
// "WriteFile", "CloseHandle"), the path and the system's reason; after a
// failure every later call returns false and reports nothing more. Every
// picture format is written through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "picture/BitmapFormat.h"

enum class ExistingFile {
    Replace,  // the save dialog has asked the user already
    Keep,     // automatic saving: a file that appeared meanwhile wins
};

class CWholeFile {
public:
    CWholeFile();
    ~CWholeFile();
    CWholeFile(const CWholeFile&) = delete;
    CWholeFile& operator=(const CWholeFile&) = delete;

    // Starts the file that is to be `path`. Replace: a file there is
    // replaced; through a symbolic link, the file it leads to, or the file
    // a link that leads nowhere yet names, when that name's folder exists
    // (the link stays). Everything else is refused, nothing written:
    // anything that is not a regular file (a device, a FIFO, a socket, a
    // link to one), a file this process may not write, links into a
    // missing folder or in a loop. Keep: a file already at `path` is
    // refused with EEXIST.
    bool Begin(const std::string& path, ExistingFile existing, const BitmapReport& report);
    // Starts a file of the folder whose name is given only at the commit,
    // which never replaces anything.
    bool BeginInFolder(const std::string& folder, const BitmapReport& report);

    // Bytes at a position of the file; the rest of the file is unchanged.
    bool WriteAt(uint64_t offset, const uint8_t* data, std::size_t size);
    // Bytes at the end of everything written so far.
    bool Append(const uint8_t* data, std::size_t size);
    // Starts putting written bytes on the disk, so that the commit's final
    // flush has little left: once SYNC_BEHIND_BYTES more have been handed,
    // a thread of the file's own flushes them while the writer goes on.
    void Hand(uint64_t offset, uint64_t size);
    static constexpr uint64_t SYNC_BEHIND_BYTES = uint64_t(4) << 20;

    // Puts the complete file under the name given to Begin.
    bool Commit();
    // Puts it under `path`, in the folder given to Begin. Never replacing:
    // when the name is taken the report gets "CreateFile" with EEXIST and
    // the file stays ready for another name.
    bool CommitAs(const std::string& path);
    // Gives the file up: nothing of it stays.
    void Abandon();

    // Where the failures from here on are reported.
    void SetReport(const BitmapReport& report) { m_Report = report; }

private:
    bool Open(const std::string& folder);
    bool Fail(const char* step, int error);
    bool Fail(const char* step, int error, const std::string& reason);
    // A failed never-replace naming: a taken name is reported and leaves the
    // file as it is, any other error fails it.
    bool NamingFailed(int error);
    bool Place(const std::string& path);
    void Release();
    // Waits for the flushing thread; the error of a flush that failed, or 0.
    int StopSyncBehind();

    BitmapReport m_Report;
    std::string m_Path;         // as given, for the reports
    std::string m_Destination;  // the file replaced: through a link, its target
    std::string m_Folder;
    std::string m_TempPath;     // empty while the file has no name
    ExistingFile m_Existing = ExistingFile::Replace;
    int m_nFd = -1;
    uint64_t m_nEnd = 0;
    uint64_t m_nHandedSinceSync = 0;
    std::unique_ptr<class CSyncBehind> m_SyncBehind;
    bool m_bSynced = false;
    bool m_bFailed = false;
};
