/*
 * Opens the catalogue's "Database" folder once and reaches pack folders and their files through
 * open descriptors, so a name is resolved inside the folder already held. A PackFolder keeps the
 * root descriptor, openPack derives a pack's descriptor from it, and the file functions work on a
 * descriptor like that one. A failed open travels on as -1, which they answer with failure.
 * libraryVersionIn stands apart: it takes a full path and inspects the database there.
 */
#include "online/PackFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "database/LibraryDatabaseCheck.h"
#include "foundation/Log.h"

namespace online {

PackFolder::PackFolder(const std::string& catalogueFolder) : path_(catalogueFolder + "/Database")
{
    if (::mkdir(path_.c_str(), 0755) != 0 && errno != EEXIST)
        logError("Cannot create the catalogue folder '%s'\n", path_.c_str());
    fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0)
        logError("Cannot open the catalogue folder '%s'\n", path_.c_str());
}

PackFolder::~PackFolder()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int PackFolder::openPack(const std::string& key, bool create) const
{
    if (fd_ < 0)
        return -1;
    // EEXIST also covers a link or a plain file of that name; the openat below then refuses it
    // through O_NOFOLLOW and O_DIRECTORY. The caller owns the returned descriptor and has to close
    // it.
    if (create && ::mkdirat(fd_, key.c_str(), 0755) != 0 && errno != EEXIST)
        return -1;
    const int fd = ::openat(fd_, key.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && create)
        logError("Pack folder '%s' refused: not a folder of its own\n", key.c_str());
    return fd;
}

bool regularFileAt(int dirFd, const char* name)
{
    struct stat st {};
    return dirFd >= 0 && ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

int createFileAt(int dirFd, const char* name)
{
    if (dirFd < 0)
        return -1;
    return ::openat(dirFd, name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
}

bool removeFileAt(int dirFd, const char* name)
{
    return dirFd >= 0 && ::unlinkat(dirFd, name, 0) == 0;
}

bool renameFileAt(int dirFd, const char* from, const char* to)
{
    // Both names lie in one directory, so an existing target is replaced in a single step.
    return dirFd >= 0 && ::renameat(dirFd, from, dirFd, to) == 0;
}

std::optional<Version> libraryVersionIn(const std::string& databasePath, const std::string& key)
{
    struct stat st {};
    if (::stat(databasePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    // A library folder's or a download's database is a file from outside:
    // looked at hardened, bounded in time and by the catalogue thread's stop,
    // while the catalogue's mutex is held.
    const groovedb::LibraryDatabaseCheck look =
        groovedb::inspectLibraryDatabase(databasePath, groovedb::kLibraryInspectSeconds);
    if (!look.fit)
    {
        // Only an unfit database of schema version 4 is logged; those of other versions are passed
        // over silently.
        if (look.schemaVersion == 4)
            logError("Database %s is not read: %s\n", databasePath.c_str(), look.problem.c_str());
        return std::nullopt;
    }
    std::optional<Version> found;
    for (const MidiLibraryInfo& library : look.libraries)
    {
        if (library.name != key)
            continue;
        const Version v = parseVersionNumber(library.version);
        if (!found || v > *found)
            found = v;
    }
    return found;
}

}  // namespace online
