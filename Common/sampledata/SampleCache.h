// A kit's decoded samples, shared by every instance in the process that plays
// the kit, and kept in a cache file (SampleCacheFile.h) in the user's cache
// folder for the loads after this one: those map the frames read-only instead
// of decoding them, and every process that maps them shares the same pages.
//
// Only samples kept as floats go through it (the packed store has nothing to
// share). Loader threads only; the audio thread never sees it. Samples it
// hands out are ordinary Farrays whose stores are the cache's: a pad that
// scales or reverses one gets its own copy (Farray copies frames it shares
// before writing them). Frames the file keeps as 16-bit integers (those a
// 16-bit sample file decoded to) come as packed samples that read the
// mapped integers in place (PackedArray::view16), at half the memory; they
// decode to the very floats the sample file gives.
//
// Mapped frames are kept in memory before a sample is handed out: locked
// (mlock) while RLIMIT_MEMLOCK allows, else mapped in by the kernel
// (MADV_POPULATE_READ), so that the audio thread does not wait for the disk
// on its first pass over them. One log line per load says how many were
// locked. The frames of a sealed file (SampleCacheFile.h) are not read; those
// of an unsealed one are checked against their checksums before they are
// handed out, and a file found good whole is sealed.
//
// Samples decoded from 16-bit files are kept as their integers, as the file
// will keep them. The file is written on a thread of its own once the last
// load pass of the process that decoded something ends; the kit plays
// meanwhile from what was decoded.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "sampledata/FileIdentity.h"
#include "sampledata/SampleCacheFile.h"
#include "sampledata/SampleFile.h"

class Farray;
class SampleStore;
namespace samplecache {
class MappedView;
class OwnedFrames;
}

class SampleCache : public std::enable_shared_from_this<SampleCache>
{
public:
    // The cache of the kit at `location` (the library's folder, or "&" and
    // its container file), made when first asked and shared while someone
    // holds it; null when the user has no cache folder.
    static std::shared_ptr<SampleCache> forKit(std::string_view location);
    // The folder where cache files live ($XDG_CACHE_HOME/Brantwick/Marovia/
    // Samples, else ~/.cache/...); empty when there is none.
    static std::string folder();

    ~SampleCache();
    SampleCache(const SampleCache&) = delete;
    SampleCache& operator=(const SampleCache&) = delete;

    const std::string& filePath() const { return path_; }

    // The channels decoded from a sample file (new samples, count 1 each;
    // the second only with `right`, and only from a file that has two), or
    // null when neither an instance of the process nor the cache file holds
    // that file as it is now.
    Farray* find(std::string_view path, const FileIdentity& identity, Farray** right);
    // What the cache knows of a sample file without touching its frames;
    // false when it does not hold the file.
    bool facts(std::string_view path, const FileIdentity& identity, SampleFacts& out);
    // Samples just decoded from their file (the right one may be null):
    // kept for the other instances and for the next cache file. Answers the
    // samples to play (another instance's, when it decoded the same file
    // meanwhile; `left` and `right` are then released).
    Farray* adopt(std::string_view path, const FileIdentity& identity, Farray* left, Farray* right, Farray** rightOut);
    // The same for the integers of a 16-bit file (SixteenBitSample): the
    // samples read them in place, as they read a cache file's.
    Farray* adoptSixteenBit(std::string_view path, const FileIdentity& identity, SixteenBitSample&& decoded,
                            Farray** rightOut);

    // Whether a cache file of the kit passes its checks: a load then maps
    // its samples' frames instead of decoding them.
    bool holdsFrames();

    // Around a load pass that uses the cache: when the last pass of the
    // process ends and some samples were decoded, a new cache file with all of
    // them replaces the old one, written on the cache's writer thread.
    void beginPass();
    void endPass();
    // Returns once no file of this cache is waiting to be written or being
    // written (an instance that closes lets its kit's file be finished).
    void waitForWrites();

    // Figures of this process's use (for logs and tests).
    struct Counts
    {
        uint64_t mapped = 0;         // channels handed out from the file
        uint64_t decoded = 0;        // channels adopted after decoding
        uint64_t refused = 0;        // channels whose frames failed their checksum
        uint64_t checked = 0;        // channels whose frames were read for their checksum
        // Mapped bytes locked in memory now, and read through but not locked
        // (in whole pages; a page that two channels share counts with each).
        uint64_t lockedBytes = 0;
        uint64_t touchedBytes = 0;
        uint64_t writes = 0;         // cache files written
    };
    Counts counts() const;

    struct Generation;
    class Writer;

private:
    SampleCache(std::string kit, std::string path);
    // The open cache file, opened (and checked) on first use and again after
    // a new one was written; null when there is none that passes.
    std::shared_ptr<Generation> generation();
    // A channel's mapped frames locked or read through, its entry's frames
    // checked once; false when they fail.
    bool keepResident(const std::shared_ptr<Generation>& gen, int entry, int channel, bool* locked);
    SampleStore* mappedStore(const std::shared_ptr<Generation>& gen, int entry, int channel);
    std::shared_ptr<samplecache::MappedView> mappedView(const std::shared_ptr<Generation>& gen, int entry, int channel);
    void writeFile();
    void logResidency();
    // Seals the open file when every entry of it was found good here.
    void sealIfAllGood();

    struct Decoded
    {
        samplecache::Entry entry;
        std::array<SampleStore*, 2> stores{};   // held (float entries)
        std::array<std::shared_ptr<samplecache::OwnedFrames>, 2> owned;   // 16-bit entries
    };

    const std::string kit_;    // the location's canonical path: what the file must name
    const std::string path_;
    std::shared_ptr<Generation> current_;
    bool opened_ = false;      // current_ is what the folder holds (none counts)
    std::unordered_map<std::string, Decoded> decoded_;   // by entry key, not yet in a file
    int passes_ = 0;
    Counts counts_;
    uint64_t loggedMapped_ = 0;
    bool writeFailureLogged_ = false;
    bool sealTried_ = false;   // for the open file
    // Under the writer's lock: queued or being written, and asked for again
    // while being written.
    bool writeQueued_ = false;
    bool writeAgain_ = false;
};
