#include "foundation/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/Log.h"
#include "foundation/PathUtil.h"

namespace {

// Copies the bytes of one open file into another and makes them durable.
bool copyContents(int from, int to)
{
    char block[64 * 1024];
    for (;;)
    {
        const ssize_t n = ::read(from, block, sizeof block);
        if (n == 0)
            break;
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (!writeFully(to, block, static_cast<size_t>(n)))
            return false;
    }
    return ::fsync(to) == 0;
}

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr size_t kTemporaryLetters = 6;   // mkostemp's XXXXXX
// Of the target's name, this many bytes at most go into its temporary's: a
// name near the file system's limit still leaves room for the rest.
constexpr size_t kTemporaryNameBytes = 200;

bool isTemplateLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool endsWithTemplateLetters(std::string_view name)
{
    if (name.size() < kTemporaryLetters)
        return false;
    for (const char c : name.substr(name.size() - kTemporaryLetters))
        if (!isTemplateLetter(c))
            return false;
    return true;
}

// A new file beside the target (same folder, so the rename that follows stays
// on one file system), named ".<name>.tmp-XXXXXX". Answers its descriptor and
// fills tempPath.
int createTempBeside(const std::string& target, std::string& tempPath)
{
    const size_t slash = target.rfind('/');
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    std::string_view name = std::string_view(target).substr(nameAt);
    if (name.size() > kTemporaryNameBytes) {
        size_t cut = kTemporaryNameBytes;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;   // never half a UTF-8 character
        name = name.substr(0, cut);
    }
    tempPath = target.substr(0, nameAt) + "." + std::string(name) + std::string(kTemporaryMark)
               + std::string(kTemporaryLetters, 'X');
    return mkostemp(tempPath.data(), O_CLOEXEC);
}

// Copies a regular file to a temporary name beside the target and renames it
// into place; with noReplace an existing target makes it fail.
bool copyIntoPlace(const std::string& source, const std::string& target, bool noReplace)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat info;
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(in);
        return false;
    }
    std::string temp;
    const int out = createTempBeside(target, temp);
    if (out < 0)
    {
        ::close(in);
        return false;
    }
    bool ok = copyContents(in, out);
    ::close(in);
    ok = ::fchmod(out, info.st_mode & 07777) == 0 && ok;
    ok = ::close(out) == 0 && ok;
    if (ok)
    {
        if (noReplace)
            ok = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
        else
            ok = ::rename(temp.c_str(), target.c_str()) == 0;
    }
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

int removeEntry(const char* path, const struct stat*, int kind, struct FTW*)
{
    const int result = kind == FTW_DP ? ::rmdir(path) : ::unlink(path);
    if (result != 0)
        logDebug("deleteTree: cannot remove %s: %s\n", path, std::strerror(errno));
    return 0;   // go on with the rest of the tree
}

}  // namespace

std::string nativePath(std::string_view path)
{
    std::string out(path);
    for (char& c : out)
    {
        if (c == '\\')
            c = '/';
    }
    return out;
}

bool toNativePath(std::string_view path, std::string& out)
{
    out.clear();
    if (path.empty() || path.find('\0') != std::string_view::npos)
        return false;
    out = nativePath(path);
    return true;
}

bool fileExists(std::string_view path)
{
    std::string native;
    if (!toNativePath(path, native))
        return false;
    // Never opened: closing any descriptor of a file drops every POSIX lock
    // this process holds on it, among them the locks of an open SQLite
    // database, and another program then takes the database for unused and
    // removes its write-ahead log under our connections.
    struct stat info;
    return ::stat(native.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)
           && ::faccessat(AT_FDCWD, native.c_str(), R_OK, AT_EACCESS) == 0;
}

