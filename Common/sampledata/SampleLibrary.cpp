/*
 * Turns a drum's name pattern, a layer letter, a take number and a microphone index into a loaded
 * sample or its statistics. productFor() first settles which product folder holds the pattern; the
 * file is then read through the sound library's file system, by way of the kit's sample cache when
 * samples are kept as floats. Patterns that no product holds are looked up in the sound archives
 * instead. The product list is read from the source end of the chain of sets and the archives from
 * its root, while the file system, the cache pass and the remembered products belong to each
 * library object. closeSoundContainers() ends that state, and the next lookup builds it up again.
 */
#include "sampledata/SampleLibrary.h"

#include <algorithm>
#include <cerrno>
#include <strings.h>
#include <sys/stat.h>

#include "foundation/DirIterator.h"
#include "sampledata/Farray.h"
#include "sampledata/FarrayRef.h"
#include "foundation/FileInfo.h"
#include "sampledata/FileIdentity.h"
#include "sampledata/GFSNode.h"
#include "sampledata/GFSRefCounted.h"
#include "sampledata/GFileSystem.h"
#include "sampledata/MicChannel.h"
#include "sampledata/MicSet.h"
#include "sampledata/PackedArray.h"
#include "foundation/Log.h"
#include "sampledata/SampleCache.h"
#include "sampledata/SampleEnvelope.h"
#include "sampledata/SampleFile.h"
#include "sampledata/SampleMemory.h"
#include "sampledata/SoundArchive.h"
#include "foundation/StringUtil.h"
#include "sampledata/SoundStats.h"

namespace {

// "<pattern><A-Z><1-99>.<wav|bwpw>": the letter and take of a sample file
// name, or false.
bool parseSampleName(std::string_view name, std::string_view pattern, int& letter, int& take)
{
    // The name must be longer than the pattern, so rest has at least one character to look at. The
    // pattern matches in either case, but the letter after it must be a capital.
    if (name.size() <= pattern.size() || strncasecmp(name.data(), pattern.data(), pattern.size()) != 0)
        return false;
    std::string_view rest = name.substr(pattern.size());
    if (rest[0] < 'A' || rest[0] > 'Z')
        return false;
    letter = rest[0];
    rest.remove_prefix(1);
    int value = 0;
    size_t digits = 0;
    // Up to three digits are read, enough to tell that "A100" is too long without value ever
    // growing large. "A7" and "A07" both give 7; "A0" and "A00" are refused.
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && digits < 3)
        value = value * 10 + (rest[digits++] - '0');
    if (digits == 0 || digits > 2 || value < 1 || value > 99)
        return false;
    rest.remove_prefix(digits);
    // All that is left must be the extension, so "A1b.wav" is no sample name.
    if (strcasecmp(std::string(rest).c_str(), ".wav") != 0 && strcasecmp(std::string(rest).c_str(), ".bwpw") != 0)
        return false;
    // letter may already be overwritten when a later check fails, so callers use the two values
    // only after true.
    take = value;
    return true;
}

}  // namespace

SampleStatistics::~SampleStatistics()
{
    // The statistics own one reference to their envelope, and have none when only a file's header
    // was read.
    if (envelope != nullptr)
        envelope->release();
}

SampleLibrary::SampleLibrary(MicSet& set) : set_(set) {}

SampleLibrary::~SampleLibrary()
{
    // Ends a cache pass that is still open before the wait below, while sampleCache_ still points
    // to the cache.
    closeSoundContainers();
    // The kit's cache file, when one is being written, is finished first.
    if (sampleCache_)
        sampleCache_->waitForWrites();
}

// The archives are closed before they are dropped. The closing also forgets the remembered product
// numbers, which would otherwise point into a list that is now empty.
void SampleLibrary::reset()
{
    closeSoundContainers();
    containers_.clear();
    products_.clear();
}

const std::vector<SampleLibrary::Product>& SampleLibrary::products() const
{
    return set_.sourceEnd()->library().products_;
}

std::vector<std::unique_ptr<SoundArchive>>& SampleLibrary::containers()
{
    // Adding and searching use the root's list, but closeSoundContainers() closes only the
    // archives in its own containers_, so a set further down the chain leaves the root's archives
    // open.
    return set_.root()->library().containers_;
}

