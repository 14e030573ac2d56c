// The kit's sample cache: what the second load maps is what the first
// decoded, shared in the process; files that are damaged, of another kit or
// out of date are refused and made again; frames that a pad changes are its
// own copy; mapped frames are locked, or read through where the limit
// forbids locking.
#include "sampledata/Farray.h"
#include "sampledata/FarrayRef.h"
#include "foundation/Log.h"
#include "sampledata/MicSet.h"
#include "sampledata/SampleLibrary.h"
#include "sampledata/SampleCache.h"
#include "sampledata/SampleCacheFile.h"
#include "sampledata/SampleEnvelope.h"
#include "sampledata/SampleMemory.h"
#include "sampledata/SampleStore.h"
#include "tools/testkit/TestKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "tests/support/TestSupport.h"

namespace {

// One sample of the kit, by pad, layer, take and microphone.
struct Cell
{
    std::string pad;
    int letter;
    int take;
    int mic;
};

class CacheKit
{
public:
    CacheKit(const std::string& folder, testkit::KitSpec spec = {})
    {
        spec.frames = 3000;
        ok = testkit::makeTestKit(folder, spec, &kit);
        for (const std::string& pad : kit.spec.pads)
            for (int layer = 0; layer < kit.spec.layers; ++layer)
                for (int take = 1; take <= kit.spec.takes; ++take)
                    for (int mic = 0; mic < int(kit.spec.mics.size()); ++mic)
                        cells.push_back({pad, 'A' + layer, take, mic});
    }

    // A set of the kit (as one instance of the instrument has).
    std::unique_ptr<MicSet> set() const
    {
        auto s = std::make_unique<MicSet>();
        s->library().setLocation(kit.folder);
        for (const auto& mic : kit.spec.mics)
            s->createMic(mic.name);
        s->markOwnMics();
        s->numberMics();
        s->library().addProduct("Core", kit.spec.productFolder, {1, 1, 0, 0, 0, 0, 0, 0, 9});
        return s;
    }

    // Every cell, loaded in one pass (the pass ends: new samples are written,
    // on the cache's writer thread, which this waits for).
    std::vector<FarrayRef> loadAll(MicSet& s) const
    {
        std::vector<FarrayRef> loaded;
        for (const Cell& c : cells)
            loaded.emplace_back(s.library().loadSample(c.pad, c.letter, c.take, c.mic, nullptr));
        s.library().closeSoundContainers();
        cache()->waitForWrites();
        return loaded;
    }

    std::string samplePath(const Cell& c) const
    {
        return kit.folder + "/" + kit.spec.productFolder + "/" + kit.spec.mics[size_t(c.mic)].name + "/" + c.pad +
               char(c.letter) + std::to_string(c.take) + ".wav";
    }

    std::shared_ptr<SampleCache> cache() const { return SampleCache::forKit(kit.folder); }

    testkit::Kit kit;
    std::vector<Cell> cells;
    bool ok = false;
};

// The frames where they lie (the writable data() would copy shared ones).
const float* framesAt(const Farray& f)
{
    return f.data();
}

std::vector<float> framesOf(const Farray& f)
{
    std::vector<float> out(f.frames());
    f.decode(out.data(), 0, f.frames());
    return out;
}

std::vector<std::vector<float>> framesOf(const std::vector<FarrayRef>& samples)
{
    std::vector<std::vector<float>> out;
    for (const FarrayRef& s : samples)
        out.push_back(s ? framesOf(*s) : std::vector<float>{});
    return out;
}

std::string errorLog()
{
    return testsupport::readFile(logFolder() + "/errlog.doc");
}

uint64_t headerField(const std::string& path, size_t at)
{
    const std::vector<uint8_t> bytes = testsupport::readBytes(path);
    uint64_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof(value));
    return value;
}

