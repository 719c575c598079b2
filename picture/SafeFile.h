// The few file operations the whole-or-nothing writer needs, each on the
// platform's own calls: SafeFilePosix.cpp or SafeFileWindows.cpp, chosen by
// the build. Paths are the system's bytes (UTF-8 on Windows); every failure
// leaves errno set. WholeFile.h builds the writer itself on these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace safefile {

// A new file that was not there before, for writing; -1 when it cannot be
// made (EEXIST when the name is taken).
int OpenExclusive(const std::string& path);
// One write() call: the bytes written, or -1.
long WriteSome(int fd, const uint8_t* data, std::size_t size);
// One write at a position of the file: the bytes written, or -1.
long WriteSomeAt(int fd, uint64_t offset, const uint8_t* data, std::size_t size);
// write() until every byte is out; false with errno set otherwise.
bool WriteAll(int fd, const uint8_t* data, std::size_t size);
// The same at a position of the file, which the descriptor's own position
// does not follow.
bool WriteAllAt(int fd, uint64_t offset, const uint8_t* data, std::size_t size);
// Starts putting bytes already written on the disk, without waiting, so
// that SyncFile has little left at the end; nothing where the platform has
// no such call.
void StartWriteback(int fd, uint64_t offset, uint64_t size);
// The file's bytes on disk.
bool SyncFile(int fd);
// The file's bytes on disk with what reading them back needs, not the rest
// of its metadata; safe while another thread writes the file.
bool SyncData(int fd);
bool CloseFile(int fd);
void RemoveFile(const std::string& path);

// What stands at the path: false for nothing; whether it is a link and
// whether it is a regular file.
bool Examine(const std::string& path, bool* isLink, bool* isRegular);
// The file that replacing `path` writes, as the shell's ">" would write
// it, into *destination; whether something stands there and whether it is
// a regular file. Without a link there, the path itself. Through symbolic
// links: the file they lead to; when the last of them names nothing, in a
// folder that exists, that name, so that the new file is made through
// them. False with errno set when no file can be made there: links that
// lead into a missing folder or round in a loop, a path that cannot be
// looked at. A link the system follows to something without a path of its
// own (a descriptor's link to a pipe or a deleted file) is no regular file.
bool ResolveTarget(const std::string& path, std::string* destination, bool* exists, bool* isRegular);
// Whether this process may write the file at `path` (false with errno
// set): permission bits, a read-only flag or file system; a privileged
// process may as the system lets it.
bool MayWrite(const std::string& path);
// Gives the new file behind fd the permissions of the file at `from`,
// where the platform has them.
void CopyMode(int fd, const std::string& from);

// Moves `from` to `to`, replacing a file there.
bool ReplaceInto(const std::string& from, const std::string& to);
// Moves `from` to `to` and never replaces a file there (EEXIST).
bool RenameNoReplace(const std::string& from, const std::string& to);

// A file without a name in `folder`, which a killed process cannot leave
// behind; -1 where the platform or the file system has none, or where it
// could not be given a name later.
int OpenUnnamed(const std::string& folder);
// Gives the unnamed file behind fd the name `to`, never replacing a file
// there (EEXIST).
bool LinkUnnamed(int fd, const std::string& to);

int ProcessId();
// True only when no process `pid` runs on this machine any more.
bool ProcessGone(int pid);

// The temporary names: ".zentavo-<pid>-<serial>.tmp", short and fixed in
// form, because the target's own name plus a suffix could pass the name
// length limit. The process id lets a later save tell a file left by a
// process that is gone.
std::string TemporaryName(int pid, unsigned serial);
// The process id in such a name; false for any other name.
bool ParseTemporaryName(const std::string& name, int* pid);

// A new, empty file in `folder` under a temporary name no one else uses;
// its path goes to *tempPath. -1 with errno set when none can be made.
int CreateTemporary(const std::string& folder, std::string* tempPath);
// Gives the unnamed file behind fd a temporary name of its own in
// `folder`, which goes to *tempPath.
bool LinkTemporary(int fd, const std::string& folder, std::string* tempPath);

// A named temporary file is removed should the process be ended by an
// interrupt, a termination or a hang-up before it is put in place.
// Forget takes it off that list again. Both are safe from any thread.
void RemoveOnSignal(const std::string& path);
void ForgetOnSignal(const std::string& path);

// Removes from `folder` the temporary files of processes that are gone.
void RemoveStaleTemporaries(const std::string& folder);

// Whether files without a name are used where the system has them (the
// default); a test turns them off to exercise the named temporary files.
void SetUnnamedTemporaries(bool allowed);
bool UnnamedTemporaries();

// Called with the target just before the finished file takes its name:
// lets a test make a file appear at that moment. Empty by default.
using PlaceHook = std::function<void(const std::string& target)>;
void SetPlaceHook(PlaceHook hook);
void RunPlaceHook(const std::string& target);

// The flush a file makes behind its writer: SyncData, or what a test has
// put in its place to count the flushes or make one fail (true for done,
// false with errno set).
using SyncBehindHook = std::function<bool(int fd)>;
void SetSyncBehindHook(SyncBehindHook hook);
bool SyncBehind(int fd);

}  // namespace safefile