void SampleLibrary::addProduct(std::string name, std::string folder, const std::array<uint8_t, 9>& description)
{
    // Goes into this library's own list, while lookups read the source end's. Products belong here
    // before the first lookup of a pattern: productFor() remembers its answer, even "none", until
    // closeSoundContainers().
    products_.push_back(Product{std::move(name), std::move(folder), description});
}

int SampleLibrary::getProductCount() const { return int(products().size()); }

void SampleLibrary::getProductInfo(int n, ProductInfo& out) const
{
    const std::vector<Product>& all = products();
    // A number out of range leaves out untouched, so the caller checks it against
    // getProductCount() or fills in defaults first.
    if (n < 0 || size_t(n) >= all.size())
        return;
    const Product& p = all[size_t(n)];
    // The two pointers lead into the product's own strings: they hold only until the product list
    // is changed or cleared.
    out.name = p.name.c_str();
    out.folder = p.folder.c_str();
    std::copy(p.description.begin(), p.description.begin() + 8, out.description.begin());
    // Eight of the nine description bytes are copied and the ninth becomes extra. The flag needs
    // both leading bytes: 3, 0 gives 0 and 3, 1 gives 1.
    out.firstTwoSet = p.description[0] != 0 && p.description[1] != 0 ? 1 : 0;
    out.extra = p.description[8];
}

GFileSystem* SampleLibrary::fileSystem()
{
    // Opened at the first use and kept. A library that opened but is not valid is kept too, so
    // callers get null without a new attempt until closeSoundContainers() drops it.
    if (fs_ == nullptr && !location_.empty())
        fs_ = openSoundLibrary(location_);
    return fs_ != nullptr && fs_->valid() ? fs_ : nullptr;
}

bool SampleLibrary::folderHolds(GFileSystem& fs, const std::string& folder, std::string_view pattern)
{
    GFSNode* node = fs.findNode(folder);
    if (node == nullptr)
        return false;
    // The listing also brings names of longer patterns: for "Snare" it holds "SnareRimA1.wav",
    // which parseSampleName() refuses because no digit follows the "R". The listing is walked
    // through fs, so the folder's node can be released before the walk.
    fs.list(node, std::string(pattern) + "*");
    node->release();
    int letter, take;
    for (const GFSNode* n = fs.next(); n != nullptr; n = fs.next())
        if (n->isFile() && parseSampleName(n->name(), pattern, letter, take))
            return true;
    return false;
}

// The answer counts from 1, so that 0 can mean that no product holds the pattern; callers subtract
// 1 to index products().
int SampleLibrary::productFor(std::string_view pattern)
{
    GFileSystem* fs = fileSystem();
    // This 0 is not remembered, so the pattern is searched once the library can be opened.
    if (fs == nullptr)
        return 0;
    // Answers of 0 are found here too, which spares archive-only patterns a new search through all
    // folders at each load.
    for (const auto& [known, product] : productOfPattern_)
        if (known == pattern)
            return product;
    // A library keeps each drum's samples only under the microphones that
    // recorded it (its close microphones and those it bleeds into): every
    // microphone folder of a product is asked, in microphone order.
    auto search = [&]() {
        std::vector<std::string> asked;
        for (size_t p = 0; p < products().size(); ++p) {
            // Microphones may share a folder name, and each folder is listed once per product. The
            // same name under the next product is another folder, so the list starts afresh.
            asked.clear();
            for (int i = 0; i < set_.createdMicCount(); ++i) {
                const MicChannel* m = set_.mic(i);
                if (m->micKind() != MicChannel::kNormal)
                    continue;
                const std::string name = m->sampleFileName();
                if (std::find(asked.begin(), asked.end(), name) != asked.end())
                    continue;
                asked.push_back(name);
                // The first product in list order with one fitting file takes the whole pattern;
                // products are never mixed for a drum.
                if (folderHolds(*fs, products()[p].folder + "/" + name, pattern))
                    return int(p) + 1;
            }
        }
        return 0;
    };
    const int product = search();
    productOfPattern_.emplace_back(std::string(pattern), product);
    return product;
}

