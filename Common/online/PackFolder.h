// The catalogue's "Database" folder, reached through descriptors that never
// follow a symbolic link: a pack key names a folder, and a link planted under
// that name must not redirect the program's writes.
#pragma once

#include <optional>
#include <string>

#include "foundation/Parse.h"

namespace online {

class PackFolder
{
public:
    // Creates "Database" in the catalogue folder when missing and opens it.
    explicit PackFolder(const std::string& catalogueFolder);
    ~PackFolder();
    PackFolder(const PackFolder&) = delete;
    PackFolder& operator=(const PackFolder&) = delete;

    bool valid() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    // The pack's folder, opened (and created first with create); -1 when it
    // cannot be, or when the name is a link or no folder.
    int openPack(const std::string& key, bool create) const;

private:
    std::string path_;
    int fd_ = -1;
};

// Files inside an opened folder, none followed when a link.
bool regularFileAt(int dirFd, const char* name);
// Opens for writing, created or truncated; -1 on failure.
int createFileAt(int dirFd, const char* name);
bool removeFileAt(int dirFd, const char* name);
bool renameFileAt(int dirFd, const char* from, const char* to);

// The greatest Version of the LIBRARY rows named key in a groove database of
// schema version 4; none when the file is missing, unreadable, of another
// schema version or without such a row.
std::optional<Version> libraryVersionIn(const std::string& databasePath, const std::string& key);

}  // namespace online
