// The identity of a stored file, read without reading the file.
#pragma once

#include <cstdint>

// What tells one stored file from another with the same path: its size, its
// times and where it lives (a disk file's device and inode; for an entry of
// a container, the container's, and the entry's place and CRC). The status
// change time moves with every write and cannot be set back, as the
// modification time can (a copy that keeps times).
struct FileIdentity
{
    uint64_t size = 0;
    int64_t modifiedNs = 0;   // nanoseconds since 1970
    int64_t changedNs = 0;
    uint64_t inode = 0;
    uint64_t device = 0;
    uint64_t extra = 0;       // a container entry's offset and CRC; 0 on disk

    bool operator==(const FileIdentity&) const = default;
};
