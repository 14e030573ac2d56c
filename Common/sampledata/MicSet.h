// The microphone set of a library (or of a cross-library slot): its
// microphones, rates and sample clock, counts and limits, storage settings and
// memory limit, library products and sound containers, and the loading of
// samples and their statistics. A set below a master reads most settings
// through the root of its master chain.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sampledata/MaxMics.h"
#include "sampledata/MicChannel.h"
#include "sampledata/MicMappingBase.h"
#include "sampledata/SampleClock.h"
#include "sampledata/SampleFile.h"

class BlockPool;
class Farray;
class GFileSystem;
class ReaderContext;
class SampleCache;
class SampleEnvelope;
struct FileIdentity;
class SoundArchive;
class SoundStatsLayers;
class TextStream;

// Creates fresh microphone channels for a set (the mixer installs its own).
class MicFactory
{
public:
    virtual ~MicFactory() = default;
    virtual std::unique_ptr<MicChannel> createMic(int index, int kind, const std::string& name) = 0;
};

// What readStatistics answers about one sample (the caller owns it).
struct SampleStatistics
{
    SampleStatistics() = default;
    ~SampleStatistics();
    SampleStatistics(const SampleStatistics&) = delete;
    SampleStatistics& operator=(const SampleStatistics&) = delete;

    SampleEnvelope* envelope = nullptr;   // levels per analysis window (owned reference)
    int32_t loopStart = 0;
    int32_t loopEnd = -1;
    uint32_t frames = 0;
    uint64_t memoryBytes = 0;
};

class MicSet : public MicMappingBase
{
public:
    static constexpr int kMaxMics = ::kMaxMics;

    struct ProductInfo
    {
        const char* name = nullptr;     // owned by the product
        const char* folder = nullptr;
        std::array<uint8_t, 8> description{};
        uint8_t firstTwoSet = 0;        // 1 when the first two description bytes are both non-zero
        uint8_t extra = 0;
    };

    explicit MicSet(MicSet* parent = nullptr);
    ~MicSet() override;
    MicSet(const MicSet&) = delete;
    MicSet& operator=(const MicSet&) = delete;

    // Empties microphones, containers and products before a new
    // microphone configuration is read.
    void reset();

    MicSet* parent() const { return parent_; }
    // The root of the master chain (this set when it has no master).
    MicSet* root();
    const MicSet* root() const;
    // The set this one was made from (products live at the end of that chain).
    void setSource(MicSet* source) { source_ = source; }
    const MicSet* sourceEnd() const;

    // Microphones, in index order.
    void setMicFactory(MicFactory* factory) { factory_ = factory; }
    // Creates a microphone with the factory (a MicDefinition without one) at
    // the next index; null beyond 64 microphones.
    MicChannel* createMic(const std::string& name, int kind = MicChannel::kNormal);
    void adoptMic(std::unique_ptr<MicChannel> mic);
    // Gives each microphone its index, its load flags and the leak option, and
    // links each even stereo-out microphone with the next as its right partner.
    void numberMics();
    int createdMicCount() const { return int(mics_.size()); }
    // Moves on (never to 0) whenever a microphone joins or leaves the set: a
    // list of the set's channels made at one stamp holds while it stands.
    uint32_t micStamp() const { return micStamp_.load(std::memory_order_acquire); }
    MicChannel* mic(int index) const
    {
        return index >= 0 && size_t(index) < mics_.size() ? mics_[size_t(index)].get() : nullptr;
    }
    void setExplicitMicCount(int count, bool useIt) { explicitCount_ = count, explicitFlag_ = useIt; }
    int getMicCount() const;
    int getDeclaredMicCount() const;
    MicChannel* findMic(std::string_view name) const;
    MicChannel* findMicByDisplayName(std::string_view text) const;
    MicChannel* findMicByMixName(std::string_view text) const;
    // The "mixer" block of a library's pad configuration (the reader stands
    // at its brace): one block per microphone, by name, read over that
    // channel's settings; a name the set does not know is reported and its
    // block skipped. Other lines are reported.
    void readMixer(ReaderContext& ctx);

    // Extra microphones: a copy of another set's microphone under a name at
    // the end (its index, or -1 beyond 64); removing the last extra (the pair
    // when it is a stereo pair's right half; 0 when index is not the last);
    // the preview pair "Preview"/"PreviewR".
    int addExtraMic(const MicChannel& from, const std::string& name);
    int removeExtraMic(int index);
    bool addPreviewPair();
    int ownMicCount() const { return ownCount_; }
    // Marks the microphones created so far as the library's own.
    void markOwnMics() { ownCount_ = int(mics_.size()); }

    // Writes each microphone of kind 0 in the mask (all without one): its
    // name, " {", its block, "}".
    void writeMicBlocks(TextStream& stream, const std::vector<bool>* mask) const;