// The process's effective capabilities without CAP_IPC_LOCK while it lives
// (a privileged process locks past RLIMIT_MEMLOCK), and the limit at 0.
class NoMemoryLocking
{
public:
    NoMemoryLocking()
    {
        ::getrlimit(RLIMIT_MEMLOCK, &limit_);
        rlimit none = limit_;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_MEMLOCK, &none);
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        ::syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct lowered[2];
        std::memcpy(lowered, saved_, sizeof(lowered));
        lowered[CAP_TO_INDEX(CAP_IPC_LOCK)].effective &= ~CAP_TO_MASK(CAP_IPC_LOCK);
        ::syscall(SYS_capset, &header_, lowered);
    }
    ~NoMemoryLocking()
    {
        ::syscall(SYS_capset, &header_, saved_);
        ::setrlimit(RLIMIT_MEMLOCK, &limit_);
    }

private:
    rlimit limit_{};
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2] = {};
};

// Whether every whole page of the frames lies in a locked mapping (VmFlags
// "lo" in /proc/self/smaps): the lock as the process holds it, whatever of
// the page the kernel has mapped in at the moment.
bool wholePagesLocked(const void* frames, uint64_t bytes)
{
    const auto at = reinterpret_cast<uintptr_t>(frames);
    const uintptr_t page = samplecache::kPageBytes;
    const uintptr_t begin = (at + page - 1) / page * page;
    const uintptr_t end = (at + bytes) / page * page;
    uintptr_t covered = begin;
    std::istringstream maps(testsupport::readFile("/proc/self/smaps"));
    uintptr_t vmaBegin = 0;
    uintptr_t vmaEnd = 0;
    for (std::string line; std::getline(maps, line);) {
        const size_t dash = line.find('-');
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && dash < 16 && line.find(' ') > dash) {
            vmaBegin = std::stoull(line.substr(0, dash), nullptr, 16);
            vmaEnd = std::stoull(line.substr(dash + 1), nullptr, 16);
        } else if (line.rfind("VmFlags:", 0) == 0 && (line + " ").find(" lo ") != std::string::npos && vmaBegin <= covered
                   && vmaEnd > covered) {
            covered = vmaEnd;   // smaps lists mappings in address order
        }
    }
    return begin < end && covered >= end;
}

// What a thread of this process waits in, from /proc: the system call's
// number and its first argument (a futex's address for a mutex).
std::pair<long, std::string> waitingIn(pid_t tid)
{
    std::istringstream call(testsupport::readFile("/proc/self/task/" + std::to_string(tid) + "/syscall"));
    long number = -1;
    std::string first;
    call >> number >> first;
    return {number, first};
}

// Returns once the thread sleeps in the system call (a futex: on the given
// address, unless empty), with that address; empty when it never does.
std::string awaitSleep(pid_t tid, long number, const std::string& address = {})
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        const auto [now, first] = waitingIn(tid);
        if (now == number && (address.empty() || first == address))
            return first;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return {};
}

}  // namespace

TEST(SampleCache, TheSecondLoadMapsWhatTheFirstDecodedAndInstancesShareIt)
{
    testsupport::TempDir dir;
    CacheKit kit(dir.file("kit"));
    ASSERT_TRUE(kit.ok);
    const size_t n = kit.cells.size();
    const uint64_t memoryBefore = sampleMemoryBytes();
    std::vector<std::vector<float>> decoded;
    std::string file;
    {
        auto first = kit.set();
        const std::vector<FarrayRef> samples = kit.loadAll(*first);
        decoded = framesOf(samples);
        const SampleCache::Counts counts = kit.cache()->counts();
        EXPECT_EQ(counts.decoded, n);
        EXPECT_EQ(counts.mapped, 0u);
        EXPECT_EQ(counts.writes, 1u);
        file = kit.cache()->filePath();
    }
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(sampleMemoryBytes(), memoryBefore) << "everything was let go of";

    // Another instance later (here the file is opened anew, as another
    // process would): every sample mapped, bit for bit what was decoded.
    auto second = kit.set();
    const std::vector<FarrayRef> mapped = kit.loadAll(*second);
    EXPECT_EQ(framesOf(mapped), decoded);
    uint64_t bytes = 0;
    for (const FarrayRef& s : mapped) {
        ASSERT_TRUE(s);
        EXPECT_FALSE(s->store()->writable()) << "the frames are the cache file's";
        bytes += uint64_t(s->frames()) * sizeof(float);
    }
    SampleCache::Counts counts = kit.cache()->counts();
    EXPECT_EQ(counts.mapped, n);
    EXPECT_EQ(counts.decoded, 0u);
    EXPECT_EQ(counts.refused, 0u);
    EXPECT_EQ(counts.writes, 0u) << "nothing new, nothing written";
    EXPECT_EQ(sampleMemoryBytes() - memoryBefore, bytes);

    // A third instance while the second plays: the same frames, counted once.
    auto third = kit.set();
    const std::vector<FarrayRef> shared = kit.loadAll(*third);
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(framesAt(*shared[i]), framesAt(*mapped[i])) << i;
    EXPECT_EQ(sampleMemoryBytes() - memoryBefore, bytes);
    EXPECT_EQ(kit.cache()->counts().mapped, n) << "no channel mapped twice";
}

