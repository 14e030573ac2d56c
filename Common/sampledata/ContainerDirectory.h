// The directory of a "bwfs" container file, read and checked from any byte
// source. Layout (little-endian):
//   0  "bwfs"   4 u16 version (1)   6 u16 flags (0)   8 u32 user header bytes U
//   12 u32 entry count N            16 u64 directory offset D
//   24 user header (U bytes), then the entries' data, then at D N records:
//      u32 parent, u8 kind (0 file, 1 folder), u8 0, u16 name bytes, name,
//      u64 data offset, u64 data size, u32 CRC-32 of the data.
// Entry 0 is the root folder (parent 0xFFFFFFFF, empty name); every other
// entry names a folder before it as its parent.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Random access to the bytes of a container.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // Reads exactly n bytes at offset; false when they are not all there.
    virtual bool readAt(uint64_t offset, void* out, size_t n) const = 0;
};

class MemoryByteSource : public ByteSource
{
public:
    explicit MemoryByteSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint64_t size() const override { return bytes_.size(); }
    bool readAt(uint64_t offset, void* out, size_t n) const override;

private:
    std::span<const uint8_t> bytes_;
};

struct ContainerEntry
{
    static constexpr uint32_t kNoParent = 0xFFFFFFFFu;
    uint32_t parent = kNoParent;
    bool folder = false;
    std::string name;
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t crc = 0;
    std::vector<uint32_t> children;   // entry indexes, in directory order
};

class ContainerDirectory
{
public:
    static constexpr uint32_t kMaxEntries = 1u << 20;
    static constexpr uint32_t kMaxUserHeader = 65536;
    static constexpr uint32_t kHeaderBytes = 24;

    // Reads and checks the whole directory. On failure the directory is empty
    // and `reason` says what was wrong.
    bool read(const ByteSource& source, std::string& reason);

    bool valid() const { return !entries_.empty(); }
    const std::vector<uint8_t>& userHeader() const { return userHeader_; }
    size_t entryCount() const { return entries_.size(); }
    const ContainerEntry& entry(uint32_t index) const { return entries_[index]; }

    // The child of a folder with that name: the exact name first, then one
    // that differs only in ASCII case. -1 when none.
    int64_t findChild(uint32_t folder, std::string_view name) const;
    // Walks a path inside the container ("a/b/c", "\" also separates, empty
    // parts skipped; "." and ".." are never names). -1 when not found.
    int64_t findPath(std::string_view path) const;

    // Whether a name may be an entry name: 1 to 255 bytes, no "/", "\", ":"
    // or NUL, and not "." or "..".
    static bool isValidName(std::string_view name);

private:
    static std::string lowerKey(uint32_t parent, std::string_view name);

    std::vector<uint8_t> userHeader_;
    std::vector<ContainerEntry> entries_;
    std::unordered_map<std::string, uint32_t> index_;   // (parent, lower-case name) → entry
};

// CRC-32 (the zlib polynomial) of bytes, continuing from `crc`.
uint32_t containerCrc(std::span<const uint8_t> bytes, uint32_t crc = 0);
