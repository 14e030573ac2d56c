#include "sampledata/MicSet.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <strings.h>
#include <sys/stat.h>

#include "foundation/ConfigFileReader.h"
#include "foundation/DirIterator.h"
#include "sampledata/Farray.h"
#include "sampledata/FarrayRef.h"
#include "foundation/FileInfo.h"
#include "sampledata/FileIdentity.h"
#include "sampledata/GFSNode.h"
#include "sampledata/GFSRefCounted.h"
#include "sampledata/GFileSystem.h"
#include "sampledata/PackedArray.h"
#include "foundation/Log.h"
#include "sampledata/SampleCache.h"
#include "sampledata/SampleEnvelope.h"
#include "sampledata/SampleMemory.h"
#include "sampledata/SoundArchive.h"
#include "foundation/StringUtil.h"
#include "sampledata/SoundStats.h"
#include "foundation/TextStream.h"

namespace {

// "<pattern><A-Z><1-99>.<wav|bwpw>": the letter and take of a sample file
// name, or false.
bool parseSampleName(std::string_view name, std::string_view pattern, int& letter, int& take)
{
    if (name.size() <= pattern.size() || strncasecmp(name.data(), pattern.data(), pattern.size()) != 0)
        return false;
    std::string_view rest = name.substr(pattern.size());
    if (rest[0] < 'A' || rest[0] > 'Z')
        return false;
    letter = rest[0];
    rest.remove_prefix(1);
    int value = 0;
    size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && digits < 3)
        value = value * 10 + (rest[digits++] - '0');
    if (digits == 0 || digits > 2 || value < 1 || value > 99)
        return false;
    rest.remove_prefix(digits);
    if (strcasecmp(std::string(rest).c_str(), ".wav") != 0 && strcasecmp(std::string(rest).c_str(), ".bwpw") != 0)
        return false;
    take = value;
    return true;
}

}  // namespace

SampleStatistics::~SampleStatistics()
{
    if (envelope != nullptr)
        envelope->release();
}

MicSet::MicSet(MicSet* parent) : parent_(parent) {}

MicSet::~MicSet()
{
    reset();
    // The kit's cache file, when one is being written, is finished first.
    if (sampleCache_)
        sampleCache_->waitForWrites();
}

void MicSet::reset()
{
    closeSoundContainers();
    containers_.clear();
    mics_.clear();
    micsChanged();
    offsets_.clear();
    products_.clear();
    ownCount_ = 0;
    explicitCount_ = 0;
    explicitFlag_ = false;
    sourceIndex.clear();
    rightHalf.clear();
    mapsMics = false;
}

void MicSet::micsChanged()
{
    uint32_t next = micStamp_.load(std::memory_order_relaxed) + 1;
    if (next == 0)
        next = 1;
    micStamp_.store(next, std::memory_order_release);
}

MicSet* MicSet::root()
{
    MicSet* set = this;
    while (set->parent_ != nullptr)
        set = set->parent_;
    return set;
}

const MicSet* MicSet::root() const { return const_cast<MicSet*>(this)->root(); }

const MicSet* MicSet::sourceEnd() const
{
    const MicSet* set = this;
    while (set->source_ != nullptr)
        set = set->source_;
    return set;
}

MicChannel* MicSet::createMic(const std::string& name, int kind)
{
    if (int(mics_.size()) >= kMaxMics)
        return nullptr;
    const int index = int(mics_.size());
    std::unique_ptr<MicChannel> mic =
        factory_ != nullptr ? factory_->createMic(index, kind, name) : std::make_unique<MicDefinition>(name, kind);
    if (!mic)
        return nullptr;
    adoptMic(std::move(mic));
    return mics_.back().get();
}

