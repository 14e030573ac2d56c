#include "PackFolder.h"

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Log.h"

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
    return dirFd >= 0 && ::renameat(dirFd, from, dirFd, to) == 0;
}

std::optional<Version> libraryVersionIn(const std::string& databasePath, const std::string& key)
{
    struct stat st {};
    if (::stat(databasePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    {
        sqlite3_close(db);
        return std::nullopt;
    }
    std::optional<Version> found;
    sqlite3_stmt* statement = nullptr;
    int schema = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        schema = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    statement = nullptr;
    if (schema == 4
        && sqlite3_prepare_v2(db, "SELECT Version FROM LIBRARY WHERE Name = ?1", -1, &statement, nullptr) == SQLITE_OK)
    {
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(statement) == SQLITE_ROW)
        {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            const Version v = parseVersionNumber(text != nullptr ? text : "");
            if (!found || v > *found)
                found = v;
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return found;
}

}  // namespace online
