#include "sampledata/SampleCache.h"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "sampledata/Farray.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "sampledata/PackedArray.h"
#include "sampledata/SampleEnvelope.h"
#include "sampledata/SampleMemory.h"
#include "sampledata/SampleStore.h"
#include "foundation/KnownFolders.h"
#include "foundation/Thread.h"

namespace samplecache {
class MappedView;
}

struct SampleCache::Generation
{
    std::shared_ptr<samplecache::MappedFile> file;
    std::vector<std::array<SampleStore*, 2>> stores;   // float entries: the stores alive now (not held)
    std::vector<std::array<std::weak_ptr<samplecache::MappedView>, 2>> views;   // 16-bit entries: the views alive now
    std::vector<uint8_t> state;                        // per entry: kUnchecked, kGood, kRefused
};

namespace {

constexpr uint8_t kUnchecked = 0;
constexpr uint8_t kGood = 1;
constexpr uint8_t kRefused = 2;

// One lock for every cache of the process and their stores' registration:
// only loader threads take it, and never while they free a sample.
std::mutex gMutex;
std::unordered_map<std::string, std::weak_ptr<SampleCache>>& registry()
{
    static auto* caches = new std::unordered_map<std::string, std::weak_ptr<SampleCache>>();
    return *caches;
}

// The system calls themselves: AddressSanitizer replaces mlock and munlock
// with calls that do nothing, and a test build must lock what it says.
bool lockPages(uintptr_t begin, uint64_t bytes)
{
    return ::syscall(SYS_mlock, begin, size_t(bytes)) == 0;
}

void unlockPages(uintptr_t begin, uint64_t bytes)
{
    ::syscall(SYS_munlock, begin, size_t(bytes));
}

// Linux 5.14's request to map pages in as reading them would, without
// reading them here.
#ifdef MADV_POPULATE_READ
constexpr int kPopulateRead = MADV_POPULATE_READ;
#else
constexpr int kPopulateRead = 22;
#endif

// Pages of a mapping in memory before the audio thread reads them: mapped in
// by the kernel, or where it cannot do that, read one byte a page.
void populatePages(uintptr_t begin, uint64_t bytes)
{
    if (bytes == 0 || ::madvise(reinterpret_cast<void*>(begin), size_t(bytes), kPopulateRead) == 0)
        return;
    uint8_t sum = 0;
    for (uintptr_t at = begin; at < begin + bytes; at += samplecache::kPageBytes)
        sum = uint8_t(sum + *reinterpret_cast<const volatile uint8_t*>(at));
    static_cast<void>(sum);
}


double mebibytes(uint64_t bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

// Channels lie back to back in the file: a channel locks every page it
// touches, and when it goes unlocks only the pages that are its alone (the
// pages it shares with its neighbours stay locked until the file is
// unmapped).
struct PageSpan
{
    uintptr_t begin = 0;
    uintptr_t end = 0;
    uint64_t bytes() const { return end > begin ? end - begin : 0; }
};

PageSpan touchedPages(const void* frames, uint64_t bytes)
{
    const auto at = reinterpret_cast<uintptr_t>(frames);
    const uintptr_t page = samplecache::kPageBytes;
    return {at / page * page, (at + uintptr_t(bytes) + page - 1) / page * page};
}

PageSpan ownPages(const void* frames, uint64_t bytes)
{
    const auto at = reinterpret_cast<uintptr_t>(frames);
    const uintptr_t page = samplecache::kPageBytes;
    PageSpan span{(at + page - 1) / page * page, (at + uintptr_t(bytes)) / page * page};
    if (span.end < span.begin)
        span.end = span.begin;
    return span;
}

// The frames of one channel of a cache file's entry.
class MappedStore final : public SampleStore
{
public:
    MappedStore(std::shared_ptr<SampleCache> owner, std::shared_ptr<SampleCache::Generation> gen, int entry,
                int channel, const float* frames, uint32_t count, bool locked, SampleCache::Counts& counts)
        : SampleStore(frames, count, false), owner_(std::move(owner)), gen_(std::move(gen)), entry_(entry),
          channel_(channel), locked_(locked), counts_(counts)
    {
    }

private:
    // Under the lock, the pages are unlocked unless a store made since holds
    // them again: a load may have found this one on its way out (its count
    // at 0, this not yet run) and locked the channel anew, and one munlock
    // undoes every lock of a page.
    void lastReleased() override
    {
        const uint64_t floatBytes = uint64_t(frameCount()) * sizeof(float);
        const uint64_t bytes = touchedPages(frames(), floatBytes).bytes();
        const PageSpan own = ownPages(frames(), floatBytes);
        std::lock_guard lock(gMutex);
        auto& slot = gen_->stores[size_t(entry_)][size_t(channel_)];
        const bool replaced = slot != nullptr && slot != this;
        if (slot == this)
            slot = nullptr;
        if (locked_) {
            if (own.bytes() > 0 && !replaced)
                unlockPages(own.begin, own.bytes());
            counts_.lockedBytes -= bytes;
        } else {
            counts_.touchedBytes -= bytes;
        }
    }

    std::shared_ptr<SampleCache> owner_;   // keeps counts_ alive
    std::shared_ptr<SampleCache::Generation> gen_;
    int entry_;
    int channel_;
    bool locked_;
    SampleCache::Counts& counts_;
};

}  // namespace

namespace samplecache {

// The 16-bit frames of one channel of a cache file's entry, read by the
// samples of every instance in the process (PackedArray views): counted in
// the process sample memory once, locked or read through like a store's.
class MappedView : public EnvelopeKeeper
{
public:
    MappedView(std::shared_ptr<SampleCache> owner, std::shared_ptr<SampleCache::Generation> gen, int entry,
               int channel, const int16_t* frames, uint32_t count, bool locked, SampleCache::Counts& counts)
        : owner_(std::move(owner)), gen_(std::move(gen)), entry_(entry), channel_(channel), frames_(frames),
          count_(count), locked_(locked), counts_(counts)
    {
        trackSampleMemory(int64_t(bytes()));
    }
    MappedView(const MappedView&) = delete;
    MappedView& operator=(const MappedView&) = delete;