// The writer seals the file it wrote: a later load trusts its frames
// without reading them. Without its seal the file's frames are checked, and
// a file found good whole is sealed again.
TEST(SampleCache, ASealedFileIsTrustedUnreadAndAnUnsealedOneIsCheckedThenSealed)
{
    testsupport::TempDir dir;
    CacheKit kit(dir.file("kit"));
    ASSERT_TRUE(kit.ok);
    const uint64_t n = kit.cells.size();
    std::string file;
    std::vector<std::vector<float>> decoded;
    {
        auto s = kit.set();
        decoded = framesOf(kit.loadAll(*s));
        file = kit.cache()->filePath();
    }
    const std::string seal = samplecache::sealPath(file);
    ASSERT_TRUE(std::filesystem::exists(seal));
    struct Step
    {
        const char* what;
        bool removeSeal;
        uint64_t checked;
    };
    for (const Step& step : {Step{"sealed by its writer", false, 0}, Step{"its seal taken away", true, n},
                             Step{"sealed by the load that checked it", false, 0}}) {
        SCOPED_TRACE(step.what);
        if (step.removeSeal)
            std::filesystem::remove(seal);
        auto s = kit.set();
        EXPECT_EQ(framesOf(kit.loadAll(*s)), decoded);
        const SampleCache::Counts counts = kit.cache()->counts();
        EXPECT_EQ(counts.mapped, n);
        EXPECT_EQ(counts.checked, step.checked);
        EXPECT_EQ(counts.writes, 0u);
        EXPECT_TRUE(std::filesystem::exists(seal));
    }
}