void MicSet::adoptMic(std::unique_ptr<MicChannel> mic)
{
    mic->setMicIndex(int(mics_.size()));
    mic->setLoadFlags(loadFlags_);
    mic->setNoBleedZeroesLeak(noBleedZeroesLeak_);
    mics_.push_back(std::move(mic));
    micsChanged();
    offsets_.resize(mics_.size(), 0);
    rightHalf.resize(mics_.size(), 0);
}

void MicSet::numberMics()
{
    for (size_t i = 0; i < mics_.size(); ++i) {
        MicChannel& m = *mics_[i];
        m.setMicIndex(int(i));
        m.setLoadFlags(loadFlags_);
        m.setNoBleedZeroesLeak(noBleedZeroesLeak_);
        m.setRightPartner(nullptr);
        rightHalf[i] = 0;
    }
    for (size_t i = 0; i + 1 < mics_.size(); i += 2) {
        if (mics_[i]->micFlags() & MicChannel::kStereoOut) {
            mics_[i]->setRightPartner(mics_[i + 1].get());
            rightHalf[i + 1] = 1;
        }
    }
}

int MicSet::getMicCount() const
{
    return explicitFlag_ && explicitCount_ != 0 ? explicitCount_ : (ownCount_ != 0 ? ownCount_ : createdMicCount());
}

int MicSet::getDeclaredMicCount() const
{
    return explicitCount_ != 0 ? explicitCount_ : (ownCount_ != 0 ? ownCount_ : createdMicCount());
}

MicChannel* MicSet::findMic(std::string_view name) const
{
    for (const auto& m : mics_)
        if (m->getName() == name)
            return m.get();
    return nullptr;
}

namespace {

class PadConfigMixerReader : public ConfigFileReader
{
public:
    explicit PadConfigMixerReader(MicSet& set) : set_(set) {}

    int readEntry(ReaderContext& ctx) override
    {
        if (!ctx.opensBlock()) {
            reportError(ctx, " unknown mixer entry '%s'\n", ctx.keyword().c_str());
            return 1;
        }
        MicChannel* channel = set_.findMic(ctx.keyword());
        if (channel == nullptr) {
            reportError(ctx, "no such Mic: '%s'\n", ctx.keyword().c_str());
            ctx.skipBlock();
            return 1;
        }
        channel->readChannelBlock(ctx);
        return 1;
    }

private:
    MicSet& set_;
};

}  // namespace

void MicSet::readMixer(ReaderContext& ctx)
{
    PadConfigMixerReader reader(*this);
    reader.readBlock(ctx);
}

MicChannel* MicSet::findMicByDisplayName(std::string_view text) const
{
    for (const auto& m : mics_)
        if (m->getDisplayName() == text)
            return m.get();
    return nullptr;
}

MicChannel* MicSet::findMicByMixName(std::string_view text) const
{
    for (const auto& m : mics_)
        if (m->getMixName() == text)
            return m.get();
    return nullptr;
}

int MicSet::addExtraMic(const MicChannel& from, const std::string& name)
{
    if (int(mics_.size()) >= kMaxMics)
        return -1;
    adoptMic(from.cloneAs(name));
    numberMics();
    return int(mics_.size()) - 1;
}

int MicSet::removeExtraMic(int index)
{
    const int last = int(mics_.size()) - 1;
    if (index != last || index < ownCount_ || index < 0)
        return 0;
    int remove = 1;
    if (rightHalf[size_t(index)] && index - 1 >= ownCount_)
        remove = 2;   // the pair goes together
    for (int i = 0; i < remove; ++i)
        mics_.pop_back();
    micsChanged();
    offsets_.resize(mics_.size());
    rightHalf.resize(mics_.size());
    numberMics();
    return remove;
}

