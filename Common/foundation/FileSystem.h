// File and folder operations on UTF-8 paths. Stored paths may carry "\" as a
// separator; every call to the system goes through nativePath().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The path with every "\" turned into "/".
std::string nativePath(std::string_view path);

// nativePath() for paths that are handed to the system: false (and out left
// empty) when the path is empty or holds a NUL byte, which no system call can
// take.
bool toNativePath(std::string_view path, std::string& out);

// True when the path names something that is not a folder and can be opened
// for reading. The file is not opened (a database's locks stay intact).
bool fileExists(std::string_view path);

// True when the path exists and is a folder (a link to a folder counts).
bool isDirectory(std::string_view path);

// 0 when the file was deleted, 1 otherwise (a missing file is a failure).
int deleteFile(std::string_view path);

// Creates one folder. 0 on success; 1 when it failed or already existed.
int makeDirectory(std::string_view path, int mode = 0775);

// Creates every missing folder along the path whose separator ("/" or "\")
// lies beyond the first prefixLength characters; with flags bit 0 the last
// component too. 0 when the deepest folder asked for exists afterwards.
int makeDirectories(std::string_view path, size_t prefixLength, int flags);

// Removes a folder with everything below it. Symbolic links are removed, never
// followed. 0 when nothing is left at the path.
int deleteTree(std::string_view path);

// Writes all size bytes to an open descriptor, again after an interruption
// by a signal. False when the system refuses a write (the file's contents
// are then undefined past what was written).
bool writeFully(int fd, const void* data, size_t size);

// Moves a file or folder onto the target, replacing an existing target in one
// step: when the move fails the old target is still there. Across file systems
// a file is copied beside the target first and renamed into place. 0 on success.
int renameFile(std::string_view from, std::string_view to);

// Moves a file or folder onto a target that must not exist yet: never
// replaces anything, even when the target appears at the same moment. 0 on
// success; 1 when the target exists or the move failed (errno tells why).
// Used for renames the user asks for, where an existing name is refused.
int renameNoReplace(std::string_view from, std::string_view to);

// Copies a file. The copy is written beside the target under a temporary name
// and renamed into place, so a failed copy never leaves a half-written target.
// False when the source is missing, the target exists and failIfExists is set,
// or the copy fails.
bool copyFile(std::string_view source, std::string_view target, bool failIfExists);

// Writes the bytes to a new file beside path, makes them durable and renames
// that file over path in one step: a write that fails (a full disk, a
// file-size limit, a read-only folder) leaves the file at path as it was and
// nothing else behind. The new file takes the old one's permissions (0644
// for a new file). False on failure, with errno telling why.
bool replaceFile(std::string_view path, std::string_view bytes);

// For writers that stream a file out bit by bit: creates a new empty file
// beside path and answers its name (empty, with errno, when it cannot be
// made). The writer fills and closes it, then hands it to finishReplacement.
std::string createFileBeside(std::string_view path);

// With complete, makes the temporary durable and renames it over path (true
// when path now holds it); otherwise, or when that fails, removes the
// temporary and leaves path as it was (false, errno telling why).
bool finishReplacement(const std::string& temporary, std::string_view path, bool complete);

// The temporaries of the writes above (replaceFile, copyFile, renameFile
// across file systems, createFileBeside) are named ".<name>.tmp-XXXXXX"
// beside their target (the name cut to 200 bytes): hidden, and left out of
// every folder listing of ours (DirIterator). One outlives its write only
// when the writing program was killed or the machine stopped.
// True for such a name (a file name, not a path).
bool isWriteTemporaryName(std::string_view name);

// True when the entry of that name in the open folder is such a temporary,
// or one of an earlier version ("<target>.tmpXXXXXX") beside its target.
bool isWriteTemporaryEntry(int folderFd, std::string_view name);

// A temporary untouched this long (seconds) belongs to no running write: a
// write refreshes its file's time with every block it puts out.
inline constexpr int64_t kStaleWriteTemporarySeconds = 3600;

// Removes from one folder (not below it) the temporaries of writes that never
// finished: regular files that isWriteTemporaryEntry takes, not modified for
// olderThanSeconds. Each removal is logged. Answers how many went.
int removeStaleWriteTemporaries(std::string_view folder, int64_t olderThanSeconds = kStaleWriteTemporarySeconds);