bool isDirectory(std::string_view path)
{
    std::string native;
    struct stat info;
    return toNativePath(path, native) && ::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int deleteFile(std::string_view path)
{
    std::string native;
    return toNativePath(path, native) && ::unlink(native.c_str()) == 0 ? 0 : 1;
}

int makeDirectory(std::string_view path, int mode)
{
    std::string native;
    return toNativePath(path, native) && ::mkdir(native.c_str(), static_cast<mode_t>(mode)) == 0 ? 0 : 1;
}

int makeDirectories(std::string_view path, size_t prefixLength, int flags)
{
    std::string native;
    if (!toNativePath(path, native))
        return 1;
    std::string deepest;
    for (size_t i = prefixLength + 1; i < path.size(); ++i)
    {
        if (!isPathSeparator(path[i]) || isPathSeparator(path[i - 1]))
            continue;
        deepest = native.substr(0, i);
        ::mkdir(deepest.c_str(), 0775);
    }
    if ((flags & 1) != 0 && path.size() > prefixLength && !isPathSeparator(path.back()))
    {
        deepest = native;
        ::mkdir(deepest.c_str(), 0775);
    }
    if (deepest.empty())
        return 0;
    return isDirectory(deepest) ? 0 : 1;
}

int deleteTree(std::string_view path)
{
    std::string native;
    if (!toNativePath(path, native))
        return 1;
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    struct stat info;
    if (::lstat(native.c_str(), &info) != 0)
        return 1;
    // FTW_PHYS: a link is reported as itself and removed, never followed;
    // FTW_DEPTH: a folder is visited after everything in it.
    ::nftw(native.c_str(), removeEntry, 32, FTW_PHYS | FTW_DEPTH);
    return ::lstat(native.c_str(), &info) == 0 ? 1 : 0;
}

int renameFile(std::string_view from, std::string_view to)
{
    std::string source, target;
    if (!toNativePath(from, source) || !toNativePath(to, target))
        return 1;
    if (::rename(source.c_str(), target.c_str()) == 0)
        return 0;
    if (errno != EXDEV)
    {
        logDebug("renameFile: cannot move %s to %s: %s\n", source.c_str(), target.c_str(), std::strerror(errno));
        return 1;
    }
    // Another file system: only files can be carried over, and the target is
    // replaced only once the whole copy is on disk.
    if (!copyIntoPlace(source, target, false))
    {
        logDebug("renameFile: cannot copy %s to %s\n", source.c_str(), target.c_str());
        return 1;
    }
    ::unlink(source.c_str());
    return 0;
}

int renameNoReplace(std::string_view from, std::string_view to)
{
    std::string source, target;
    if (!toNativePath(from, source) || !toNativePath(to, target))
        return 1;
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
    {
        logDebug("renameNoReplace: cannot move %s to %s: %s\n", source.c_str(), target.c_str(), std::strerror(errno));
        return 1;
    }
    // A file system without the no-replace flag: a hard link fails when the
    // target exists, so a file is linked under its new name and unlinked
    // under the old one.
    struct stat info;
    if (::lstat(source.c_str(), &info) != 0)
        return 1;
    if (!S_ISDIR(info.st_mode))
    {
        if (::link(source.c_str(), target.c_str()) != 0)
            return 1;
        ::unlink(source.c_str());
        return 0;
    }
    // A folder cannot be linked; the check before the move leaves only the
    // narrow window such file systems allow.
    if (::lstat(target.c_str(), &info) == 0)
    {
        errno = EEXIST;
        return 1;
    }
    return ::rename(source.c_str(), target.c_str()) == 0 ? 0 : 1;
}

bool copyFile(std::string_view source, std::string_view target, bool failIfExists)
{
    std::string from, to;
    if (!toNativePath(source, from) || !toNativePath(target, to))
        return false;
    struct stat info;
    if (failIfExists && ::lstat(to.c_str(), &info) == 0)
        return false;
    return copyIntoPlace(from, to, failIfExists);
}

namespace {

// The permissions a replacement gets: those of the file it replaces.
mode_t replacementMode(const std::string& target)
{
    struct stat info;
    return ::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? info.st_mode & 07777 : 0644;
}

}  // namespace

std::string createFileBeside(std::string_view path)
{
    std::string target;
    if (!toNativePath(path, target)) {
        errno = EINVAL;
        return {};
    }
    std::string temp;
    const int fd = createTempBeside(target, temp);
    if (fd < 0)
        return {};
    ::close(fd);
    return temp;
}

bool finishReplacement(const std::string& temporary, std::string_view path, bool complete)
{
    std::string target;
    bool ok = complete && toNativePath(path, target);
    if (ok) {
        const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
        ok = fd >= 0 && ::fsync(fd) == 0 && ::fchmod(fd, replacementMode(target)) == 0;
        if (fd >= 0)
            ::close(fd);
        ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    } else if (complete) {
        errno = EINVAL;
    }
    if (!ok) {
        const int reason = errno;
        ::unlink(temporary.c_str());
        errno = reason;
    }
    return ok;
}

bool replaceFile(std::string_view path, std::string_view bytes)
{
    std::string target;
    if (!toNativePath(path, target)) {
        errno = EINVAL;
        return false;
    }
    std::string temp;
    const int fd = createTempBeside(target, temp);
    if (fd < 0)
        return false;
    bool ok = writeFully(fd, bytes.data(), bytes.size());
    int reason = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        reason = errno;
    }
    errno = reason;
    return finishReplacement(temp, path, ok);
}

bool writeFully(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0)
    {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)   // refused, or no progress (never wait on it for ever)
            return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool isWriteTemporaryName(std::string_view name)
{
    // ".<name>.tmp-XXXXXX": a name of one character at least between the dot
    // and the mark.
    const size_t tail = kTemporaryMark.size() + kTemporaryLetters;
    return name.size() > 1 + tail && name[0] == '.' && endsWithTemplateLetters(name)
           && name.substr(name.size() - tail, kTemporaryMark.size()) == kTemporaryMark;
}

bool isWriteTemporaryEntry(int folderFd, std::string_view name)
{
    if (isWriteTemporaryName(name))
        return true;
    // An earlier version's "<target>.tmpXXXXXX" is known by the file it was
    // to replace, still beside it: the first save of a name killed half-way
    // left a file no different from a preset of that name.
    constexpr std::string_view mark = ".tmp";
    const size_t tail = mark.size() + kTemporaryLetters;
    if (name.size() <= tail || !endsWithTemplateLetters(name) || name.substr(name.size() - tail, mark.size()) != mark)
        return false;
    const std::string target(name.substr(0, name.size() - tail));
    struct stat info {};
    return ::fstatat(folderFd, target.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
}

int removeStaleWriteTemporaries(std::string_view folder, int64_t olderThanSeconds)
{
    std::string native;
    if (!toNativePath(folder, native))
        return 0;
    DIR* dir = ::opendir(native.c_str());
    if (dir == nullptr)
        return 0;
    const time_t now = ::time(nullptr);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        // A regular file only (never a link), untouched for long enough that
        // no writer of another process is still at it.
        struct stat info {};
        if (!isWriteTemporaryEntry(::dirfd(dir), entry->d_name)
            || ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)
            || now - info.st_mtime < olderThanSeconds)
            continue;
        if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) {
            logError("Removed %s/%s: a write that never finished (its program stopped half-way)\n", native.c_str(),
                     entry->d_name);
            ++removed;
        }
    }
    ::closedir(dir);
    return removed;
}