    // The last sample that reads the frames is gone: under the lock, the
    // pages are unlocked unless a view made since holds them again.
    ~MappedView()
    {
        const uint64_t span = touchedPages(frames_, bytes()).bytes();
        const PageSpan own = ownPages(frames_, bytes());
        {
            std::lock_guard lock(gMutex);
            const bool replaced = !gen_->views[size_t(entry_)][size_t(channel_)].expired();
            if (locked_) {
                if (own.bytes() > 0 && !replaced)
                    unlockPages(own.begin, own.bytes());
                counts_.lockedBytes -= span;
            } else {
                counts_.touchedBytes -= span;
            }
        }
        trackSampleMemory(-int64_t(bytes()));
    }

    const int16_t* frames() const { return frames_; }
    uint32_t frameCount() const { return count_; }
    uint64_t bytes() const { return samplecache::storedBytes(count_, 16); }

private:
    std::shared_ptr<SampleCache> owner_;   // keeps counts_ alive
    std::shared_ptr<SampleCache::Generation> gen_;
    int entry_;
    int channel_;
    const int16_t* frames_;
    uint32_t count_;
    bool locked_;
    SampleCache::Counts& counts_;
};

// The 16-bit frames of one channel decoded from a sample file, read in
// place by the samples of every instance in the process (PackedArray
// views) until a cache file holds them: counted in the process sample
// memory once.
class OwnedFrames : public EnvelopeKeeper
{
public:
    explicit OwnedFrames(SixteenBitFrames frames) : frames_(std::move(frames))
    {
        trackSampleMemory(int64_t(bytes()));
    }
    ~OwnedFrames() { trackSampleMemory(-int64_t(bytes())); }
    OwnedFrames(const OwnedFrames&) = delete;
    OwnedFrames& operator=(const OwnedFrames&) = delete;