bool MicSet::addPreviewPair()
{
    if (!mics_.empty() && mics_.back()->micKind() == MicChannel::kPreview)
        return false;
    const int needed = (mics_.size() % 2 == 1 ? 1 : 0) + 2;
    if (int(mics_.size()) + needed > kMaxMics)
        return false;
    if (mics_.size() % 2 == 1)
        createMic("dummy", MicChannel::kDummy);
    MicChannel* left = createMic("Preview", MicChannel::kPreview);
    MicChannel* right = createMic("PreviewR", MicChannel::kPreview);
    if (left == nullptr || right == nullptr)
        return false;
    left->setPan(0.0f);
    right->setPan(1.0f);
    if (auto* l = dynamic_cast<MicDefinition*>(left))
        l->flags |= MicChannel::kStereoOut;
    if (auto* r = dynamic_cast<MicDefinition*>(right))
        r->flags |= MicChannel::kStereoOut;
    numberMics();
    return true;
}

void MicSet::writeMicBlocks(TextStream& stream, const std::vector<bool>* mask) const
{
    for (size_t i = 0; i < mics_.size(); ++i) {
        const MicChannel& m = *mics_[i];
        if (m.micKind() != MicChannel::kNormal || (mask != nullptr && (i >= mask->size() || !(*mask)[i])))
            continue;
        stream << '"' << escapeQuotes(m.getName()) << "\" {\n";
        m.writeChannelBlock(stream);
        stream << "}" << "\n";
    }
}

int MicSet::micOffset(int index) const
{
    return index >= 0 && size_t(index) < offsets_.size() ? offsets_[size_t(index)] : 0;
}

void MicSet::setMicOffset(int index, int samples)
{
    if (index >= 0 && size_t(index) < offsets_.size())
        offsets_[size_t(index)] = samples;
}

void MicSet::setAmbientOffset(double seconds)
{
    if (seconds < 0.0 || seconds > ambientMax_)
        seconds = 0.0;
    const int samples = std::max(0, int(getSampleRate() * seconds + 0.5));
    for (size_t i = 0; i < mics_.size(); ++i)
        if (mics_[i]->micFlags() & MicChannel::kAmbientOffset)
            offsets_[i] = samples;
}

int MicSet::packedSizeSlot() const
{
    if (packing() == 0)
        return -1;
    return sixteenBit() ? 1 : 0;
}

bool MicSet::overMemoryLimit() const
{
    const uint32_t limit = memoryLimitMB();
    return limit != 0 && sampleMemoryMB() > limit;
}

void MicSet::setLoadFlags(uint8_t flags)
{
    loadFlags_ = flags;
    for (auto& m : mics_)
        m->setLoadFlags(flags);
}

void MicSet::setNeedsClean(bool on)
{
    for (MicSet* set = this; set != nullptr; set = set->parent_)
        set->needsClean_.store(on, std::memory_order_release);
}

bool MicSet::markCheck() const
{
    for (const auto& m : root()->mics_)
        if (m->hasLoadMark())
            return true;
    return loadMarkFlag_;
}

void MicSet::addProduct(std::string name, std::string folder, const std::array<uint8_t, 9>& description)
{
    products_.push_back(Product{std::move(name), std::move(folder), description});
}

int MicSet::getProductCount() const { return int(sourceEnd()->products_.size()); }

void MicSet::getProductInfo(int n, ProductInfo& out) const
{
    const auto& products = sourceEnd()->products_;
    if (n < 0 || size_t(n) >= products.size())
        return;
    const Product& p = products[size_t(n)];
    out.name = p.name.c_str();
    out.folder = p.folder.c_str();
    std::copy(p.description.begin(), p.description.begin() + 8, out.description.begin());
    out.firstTwoSet = p.description[0] != 0 && p.description[1] != 0 ? 1 : 0;
    out.extra = p.description[8];
}

GFileSystem* MicSet::fileSystem()
{
    if (fs_ == nullptr && !location_.empty())
        fs_ = openSoundLibrary(location_);
    return fs_ != nullptr && fs_->valid() ? fs_ : nullptr;
}