std::vector<std::pair<int, int>> SampleLibrary::listTakes(int product, std::string_view pattern, int micIndex)
{
    std::vector<std::pair<int, int>> takes;
    GFileSystem* fs = fileSystem();
    const MicChannel* m = set_.mic(micIndex);
    // product is a number as productFor() gives it, so 0 and numbers past the end of the list
    // yield no takes.
    if (fs == nullptr || m == nullptr || product < 1 || size_t(product) > products().size())
        return takes;
    GFSNode* folder = fs->findNode(products()[size_t(product - 1)].folder + "/" + m->sampleFileName());
    if (folder == nullptr)
        return takes;
    fs->list(folder, std::string(pattern) + "*");
    folder->release();
    int letter, take;
    for (const GFSNode* n = fs->next(); n != nullptr; n = fs->next())
        if (n->isFile() && parseSampleName(n->name(), pattern, letter, take))
            takes.emplace_back(letter, take);
    // "A1.wav", "A01.wav" and "A1.bwpw" are all the pair ('A', 1). unique() only drops equal
    // neighbours, so the sort has to come first; it also orders the takes by letter, then number.
    std::sort(takes.begin(), takes.end());
    takes.erase(std::unique(takes.begin(), takes.end()), takes.end());
    return takes;
}

// Returns how many problems were logged. A library that cannot be opened counts as one, as does
// each product without a usable folder; on disk, each sample name that leads to no regular file is
// added.
int SampleLibrary::reportUnreachableSamples()
{
    if (products().empty())
        return 0;
    GFileSystem* fs = fileSystem();
    if (fs == nullptr) {
        logError("Sound library at '%s' cannot be opened; its samples stay silent\n", location_.c_str());
        return 1;
    }
    // Only a library on disk can hold names that are not files.
    const FileInfo where(location_);
    const bool onDisk = where.exists() && where.isFolder();
    int reported = 0;
    std::vector<std::string> scanned;
    for (const Product& product : products()) {
        GFSNode* node = fs->openNode(product.folder);
        const bool missing = node == nullptr;
        // Both answers are taken before the node is released, as the message below still needs
        // them.
        const bool folder = node != nullptr && node->isFolder();
        GFSRef::release(node);
        if (missing || !folder) {
            logError("Sound library at '%s': its product folder '%s' %s; its samples stay silent\n", location_.c_str(),
                     product.folder.c_str(), missing ? "does not exist" : "is not a folder");
            ++reported;
            continue;
        }
        if (!onDisk)
            continue;
        for (int i = 0; i < set_.createdMicCount(); ++i) {
            const MicChannel* m = set_.mic(i);
            if (m->micKind() != MicChannel::kNormal)
                continue;
            GFSNode* micFolder = fs->findNode(product.folder + "/" + m->sampleFileName());
            // The path is copied out before the release. It stays empty when the microphone has no
            // folder in this product, which is normal and not reported.
            const std::string inside = micFolder != nullptr && micFolder->isFolder() ? micFolder->path() : "";
            GFSRef::release(micFolder);
            if (inside.empty() || std::find(scanned.begin(), scanned.end(), inside) != scanned.end())
                continue;
            // Microphones that share a folder would otherwise have its files logged and counted
            // once for each of them.
            scanned.push_back(inside);
            const std::string disk = location_ + "/" + inside;
            DirIterator it(disk, "");
            for (const char* name = it.next(); name != nullptr; name = it.next()) {
                const std::string_view text(name);
                const bool sampleName = (text.size() > 4 && equalsIgnoreCase(text.substr(text.size() - 4), ".wav"))
                                        || (text.size() > 5 && equalsIgnoreCase(text.substr(text.size() - 5), ".bwpw"));
                // Plain files pass here without a stat() call. What remains may still be fine:
                // stat() follows links, so a link to a regular file is passed over below.
                if (!sampleName || it.isRegularFile())
                    continue;
                const std::string path = disk + "/" + name;
                struct stat info {};
                const bool reached = ::stat(path.c_str(), &info) == 0;
                if (reached && S_ISREG(info.st_mode))
                    continue;
                // errno still belongs to the stat() call above, and is read before the logging
                // could change it.
                const char* what = !reached ? (errno == ELOOP ? "a link that leads round in a loop"
                                                              : "a link that leads nowhere")
                                   : S_ISDIR(info.st_mode) ? "a folder"
                                                           : "not a regular file";
                logError("Sample '%s' is %s; it stays silent\n", path.c_str(), what);
                ++reported;
            }
        }
    }
    return reported;
}