// A kit of 16-bit files: the cache keeps their integers (half the bytes of
// floats), and what the second load plays decodes to exactly what the files
// hold, as sox reads them (x / 32768); the other instances read the same
// mapped integers. What a pad makes of such a sample is what it makes of
// the float one.
TEST(SampleCache, SixteenBitFilesAreKeptAsTheirIntegersAndPlayTheSameFloats)
{
    if (!testsupport::haveProgram("sox"))
        GTEST_SKIP() << "sox is not installed";
    testsupport::TempDir dir;
    testkit::KitSpec spec;
    spec.bits = 16;
    CacheKit kit(dir.file("kit"), spec);
    ASSERT_TRUE(kit.ok);
    const size_t n = kit.cells.size();
    std::vector<std::vector<float>> decoded;
    std::vector<FarrayRef> pitchedBefore;
    uint64_t floatBytes = 0;
    {
        auto first = kit.set();
        const std::vector<FarrayRef> samples = kit.loadAll(*first);
        decoded = framesOf(samples);
        for (const FarrayRef& f : samples) {
            floatBytes += uint64_t(f->frames()) * sizeof(float);
            pitchedBefore.emplace_back(f->resample(1.5));
        }
        ASSERT_EQ(kit.cache()->counts().writes, 1u);
    }
    EXPECT_LT(std::filesystem::file_size(kit.cache()->filePath()), floatBytes * 6 / 10)
        << "two bytes a frame, and the index";

    const uint64_t memoryBefore = sampleMemoryBytes();   // the pitched float copies only
    auto second = kit.set();
    const std::vector<FarrayRef> mapped = kit.loadAll(*second);
    EXPECT_EQ(kit.cache()->counts().mapped, n);
    EXPECT_EQ(framesOf(mapped), decoded);
    uint64_t bytes = 0;
    for (size_t i = 0; i < n; ++i) {
        ASSERT_TRUE(mapped[i]);
        EXPECT_TRUE(mapped[i]->isPacked() && mapped[i]->packed().isView()) << i;
        bytes += uint64_t(mapped[i]->frames()) * 2;
    }
    EXPECT_EQ(sampleMemoryBytes() - memoryBefore, bytes);
    auto third = kit.set();
    const std::vector<FarrayRef> shared = kit.loadAll(*third);
    EXPECT_EQ(framesOf(shared), decoded);
    EXPECT_EQ(sampleMemoryBytes() - memoryBefore, bytes) << "the same integers, counted once";
    EXPECT_EQ(kit.cache()->counts().mapped, n) << "no channel mapped twice";
    SampleEnvelope* analysis = SampleEnvelope::analyse(*mapped[0], 256);
    SampleEnvelope* sharedAnalysis = SampleEnvelope::analyse(*shared[0], 256);
    EXPECT_EQ(analysis, sharedAnalysis) << "analysed once, kept with the integers";
    analysis->release();
    sharedAnalysis->release();

    // Against sox's reading of the files themselves.
    for (size_t i : {size_t(0), n / 2, n - 1}) {
        const std::string raw = dir.file("cell" + std::to_string(i) + ".raw");
        ASSERT_EQ(testsupport::runCommand("sox " + testsupport::shellQuote(kit.samplePath(kit.cells[i])) +
                                          " -t raw -e signed-integer -b 16 -L " + testsupport::shellQuote(raw))
                      .exitCode,
                  0);
        const std::vector<uint8_t> ints = testsupport::readBytes(raw);
        ASSERT_EQ(ints.size(), size_t(mapped[i]->frames()) * 2);
        const std::vector<float> played = framesOf(*mapped[i]);
        for (size_t k = 0; k < played.size(); ++k) {
            int16_t v;
            std::memcpy(&v, ints.data() + 2 * k, 2);
            ASSERT_EQ(played[k], float(v) / 32768.0f) << i << " frame " << k;
        }
    }

    // A pad's changes: a pitched copy is floats, as the float sample's; the
    // pad's volume and a reversal give the float sample's frames.
    const size_t c = n / 3;
    FarrayRef pitched(mapped[c]->resample(1.5));
    ASSERT_TRUE(pitched);
    EXPECT_FALSE(pitched->isPacked());
    EXPECT_EQ(framesOf(*pitched), framesOf(*pitchedBefore[c]));
    mapped[c]->scale(0.3f);
    shared[c]->reverse();
    const std::vector<float> scaled = framesOf(*mapped[c]);
    const std::vector<float> reversed = framesOf(*shared[c]);
    for (size_t k = 0; k < decoded[c].size(); ++k) {
        ASSERT_EQ(scaled[k], decoded[c][k] * 0.3f) << k;
        ASSERT_EQ(reversed[k], decoded[c][decoded[c].size() - 1 - k]) << k;
    }
    auto fourth = kit.set();
    FarrayRef again(fourth->library().loadSample(kit.cells[c].pad, kit.cells[c].letter, kit.cells[c].take, kit.cells[c].mic,
                                       nullptr));
    ASSERT_TRUE(again);
    EXPECT_EQ(framesOf(*again), decoded[c]) << "the cache keeps its integers";
    fourth->library().closeSoundContainers();
}

