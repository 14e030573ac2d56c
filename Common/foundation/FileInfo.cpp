/*
 * Collects one path's status into a FileInfo in its constructor, so the getters answer from that
 * moment. statx follows links and supplies mode, size and times of the target, while lstat only
 * tells whether the path itself is a link. A path that cannot be converted or reached, a dangling
 * link included, leaves every field at its default.
 */
#include "foundation/FileInfo.h"

#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "foundation/FileSystem.h"

uint32_t fileAttributesOf(const struct stat& info, bool isLink, std::string_view name)
{
    uint32_t attributes = 0;
    if (S_ISDIR(info.st_mode))
        attributes |= kFileAttributeDirectory;
    // Read-only means no write bit for owner, group or others: 0444 sets it, 0644 does not.
    if ((info.st_mode & 0222) == 0)
        attributes |= kFileAttributeReadOnly;
    if (!name.empty() && name[0] == '.' && name != "." && name != "..")
        attributes |= kFileAttributeHidden;
    if (isLink)
        attributes |= kFileAttributeLink;
    if (attributes == 0)
        attributes = kFileAttributeNormal;
    return attributes;
}

FileInfo::FileInfo(std::string_view path)
{
    std::string native;
    if (!toNativePath(path, native))
        return;
    struct statx info;
    if (::statx(AT_FDCWD, native.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        return;
    struct stat linkInfo;
    const bool isLink = ::lstat(native.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode);

    // Only st_mode is filled in, since fileAttributesOf reads no other field.
    struct stat plain {};
    plain.st_mode = info.stx_mode;
    // Searching from the last character but one skips a trailing slash: "a/.b/" gives ".b/", still
    // hidden.
    const size_t slash = native.find_last_of('/', native.size() > 1 ? native.size() - 2 : 0);
    const std::string_view name = slash == std::string::npos ? std::string_view(native)
                                                              : std::string_view(native).substr(slash + 1);
    exists_ = true;
    attributes_ = fileAttributesOf(plain, isLink, name);
    sizeBytes_ = isFolder() ? 0 : info.stx_size;
    accessedTime_ = info.stx_atime.tv_sec;
    modifiedTime_ = info.stx_mtime.tv_sec;
    // Not every file system records a creation time; the last status change
    // is the closest stand-in.
    createdTime_ = (info.stx_mask & STATX_BTIME) != 0 ? info.stx_btime.tv_sec : info.stx_ctime.tv_sec;
}