bool MicSet::folderHolds(GFileSystem& fs, const std::string& folder, std::string_view pattern)
{
    GFSNode* node = fs.findNode(folder);
    if (node == nullptr)
        return false;
    fs.list(node, std::string(pattern) + "*");
    node->release();
    int letter, take;
    for (const GFSNode* n = fs.next(); n != nullptr; n = fs.next())
        if (n->isFile() && parseSampleName(n->name(), pattern, letter, take))
            return true;
    return false;
}

int MicSet::productFor(std::string_view pattern)
{
    const MicSet* owner = sourceEnd();
    GFileSystem* fs = fileSystem();
    if (fs == nullptr)
        return 0;
    for (const auto& [known, product] : productOfPattern_)
        if (known == pattern)
            return product;
    // A library keeps each drum's samples only under the microphones that
    // recorded it (its close microphones and those it bleeds into): every
    // microphone folder of a product is asked, in microphone order.
    auto search = [&]() {
        std::vector<std::string> asked;
        for (size_t p = 0; p < owner->products_.size(); ++p) {
            asked.clear();
            for (const auto& m : mics_) {
                if (m->micKind() != MicChannel::kNormal)
                    continue;
                const std::string name = m->sampleFileName();
                if (std::find(asked.begin(), asked.end(), name) != asked.end())
                    continue;
                asked.push_back(name);
                if (folderHolds(*fs, owner->products_[p].folder + "/" + name, pattern))
                    return int(p) + 1;
            }
        }
        return 0;
    };
    const int product = search();
    productOfPattern_.emplace_back(std::string(pattern), product);
    return product;
}

std::vector<std::pair<int, int>> MicSet::listTakes(int product, std::string_view pattern, int micIndex)
{
    std::vector<std::pair<int, int>> takes;
    const MicSet* owner = sourceEnd();
    GFileSystem* fs = fileSystem();
    const MicChannel* m = mic(micIndex);
    if (fs == nullptr || m == nullptr || product < 1 || size_t(product) > owner->products_.size())
        return takes;
    GFSNode* folder = fs->findNode(owner->products_[size_t(product - 1)].folder + "/" + m->sampleFileName());
    if (folder == nullptr)
        return takes;
    fs->list(folder, std::string(pattern) + "*");
    folder->release();
    int letter, take;
    for (const GFSNode* n = fs->next(); n != nullptr; n = fs->next())
        if (n->isFile() && parseSampleName(n->name(), pattern, letter, take))
            takes.emplace_back(letter, take);
    std::sort(takes.begin(), takes.end());
    takes.erase(std::unique(takes.begin(), takes.end()), takes.end());
    return takes;
}