// Statistics for a kit built from the cache need no sample file read: the
// frames and loop of the index, as the file's header says them.
TEST(SampleCache, StatisticsAndEnvelopesComeFromTheCache)
{
    testsupport::TempDir dir;
    CacheKit kit(dir.file("kit"));
    ASSERT_TRUE(kit.ok);
    std::vector<EnvelopeFigures> measured;
    {
        auto first = kit.set();
        std::vector<FarrayRef> samples;
        for (const Cell& c : kit.cells) {
            samples.emplace_back(first->library().loadSample(c.pad, c.letter, c.take, c.mic, nullptr));
            SampleEnvelope* e = SampleEnvelope::analyse(*samples.back(), 256);
            measured.push_back(e->figures());
            e->release();
        }
        first->library().closeSoundContainers();
        kit.cache()->waitForWrites();
    }
    auto set = kit.set();
    for (size_t i = 0; i < kit.cells.size(); ++i) {
        const Cell& c = kit.cells[i];
        const auto stats = set->library().readStatistics(c.pad, c.letter, c.take, c.mic, 512, false);
        ASSERT_TRUE(stats);
        FarrayRef sample(set->library().loadSample(c.pad, c.letter, c.take, c.mic, nullptr));
        EXPECT_EQ(stats->frames, sample->frames());
        // The analysis the first load made is the one the file kept.
        ASSERT_NE(sample->store()->keptEnvelope(), nullptr) << i;
        SampleEnvelope* kept = SampleEnvelope::analyse(*sample, 256);
        const EnvelopeFigures f = kept->figures();
        kept->release();
        EXPECT_EQ(f.table, measured[i].table);
        EXPECT_EQ(std::make_tuple(f.window, f.length, f.attack, f.endBound, f.peak, f.loudness),
                  std::make_tuple(measured[i].window, measured[i].length, measured[i].attack, measured[i].endBound,
                                  measured[i].peak, measured[i].loudness));
        // Another window is measured, from the same frames.
        SampleEnvelope* other = SampleEnvelope::analyse(*sample, 512);
        EXPECT_EQ(other->window(), 512);
        other->release();
    }
    set->library().closeSoundContainers();
}

TEST(SampleCache, ADamagedShortenedOrForeignCacheFileIsRefusedAndMadeAgain)
{
    struct Case
    {
        const char* what;
        const char* logged;
        std::function<void(const std::string& file, const std::string& foreign)> damage;
        bool onlyOneSample;
    };
    auto flip = [](const std::string& file, uint64_t at) {
        std::vector<uint8_t> bytes = testsupport::readBytes(file);
        bytes[size_t(at)] ^= 0x40;
        testsupport::writeBytes(file, bytes);
    };
    const Case cases[] = {
        {"cut short", "is cut short or grown",
         [](const std::string& f, const std::string&) {
             std::filesystem::resize_file(f, std::filesystem::file_size(f) - 100);
         },
         false},
        {"grown", "is cut short or grown",
         [](const std::string& f, const std::string&) {
             std::filesystem::resize_file(f, std::filesystem::file_size(f) + 1);
         },
         false},
        {"another version", "has another version", [&](const std::string& f, const std::string&) { flip(f, 8); },
         false},
        {"not a cache", "is no sample cache", [&](const std::string& f, const std::string&) { flip(f, 0); }, false},
        {"another kit's", "belongs to another kit",
         [](const std::string& f, const std::string& foreign) {
             std::filesystem::copy_file(foreign, f, std::filesystem::copy_options::overwrite_existing);
         },
         false},
        {"a damaged header", "has a damaged header", [&](const std::string& f, const std::string&) { flip(f, 52); },
         false},
        {"a damaged index", "has a damaged index",
         [&](const std::string& f, const std::string&) { flip(f, headerField(f, 24) + 3); }, false},
        {"damaged frames", "do not match their checksum",
         [&](const std::string& f, const std::string&) { flip(f, samplecache::kPageBytes + 401); }, true},
    };
    testsupport::TempDir dir;
    CacheKit other(dir.file("other"));
    ASSERT_TRUE(other.ok);
    {
        auto s = other.set();
        other.loadAll(*s);
    }
    const std::string foreign = other.cache()->filePath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir kitDir;
        CacheKit kit(kitDir.file("kit"));
        ASSERT_TRUE(kit.ok);
        const size_t n = kit.cells.size();
        std::vector<std::vector<float>> decoded;
        std::string file;
        {
            auto s = kit.set();
            decoded = framesOf(kit.loadAll(*s));
            file = kit.cache()->filePath();
        }
        c.damage(file, foreign);
        const std::string logBefore = errorLog();
        {
            auto s = kit.set();
            EXPECT_EQ(framesOf(kit.loadAll(*s)), decoded) << "what plays is the kit's samples";
            const SampleCache::Counts counts = kit.cache()->counts();
            EXPECT_EQ(counts.refused, c.onlyOneSample ? 1u : 0u);
            EXPECT_EQ(counts.mapped, c.onlyOneSample ? n - 1 : 0u);
            EXPECT_EQ(counts.decoded, c.onlyOneSample ? 1u : n);
            EXPECT_EQ(counts.writes, 1u) << "made again";
        }
        const std::string logged = errorLog().substr(logBefore.size());
        EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
        auto s = kit.set();
        EXPECT_EQ(framesOf(kit.loadAll(*s)), decoded);
        EXPECT_EQ(kit.cache()->counts().mapped, n) << "the new file holds everything";
        EXPECT_EQ(kit.cache()->counts().refused, 0u);
    }
}

