/*
 * Stores a kit's decoded samples in one file: a header page, the channels' frames, then an index,
 * with a small seal file beside it. write puts the frames down first and the header last under a
 * temporary name, renames the result into place and then tries to seal it. MappedFile::open checks
 * header, index and bounds in that order and hands out pointers into the mapping, but it does not
 * check the frames. The checksums form a chain: the header's covers the index's, and the index
 * holds those of the frames. Reader and writer share no description of the records, so their field
 * order must change together, along with kVersion.
 */
#include "sampledata/SampleCacheFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "foundation/FileSystem.h"
#include "sampledata/PackedKernels.h"

namespace samplecache {

namespace {

constexpr char kMagic[8] = {'M', 'R', 'V', 'S', 'A', 'M', 'P', 'L'};
constexpr char kSealMagic[8] = {'M', 'R', 'V', 'S', 'E', 'A', 'L', '1'};
// A seal: its magic, six fields of 8 bytes, the checksum of those 56 bytes.
constexpr size_t kSealFields = 8 + 6 * 8;
constexpr size_t kSealBytes = kSealFields + 8;

// Header fields, at these offsets of the first page.
constexpr size_t kAtVersion = 8;
constexpr size_t kAtHeaderBytes = 12;
constexpr size_t kAtFileBytes = 16;
constexpr size_t kAtIndexOffset = 24;
constexpr size_t kAtIndexBytes = 32;
constexpr size_t kAtIndexChecksum = 40;
constexpr size_t kAtEntryCount = 48;
constexpr size_t kAtKitBytes = 52;
constexpr size_t kAtHeaderChecksum = 56;
// The kit's text starts right behind the 8 bytes of the checksum at 56, so headerChecksum leaves
// out nothing but its own field and the unused rest of the page.
constexpr size_t kAtKit = 64;
constexpr size_t kMaxKitBytes = kPageBytes - kAtKit;

// An index record: 112 bytes of fields, the path padded to 8 bytes, then
// per channel an envelope record: 32 bytes of fields and its table padded
// to 8 bytes.
constexpr size_t kRecordFields = 112;
constexpr size_t kEnvelopeFields = 32;
constexpr uint32_t kMaxPathBytes = 4096;
// In floats, so 64 MiB at most. The reader tests a table's length against it before making room,
// and the writer leaves a larger table out.
constexpr uint32_t kMaxTable = 1u << 24;

// Goes through memcpy because a field need not lie at an address aligned for T. Values are in the
// machine's own byte order, in the cache file as in the seal. The caller has made sure that
// sizeof(T) bytes are there.
template <typename T>
T load(const uint8_t* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

// Overwrites bytes that must exist already: nothing is grown or checked here, so the header is
// made a full page before its fields are set.
template <typename T>
void store(std::vector<uint8_t>& out, size_t at, T value)
{
    std::memcpy(out.data() + at, &value, sizeof(T));
}

// The place is kept as an offset rather than a pointer, since the resize may move the vector's
// storage.
template <typename T>
void append(std::vector<uint8_t>& out, T value)
{
    const size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &value, sizeof(T));
}

// Rounds up to a multiple: 13 to 8 gives 20 / 8 * 8 = 16, while 16 stays 16. `to` may not be zero,
// and an n within `to` of the 64-bit limit would wrap.
uint64_t roundUp(uint64_t n, uint64_t to)
{
    return (n + to - 1) / to * to;
}

// kitBytes must be known to fit the page before this is called, since that many bytes are read.
// The multiplier is odd, so two different checksums of the text still differ after it, and equal
// checksums of both parts do not cancel to zero as a bare xor would.
uint64_t headerChecksum(const uint8_t* header, uint32_t kitBytes)
{
    // The fields before the checksum and the kit's text after it.
    return checksum(header, kAtHeaderChecksum) ^ (checksum(header + kAtKit, kitBytes) * 0x9E3779B97F4A7C15ull);
}

bool writeZeros(int fd, uint64_t n)
{
    // One page of zeros serves any length: each turn writes a page or what is left, and n = 0
    // writes nothing and succeeds.
    static const uint8_t zeros[kPageBytes] = {};
    while (n > 0) {
        const size_t step = size_t(std::min<uint64_t>(n, sizeof(zeros)));
        if (!writeFully(fd, zeros, step))
            return false;
        n -= step;
    }
    return true;
}

// Answers false so that a caller can record its reason and return in one statement; a null
// `reason` just drops the text.
bool fail(std::string* reason, const std::string& why)
{
    if (reason != nullptr)
        *reason = why;
    return false;
}

// The inode and the change time are part of it, so a file replaced by another of the same size and
// modification time still differs from its seal.
FileSeal sealOf(const struct stat& info, uint64_t headerChecksum)
{
    FileSeal seal;
    seal.device = uint64_t(info.st_dev);
    seal.inode = uint64_t(info.st_ino);
    seal.size = uint64_t(info.st_size);
    seal.modifiedNs = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    seal.changedNs = int64_t(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    seal.headerChecksum = headerChecksum;
    return seal;
}

// A name beside `path` that no other writer of this or another process picks.
std::string temporaryBeside(const std::string& path)
{
    static std::atomic<uint32_t> serial{0};
    return path + "." + std::to_string(::getpid()) + "." + std::to_string(serial.fetch_add(1)) + ".new";
}

// Whether the file system's clock (the coarse one file times come from)
// has moved past a change time of ns, waiting at most a few ticks for it.
// Times of whole seconds may come from a file system that keeps no finer
// ones.
bool timesMovedPast(int64_t changedNs)
{
    constexpr int64_t kSecond = 1000000000;
    // A change time of exactly 5 s may stand for any moment up to 6 s, so the clock must pass 6 s;
    // one of 5.2 s needs only to be passed itself.
    const int64_t grain = changedNs % kSecond == 0 ? kSecond : 0;
    for (int tries = 0;; ++tries) {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (int64_t(now.tv_sec) * kSecond + now.tv_nsec > changedNs + grain)
            return true;
        // Gives up after 50 sleeps of about a millisecond. A fresh time in whole seconds can need
        // longer than that, and the file then stays unsealed for now.
        if (tries == 50)
            return false;
        ::usleep(1000);
    }
}

}  // namespace

std::string sealPath(const std::string& path)
{
    return path + ".seal";
}

// `out` is written only after length, magic and checksum have passed. A missing seal and a damaged
// one both answer false, which costs the caller a check of the frames and nothing more.
bool readSeal(const std::string& path, FileSeal& out)
{
    const int fd = ::open(sealPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // One byte more than a seal, so that a longer file reads as 65 bytes and is refused instead of
    // passing for its first 64.
    uint8_t bytes[kSealBytes + 1];
    const ssize_t n = ::read(fd, bytes, sizeof(bytes));
    ::close(fd);
    // The length is tested first: after a short or failed read the rest of the buffer holds
    // nothing that may be looked at.
    if (n != ssize_t(kSealBytes) || std::memcmp(bytes, kSealMagic, sizeof(kSealMagic)) != 0
        || checksum(bytes, kSealFields) != load<uint64_t>(bytes + kSealFields))
        return false;
    const uint8_t* p = bytes + sizeof(kSealMagic);
    out.device = load<uint64_t>(p);
    out.inode = load<uint64_t>(p + 8);
    out.size = load<uint64_t>(p + 16);
    out.modifiedNs = load<int64_t>(p + 24);
    out.changedNs = load<int64_t>(p + 32);
    out.headerChecksum = load<uint64_t>(p + 40);
    return true;
}

// The seal is written whole under a temporary name and renamed, so a reader finds the old seal or
// the new one and not a part of either. A failure leaves the cache file itself untouched.
bool writeSeal(const std::string& path, const FileSeal& seal, std::string* reason)
{
    // A write within the same tick of the file system's clock as the change
    // the seal names would leave the file's times as they are: the seal is
    // written once the clock has moved on, so that any later write shows.
    if (!timesMovedPast(seal.changedNs))
        return fail(reason, "its change time is too recent to tell a later write from it");
    std::vector<uint8_t> bytes;
    bytes.insert(bytes.end(), kSealMagic, kSealMagic + sizeof(kSealMagic));
    // The order readSeal takes them back in, 8 bytes each; the checksum that follows covers the
    // magic too.
    for (const uint64_t field : {seal.device, seal.inode, seal.size, uint64_t(seal.modifiedNs), uint64_t(seal.changedNs),
                                 seal.headerChecksum})
        append<uint64_t>(bytes, field);
    append<uint64_t>(bytes, checksum(bytes.data(), bytes.size()));
    const std::string target = sealPath(path);
    const std::string temp = temporaryBeside(target);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(reason, "cannot make " + temp + ": " + std::strerror(errno));
    const bool written = writeFully(fd, bytes.data(), bytes.size());
    // The close comes first so that it happens on every path, and its failure counts like a failed
    // write.
    if (::close(fd) != 0 || !written || ::rename(temp.c_str(), target.c_str()) != 0) {
        // Taken before the unlink, which may set errno itself.
        const std::string why = std::strerror(errno);
        ::unlink(temp.c_str());
        return fail(reason, "cannot write " + target + ": " + why);
    }
    return true;
}

// Full blocks of 32 bytes go through the lanes and the rest through the tail: of 70 bytes, two
// blocks cover 64 and the tail takes the last 6. Files keep the result, so any change to this
// arithmetic makes existing caches and seals fail their checks.
uint64_t checksum(const void* bytes, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    const size_t blocks = size / 32;
    // Eight lanes of 32-bit words in 64-bit sums, and the sums of those.
    uint64_t lanes[16];
    packedkernels::checksumLanes(p, blocks, lanes);
    uint64_t tail = 0;
    // The added 1 makes zero bytes count: one zero byte gives 1, two give 1 * 257 + 1 = 258.
    for (size_t i = blocks * 32; i < size; ++i)
        tail = tail * 257 + p[i] + 1;
    // Each lane goes through a multiply so that lanes cannot trade values.
    constexpr uint64_t kPrime = 0x100000001B3ull;
    // The size goes into the starting value, so data of different lengths start from different
    // states.
    uint64_t h = 0xCBF29CE484222325ull ^ uint64_t(size);
    for (uint64_t lane : lanes)
        h = (h ^ lane) * kPrime + (h >> 29);
    return (h ^ tail) * kPrime;
}

// Path and identity together are the key, so a sample file that changed in any of these fields is
// simply not found under its old entry. The fields are gathered in an array of plain 64-bit values
// because the struct's own bytes could include padding, which would make equal identities differ.
std::string entryKey(std::string_view path, const FileIdentity& identity)
{
    std::string key(path);
    key.push_back('\0');
    const uint64_t fields[] = {identity.size, uint64_t(identity.modifiedNs), uint64_t(identity.changedNs),
                               identity.inode, identity.device, identity.extra};
    key.append(reinterpret_cast<const char*>(fields), sizeof(fields));
    return key;
}

// The room a channel takes in the file, padding included. Both write and the bounds check in open
// use it, so they agree on where a channel ends.
uint64_t MappedFile::channelBytes(uint32_t frames, uint32_t bits)
{
    return roundUp(storedBytes(frames, bits), kAlignBytes);
}

// Stops at the first frame that is no 16-bit value, leaving `out` partly filled. 0.5 gives 16384
// and comes back as 0.5, so it passes; 0.3 gives 9830.4, is cut to 9830 and comes back as about
// 0.29999, so it fails. -1.0 fits, 1.0 does not. A count of 0 passes.
bool exactSixteenBit(const float* frames, uint32_t count, int16_t* out)
{
    for (uint32_t i = 0; i < count; ++i) {
        const float x = frames[i] * 32768.0f;
        // Outside the range (or NaN) fails the first test before converting.
        if (!(x >= -32768.0f && x <= 32767.0f))
            return false;
        const auto v = int16_t(x);
        // Back to the very same float (bit for bit: negative zero is no 16-bit value).
        const float back = float(v) * (1.0f / 32768.0f);
        if (std::memcmp(&back, &frames[i], sizeof(float)) != 0)
            return false;
        out[i] = v;
    }
    return true;
}

// Null with an empty reason means there is no file; null with a text means there is one that
// cannot be used. Each check relies on those before it, so their order matters.
std::shared_ptr<MappedFile> MappedFile::open(const std::string& path, std::string_view kit, std::string* reason)
{
    if (reason != nullptr)
        reason->clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT && reason != nullptr)
            *reason = std::string("cannot be opened: ") + std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    const bool sized = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const uint64_t size = sized ? uint64_t(info.st_size) : 0;
    // A file shorter than a page is not mapped, because the header fields are read without further
    // bounds checks. A failed fstat or something other than a regular file counts as size 0 and
    // ends here too. The mapping outlasts the descriptor closed next.
    void* map = size >= kPageBytes ? ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
    ::close(fd);
    if (map == MAP_FAILED) {
        fail(reason, size < kPageBytes ? "is shorter than its header" : "cannot be mapped");
        return nullptr;
    }
    // From here the object owns the mapping, so every early return below unmaps it through the
    // destructor.
    std::shared_ptr<MappedFile> file(new MappedFile());
    file->base_ = static_cast<const uint8_t*>(map);
    file->size_ = size;
    const uint8_t* h = file->base_;
    const uint32_t kitBytes = load<uint32_t>(h + kAtKitBytes);
    if (std::memcmp(h, kMagic, sizeof(kMagic)) != 0) {
        fail(reason, "is no sample cache");
        return nullptr;
    }
    if (load<uint32_t>(h + kAtVersion) != kVersion || load<uint32_t>(h + kAtHeaderBytes) != kPageBytes) {
        fail(reason, "has another version");
        return nullptr;
    }
    // The kit's length is tested before the checksum uses it as the number of bytes to read.
    if (kitBytes > kMaxKitBytes || headerChecksum(h, kitBytes) != load<uint64_t>(h + kAtHeaderChecksum)) {
        fail(reason, "has a damaged header");
        return nullptr;
    }
    if (std::string_view(reinterpret_cast<const char*>(h + kAtKit), kitBytes) != kit) {
        fail(reason, "belongs to another kit");
        return nullptr;
    }
    if (load<uint64_t>(h + kAtFileBytes) != size) {
        fail(reason, "is cut short or grown (" + std::to_string(size) + " bytes, its header says " +
                         std::to_string(load<uint64_t>(h + kAtFileBytes)) + ")");
        return nullptr;
    }
    const uint64_t indexAt = load<uint64_t>(h + kAtIndexOffset);
    const uint64_t indexBytes = load<uint64_t>(h + kAtIndexBytes);
    // Written as a subtraction, since indexAt + indexBytes could wrap. With a size of 10000 and an
    // index at 9000, at most 1000 bytes are accepted; indexAt > size is ruled out first so that
    // the difference cannot wrap either.
    if (indexAt < kPageBytes || indexAt > size || indexBytes > size - indexAt
        || checksum(h + indexAt, size_t(indexBytes)) != load<uint64_t>(h + kAtIndexChecksum)) {
        fail(reason, "has a damaged index");
        return nullptr;
    }
    // The file as opened, and whether its seal names it so.
    file->seal_ = sealOf(info, load<uint64_t>(h + kAtHeaderChecksum));
    FileSeal sealed;
    // The times and inode come from the opened descriptor, so the comparison concerns the file
    // that is mapped, even if another has since taken its name.
    file->sealed_ = readSeal(path, sealed) && sealed == file->seal_;
    const uint32_t count = load<uint32_t>(h + kAtEntryCount);
    const uint8_t* p = h + indexAt;
    const uint8_t* end = p + indexBytes;
    file->entries_.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // p never passes end: the fixed fields, the path and each envelope are measured against
        // what is left before p moves over them.
        if (size_t(end - p) < kRecordFields) {
            fail(reason, "has a damaged index");
            return nullptr;
        }
        Entry e;
        const uint32_t pathBytes = load<uint32_t>(p);
        e.channels = load<uint32_t>(p + 4);
        e.frames = load<uint32_t>(p + 8);
        e.sampleRate = load<float>(p + 12);
        e.loopStart = load<int32_t>(p + 16);
        e.loopEnd = load<int32_t>(p + 20);
        e.rootNote = load<int32_t>(p + 24);
        e.bits = load<uint32_t>(p + 28);
        e.identity.size = load<uint64_t>(p + 32);
        e.identity.modifiedNs = load<int64_t>(p + 40);
        e.identity.changedNs = load<int64_t>(p + 48);
        e.identity.inode = load<uint64_t>(p + 56);
        e.identity.device = load<uint64_t>(p + 64);
        e.identity.extra = load<uint64_t>(p + 72);
        // Offsets and checksums alternate in the record, one pair per channel. A mono entry has
        // the second pair as well, but its values are not checked and must not be used.
        e.offset = {load<uint64_t>(p + 80), load<uint64_t>(p + 96)};
        e.checksum = {load<uint64_t>(p + 88), load<uint64_t>(p + 104)};
        // A path of 13 bytes takes 16, so its first envelope starts 112 + 16 = 128 bytes into the
        // record. The subtraction below cannot wrap, as at least kRecordFields bytes are known to
        // be left.
        const uint64_t padded = roundUp(pathBytes, 8);
        if (pathBytes == 0 || pathBytes > kMaxPathBytes || padded > uint64_t(end - p) - kRecordFields || e.channels < 1
            || e.channels > 2 || (e.bits != 16 && e.bits != 32)) {
            fail(reason, "has a damaged index");
            return nullptr;
        }
        e.path.assign(reinterpret_cast<const char*>(p + kRecordFields), pathBytes);
        p += kRecordFields + padded;
        for (uint32_t c = 0; c < e.channels; ++c) {
            if (size_t(end - p) < kEnvelopeFields) {
                fail(reason, "has a damaged index");
                return nullptr;
            }
            EnvelopeFigures& f = e.envelope[c];
            f.window = load<int32_t>(p);
            const uint32_t tableLength = load<uint32_t>(p + 4);
            f.length = load<int32_t>(p + 8);
            f.attack = load<int32_t>(p + 12);
            f.endBound = load<uint32_t>(p + 16);
            f.peak = load<float>(p + 20);
            f.loudness = load<float>(p + 24);
            // Five floats are 20 bytes and take 24. The product is made in 64 bits so that a large
            // length cannot wrap before it is tested.
            const uint64_t tableBytes = roundUp(uint64_t(tableLength) * sizeof(float), 8);
            if (tableLength > kMaxTable || tableBytes > uint64_t(end - p) - kEnvelopeFields) {
                fail(reason, "has a damaged index");
                return nullptr;
            }
            f.table.resize(tableLength);
            if (tableLength > 0)
                std::memcpy(f.table.data(), p + kEnvelopeFields, size_t(tableLength) * sizeof(float));
            p += kEnvelopeFields + tableBytes;
        }
        for (uint32_t c = 0; c < e.channels; ++c) {
            // A channel must lie between the header page and the index, padding included. frames()
            // relies on this and tests nothing itself.
            const uint64_t at = e.offset[c];
            if (at < kPageBytes || at % kAlignBytes != 0 || at > indexAt
                || channelBytes(e.frames, e.bits) > indexAt - at) {
                fail(reason, "has an index entry outside its frames (" + e.path + ")");
                return nullptr;
            }
        }
        // The key is built before the entry is moved from. If two entries have the same key the
        // first one stays in the map, and find does not reach the second.
        file->byKey_.emplace(entryKey(e.path, e.identity), int(file->entries_.size()));
        file->entries_.push_back(std::move(e));
    }
    // The header and the index are read once, here: their pages need not
    // stay in this process's memory beside the frames. Only whole pages go
    // (the last channel's frames may share a page with the index).
    ::madvise(map, size_t(kPageBytes), MADV_DONTNEED);
    // An index that ends before the next page boundary has no whole page to give up, and the call
    // is skipped. Pages dropped here are read in again if touched, so this affects memory use and
    // not what the mapping shows.
    const uint64_t indexPage = roundUp(indexAt, kPageBytes);
    if (indexPage < size)
        ::madvise(static_cast<uint8_t*>(map) + indexPage, size_t(size - indexPage), MADV_DONTNEED);
    return file;
}

// Pointers given out by frames() end with the mapping, so whoever reads them must hold the file.
// base_ is null only if nothing was mapped.
MappedFile::~MappedFile()
{
    if (base_ != nullptr)
        ::munmap(const_cast<uint8_t*>(base_), size_);
}

// Takes a key as entryKey builds it and answers a position in entries_, or -1.
int MappedFile::find(std::string_view key) const
{
    const auto it = byKey_.find(std::string(key));
    return it == byKey_.end() ? -1 : it->second;
}

// The entry must be one of this file's and the channel below its channel count. Its bits tell what
// the pointer leads to: 16-bit integers or floats.
const void* MappedFile::frames(const Entry& entry, int channel) const
{
    return base_ + entry.offset[size_t(channel)];
}

// Nothing appears under `path` until the file is complete, so a failure before the rename leaves
// an earlier cache as it was. The frames given must hold as many values as their entry says, of
// the kind its bits name. True means that the cache is in place; it may still lack a seal.
bool write(const std::string& path, std::string_view kit, const std::vector<Source>& samples, std::string* reason)
{
    if (kit.size() > kMaxKitBytes)
        return fail(reason, "the kit's name is too long for a cache");
    const std::string temp = temporaryBeside(path);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(reason, "cannot make " + temp + ": " + std::strerror(errno));
    // The text is made before close and unlink, which may change errno.
    auto abandon = [&](const std::string& why) {
        const std::string text = why + (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(reason, text);
    };
    // Keeps abandon from reporting an error left over from before this point.
    errno = 0;
    // The header page is written last, once everything it describes is there.
    if (!writeZeros(fd, kPageBytes))
        return abandon("cannot write " + temp);
    // Follows the end of what has been written. It starts behind the header page and grows by
    // whole channelBytes, so each channel begins on the alignment that open demands.
    uint64_t at = kPageBytes;
    // The frames' blocks taken in one request rather than page by page as
    // they are written (beyond the end: what the file does not use is cut off
    // when it is finished).
    uint64_t frameBytes = 0;
    // Reckoned before any floats are narrowed, so it can exceed what is written. The request is
    // only a help: if it is refused, the writes take their blocks as they go.
    for (const Source& s : samples)
        if (s.entry.channels >= 1 && s.entry.channels <= 2)
            frameBytes += s.entry.channels * MappedFile::channelBytes(s.entry.frames, s.entry.bits);
    if (frameBytes > 0)
        ::fallocate(fd, FALLOC_FL_KEEP_SIZE, off_t(kPageBytes), off_t(frameBytes));
    std::vector<uint8_t> index;
    for (const Source& s : samples) {
        Entry e = s.entry;
        if (e.path.empty() || e.path.size() > kMaxPathBytes || e.channels < 1 || e.channels > 2)
            continue;
        // Float frames that a 16-bit file gave are kept as those integers.
        std::array<const void*, 2> frames = s.frames;
        // Holds the integers that `frames` may point to, so it has to live until this entry's
        // channels are written.
        std::array<std::vector<int16_t>, 2> narrowed;
        if (e.bits == 32) {
            // An entry has one bits field for both channels, so a single frame that does not fit
            // keeps both as floats; the loop stops at the first channel that fails.
            bool exact = true;
            for (uint32_t c = 0; c < e.channels && exact; ++c) {
                narrowed[c].resize(e.frames);
                exact = exactSixteenBit(static_cast<const float*>(s.frames[c]), e.frames, narrowed[c].data());
            }
            if (exact) {
                e.bits = 16;
                for (uint32_t c = 0; c < e.channels; ++c)
                    frames[c] = narrowed[c].data();
            }
        }
        // The checksum covers the frames alone, without the zeros after them, so whoever verifies
        // a channel must take the same length.
        const uint64_t bytes = storedBytes(e.frames, e.bits);
        for (uint32_t c = 0; c < e.channels; ++c) {
            e.offset[c] = at;
            e.checksum[c] = checksum(frames[c], size_t(bytes));
            if (!writeFully(fd, frames[c], size_t(bytes))
                || !writeZeros(fd, MappedFile::channelBytes(e.frames, e.bits) - bytes))
                return abandon("cannot write " + temp);
            at += MappedFile::channelBytes(e.frames, e.bits);
        }
        // The fields are appended in the order of the offsets open reads: eight of 4 bytes, six of
        // 8 for the identity, and four of 8 for offsets and checksums, 32 + 48 + 32 = 112.
        append<uint32_t>(index, uint32_t(e.path.size()));
        append<uint32_t>(index, e.channels);
        append<uint32_t>(index, e.frames);
        append<float>(index, e.sampleRate);
        append<int32_t>(index, e.loopStart);
        append<int32_t>(index, e.loopEnd);
        append<int32_t>(index, e.rootNote);
        append<uint32_t>(index, e.bits);
        append<uint64_t>(index, e.identity.size);
        append<int64_t>(index, e.identity.modifiedNs);
        append<int64_t>(index, e.identity.changedNs);
        append<uint64_t>(index, e.identity.inode);
        append<uint64_t>(index, e.identity.device);
        append<uint64_t>(index, e.identity.extra);
        append<uint64_t>(index, e.offset[0]);
        append<uint64_t>(index, e.checksum[0]);
        append<uint64_t>(index, e.offset[1]);
        append<uint64_t>(index, e.checksum[1]);
        index.insert(index.end(), e.path.begin(), e.path.end());
        // Rounding the whole index pads the path just as open expects, because every record starts
        // at a multiple of 8 and has 112 bytes of fields.
        index.resize(roundUp(index.size(), 8), 0);
        for (uint32_t c = 0; c < e.channels; ++c) {
            const EnvelopeFigures& f = e.envelope[c];
            // Without a usable window or with too large a table, both are stored as zero and no
            // table follows. The other figures are written all the same.
            const bool kept = f.window > 0 && f.table.size() <= kMaxTable;
            append<int32_t>(index, kept ? f.window : 0);
            append<uint32_t>(index, kept ? uint32_t(f.table.size()) : 0);
            append<int32_t>(index, f.length);
            append<int32_t>(index, f.attack);
            append<uint32_t>(index, f.endBound);
            append<float>(index, f.peak);
            append<float>(index, f.loudness);
            // Fills the seven 4-byte fields up to the 32 bytes of kEnvelopeFields; open does not
            // read it.
            append<uint32_t>(index, 0);
            if (kept) {
                const size_t at = index.size();
                index.resize(at + f.table.size() * sizeof(float));
                std::memcpy(index.data() + at, f.table.data(), f.table.size() * sizeof(float));
                index.resize(roundUp(index.size(), 8), 0);
            }
        }
    }
    if (!writeFully(fd, index.data(), index.size()))
        return abandon("cannot write " + temp);
    std::vector<uint8_t> header(kPageBytes, 0);
    std::memcpy(header.data(), kMagic, sizeof(kMagic));
    store<uint32_t>(header, kAtVersion, kVersion);
    store<uint32_t>(header, kAtHeaderBytes, uint32_t(kPageBytes));
    store<uint64_t>(header, kAtFileBytes, at + index.size());
    store<uint64_t>(header, kAtIndexOffset, at);
    store<uint64_t>(header, kAtIndexBytes, index.size());
    store<uint64_t>(header, kAtIndexChecksum, checksum(index.data(), index.size()));
    // Must apply the same test as the loop that skipped samples. A higher count would send open
    // past the last record and have it refuse the file.
    uint32_t count = 0;
    for (const Source& s : samples)
        count += !s.entry.path.empty() && s.entry.path.size() <= kMaxPathBytes && s.entry.channels >= 1
                 && s.entry.channels <= 2;
    store<uint32_t>(header, kAtEntryCount, count);
    store<uint32_t>(header, kAtKitBytes, uint32_t(kit.size()));
    std::memcpy(header.data() + kAtKit, kit.data(), kit.size());
    // Comes after all the other fields and the kit's text, since it covers them.
    store<uint64_t>(header, kAtHeaderChecksum, headerChecksum(header.data(), uint32_t(kit.size())));
    // Cuts off blocks reserved beyond the index and makes the length match the size in the header,
    // which open compares.
    if (::pwrite(fd, header.data(), header.size(), 0) != ssize_t(header.size())
        || ::ftruncate(fd, off_t(at + index.size())) != 0)
        return abandon("cannot write " + temp);
    // On the disk whole before it takes the old file's place and is sealed:
    // a seal never names a file that a crash left with pages unwritten.
    if (::fsync(fd) != 0)
        return abandon("cannot write " + temp);
    // Replaces the old cache in one step. A process that has the old file mapped keeps reading its
    // pages until it unmaps them.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(reason, "cannot put it in place of " + path + ": " + why);
    }
    // The file as it now lies under its name (renaming changes its times).
    struct stat info {};
    // Asked of the descriptor and not the name: if another writer has replaced the file meanwhile,
    // the seal describes this one and does not match the other, which then counts as unsealed.
    const bool known = ::fstat(fd, &info) == 0;
    if (::close(fd) != 0)
        return fail(reason, "cannot write " + path + ": " + std::strerror(errno));
    // Without a seal the next load checks the frames and seals the file.
    if (known)
        writeSeal(path, sealOf(info, load<uint64_t>(header.data() + kAtHeaderChecksum)), nullptr);
    return true;
}

}  // namespace samplecache