int MicSet::reportUnreachableSamples()
{
    const MicSet* owner = sourceEnd();
    if (owner->products_.empty())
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
    for (const Product& product : owner->products_) {
        GFSNode* node = fs->openNode(product.folder);
        const bool missing = node == nullptr;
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
        for (const auto& m : mics_) {
            if (m->micKind() != MicChannel::kNormal)
                continue;
            GFSNode* micFolder = fs->findNode(product.folder + "/" + m->sampleFileName());
            const std::string inside = micFolder != nullptr && micFolder->isFolder() ? micFolder->path() : "";
            GFSRef::release(micFolder);
            if (inside.empty() || std::find(scanned.begin(), scanned.end(), inside) != scanned.end())
                continue;
            scanned.push_back(inside);
            const std::string disk = location_ + "/" + inside;
            DirIterator it(disk, "");
            for (const char* name = it.next(); name != nullptr; name = it.next()) {
                const std::string_view text(name);
                const bool sampleName = (text.size() > 4 && equalsIgnoreCase(text.substr(text.size() - 4), ".wav"))
                                        || (text.size() > 5 && equalsIgnoreCase(text.substr(text.size() - 5), ".bwpw"));
                if (!sampleName || it.isRegularFile())
                    continue;
                const std::string path = disk + "/" + name;
                struct stat info {};
                const bool reached = ::stat(path.c_str(), &info) == 0;
                if (reached && S_ISREG(info.st_mode))
                    continue;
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

bool MicSet::addSoundContainer(std::string_view pathInside)
{
    auto archive = std::make_unique<SoundArchive>();
    if (!archive->open(location_, pathInside, getDeclaredMicCount()))
        return false;
    // Lookups go through the root of the master chain, so the archive joins its list.
    root()->containers_.push_back(std::move(archive));
    return true;
}

SoundStatsLayers* MicSet::findInSoundBunches(std::string_view pattern)
{
    for (auto& c : root()->containers_)
        if (SoundStatsLayers* layers = c->find(pattern))
            return layers;
    return nullptr;
}

void MicSet::closeSoundContainers()
{
    if (cachePass_) {
        cachePass_ = false;
        sampleCache_->endPass();
    }
    for (auto& c : containers_)
        c->close();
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
    std::vector<std::string> numbers{std::to_string(take)};
    if (take < 10)
        numbers.push_back("0" + std::to_string(take));
    for (const char* ext : {".bwpw", ".wav"}) {
        for (const std::string& n : numbers) {
            path = folder + std::string(pattern) + char(letter) + n + ext;
            if (found(path))
                return true;
        }
    }
    return false;
}

}  // namespace

bool MicSet::readProductFile(const Product& product, std::string_view pattern, int letter, int take,
                             const MicChannel& mic, std::vector<uint8_t>& bytes, std::string& path)
{
    GFileSystem* fs = fileSystem();
    if (fs == nullptr)
        return false;
    return findProductFileName(product.folder + "/" + mic.sampleFileName() + "/", pattern, letter, take, path,
                               [&](const std::string& name) { return fs->readFile(name, bytes); });
}

bool MicSet::locateProductFile(const Product& product, std::string_view pattern, int letter, int take,
                               const MicChannel& mic, std::string& path, FileIdentity& identity)
{
    GFileSystem* fs = fileSystem();
    if (fs == nullptr)
        return false;
    return findProductFileName(product.folder + "/" + mic.sampleFileName() + "/", pattern, letter, take, path,
                               [&](const std::string& name) { return fs->identify(name, identity); });
}

SampleCache* MicSet::sampleCache()
{
    if (packing() != 0 || location_.empty())
        return nullptr;
    if (sampleCacheLocation_ != location_ || !sampleCache_) {
        if (cachePass_ && sampleCache_)
            sampleCache_->endPass();
        cachePass_ = false;
        sampleCache_ = SampleCache::forKit(location_);
        sampleCacheLocation_ = location_;
    }
    if (sampleCache_ && !cachePass_) {
        cachePass_ = true;
        sampleCache_->beginPass();
    }
    return sampleCache_.get();
}

bool MicSet::framesCached()
{
    if (packing() != 0 || location_.empty())
        return false;
    const std::shared_ptr<SampleCache> cache =
        sampleCache_ && sampleCacheLocation_ == location_ ? sampleCache_ : SampleCache::forKit(location_);
    return cache && cache->holdsFrames();
}

Farray* MicSet::loadFromProduct(const Product& product, std::string_view pattern, int letter, int take,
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
        if (fs != nullptr && fs->readFile(path, bytes)) {
            // A 16-bit file's integers are kept as the cache file keeps them.
            SixteenBitSample ints;
            switch (readSixteenBitSample(bytes, path, second != nullptr, ints)) {
            case SixteenBitRead::kRead: return cache->adoptSixteenBit(path, identity, std::move(ints), second);
            case SixteenBitRead::kFailed: return nullptr;
            case SixteenBitRead::kOther: break;
            }
            Farray* right = nullptr;
            Farray* left = loadSampleData(bytes, path, &right, kLoadSecondOnlyFromStereo, 0, storage());
            return cache->adopt(path, identity, left, right, second);
        }
    }
    if (!readProductFile(product, pattern, letter, take, mic, bytes, path))
        return nullptr;
    return loadSampleData(bytes, path, second, kLoadSecondOnlyFromStereo, 0, storage());
}

Farray* MicSet::loadSample(std::string_view pattern, int letter, int take, int micIndex, Farray** partner)
{
    if (partner != nullptr)
        *partner = nullptr;
    const MicChannel* m = mic(micIndex);
    if (m == nullptr)
        return nullptr;
    Farray* left = nullptr;
    Farray* right = nullptr;
    const MicSet* owner = sourceEnd();
    const int product = productFor(pattern);
    if (product > 0) {
        left = loadFromProduct(owner->products_[size_t(product - 1)], pattern, letter, take, *m,
                               partner != nullptr ? &right : nullptr);
        if (left != nullptr && partner != nullptr && right == nullptr) {
            if (const MicChannel* next = mic(micIndex + 1))
                right = loadFromProduct(owner->products_[size_t(product - 1)], pattern, letter, take, *next, nullptr);
        }
    } else {
        for (auto& c : root()->containers_) {
            if (!c->hasSample(pattern, letter, take, micIndex))
                continue;
            left = c->loadSample(pattern, letter, take, micIndex, storage(), partner != nullptr ? &right : nullptr);
            break;
        }
    }
    if (left == nullptr) {
        if (right != nullptr)
            right->release();
        return nullptr;
    }
    if (reverseStereo_ && right != nullptr)
        std::swap(left, right);
    if (partner != nullptr)
        *partner = right;
    return left;
}

std::unique_ptr<SampleStatistics> MicSet::readStatistics(std::string_view pattern, int letter, int take,
                                                         int micIndex, int analysisWindow, bool levels)
{
    for (auto& c : root()->containers_) {
        SoundStatsLayers* layers = c->find(pattern);
        SoundStatsLayers::Layer* layer = layers != nullptr ? layers->findLayer(letter) : nullptr;
        if (layer == nullptr)
            continue;
        for (const SoundStatsHit& hit : layer->hits) {
            if (hit.take != int16_t(take) || micIndex < 0 || size_t(micIndex) >= hit.mics.size())
                continue;
            auto stats = std::make_unique<SampleStatistics>();
            stats->frames = hit.frames(micIndex);
            const int slot = packedSizeSlot();
            stats->memoryBytes = slot >= 0 ? hit.mics[size_t(micIndex)][1 + size_t(slot)] : uint64_t(stats->frames) * 4;
            stats->loopStart = hit.loopStart;
            stats->loopEnd = hit.loopEnd;
            stats->envelope = SampleEnvelope::fromStatistics(hit.peak, hit.energy(micIndex), stats->frames, analysisWindow);
            return stats;
        }
    }
    // Kept as floats, a sample takes four bytes a frame: without its levels
    // the header says all the rest.
    const int product = levels || packing() != 0 ? 0 : productFor(pattern);
    if (const MicChannel* m = product > 0 ? mic(micIndex) : nullptr) {
        std::vector<uint8_t> bytes;
        std::string path;
        SampleFacts facts;
        const Product& source = sourceEnd()->products_[size_t(product - 1)];
        FileIdentity identity;
        SampleCache* cache = sampleCache();
        const bool known = cache != nullptr && locateProductFile(source, pattern, letter, take, *m, path, identity)
                           && cache->facts(path, identity, facts);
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
    FarrayRef sample(loadSample(pattern, letter, take, micIndex, nullptr));
    if (!sample)
        return nullptr;
    auto stats = std::make_unique<SampleStatistics>();
    stats->frames = sample->frames();
    stats->memoryBytes = sample->memorySize();
    stats->loopStart = sample->loopStart;
    stats->loopEnd = sample->loopEnd;
    stats->envelope = SampleEnvelope::analyse(*sample, analysisWindow);
    return stats;
}
