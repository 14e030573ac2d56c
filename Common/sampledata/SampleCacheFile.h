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
// when they are first used.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sampledata/GFileSystem.h"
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
// `path`, which then replaces `path` whole (a reader sees the old file or
// the new one, never a part). False, with the reason, when it could not be
// written (nothing is left behind).
bool write(const std::string& path, std::string_view kit, const std::vector<Source>& samples, std::string* reason);

}  // namespace samplecache
