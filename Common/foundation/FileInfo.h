// What the file system knows about one path: attributes, times, size.
#pragma once

#include <cstdint>
#include <string_view>

#include <sys/stat.h>

// Attribute bits, with the values the stored settings and callers expect.
inline constexpr uint32_t kFileAttributeReadOnly = 0x01;
inline constexpr uint32_t kFileAttributeHidden = 0x02;      // name begins with "."
inline constexpr uint32_t kFileAttributeDirectory = 0x10;
inline constexpr uint32_t kFileAttributeNormal = 0x80;      // a file with no other bit
inline constexpr uint32_t kFileAttributeLink = 0x400;       // a symbolic link (its target described)

class FileInfo
{
public:
    explicit FileInfo(std::string_view path);

    bool exists() const { return exists_; }
    bool isFolder() const { return (attributes_ & kFileAttributeDirectory) != 0; }
    uint32_t attributes() const { return attributes_; }
    uint64_t size() const { return sizeBytes_; }          // bytes; 0 for folders
    int64_t createdTime() const { return createdTime_; }  // seconds since 1970 (UTC)
    int64_t accessedTime() const { return accessedTime_; }
    int64_t modifiedTime() const { return modifiedTime_; }

private:
    bool exists_ = false;
    uint32_t attributes_ = 0;
    uint64_t sizeBytes_ = 0;
    int64_t createdTime_ = 0;
    int64_t accessedTime_ = 0;
    int64_t modifiedTime_ = 0;
};

// The attribute bits of a path whose status is known; used by DirIterator too.
uint32_t fileAttributesOf(const struct stat& info, bool isLink, std::string_view name);
