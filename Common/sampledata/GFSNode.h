// A node of the virtual file system: one file or folder.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "sampledata/GFSRefCounted.h"

// A file or folder of a file system. Its path is relative to the file
// system's root, "/"-separated.
class GFSNode : public GFSRefCounted
{
public:
    GFSNode(std::string path, bool folder, uint64_t size, int64_t entry)
        : path_(std::move(path)), folder_(folder), size_(size), entry_(entry) {}

    const std::string& path() const { return path_; }
    std::string name() const;
    bool isFolder() const { return folder_; }
    bool isFile() const { return !folder_; }
    uint64_t size() const { return size_; }
    int64_t entry() const { return entry_; }   // container entry index, -1 on disk

private:
    std::string path_;
    bool folder_;
    uint64_t size_;
    int64_t entry_;
};