    // Rates and the sample clock: the root's clock is read and advanced, a
    // set's own is set. Those that need no more of the set than these keep
    // the clock itself.
    SampleClock& clock() { return root()->clock_; }
    const SampleClock& clock() const { return root()->clock_; }
    float getSampleRate() const { return clock().sampleRate(); }
    void setSampleRate(int rate) { clock_.setSampleRate(rate); }
    float libraryRate() const { return clock().libraryRate(); }
    void setLibraryRate(float rate) { clock_.setLibraryRate(rate); }
    uint32_t getSampleClock() const { return clock().now(); }
    void advanceSampleClock(uint32_t frames) { clock().advance(frames); }

    // Per-microphone start offsets (samples).
    int micOffset(int index) const;
    void setMicOffset(int index, int samples);
    // Seconds below 0 or above the maximum become 0; microphones with the
    // ambient-offset flag get rate × seconds + 0.5 samples.
    void setAmbientOffset(double seconds);
    void setAmbientMax(double seconds) { ambientMax_ = seconds; }

    // Layer limits soft/middle/hard (negative none), fixed layer count (0
    // none), release margin (seconds).
    int layerLimit(int k) const { return k >= 0 && k < 3 ? root()->layerLimits_[size_t(k)] : -1; }
    void setLayerLimits(int soft, int middle, int hard) { layerLimits_ = {soft, middle, hard}; }
    int fixedLayerCount() const { return root()->fixedLayers_; }
    void setFixedLayerCount(int n) { fixedLayers_ = n; }
    float releaseMargin() const { return root()->releaseMargin_; }
    void setReleaseMargin(float seconds) { releaseMargin_ = seconds; }

    // The voice pool (the instrument's block pools of voice parts and of
    // voices) that voices of this set are taken from, through the root.
    void setVoicePools(BlockPool* parts, BlockPool* voices) { partPool_ = parts, voicePool_ = voices; }
    BlockPool* voicePartPool() const { return root()->partPool_; }
    BlockPool* voicePool() const { return root()->voicePool_; }

    // Storage and memory (through the root).
    void setPacking(int packing) { packing_ = packing; }
    int packing() const { return root()->packing_; }
    // Whether the sample cache holds this kit's decoded frames (a kit kept
    // as floats whose cache file passes its checks): loading it then maps
    // them, a matter of a tenth of a second.
    bool framesCached();
    void set16Bit(bool on) { sixteenBit_ = on; }
    bool sixteenBit() const { return root()->sixteenBit_; }
    // -1 with packing 0; else 1 with 16-bit storage, 0 otherwise.
    int packedSizeSlot() const;
    SampleStorage storage() const { return SampleStorage{packing(), sixteenBit()}; }
    // Limit in MB (0 none); over when the sample memory in MB exceeds it.
    void setMemoryLimitMB(uint32_t mb) { memoryLimitMB_ = mb; }
    uint32_t memoryLimitMB() const { return root()->memoryLimitMB_; }
    bool overMemoryLimit() const;
    void setReverseStereo(bool on) { reverseStereo_ = on; }

    // Load flags (copied into every microphone), clean-up mark, load mark.
    void setLoadFlags(uint8_t flags);
    uint8_t loadFlags() const { return loadFlags_; }
    void setNoBleedZeroesLeak(bool on) { noBleedZeroesLeak_ = on; }
    void setNeedsClean(bool on);
    bool needsClean() const { return needsClean_.load(std::memory_order_acquire); }
    void setLoadMarkFlag(bool on) { loadMarkFlag_ = on; }
    // From the master set: true when any microphone carries the load mark,
    // else the set's own flag.
    bool markCheck() const;

    // Library location ("&container" or a folder) that product folders and
    // sound containers are relative to.
    void setLocation(std::string_view location) { location_ = location; }
    const std::string& location() const { return location_; }

    // Products (sound folders) of the library.
    void addProduct(std::string name, std::string folder, const std::array<uint8_t, 9>& description);
    int getProductCount() const;
    void getProductInfo(int n, ProductInfo& out) const;
    // 1 + the index of the first product that holds samples of the pattern
    // in any of its microphone folders, 0 none.
    int productFor(std::string_view pattern);
    // The (layer letter, take) of every sample file of the pattern in a
    // product's folder of one microphone (1-based product), sorted: file
    // names are the pattern, a letter 'A'-'Z', a take 1-99 ("A1" or "A01")
    // and ".wav" or ".bwpw".
    std::vector<std::pair<int, int>> listTakes(int product, std::string_view pattern, int micIndex);
    // Reports, one error-log line each, what keeps samples of the library out
    // of reach: a product folder that is missing or is not a folder, and a
    // sample name in a microphone's folder that is no regular file (a folder,
    // a link that leads nowhere or round in a loop, a pipe). Such samples
    // stay silent. Answers the number of lines.
    int reportUnreachableSamples();
    // Any thread: asks for that report; the loader thread makes it in its
    // next pass (reportIfRequested), so that a slow disk never holds up the
    // thread that builds the kit.
    void requestSampleReport() { sampleReportPending_.store(true, std::memory_order_release); }
    bool sampleReportRequested() const { return sampleReportPending_.load(std::memory_order_acquire); }
    int reportIfRequested()
    {
        return sampleReportPending_.exchange(false, std::memory_order_acq_rel) ? reportUnreachableSamples() : 0;
    }