bool SampleLibrary::addSoundContainer(std::string_view pathInside)
{
    auto archive = std::make_unique<SoundArchive>();
    // The archive joins the list only once it is open; after a failure it is destroyed here and
    // the list is unchanged.
    if (!archive->open(location_, pathInside, set_.getDeclaredMicCount()))
        return false;
    // Lookups go through the root of the master chain, so the archive joins its list.
    containers().push_back(std::move(archive));
    return true;
}

SoundStatsLayers* SampleLibrary::findInSoundBunches(std::string_view pattern)
{
    // Archives are asked in the order they were added, so the earliest one that knows the pattern
    // wins.
    for (auto& c : containers())
        if (SoundStatsLayers* layers = c->find(pattern))
            return layers;
    return nullptr;
}

void SampleLibrary::closeSoundContainers()
{
    // cachePass_ is only ever set while sampleCache_ holds a cache, so the pointer needs no check
    // here. The flag makes sure that each beginPass() gets one endPass(), even when this is called
    // repeatedly.
    if (cachePass_) {
        cachePass_ = false;
        sampleCache_->endPass();
    }
    for (auto& c : containers_)
        c->close();
    // The remembered products were found through the file system deleted below. The next lookup
    // opens it again through fileSystem() and searches anew.
    productOfPattern_.clear();
    if (fs_ != nullptr) {
        delete fs_;
        fs_ = nullptr;
    }
}

namespace {

// The names a product's take may have, in the order they are tried: takes
// are written "A1" or "A01", packed waves preferred over WAV. Stops at the
// first name that found answers true for, and leaves that name in path.
template <typename Found>
bool findProductFileName(const std::string& folder, std::string_view pattern, int letter, int take, std::string& path,
                         Found found)
{
    // Take 7 of layer A is tried as A7.bwpw, A07.bwpw, A7.wav and A07.wav; take 12 only as
    // A12.bwpw and A12.wav.
    std::vector<std::string> numbers{std::to_string(take)};
    if (take < 10)
        numbers.push_back("0" + std::to_string(take));
    for (const char* ext : {".bwpw", ".wav"}) {
        for (const std::string& n : numbers) {
            // folder must end with a slash, as it is joined as it stands. When no name is found,
            // path is left with the last one tried.
            path = folder + std::string(pattern) + char(letter) + n + ext;
            if (found(path))
                return true;
        }
    }
    return false;
}

}  // namespace

// Trying a name and reading it are one step: the first name whose read succeeds supplies the
// bytes.
bool SampleLibrary::readProductFile(const Product& product, std::string_view pattern, int letter, int take,
                             const MicChannel& mic, std::vector<uint8_t>& bytes, std::string& path)
{
    GFileSystem* fs = fileSystem();
    if (fs == nullptr)
        return false;
    return findProductFileName(product.folder + "/" + mic.sampleFileName() + "/", pattern, letter, take, path,
                               [&](const std::string& name) { return fs->readFile(name, bytes); });
}

// Walks the same names as readProductFile() but only identifies the file, so the cache can be
// asked before any sample data is read.
bool SampleLibrary::locateProductFile(const Product& product, std::string_view pattern, int letter, int take,
                               const MicChannel& mic, std::string& path, FileIdentity& identity)
{
    GFileSystem* fs = fileSystem();
    if (fs == nullptr)
        return false;
    return findProductFileName(product.folder + "/" + mic.sampleFileName() + "/", pattern, letter, take, path,
                               [&](const std::string& name) { return fs->identify(name, identity); });
}

SampleCache* SampleLibrary::sampleCache()
{
    // The cache serves float samples only; with any packing, callers read and convert the file
    // themselves.
    if (set_.packing() != 0 || location_.empty())
        return nullptr;
    // After a change of location, the pass on the old kit's cache is ended before the pointer to
    // it is replaced.
    if (sampleCacheLocation_ != location_ || !sampleCache_) {
        if (cachePass_ && sampleCache_)
            sampleCache_->endPass();
        cachePass_ = false;
        sampleCache_ = SampleCache::forKit(location_);
        sampleCacheLocation_ = location_;
    }
    // The first request opens a pass, and later ones join it until closeSoundContainers() or a
    // change of location ends it.
    if (sampleCache_ && !cachePass_) {
        cachePass_ = true;
        sampleCache_->beginPass();
    }
    return sampleCache_.get();
}

