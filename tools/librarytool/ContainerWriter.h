// Writes a "bwfs" container file: header, user header, the files' data as
// they are added, and the directory at the end.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct BufferedFile;

class ContainerWriter
{
public:
    // Opens the output file ("w"); ok() tells whether that worked.
    ContainerWriter(const std::string& path, std::span<const uint8_t> userHeader);
    ~ContainerWriter();
    ContainerWriter(const ContainerWriter&) = delete;
    ContainerWriter& operator=(const ContainerWriter&) = delete;

    bool ok() const { return file_ != nullptr && !failed_; }
    // Adds a folder (and its missing parents); "/" or "\" separate the parts.
    // False for a name the container cannot hold or a clash with a file.
    bool addFolder(std::string_view pathInside);
    // Adds a file with its bytes (parents are made as needed). False for an
    // invalid name or a duplicate (names differing only in case clash).
    bool addFile(std::string_view pathInside, std::span<const uint8_t> bytes);
    // Writes the directory and the header; false when anything failed.
    bool finish();
    // Why the last call failed.
    const std::string& lastError() const { return error_; }

private:
    struct Record
    {
        uint32_t parent;
        bool folder;
        std::string name;
        uint64_t offset;
        uint64_t size;
        uint32_t crc;
    };
    static std::string key(uint32_t parent, std::string_view name);
    int64_t child(uint32_t parent, std::string_view name) const;
    void addRecord(Record record);
    int64_t folderFor(std::string_view pathInside, bool create);
    bool fail(std::string text);

    BufferedFile* file_ = nullptr;
    bool failed_ = false;
    bool finished_ = false;
    uint64_t written_ = 0;
    uint32_t userBytes_ = 0;
    std::vector<Record> records_;
    std::unordered_map<std::string, uint32_t> index_;   // (parent, lower-case name) → record
    std::string error_;
};