    // Sound containers ("bwbw" archives) of the library, opened from this
    // set's location and kept by the root of the master chain, whose
    // containers every lookup and load asks.
    bool addSoundContainer(std::string_view pathInside);
    SoundStatsLayers* findInSoundBunches(std::string_view pattern);
    // Lets go of the files that loading kept open (after every load pass);
    // the pass's new samples go to the kit's sample cache.
    void closeSoundContainers();

    // A new sample (count 1) of (pattern, layer letter, take) on a
    // microphone, with its statistics; with `partner` also the right half of a
    // stereo pair. Null when there is none.
    Farray* loadSample(std::string_view pattern, int letter, int take, int micIndex, Farray** partner);
    // The statistics of one sample without keeping it: from a sound
    // container's records when it knows the sample, else by loading it.
    // Without `levels` the envelope may be left out (null): a sample kept as
    // floats is then described from its file's header, not decoded.
    std::unique_ptr<SampleStatistics> readStatistics(std::string_view pattern, int letter, int take, int micIndex,
                                                     int analysisWindow = 512, bool levels = true);

protected:
    int mappingMicCount() const override { return createdMicCount(); }
    const MicChannel* mappingMic(int index) const override { return mic(index); }

private:
    struct Product
    {
        std::string name;
        std::string folder;
        std::array<uint8_t, 9> description{};
    };
    GFileSystem* fileSystem();
    // Whether a folder of the file system holds a sample file of the pattern.
    static bool folderHolds(GFileSystem& fs, const std::string& folder, std::string_view pattern);
    Farray* loadFromProduct(const Product& product, std::string_view pattern, int letter, int take,
                            const MicChannel& mic, Farray** second);
    // The bytes of the product's file of (pattern, letter, take) on a mic and
    // its path inside the library; false when there is none.
    bool readProductFile(const Product& product, std::string_view pattern, int letter, int take,
                         const MicChannel& mic, std::vector<uint8_t>& bytes, std::string& path);
    // The same file's path and identity, without reading it.
    bool locateProductFile(const Product& product, std::string_view pattern, int letter, int take,
                           const MicChannel& mic, std::string& path, FileIdentity& identity);
    // The sample cache of the library's location while samples are kept as
    // floats (null otherwise, or without a cache folder); its use in a load
    // pass ends with closeSoundContainers.
    SampleCache* sampleCache();

    MicSet* parent_;
    MicSet* source_ = nullptr;
    MicFactory* factory_ = nullptr;
    std::vector<std::unique_ptr<MicChannel>> mics_;
    void micsChanged();
    std::atomic<uint32_t> micStamp_{1};
    std::vector<int> offsets_;
    int ownCount_ = 0;
    int explicitCount_ = 0;
    bool explicitFlag_ = false;
    SampleClock clock_;
    double ambientMax_ = 1.0;
    std::array<int, 3> layerLimits_{-1, -1, -1};
    int fixedLayers_ = 0;
    float releaseMargin_ = 0.0f;
    int packing_ = 0;
    bool sixteenBit_ = false;
    uint32_t memoryLimitMB_ = 0;
    std::atomic<bool> sampleReportPending_{false};
    bool reverseStereo_ = false;
    uint8_t loadFlags_ = 0;
    bool noBleedZeroesLeak_ = false;
    std::atomic<bool> needsClean_{false};
    bool loadMarkFlag_ = false;
    std::string location_;
    std::vector<Product> products_;
    std::vector<std::unique_ptr<SoundArchive>> containers_;
    GFileSystem* fs_ = nullptr;
    // productFor's answers while fs_ stands (one load pass): each pattern's
    // folders are listed once, not once for every sample.
    std::vector<std::pair<std::string, int>> productOfPattern_;
    std::shared_ptr<SampleCache> sampleCache_;
    std::string sampleCacheLocation_;   // the location sampleCache_ belongs to
    bool cachePass_ = false;            // sampleCache_ was used in this load pass
    BlockPool* partPool_ = nullptr;
    BlockPool* voicePool_ = nullptr;
};