// Only asks: unlike sampleCache() it opens no pass and does not keep the cache it looked up, so it
// can be called without starting a load. The local shared pointer keeps the cache alive for the
// question.
bool SampleLibrary::framesCached()
{
    if (set_.packing() != 0 || location_.empty())
        return false;
    const std::shared_ptr<SampleCache> cache =
        sampleCache_ && sampleCacheLocation_ == location_ ? sampleCache_ : SampleCache::forKit(location_);
    return cache && cache->holdsFrames();
}

Farray* SampleLibrary::loadFromProduct(const Product& product, std::string_view pattern, int letter, int take,
                                const MicChannel& mic, Farray** second)
{
    std::vector<uint8_t> bytes;
    std::string path;
    // Float samples come from the kit's cache when it holds the file as it is
    // now; a file decoded here joins it.
    FileIdentity identity;
    if (SampleCache* cache = sampleCache();
        cache != nullptr && locateProductFile(product, pattern, letter, take, mic, path, identity)) {
        if (Farray* cached = cache->find(path, identity, second))
            return cached;
        GFileSystem* fs = fileSystem();
        // Reads the very name that was identified, so that the frames are stored under the
        // identity they belong to. Should the read fail, the code after this block tries the names
        // again.
        if (fs != nullptr && fs->readFile(path, bytes)) {
            // A 16-bit file's integers are kept as the cache file keeps them.
            SixteenBitSample ints;
            // A failed file ends here, since it is already logged and loadSampleData() would log
            // it again. Other formats go on to the float decoder below.
            switch (readSixteenBitSample(bytes, path, second != nullptr, ints)) {
            case SixteenBitRead::kRead: return cache->adoptSixteenBit(path, identity, std::move(ints), second);
            case SixteenBitRead::kFailed: return nullptr;
            case SixteenBitRead::kOther: break;
            }
            // The second channel is decoded even when the caller wants only the first, so the
            // cache receives the file whole. The flag leaves right null for a mono file instead of
            // a copy of the first channel.
            Farray* right = nullptr;
            Farray* left = loadSampleData(bytes, path, &right, kLoadSecondOnlyFromStereo, 0, set_.storage());
            return cache->adopt(path, identity, left, right, second);
        }
    }
    // Reached for packed storage, without a cache, or when no file could be identified or read
    // above.
    if (!readProductFile(product, pattern, letter, take, mic, bytes, path))
        return nullptr;
    return loadSampleData(bytes, path, second, kLoadSecondOnlyFromStereo, 0, set_.storage());
}

// The caller gets a reference of its own to the result and to the partner, and releases both. The
// partner is null when there is no second channel.
Farray* SampleLibrary::loadSample(std::string_view pattern, int letter, int take, int micIndex, Farray** partner)
{
    if (partner != nullptr)
        *partner = nullptr;
    const MicChannel* m = set_.mic(micIndex);
    if (m == nullptr)
        return nullptr;
    Farray* left = nullptr;
    Farray* right = nullptr;
    const int product = productFor(pattern);
    // A pattern that a product holds is never looked up in the archives, even when this one take
    // is missing from the product.
    if (product > 0) {
        left = loadFromProduct(products()[size_t(product - 1)], pattern, letter, take, *m,
                               partner != nullptr ? &right : nullptr);
        // With a mono file, the next microphone in order supplies the partner: microphone 4 is
        // paired with 5. Only the first channel of that file is taken, and the partner stays null
        // if it has none.
        if (left != nullptr && partner != nullptr && right == nullptr) {
            if (const MicChannel* next = set_.mic(micIndex + 1))
                right = loadFromProduct(products()[size_t(product - 1)], pattern, letter, take, *next, nullptr);
        }
    } else {
        for (auto& c : containers()) {
            if (!c->hasSample(pattern, letter, take, micIndex))
                continue;
            left = c->loadSample(pattern, letter, take, micIndex, set_.storage(), partner != nullptr ? &right : nullptr);
            // The first archive that lists the sample decides, even if loading it then fails.
            break;
        }
    }
    if (left == nullptr) {
        // A partner without a first channel is given back here; the caller is told nothing of it
        // and could not release it.
        if (right != nullptr)
            right->release();
        return nullptr;
    }
    // Swapped only when both exist: a single channel stays the result, as null there would mean
    // failure.
    if (set_.reverseStereo() && right != nullptr)
        std::swap(left, right);
    if (partner != nullptr)
        *partner = right;
    return left;
}

