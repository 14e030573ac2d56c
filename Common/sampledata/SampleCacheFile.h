// The file form of a kit's sample cache: the frames decoded from the kit's
// sample files, one channel after the other, and an index that
// names the file every sample came from (its path in the library and its
// identity). Mapped read-only, its pages are the page cache's: every process
// that maps the file shares them.
//
// Layout (little-endian, as this machine writes it; the cache is the
// machine's own): a header page with the magic "MRVSAMPL", the version, the
// file's size, where the index lies with its checksum, the kit's identity
// text and the header's checksum; then the frames, each channel's on a cache
// line of its own: 16-bit integers for a sample whose every frame is one
// (x / 32768 gives back the float exactly: what a 16-bit file decodes to),
// else floats; then the index, one
// record per sample (with the envelope analysis of its channels, when one
// was made). Nothing in it is trusted before it is checked: a file
// of another kit, another version or another size, a header or an index
// whose checksum does not match, or a record that points outside the frames
// is refused whole; a sample's frames are checked against their checksum
// when they are first used, unless the file is sealed.
//
// The seal, a small file beside the cache (its name and ".seal"), names one
// cache file by its identity on the disk (device, inode, size, modification
// and change times) and its header checksum. The writer seals the file once
// it is on the disk whole (synced, then renamed into place); a process that
// found every frame of an unsealed file good seals it too. A file that
// matches its seal is trusted without its frames being read: anything that
// writes to it through the file system changes its times, and the file is
// then checked again as an unsealed one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sampledata/FileIdentity.h"
#include "sampledata/SampleEnvelope.h"

namespace samplecache {

inline constexpr uint32_t kVersion = 2;
inline constexpr uint64_t kPageBytes = 4096;
// Each channel's frames start on a cache line.
inline constexpr uint64_t kAlignBytes = 64;

// One sample file's decoded channels.
struct Entry
{
    std::string path;              // the sample file, inside its library
    FileIdentity identity;
    uint32_t channels = 1;         // 1 or 2
    uint32_t frames = 0;
    // How the frames are stored: 32 (floats) or 16 (integers, x / 32768).
    uint32_t bits = 32;
    float sampleRate = 44100.0f;
    int32_t loopStart = 0;         // as the file's loop gives them (0, -1: none)
    int32_t loopEnd = -1;
    int32_t rootNote = 60;
    std::array<uint64_t, 2> offset{};     // of each channel's frames in the file (on a cache line)
    std::array<uint64_t, 2> checksum{};   // of each channel's frames
    // Each channel's envelope analysis when one was made (window 0: none).
    std::array<EnvelopeFigures, 2> envelope{};
};

// A 64-bit checksum of bytes: sums of the 32-bit words in eight lanes and
// the running sums of those (a Fletcher sum), with the length and the bytes
// past the last word. Catches pages that were zeroed, cut off, swapped or
// came from another sample; it guards against accidents, not against
// someone who means harm (the file is the user's own).
uint64_t checksum(const void* bytes, size_t size);

// The key of an entry in a lookup: its path and its identity.
std::string entryKey(std::string_view path, const FileIdentity& identity);

// One cache file as it lies on the disk, as a seal names it.
struct FileSeal
{
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    uint64_t headerChecksum = 0;

    bool operator==(const FileSeal&) const = default;
};

// Where the seal of the cache file at `path` lies.
std::string sealPath(const std::string& path);
// The seal beside the cache file at `path`; false when there is none or it
// is damaged.
bool readSeal(const std::string& path, FileSeal& out);
// Seals the cache file at `path` (the seal replaces any earlier one whole);
// false, with the reason, when the seal could not be written.
bool writeSeal(const std::string& path, const FileSeal& seal, std::string* reason);

// A cache file opened for reading: mapped read-only, its header and index
// checked.
class MappedFile
{
public:
    // The file at `path` when it is a cache of `kit` that passes the checks;
    // null otherwise, with the reason (a missing file: an empty reason).
    static std::shared_ptr<MappedFile> open(const std::string& path, std::string_view kit, std::string* reason);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const std::vector<Entry>& entries() const { return entries_; }
    // The file as it was opened, and whether its seal names it so: its
    // frames are then trusted unread.
    const FileSeal& seal() const { return seal_; }
    bool sealed() const { return sealed_; }
    // The entry of a sample file, or -1.
    int find(std::string_view key) const;
    // A channel's frames: floats (bits 32) or 16-bit integers (bits 16).
    const void* frames(const Entry& entry, int channel) const;
    // The bytes a channel's frames take in the file, to the next cache line.
    static uint64_t channelBytes(uint32_t frames, uint32_t bits);
    uint64_t size() const { return size_; }

private:
    MappedFile() = default;

    const uint8_t* base_ = nullptr;
    uint64_t size_ = 0;
    FileSeal seal_;
    bool sealed_ = false;
    std::vector<Entry> entries_;
    std::unordered_map<std::string, int> byKey_;
};

// The bytes of frames as a channel stores them.
inline uint64_t storedBytes(uint32_t frames, uint32_t bits) { return uint64_t(frames) * (bits == 16 ? 2 : 4); }

// What a new cache file holds for one sample: its entry (offsets and
// checksums are the writer's to fill) and its channels' frames, as
// `entry.bits` says. Float frames that are all 16-bit values are written as
// 16-bit integers.
struct Source
{
    Entry entry;
    std::array<const void*, 2> frames{};
};

// The 16-bit integers of float frames when every one is x / 32768 for an
// integer x of 16 bits (negative zero is not); false otherwise.
bool exactSixteenBit(const float* frames, uint32_t count, int16_t* out);

// Writes a cache file of `kit` with the samples: into a new file beside
// `path`, synced to the disk, which then replaces `path` whole (a reader sees
// the old file or the new one, never a part) and is sealed. False, with the
// reason, when it could not be written (nothing is left behind).
bool write(const std::string& path, std::string_view kit, const std::vector<Source>& samples, std::string* reason);

}  // namespace samplecache
