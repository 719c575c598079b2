// The few file operations the whole-or-nothing writer needs, each on the
// platform's own calls: SafeFilePosix.cpp or SafeFileWindows.cpp, chosen by
// the build. Paths are UTF-8; every failure leaves errno set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace safefile {

// A new file that was not there before, for writing; -1 when it cannot be
// made (EEXIST when the name is taken).
int OpenExclusive(const std::string& path);
// One write() call: the bytes written, or -1.
long WriteSome(int fd, const uint8_t* data, std::size_t size);
// write() until every byte is out; false with errno set otherwise.
bool WriteAll(int fd, const uint8_t* data, std::size_t size);
// The file's bytes on disk.
bool SyncFile(int fd);
bool CloseFile(int fd);
void RemoveFile(const std::string& path);

// What stands at the path: false for nothing; whether it is a link and
// whether it is a regular file.
bool Examine(const std::string& path, bool* isLink, bool* isRegular);
// The file a link leads to.
bool ResolveLink(const std::string& path, std::string* resolved);
// Gives the new file behind fd the permissions of the file at `from`,
// where the platform has them.
void CopyMode(int fd, const std::string& from);

// Moves `from` to `to`, replacing a file there.
bool ReplaceInto(const std::string& from, const std::string& to);
// Moves `from` to `to` and never replaces a file there (EEXIST).
bool RenameNoReplace(const std::string& from, const std::string& to);

int ProcessId();

// A new, empty file in `folder` under a short name no one else uses; its
// path goes to *tempPath. -1 with errno set when none can be made.
int CreateTemporary(const std::string& folder, std::string* tempPath);

}  // namespace safefile