// Three sources are asked from cheap to costly: the archives' tables, then the file's header or
// the cache, and last a full load. The middle one gives no envelope, so it is used only when
// levels is false.
std::unique_ptr<SampleStatistics> SampleLibrary::readStatistics(std::string_view pattern, int letter, int take,
                                                                int micIndex, int analysisWindow, bool levels)
{
    for (auto& c : containers()) {
        SoundStatsLayers* layers = c->find(pattern);
        SoundStatsLayers::Layer* layer = layers != nullptr ? layers->findLayer(letter) : nullptr;
        if (layer == nullptr)
            continue;
        for (const SoundStatsHit& hit : layer->hits) {
            // A negative index must be refused before the conversion to size_t, which would make
            // it a huge number.
            if (hit.take != int16_t(take) || micIndex < 0 || size_t(micIndex) >= hit.mics.size())
                continue;
            auto stats = std::make_unique<SampleStatistics>();
            stats->frames = hit.frames(micIndex);
            const int slot = set_.packedSizeSlot();
            // Packed sizes start at element 1 of the microphone's entry, so slot 2 reads element
            // 3. A negative slot means floats: 1000 frames take 4000 bytes.
            stats->memoryBytes = slot >= 0 ? hit.mics[size_t(micIndex)][1 + size_t(slot)] : uint64_t(stats->frames) * 4;
            stats->loopStart = hit.loopStart;
            stats->loopEnd = hit.loopEnd;
            stats->envelope = SampleEnvelope::fromStatistics(hit.peak, hit.energy(micIndex), stats->frames, analysisWindow);
            return stats;
        }
    }
    // Kept as floats, a sample takes four bytes a frame: without its levels
    // the header says all the rest.
    const int product = levels || set_.packing() != 0 ? 0 : productFor(pattern);
    // m is null when the product was ruled out or the microphone does not exist; both fall through
    // to the full load.
    if (const MicChannel* m = product > 0 ? set_.mic(micIndex) : nullptr) {
        std::vector<uint8_t> bytes;
        std::string path;
        SampleFacts facts;
        const Product& source = products()[size_t(product - 1)];
        FileIdentity identity;
        SampleCache* cache = sampleCache();
        // The chain stops at its first failure: the cache is asked only about a file that was
        // located, and a miss leads to the header below.
        const bool known = cache != nullptr && locateProductFile(source, pattern, letter, take, *m, path, identity)
                           && cache->facts(path, identity, facts);
        // A file that cannot be read or understood ends the search, as loading it whole would fail
        // in the same way.
        if (!known && (!readProductFile(source, pattern, letter, take, *m, bytes, path)
                       || !readSampleFacts(bytes, path, facts)))
            return nullptr;
        auto stats = std::make_unique<SampleStatistics>();
        stats->frames = facts.frames;
        // The cache keeps a 16-bit file's integers (as loadFromProduct loads them).
        stats->memoryBytes = facts.bits == 16 && cache != nullptr ? PackedArray::view16Size(facts.frames)
                                                                  : uint64_t(facts.frames) * sizeof(float);
        stats->loopStart = facts.loopStart;
        stats->loopEnd = facts.loopEnd;
        return stats;
    }
    // No partner is asked for, so loadSample() swaps no channels and the numbers describe this
    // microphone's own first channel.
    FarrayRef sample(loadSample(pattern, letter, take, micIndex, nullptr));
    if (!sample)
        return nullptr;
    auto stats = std::make_unique<SampleStatistics>();
    stats->frames = sample->frames();
    // Here the size is taken from the loaded sample, so it is right for whichever packing the set
    // uses.
    stats->memoryBytes = sample->memorySize();
    stats->loopStart = sample->loopStart;
    stats->loopEnd = sample->loopEnd;
    stats->envelope = SampleEnvelope::analyse(*sample, analysisWindow);
    return stats;
}
