// The entries of one disk folder whose names match a glob pattern.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <dirent.h>

// True when the name matches the pattern: "*" stands for any run of
// characters, "?" for one character; letters compare without ASCII case.
bool matchesGlob(std::string_view pattern, std::string_view name);

// Lists the entries of a folder, "." and ".." included, in the order the file
// system gives them. An empty pattern lists every entry. A missing folder
// yields no entry. The temporaries of our own writes are never listed
// (isWriteTemporaryName, FileSystem.h): a write killed half-way leaves one.
class DirIterator
{
public:
    DirIterator(std::string_view folder, std::string_view pattern, int flags = 0);
    ~DirIterator();
    DirIterator(const DirIterator&) = delete;
    DirIterator& operator=(const DirIterator&) = delete;

    // The next matching entry's name (valid until the next call), or null at
    // the end.
    const char* next();

    // Attribute bits of the entry last returned (kFileAttributeDirectory etc.).
    uint32_t attributes() const { return attributes_; }
    bool isFolder() const;
    // Bytes of the entry last returned (of a link's target).
    uint64_t size() const { return size_; }
    // False for a link whose target is missing.
    bool exists() const { return exists_; }
    // A regular file (or a link to one).
    bool isRegularFile() const { return regular_; }

private:
    DIR* dir_ = nullptr;
    std::string pattern_;
    std::string name_;
    uint32_t attributes_ = 0;
    uint64_t size_ = 0;
    bool exists_ = false;
    bool regular_ = false;
};