    const int16_t* frames() const { return frames_.data(); }
    uint32_t frameCount() const { return uint32_t(frames_.size()); }
    uint64_t bytes() const { return samplecache::storedBytes(frameCount(), 16); }

private:
    SixteenBitFrames frames_;
};

}  // namespace samplecache

namespace {

// The samples of an entry, one per channel that is there, each made by
// `make` from the channel's store (whose reference it takes over) or view.
template <typename Channel, typename Make>
Farray* samplesOf(const samplecache::Entry& e, const std::array<Channel, 2>& channels, Farray** right, Make make)
{
    auto sample = [&](const Channel& channel) -> Farray* {
        Farray* f = channel ? make(channel) : nullptr;
        if (f == nullptr)
            return nullptr;
        f->sampleRate = e.sampleRate;
        f->loopStart = e.loopStart;
        f->loopEnd = e.loopEnd;
        f->rootNote = e.rootNote;
        f->userValue = 0;
        return f;
    };
    Farray* left = sample(channels[0]);
    Farray* second = sample(channels[1]);
    if (right != nullptr)
        *right = second;
    else if (second != nullptr)
        second->release();
    return left;
}

Farray* samplesOf(const samplecache::Entry& e, const std::array<SampleStore*, 2>& stores, Farray** right)
{
    return samplesOf(e, stores, right, [](SampleStore* store) { return Farray::createShared(store); });
}

// A 16-bit entry's samples are packed samples that read the views.
Farray* samplesOf(const samplecache::Entry& e, const std::array<std::shared_ptr<samplecache::MappedView>, 2>& views,
                  Farray** right)
{
    return samplesOf(e, views, right, [](const std::shared_ptr<samplecache::MappedView>& view) {
        return Farray::createPacked(PackedArray::view16(view->frames(), view->frameCount(), view), view.get());
    });
}

// A 16-bit entry decoded in this process: packed samples that read its frames.
Farray* samplesOf(const samplecache::Entry& e, const std::array<std::shared_ptr<samplecache::OwnedFrames>, 2>& owned,
                  Farray** right)
{
    return samplesOf(e, owned, right, [](const std::shared_ptr<samplecache::OwnedFrames>& frames) {
        return Farray::createPacked(PackedArray::view16(frames->frames(), frames->frameCount(), frames), frames.get());
    });
}

// The envelope analysis the file kept for a channel, kept with its frames.
void restoreAnalysis(const EnvelopeKeeper& keeper, const EnvelopeFigures& figures)
{
    if (SampleEnvelope* kept = SampleEnvelope::restore(figures)) {
        keeper.keepEnvelope(kept);
        kept->release();
    }
}

std::string canonicalLocation(std::string_view location)
{
    const bool container = !location.empty() && location.front() == '&';
    const std::string path(container ? location.substr(1) : location);
    char resolved[PATH_MAX];
    const std::string canonical = ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
    return container ? "&" + canonical : canonical;
}

}  // namespace

std::string SampleCache::folder()
{
    const std::string base = specialFolder(SpecialFolderKind::UserCache);
    return base.empty() ? std::string() : base + "/Brantwick/Marovia/Samples";
}

std::shared_ptr<SampleCache> SampleCache::forKit(std::string_view location)
{
    const std::string where = folder();
    if (where.empty() || location.empty())
        return nullptr;
    std::string kit = canonicalLocation(location);
    std::lock_guard lock(gMutex);
    auto& known = registry()[kit];
    if (std::shared_ptr<SampleCache> cache = known.lock())
        return cache;
    char name[32];
    std::snprintf(name, sizeof(name), "%016llx.samples",
                  static_cast<unsigned long long>(samplecache::checksum(kit.data(), kit.size())));
    std::shared_ptr<SampleCache> cache(new SampleCache(kit, where + "/" + name));
    known = cache;
    return cache;
}

SampleCache::SampleCache(std::string kit, std::string path) : kit_(std::move(kit)), path_(std::move(path)) {}

SampleCache::~SampleCache()
{
    std::vector<SampleStore*> held;
    {
        std::lock_guard lock(gMutex);
        auto& caches = registry();
        if (auto it = caches.find(kit_); it != caches.end() && it->second.expired())
            caches.erase(it);
        for (auto& [key, d] : decoded_)
            for (SampleStore* s : d.stores)
                if (s != nullptr)
                    held.push_back(s);
        decoded_.clear();
    }
    for (SampleStore* s : held)
        s->release();
}

std::shared_ptr<SampleCache::Generation> SampleCache::generation()
{
    if (opened_)
        return current_;
    opened_ = true;
    std::string reason;
    std::shared_ptr<samplecache::MappedFile> file = samplecache::MappedFile::open(path_, kit_, &reason);
    if (!file) {
        if (!reason.empty())
            logError("Sample cache '%s' %s; it is made again from the kit's samples\n", path_.c_str(), reason.c_str());
        current_.reset();
        return nullptr;
    }
    auto gen = std::make_shared<Generation>();
    gen->stores.assign(file->entries().size(), {nullptr, nullptr});
    gen->views.resize(file->entries().size());
    // A sealed file's frames are what its writer checked.
    gen->state.assign(file->entries().size(), file->sealed() ? kGood : kUnchecked);
    gen->file = std::move(file);
    sealTried_ = false;
    current_ = gen;
    return current_;
}

bool SampleCache::holdsFrames()
{
    std::lock_guard lock(gMutex);
    return generation() != nullptr;
}

bool SampleCache::keepResident(const std::shared_ptr<Generation>& gen, int entry, int channel, bool* locked)
{
    const samplecache::Entry& e = gen->file->entries()[size_t(entry)];
    const void* frames = gen->file->frames(e, channel);
    const uint64_t bytes = samplecache::storedBytes(e.frames, e.bits);
    const PageSpan pages = touchedPages(frames, bytes);
    const uint64_t span = pages.bytes();
    // Kept in memory before anyone plays it: locked where the kernel allows
    // (within RLIMIT_MEMLOCK, or past it for a process privileged to lock),
    // else mapped in. The kernel is asked each time: what the process may
    // lock can change while it runs.
    *locked = span > 0 && lockPages(pages.begin, span);
    if (gen->state[size_t(entry)] == kUnchecked) {
        bool good = true;
        for (uint32_t c = 0; c < e.channels; ++c) {
            ++counts_.checked;
            good = good && samplecache::checksum(gen->file->frames(e, int(c)), size_t(bytes)) == e.checksum[c];
        }
        gen->state[size_t(entry)] = good ? kGood : kRefused;
        if (!good) {
            logError("Sample cache '%s': the frames of '%s' do not match their checksum; they are decoded again\n",
                     path_.c_str(), e.path.c_str());
            ++counts_.refused;
        }
    }
    if (gen->state[size_t(entry)] != kGood) {
        if (const PageSpan own = ownPages(frames, bytes); *locked && own.bytes() > 0)
            unlockPages(own.begin, own.bytes());
        return false;
    }
    if (*locked) {
        counts_.lockedBytes += span;
    } else {
        populatePages(pages.begin, span);
        counts_.touchedBytes += span;
    }
    ++counts_.mapped;
    return true;
}

SampleStore* SampleCache::mappedStore(const std::shared_ptr<Generation>& gen, int entry, int channel)
{
    SampleStore*& slot = gen->stores[size_t(entry)][size_t(channel)];
    if (slot != nullptr && slot->addRefIfAlive())
        return slot;
    bool locked = false;
    if (!keepResident(gen, entry, channel, &locked))
        return nullptr;
    const samplecache::Entry& e = gen->file->entries()[size_t(entry)];
    const auto* frames = static_cast<const float*>(gen->file->frames(e, channel));
    // The registry does not keep the cache alive; its stores do.
    slot = new MappedStore(shared_from_this(), gen, entry, channel, frames, e.frames, locked, counts_);
    restoreAnalysis(*slot, e.envelope[size_t(channel)]);
    return slot;
}

std::shared_ptr<samplecache::MappedView> SampleCache::mappedView(const std::shared_ptr<Generation>& gen, int entry,
                                                                 int channel)
{
    std::weak_ptr<samplecache::MappedView>& slot = gen->views[size_t(entry)][size_t(channel)];
    if (std::shared_ptr<samplecache::MappedView> alive = slot.lock())
        return alive;
    bool locked = false;
    if (!keepResident(gen, entry, channel, &locked))
        return nullptr;
    const samplecache::Entry& e = gen->file->entries()[size_t(entry)];
    const auto* frames = static_cast<const int16_t*>(gen->file->frames(e, channel));
    auto view = std::make_shared<samplecache::MappedView>(shared_from_this(), gen, entry, channel, frames, e.frames,
                                                          locked, counts_);
    restoreAnalysis(*view, e.envelope[size_t(channel)]);
    slot = view;
    return view;
}

Farray* SampleCache::find(std::string_view path, const FileIdentity& identity, Farray** right)
{
    if (right != nullptr)
        *right = nullptr;
    const std::string key = samplecache::entryKey(path, identity);
    std::array<SampleStore*, 2> stores{};
    // Declared before the lock: a view's last release takes it.
    std::array<std::shared_ptr<samplecache::MappedView>, 2> views;
    std::array<std::shared_ptr<samplecache::OwnedFrames>, 2> owned;
    samplecache::Entry entry;
    bool found = false;
    {
        std::lock_guard lock(gMutex);
        if (auto it = decoded_.find(key); it != decoded_.end()) {
            entry = it->second.entry;
            owned = it->second.owned;
            for (size_t c = 0; c < 2; ++c)
                if ((stores[c] = it->second.stores[c]) != nullptr)
                    stores[c]->addRef();
            found = true;
        } else if (std::shared_ptr<Generation> gen = generation()) {
            const int i = gen->file->find(key);
            if (i >= 0 && gen->state[size_t(i)] != kRefused) {
                entry = gen->file->entries()[size_t(i)];
                found = true;
                for (uint32_t c = 0; c < entry.channels && found; ++c)
                    found = entry.bits == 16 ? (views[c] = mappedView(gen, i, int(c))) != nullptr
                                             : (stores[c] = mappedStore(gen, i, int(c))) != nullptr;
            }
        }
    }
    if (!found) {
        // Released outside the lock: a last release takes it.
        for (SampleStore* s : stores)
            if (s != nullptr)
                s->release();
        return nullptr;
    }
    if (owned[0])
        return samplesOf(entry, owned, right);
    if (entry.bits == 16)
        return samplesOf(entry, views, right);
    return samplesOf(entry, stores, right);
}

bool SampleCache::facts(std::string_view path, const FileIdentity& identity, SampleFacts& out)
{
    const std::string key = samplecache::entryKey(path, identity);
    std::lock_guard lock(gMutex);
    const samplecache::Entry* e = nullptr;
    if (auto it = decoded_.find(key); it != decoded_.end())
        e = &it->second.entry;
    else if (std::shared_ptr<Generation> gen = generation(); gen && gen->file->find(key) >= 0)
        e = &gen->file->entries()[size_t(gen->file->find(key))];
    if (e == nullptr)
        return false;
    out.frames = e->frames;
    out.channels = int(e->channels);
    out.sampleRate = uint32_t(e->sampleRate);
    out.loopStart = e->loopStart;
    out.loopEnd = e->loopEnd;
    out.bits = int(e->bits);
    return true;
}

Farray* SampleCache::adopt(std::string_view path, const FileIdentity& identity, Farray* left, Farray* right,
                           Farray** rightOut)
{
    if (rightOut != nullptr)
        *rightOut = nullptr;
    if (left == nullptr) {
        if (right != nullptr)
            right->release();
        return nullptr;
    }
    auto answer = [&](Farray* l, Farray* r) {
        if (rightOut != nullptr)
            *rightOut = r;
        else if (r != nullptr)
            r->release();
        return l;
    };
    // Only float frames of equal length are kept (the packed store keeps its own).
    if (left->store() == nullptr || (right != nullptr && (right->store() == nullptr || right->frames() != left->frames())))
        return answer(left, right);
    const std::string key = samplecache::entryKey(path, identity);
    std::array<SampleStore*, 2> theirs{};
    samplecache::Entry entry;
    bool shared = false;
    {
        std::lock_guard lock(gMutex);
        auto [it, added] = decoded_.try_emplace(key);
        Decoded& d = it->second;
        if (!added) {
            entry = d.entry;
            shared = true;
            for (size_t c = 0; c < 2; ++c)
                if ((theirs[c] = d.stores[c]) != nullptr)
                    theirs[c]->addRef();
        } else {
            d.entry.path = std::string(path);
            d.entry.identity = identity;
            d.entry.channels = right != nullptr ? 2 : 1;
            d.entry.frames = left->frames();
            d.entry.sampleRate = left->sampleRate;
            d.entry.loopStart = left->loopStart;
            d.entry.loopEnd = left->loopEnd;
            d.entry.rootNote = left->rootNote;
            d.stores = {const_cast<SampleStore*>(left->store()),
                        right != nullptr ? const_cast<SampleStore*>(right->store()) : nullptr};
            for (SampleStore* s : d.stores)
                if (s != nullptr)
                    s->addRef();
            ++counts_.decoded;
        }
    }
    if (!shared)
        return answer(left, right);
    // Another instance of the process decoded the same file first: its
    // frames are played and these go.
    left->release();
    if (right != nullptr)
        right->release();
    Farray* r = nullptr;
    Farray* l = samplesOf(entry, theirs, &r);
    return answer(l, r);
}

Farray* SampleCache::adoptSixteenBit(std::string_view path, const FileIdentity& identity, SixteenBitSample&& decoded,
                                     Farray** rightOut)
{
    if (rightOut != nullptr)
        *rightOut = nullptr;
    if (decoded.left.empty())
        return nullptr;
    std::array<std::shared_ptr<samplecache::OwnedFrames>, 2> owned;
    owned[0] = std::make_shared<samplecache::OwnedFrames>(std::move(decoded.left));
    if (!decoded.right.empty() && rightOut != nullptr)
        owned[1] = std::make_shared<samplecache::OwnedFrames>(std::move(decoded.right));
    // The entry takes the rate, loop and root note a sample of the file has.
    Farray* probe = Farray::createPacked(PackedArray::view16(owned[0]->frames(), owned[0]->frameCount(), owned[0]),
                                         owned[0].get());
    applySixteenBitFacts(*probe, decoded);
    samplecache::Entry entry;
    entry.path = std::string(path);
    entry.identity = identity;
    entry.channels = owned[1] ? 2 : 1;
    entry.frames = probe->frames();
    entry.bits = 16;
    entry.sampleRate = probe->sampleRate;
    entry.loopStart = probe->loopStart;
    entry.loopEnd = probe->loopEnd;
    entry.rootNote = probe->rootNote;
    probe->release();
    const std::string key = samplecache::entryKey(path, identity);
    std::array<SampleStore*, 2> theirs{};
    {
        std::lock_guard lock(gMutex);
        auto [it, added] = decoded_.try_emplace(key);
        Decoded& d = it->second;
        if (added) {
            d.entry = entry;
            d.owned = owned;
            ++counts_.decoded;
        } else {
            // Another instance of the process decoded the same file first:
            // its frames are played and these go.
            entry = d.entry;
            owned = d.owned;
            for (size_t c = 0; c < 2; ++c)
                if ((theirs[c] = d.stores[c]) != nullptr)
                    theirs[c]->addRef();
        }
    }
    if (owned[0])
        return samplesOf(entry, owned, rightOut);
    return samplesOf(entry, theirs, rightOut);
}

void SampleCache::beginPass()
{
    std::lock_guard lock(gMutex);
    ++passes_;
}

// The process's writer of cache files: one thread, at idle priority as the
// loaders, that writes the caches queued to it in turn. Each queued cache is
// held until its file is written; an instance that closes waits for its
// cache's file (waitForWrites), and the thread is joined when the module is
// unloaded, after writing what is still queued.
class SampleCache::Writer final : public Thread
{
public:
    static Writer& instance()
    {
        static Writer writer;
        return writer;
    }