// A sample file that changed after the cache was written (the same length,
// other frames) is decoded again; the others still come from the cache.
TEST(SampleCache, ASampleFileThatChangedIsDecodedAgain)
{
    testsupport::TempDir dir;
    CacheKit kit(dir.file("kit"));
    ASSERT_TRUE(kit.ok);
    {
        auto s = kit.set();
        kit.loadAll(*s);
    }
    const Cell& changed = kit.cells[3];
    const std::string path = kit.samplePath(changed);
    FarrayRef before(loadSampleFile(path.c_str(), nullptr, 0, 0));
    ASSERT_TRUE(before);
    FarrayRef louder(Farray::create(before->frames()));
    for (uint32_t i = 0; i < before->frames(); ++i)
        louder->data()[i] = before->data()[i] * 0.5f;
    louder->sampleRate = before->sampleRate;
    const uintmax_t size = std::filesystem::file_size(path);
    ASSERT_TRUE(writeSampleWaveFile(path.c_str(), kit.kit.spec.bits, louder.get(), nullptr, nullptr));
    ASSERT_EQ(std::filesystem::file_size(path), size);
    FarrayRef now(loadSampleFile(path.c_str(), nullptr, 0, 0));
    {
        auto s = kit.set();
        const std::vector<FarrayRef> samples = kit.loadAll(*s);
        EXPECT_EQ(framesOf(*samples[3]), framesOf(*now));
        EXPECT_NE(framesOf(*samples[3]), framesOf(*before));
        EXPECT_EQ(kit.cache()->counts().decoded, 1u);
        EXPECT_EQ(kit.cache()->counts().mapped, kit.cells.size() - 1);
    }
    auto s = kit.set();
    EXPECT_EQ(framesOf(*kit.loadAll(*s)[3]), framesOf(*now));
    EXPECT_EQ(kit.cache()->counts().mapped, kit.cells.size());
}

// A pad that scales or reverses its sample writes into a copy: the other
// instance's sample and the cache keep their frames.
TEST(SampleCache, APadThatChangesItsFramesChangesItsOwnCopy)
{
    testsupport::TempDir dir;
    CacheKit kit(dir.file("kit"));
    ASSERT_TRUE(kit.ok);
    for (bool cold : {true, false}) {
        SCOPED_TRACE(cold ? "decoded" : "mapped");
        auto one = kit.set();
        auto two = kit.set();
        const Cell& c = kit.cells[5];
        FarrayRef a(one->library().loadSample(c.pad, c.letter, c.take, c.mic, nullptr));
        FarrayRef b(two->library().loadSample(c.pad, c.letter, c.take, c.mic, nullptr));
        ASSERT_EQ(framesAt(*a), framesAt(*b));
        const std::vector<float> original = framesOf(*a);
        a->scale(0.25f);
        b->reverse();
        for (uint32_t i = 0; i < a->frames(); ++i) {
            ASSERT_EQ(a->data()[i], original[i] * 0.25f) << i;
            ASSERT_EQ(b->data()[i], original[a->frames() - 1 - i]) << i;
        }
        FarrayRef third(kit.set()->library().loadSample(c.pad, c.letter, c.take, c.mic, nullptr));
        EXPECT_EQ(framesOf(*third), original);
        one->library().closeSoundContainers();
        two->library().closeSoundContainers();
    }
}

