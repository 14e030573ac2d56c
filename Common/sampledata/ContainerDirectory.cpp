#include "sampledata/ContainerDirectory.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include <zlib.h>

#include "sampledata/ByteOrder.h"

namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool failWithReason(std::string& reason, std::string text)
{
    reason = std::move(text);
    return false;
}

}  // namespace

std::string ContainerDirectory::lowerKey(uint32_t parent, std::string_view name)
{
    std::string key(reinterpret_cast<const char*>(&parent), 4);
    for (char c : name)
        key.push_back(lowerAscii(c));
    return key;
}

bool MemoryByteSource::readAt(uint64_t offset, void* out, size_t n) const
{
    if (offset > bytes_.size() || n > bytes_.size() - offset)
        return false;
    if (n > 0)
        std::memcpy(out, bytes_.data() + offset, n);
    return true;
}

uint32_t containerCrc(std::span<const uint8_t> bytes, uint32_t crc)
{
    // zlib's length argument is 32-bit: feed large spans in parts.
    while (!bytes.empty()) {
        const size_t n = std::min<size_t>(bytes.size(), 1u << 30);
        crc = uint32_t(crc32(crc, bytes.data(), uInt(n)));
        bytes = bytes.subspan(n);
    }
    return crc;
}

bool ContainerDirectory::isValidName(std::string_view name)
{
    if (name.empty() || name.size() > 255 || name == "." || name == "..")
        return false;
    return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

bool ContainerDirectory::read(const ByteSource& source, std::string& reason)
{
    entries_.clear();
    userHeader_.clear();
    index_.clear();
    const uint64_t fileSize = source.size();
    uint8_t header[kHeaderBytes];
    if (!source.readAt(0, header, sizeof header) || !le::tagIs(header, "bwfs"))
        return failWithReason(reason, "not a bwfs container");
    if (le::u16(header + 4) != 1)
        return failWithReason(reason, "unknown version " + std::to_string(le::u16(header + 4)));
    if (le::u16(header + 6) != 0)
        return failWithReason(reason, "unknown flags");
    const uint32_t userBytes = le::u32(header + 8);
    const uint32_t count = le::u32(header + 12);
    const uint64_t directory = le::u64(header + 16);
    if (userBytes > kMaxUserHeader || kHeaderBytes + uint64_t(userBytes) > fileSize)
        return failWithReason(reason, "user header of " + std::to_string(userBytes) + " bytes does not fit");
    const uint64_t dataStart = kHeaderBytes + uint64_t(userBytes);
    if (count < 1 || count > kMaxEntries)
        return failWithReason(reason, "entry count " + std::to_string(count) + " out of range");
    if (directory < dataStart || directory > fileSize)
        return failWithReason(reason, "directory offset outside the file");
    // The smallest record is 28 bytes (a one-byte name): a count the file
    // cannot hold is refused before anything is allocated for it.
    if (uint64_t(count - 1) * 28 + 26 > fileSize - directory)
        return failWithReason(reason, "entry count " + std::to_string(count) + " beyond the file");

    std::vector<uint8_t> user(userBytes);
    if (userBytes > 0 && !source.readAt(kHeaderBytes, user.data(), userBytes))
        return failWithReason(reason, "user header unreadable");

    std::vector<uint8_t> records(fileSize - directory);
    if (!records.empty() && !source.readAt(directory, records.data(), records.size()))
        return failWithReason(reason, "directory unreadable");

    std::vector<ContainerEntry> entries(count);
    std::unordered_map<std::string, uint32_t> seen;   // (parent, lower-case name) of every entry
    seen.reserve(count);
    size_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string where = "entry " + std::to_string(i) + ": ";
        if (records.size() - at < 8)
            return failWithReason(reason, where + "record cut short");
        const uint8_t* r = records.data() + at;
        ContainerEntry& e = entries[i];
        e.parent = le::u32(r);
        const uint8_t kind = r[4];
        const uint16_t nameBytes = le::u16(r + 6);
        if (kind > 1 || r[5] != 0)
            return failWithReason(reason, where + "unknown kind");
        if (records.size() - at - 8 < uint64_t(nameBytes) + 20)
            return failWithReason(reason, where + "record cut short");
        e.folder = kind == 1;
        e.name.assign(reinterpret_cast<const char*>(r + 8), nameBytes);
        const uint8_t* tail = r + 8 + nameBytes;
        e.offset = le::u64(tail);
        e.size = le::u64(tail + 8);
        e.crc = le::u32(tail + 16);
        at += 8 + size_t(nameBytes) + 20;

        if (i == 0) {
            if (e.parent != ContainerEntry::kNoParent || !e.folder || !e.name.empty())
                return failWithReason(reason, "entry 0 is not the root folder");
            continue;
        }
        if (e.parent >= i)
            return failWithReason(reason,
                                  where + "parent " + std::to_string(e.parent) + " does not come before it (cycle)");
        if (!entries[e.parent].folder)
            return failWithReason(reason, where + "parent is a file");
        if (!isValidName(e.name))
            return failWithReason(reason, where + "invalid name '" + std::string(e.name.c_str()) + "'");
        if (e.folder) {
            if (e.offset != 0 || e.size != 0)
                return failWithReason(reason, where + "folder with data");
        } else if (e.offset < dataStart || e.offset > directory || e.size > directory - e.offset) {
            return failWithReason(reason, where + "data outside the data area");
        }
        if (!seen.emplace(lowerKey(e.parent, e.name), i).second)
            return failWithReason(reason, where + "duplicate name '" + e.name + "'");
        entries[e.parent].children.push_back(i);
    }
    entries_ = std::move(entries);
    userHeader_ = std::move(user);
    index_ = std::move(seen);
    return true;
}

int64_t ContainerDirectory::findChild(uint32_t folder, std::string_view name) const
{
    // Names that differ only in case were refused as duplicates, so the one
    // case-insensitive match is also the exact one when there is one.
    if (folder >= entries_.size() || !entries_[folder].folder)
        return -1;
    const auto found = index_.find(lowerKey(folder, name));
    return found == index_.end() ? -1 : int64_t(found->second);
}

int64_t ContainerDirectory::findPath(std::string_view path) const
{
    if (entries_.empty())
        return -1;
    int64_t node = 0;
    while (!path.empty()) {
        const size_t cut = path.find_first_of("/\\");
        const std::string_view part = path.substr(0, cut);
        path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
        if (part.empty())
            continue;
        if (!isValidName(part))
            return -1;
        node = findChild(uint32_t(node), part);
        if (node < 0)
            return -1;
    }
    return node;
}
