// The library side of a microphone set: the library's location, its products
// (sound folders) and sound containers, the loading of samples and of their
// statistics, the kit's sample cache and the report of samples out of reach.
// Each set has one; it reads the set's microphones and storage settings.
// Products live with the set at the end of the set's source chain, sound
// containers with the root of its master chain. Loader threads only.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Farray;
class GFileSystem;
class MicChannel;
class MicSet;
class SampleCache;
class SampleEnvelope;
struct FileIdentity;
class SoundArchive;
class SoundStatsLayers;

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

class SampleLibrary
{
public:
    struct ProductInfo
    {
        const char* name = nullptr;     // owned by the product
        const char* folder = nullptr;
        std::array<uint8_t, 8> description{};
        uint8_t firstTwoSet = 0;        // 1 when the first two description bytes are both non-zero
        uint8_t extra = 0;
    };

    explicit SampleLibrary(MicSet& set);
    // Waits for the kit's cache file when one is being written.
    ~SampleLibrary();
    SampleLibrary(const SampleLibrary&) = delete;
    SampleLibrary& operator=(const SampleLibrary&) = delete;

    // Closes and forgets the containers and forgets the products, before a
    // new microphone configuration is read.
    void reset();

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
    // library's location and kept by the root of the master chain, whose
    // containers every lookup and load asks.
    bool addSoundContainer(std::string_view pathInside);
    SoundStatsLayers* findInSoundBunches(std::string_view pattern);
    // Lets go of the files that loading kept open (after every load pass);
    // the pass's new samples go to the kit's sample cache.
    void closeSoundContainers();

    // Whether the sample cache holds this kit's decoded frames (a kit kept
    // as floats whose cache file passes its checks): loading it then maps
    // them, a matter of a tenth of a second.
    bool framesCached();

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

private:
    struct Product
    {
        std::string name;
        std::string folder;
        std::array<uint8_t, 9> description{};
    };
    // The products of the set at the end of the source chain, the containers
    // of the root of the master chain.
    const std::vector<Product>& products() const;
    std::vector<std::unique_ptr<SoundArchive>>& containers();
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

    MicSet& set_;
    std::string location_;
    std::vector<Product> products_;
    std::vector<std::unique_ptr<SoundArchive>> containers_;
    std::atomic<bool> sampleReportPending_{false};
    GFileSystem* fs_ = nullptr;
    // productFor's answers while fs_ stands (one load pass): each pattern's
    // folders are listed once, not once for every sample.
    std::vector<std::pair<std::string, int>> productOfPattern_;
    std::shared_ptr<SampleCache> sampleCache_;
    std::string sampleCacheLocation_;   // the location sampleCache_ belongs to
    bool cachePass_ = false;            // sampleCache_ was used in this load pass
};