// Locked where the limit allows (the kernel says so in smaps), else read
// through, with a line in the debug log that says which.
TEST(SampleCache, MappedFramesAreLockedOrReadThroughWhereLockingIsNotAllowed)
{
    testsupport::TempDir dir;
    CacheKit kit(dir.file("kit"));
    ASSERT_TRUE(kit.ok);
    {
        auto s = kit.set();
        kit.loadAll(*s);
    }
    openDebugLog();
    const std::string debugLog = logFolder() + "/logfile.doc";
    auto lockedKib = [&]() {
        std::istringstream maps(testsupport::readFile("/proc/self/smaps"));
        long total = 0;
        bool inCache = false;
        for (std::string line; std::getline(maps, line);) {
            if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 16)
                inCache = line.find(kit.cache()->filePath()) != std::string::npos;
            else if (inCache && line.rfind("Locked:", 0) == 0)
                total += std::stol(line.substr(7));
        }
        return total;
    };
    {
        auto s = kit.set();
        const std::vector<FarrayRef> samples = kit.loadAll(*s);
        const SampleCache::Counts counts = kit.cache()->counts();
        EXPECT_GT(counts.lockedBytes, 0u);
        EXPECT_EQ(counts.touchedBytes, 0u);
        uint64_t frameBytes = 0;
        for (const FarrayRef& f : samples)
            frameBytes += uint64_t(f->frames()) * sizeof(float);
        EXPECT_GE(uint64_t(lockedKib()) * 1024, frameBytes);
        EXPECT_NE(testsupport::readFile(debugLog).find("locked in memory\n"), std::string::npos);
    }
    {
        NoMemoryLocking limited;
        auto s = kit.set();
        const std::vector<FarrayRef> samples = kit.loadAll(*s);
        const SampleCache::Counts counts = kit.cache()->counts();
        EXPECT_EQ(counts.lockedBytes, 0u);
        EXPECT_GT(counts.touchedBytes, 0u);
        EXPECT_EQ(lockedKib(), 0);
        EXPECT_NE(testsupport::readFile(debugLog).find("RLIMIT_MEMLOCK: 0 KiB); the other"), std::string::npos);
    }
    closeDebugLog();
}

