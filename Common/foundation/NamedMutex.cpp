#include "foundation/NamedMutex.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/Log.h"

namespace {

constexpr std::string_view kGlobalPrefix = "Global\\";
constexpr std::string_view kLocalPrefix = "Local\\";

// The folder exists (created when missing) as a real folder, not a link; a
// private folder must belong to us and be closed to others.
bool prepareFolder(const std::string& folder, bool shared)
{
    if (::mkdir(folder.c_str(), shared ? 01777 : 0700) == 0)
    {
        // mkdir applies the umask; the shared folder needs its sticky, world-writable mode.
        if (shared)
            ::chmod(folder.c_str(), 01777);
    }
    struct stat info;
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    if (shared)
        return (info.st_mode & S_ISVTX) != 0 || info.st_uid == ::getuid();
    return info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

std::string lockFolder(bool global)
{
    if (global)
    {
        const std::string folder = "/tmp/marovia-global";
        return prepareFolder(folder, true) ? folder : std::string();
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/')
    {
        struct stat info;
        if (::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode))
        {
            const std::string folder = std::string(runtime) + "/marovia-locks";
            if (prepareFolder(folder, false))
                return folder;
        }
    }
    const std::string folder = "/tmp/marovia-" + std::to_string(::getuid());
    return prepareFolder(folder, false) ? folder : std::string();
}

std::string hexEncoded(std::string_view text)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() * 2);
    for (unsigned char c : text)
    {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Opens the lock file, creating it when missing. An existing file is opened
// without O_CREAT: in a shared sticky folder the kernel refuses O_CREAT on a
// file that another user created.
int openLockFile(const std::string& path, bool global)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, global ? 0666 : 0600);
        if (fd >= 0)
        {
            if (global)
                ::fchmod(fd, 0666);   // other users must be able to open it; the umask may have cut that
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

}  // namespace

void NamedMutex::setName(std::string_view name, bool global)
{
    name_ = std::string(global ? kGlobalPrefix : kLocalPrefix);
    name_ += name;
}

std::string NamedMutex::lockFilePath() const
{
    const bool global = name_.rfind(kGlobalPrefix, 0) == 0;
    const std::string_view bare = std::string_view(name_).substr(global ? kGlobalPrefix.size() : kLocalPrefix.size());
    if (bare.empty())
        return {};
    const std::string folder = lockFolder(global);
    if (folder.empty())
    {
        logError("NamedMutex: no safe folder for the lock of '%s'\n", name_.c_str());
        return {};
    }
    // Hex keeps any name (separators, dots, non-ASCII) a plain file name; the
    // cap keeps it within the file system's 255 bytes.
    return folder + "/" + hexEncoded(bare.substr(0, 120)) + ".lock";
}

bool NamedMutex::tryCreate()
{
    if (fd_ >= 0 || name_.empty())
        return false;
    const std::string path = lockFilePath();
    if (path.empty())
        return false;
    const bool global = name_.rfind(kGlobalPrefix, 0) == 0;
    const int fd = openLockFile(path, global);
    if (fd < 0)
    {
        logDebug("NamedMutex: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    // Each open() is its own open file description, so a second object of this
    // process conflicts like another process does.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void NamedMutex::close()
{
    if (fd_ < 0)
        return;
    // The file stays: removing it would let a process that has it open lock
    // the old file while another creates a new one under the same name.
    ::close(fd_);
    fd_ = -1;
}

bool NamedMutex::existsAnywhere() const
{
    if (fd_ >= 0)
        return true;
    if (name_.empty())
        return false;
    const std::string path = lockFilePath();
    if (path.empty())
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;   // never created
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}