    void queue(const std::shared_ptr<SampleCache>& cache)
    {
        {
            std::lock_guard lock(lock_);
            if (cache->writeQueued_) {
                cache->writeAgain_ = true;
                return;
            }
            if (!stopRequested() && (state() == kRunning || (state() == kIdle && start()))) {
                cache->writeQueued_ = true;
                jobs_.push_back(cache);
                wake_.notify_all();
                return;
            }
        }
        // No thread to be had: the caller writes.
        cache->writeFile();
    }

    void waitFor(const SampleCache& cache)
    {
        std::unique_lock lock(lock_);
        done_.wait(lock, [&] { return !cache.writeQueued_; });
    }

    ~Writer() override
    {
        {
            std::lock_guard lock(lock_);
            requestStop();
        }
        wake_.notify_all();
        stopAndJoin();
    }

protected:
    int run() override
    {
        for (;;) {
            std::shared_ptr<SampleCache> job;
            {
                std::unique_lock lock(lock_);
                wake_.wait(lock, [&] { return !jobs_.empty() || stopRequested(); });
                if (jobs_.empty())
                    return 0;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job->writeFile();
            {
                std::lock_guard lock(lock_);
                if (std::exchange(job->writeAgain_, false)) {
                    jobs_.push_back(std::move(job));
                } else {
                    job->writeQueued_ = false;
                    // Let go of before a waiter hears of it: the waiter's next
                    // look-up of the kit must not find this cache held here
                    // when nobody else holds it. The last holder may be this
                    // thread: the cache then goes here (taking the caches'
                    // lock, never this one).
                    job.reset();
                }
            }
            done_.notify_all();
        }
    }

private:
    Writer()
    {
        setName("sample cache");
        setPriority(Priority::Idle);
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<std::shared_ptr<SampleCache>> jobs_;
};

void SampleCache::endPass()
{
    bool write = false;
    {
        std::lock_guard lock(gMutex);
        if (passes_ > 0)
            --passes_;
        write = passes_ == 0 && !decoded_.empty();
    }
    logResidency();
    sealIfAllGood();
    if (write)
        Writer::instance().queue(shared_from_this());
}

void SampleCache::waitForWrites()
{
    Writer::instance().waitFor(*this);
}

void SampleCache::sealIfAllGood()
{
    samplecache::FileSeal seal;
    {
        std::lock_guard lock(gMutex);
        const std::shared_ptr<Generation>& gen = current_;
        if (!opened_ || !gen || gen->file->sealed() || sealTried_
            || std::any_of(gen->state.begin(), gen->state.end(), [](uint8_t state) { return state != kGood; }))
            return;
        sealTried_ = true;
        seal = gen->file->seal();
    }
    std::string reason;
    if (samplecache::writeSeal(path_, seal, &reason))
        logDebug("Sample cache '%s': every sample's frames checked; sealed\n", path_.c_str());
    else
        logDebug("Sample cache '%s' could not be sealed (%s); its frames are checked again next time\n", path_.c_str(),
                 reason.c_str());
}

void SampleCache::logResidency()
{
    Counts now;
    {
        std::lock_guard lock(gMutex);
        if (counts_.mapped == loggedMapped_)
            return;
        loggedMapped_ = counts_.mapped;
        now = counts_;
    }
    rlimit limit{};
    ::getrlimit(RLIMIT_MEMLOCK, &limit);
    if (now.touchedBytes == 0) {
        logDebug("Sample cache '%s': %.1f MiB of samples mapped, locked in memory\n", path_.c_str(),
                 mebibytes(now.lockedBytes));
        return;
    }
    const std::string allows = limit.rlim_cur == RLIM_INFINITY ? std::string("no limit")
                                                                : std::to_string(limit.rlim_cur / 1024) + " KiB";
    logDebug("Sample cache '%s': %.1f MiB of samples mapped, %.1f MiB locked in memory (RLIMIT_MEMLOCK: %s); the "
             "other %.1f MiB were read through once and may be paged out when memory runs short\n",
             path_.c_str(), mebibytes(now.lockedBytes + now.touchedBytes), mebibytes(now.lockedBytes),
             allows.c_str(), mebibytes(now.touchedBytes));
}

void SampleCache::writeFile()
{
    std::vector<samplecache::Source> sources;
    std::vector<int> fromOld;   // per source: its entry in the old file, -1 for one decoded
    std::vector<SampleStore*> held;
    // Views looked at under the lock are let go of after it: a last release takes it.
    std::vector<std::shared_ptr<samplecache::MappedView>> heldViews;
    std::vector<std::shared_ptr<samplecache::OwnedFrames>> heldOwned;
    std::vector<std::string> written;
    std::shared_ptr<Generation> gen;
    {
        std::lock_guard lock(gMutex);
        gen = generation();
        std::unordered_set<std::string> paths;
        for (auto& [key, d] : decoded_) {
            samplecache::Source s;
            s.entry = d.entry;
            for (size_t c = 0; c < 2; ++c) {
                if (const std::shared_ptr<samplecache::OwnedFrames>& owned = d.owned[c]) {
                    heldOwned.push_back(owned);
                    s.frames[c] = owned->frames();
                    if (const SampleEnvelope* kept = owned->keptEnvelope(); kept != nullptr && kept->hasTable())
                        s.entry.envelope[c] = kept->figures();
                    continue;
                }
                if (d.stores[c] == nullptr)
                    continue;
                d.stores[c]->addRef();
                held.push_back(d.stores[c]);
                s.frames[c] = d.stores[c]->frames();
                if (const SampleEnvelope* kept = d.stores[c]->keptEnvelope(); kept != nullptr && kept->hasTable())
                    s.entry.envelope[c] = kept->figures();
            }
            sources.push_back(std::move(s));
            fromOld.push_back(-1);
            paths.insert(d.entry.path);
            written.push_back(key);
        }
        // What the old file holds goes over unless a sample of the same path
        // was decoded anew (its file changed) or its frames were refused.
        if (gen) {
            for (size_t i = 0; i < gen->file->entries().size(); ++i) {
                const samplecache::Entry& e = gen->file->entries()[i];
                if (gen->state[i] == kRefused || paths.count(e.path) != 0)
                    continue;
                samplecache::Source s;
                s.entry = e;
                for (uint32_t c = 0; c < e.channels; ++c) {
                    s.frames[c] = gen->file->frames(e, int(c));
                    // An analysis made since the file was written goes with it.
                    heldViews.push_back(gen->views[i][c].lock());
                    const EnvelopeKeeper* alive =
                        e.bits == 16 ? static_cast<const EnvelopeKeeper*>(heldViews.back().get()) : gen->stores[i][c];
                    const SampleEnvelope* kept = alive != nullptr ? alive->keptEnvelope() : nullptr;
                    if (s.entry.envelope[c].window == 0 && kept != nullptr && kept->hasTable())
                        s.entry.envelope[c] = kept->figures();
                }
                sources.push_back(std::move(s));
                fromOld.push_back(gen->state[i] == kGood ? -1 : int(i));
                paths.insert(e.path);
            }
        }
    }
    // Frames of the old file that nobody checked yet are checked before they
    // are written again: a new checksum must never bless damaged ones.
    std::vector<samplecache::Source> kept;
    kept.reserve(sources.size());
    for (size_t k = 0; k < sources.size(); ++k) {
        samplecache::Source& s = sources[k];
        bool good = true;
        if (fromOld[k] >= 0)
            for (uint32_t c = 0; c < s.entry.channels; ++c)
                good = good
                       && samplecache::checksum(s.frames[c], size_t(samplecache::storedBytes(s.entry.frames, s.entry.bits)))
                              == s.entry.checksum[c];
        if (good)
            kept.push_back(std::move(s));
    }
    sources = std::move(kept);
    std::string reason;
    bool done = makeDirectories(folder(), 0, 1) == 0;
    if (!done)
        reason = "its folder cannot be made";
    else
        done = samplecache::write(path_, kit_, sources, &reason);
    std::vector<SampleStore*> dropped;
    {
        std::lock_guard lock(gMutex);
        if (done) {
            ++counts_.writes;
            for (const std::string& key : written) {
                auto it = decoded_.find(key);
                if (it == decoded_.end())
                    continue;
                for (SampleStore* s : it->second.stores)
                    if (s != nullptr)
                        dropped.push_back(s);
                decoded_.erase(it);
            }
            // The next lookup opens the new file.
            opened_ = false;
            current_.reset();
        }
    }
    if (done) {
        logDebug("Sample cache '%s' written: %zu samples\n", path_.c_str(), sources.size());
    } else if (!writeFailureLogged_) {
        writeFailureLogged_ = true;
        logError("Sample cache '%s' could not be written (%s); the kit loads from its samples\n", path_.c_str(),
                 reason.c_str());
    }
    for (SampleStore* s : held)
        s->release();
    for (SampleStore* s : dropped)
        s->release();
}

SampleCache::Counts SampleCache::counts() const
{
    std::lock_guard lock(gMutex);
    return counts_;
}