// One instance lets go of the last sample of a mapped channel while another
// loads it: the channel's new frames are locked, and stay locked when the
// old store's release comes after (munlock does not count: one call undoes
// every lock of the page). The order is made certain with the cache's lock
// held meanwhile by a load of another kit whose file's seal is a FIFO (its
// opening waits for a writer): the second instance waits for the lock
// first, the release after it, and the kernel hands a released futex to its
// first waiter.
TEST(SampleCache, AChannelLoadedAgainWhileItsOldFramesAreReleasedStaysLocked)
{
    testsupport::TempDir dir;
    CacheKit kit(dir.file("kit"));
    CacheKit other(dir.file("other"));
    ASSERT_TRUE(kit.ok && other.ok);
    for (const CacheKit* k : {&kit, &other}) {
        auto s = k->set();
        k->loadAll(*s);
    }
    const std::string seal = samplecache::sealPath(other.cache()->filePath());
    std::filesystem::remove(seal);
    ASSERT_EQ(::mkfifo(seal.c_str(), 0600), 0);

    const Cell& cell = kit.cells[0];
    const Cell& warm = kit.cells[1];
    auto first = kit.set();
    FarrayRef old(first->library().loadSample(cell.pad, cell.letter, cell.take, cell.mic, nullptr));
    ASSERT_TRUE(old);
    ASSERT_TRUE(wholePagesLocked(framesAt(*old), uint64_t(old->frames()) * sizeof(float)));
    const std::vector<float> frames = framesOf(*old);
    // The second instance's load pass is open: its next load takes the
    // cache's lock once, in the lookup.
    auto second = kit.set();
    FarrayRef warmed(second->library().loadSample(warm.pad, warm.letter, warm.take, warm.mic, nullptr));
    ASSERT_TRUE(warmed);

    // Held here: the holder's one call is its only turn with the lock.
    const std::shared_ptr<SampleCache> otherCache = other.cache();
    std::atomic<pid_t> holderTid{0}, loaderTid{0}, releaserTid{0};
    std::atomic<bool> holderDone{false};
    std::thread holder([&] {
        holderTid = pid_t(::gettid());
        otherCache->holdsFrames();
        holderDone = true;
    });
    while (holderTid == 0)
        std::this_thread::yield();
    // Whatever goes wrong on the way, the holder is let go and every thread
    // joined before the checks.
    const bool holding = !awaitSleep(holderTid, SYS_openat).empty();
    FarrayRef loaded;
    std::thread loader;
    std::thread releaser;
    bool ordered = false;
    if (holding) {
        loader = std::thread([&] {
            loaderTid = pid_t(::gettid());
            loaded.reset(second->library().loadSample(cell.pad, cell.letter, cell.take, cell.mic, nullptr));
        });
        while (loaderTid == 0)
            std::this_thread::yield();
        const std::string lock = awaitSleep(loaderTid, SYS_futex);
        releaser = std::thread([&] {
            releaserTid = pid_t(::gettid());
            old.reset();
        });
        while (releaserTid == 0)
            std::this_thread::yield();
        ordered = !lock.empty() && !awaitSleep(releaserTid, SYS_futex, lock).empty();
    }
    // The seal's writer comes and goes: the other kit's load reads nothing
    // and lets go of the lock.
    while (!holderDone) {
        const int fd = ::open(seal.c_str(), O_WRONLY | O_NONBLOCK);   // fails while no reader waits
        if (fd >= 0)
            ::close(fd);
        std::this_thread::yield();
    }
    for (std::thread* t : {&holder, &loader, &releaser})
        if (t->joinable())
            t->join();
    std::filesystem::remove(seal);
    ASSERT_TRUE(holding) << "the other kit's load opens its seal";
    ASSERT_TRUE(ordered) << "the load and then the release wait for the cache's lock";
    ASSERT_TRUE(loaded);
    EXPECT_EQ(framesOf(*loaded), frames);
    EXPECT_TRUE(wholePagesLocked(framesAt(*loaded), uint64_t(loaded->frames()) * sizeof(float)));
    first->library().closeSoundContainers();
    second->library().closeSoundContainers();
}

// A cache that cannot be written (a full disk) leaves nothing behind; the
// kit plays from its samples and the log says why, once.
TEST(SampleCache, ACacheThatCannotBeWrittenLeavesNothingBehind)
{
    testsupport::TempDir dir;
    CacheKit kit(dir.file("kit"));
    ASSERT_TRUE(kit.ok);
    std::vector<std::vector<float>> decoded;
    const std::string logsBefore = logFolder();
    setLogFolder(dir.file("logs"));   // a log of its own, with room to grow
    {
        testsupport::FileSizeLimit full(128 * 1024);   // the kit's frames take 576 KiB
        auto s = kit.set();
        decoded = framesOf(kit.loadAll(*s));
        EXPECT_EQ(kit.cache()->counts().writes, 0u);
    }
    EXPECT_NE(errorLog().find("could not be written"), std::string::npos);
    setLogFolder(logsBefore);
    for (const std::string& name : testsupport::listFolder(SampleCache::folder()))
        EXPECT_EQ(name.find(".new"), std::string::npos) << name;
    EXPECT_FALSE(std::filesystem::exists(kit.cache()->filePath()));
    auto s = kit.set();
    EXPECT_EQ(framesOf(kit.loadAll(*s)), decoded);
    EXPECT_EQ(kit.cache()->counts().writes, 1u);
}
