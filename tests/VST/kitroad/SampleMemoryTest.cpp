// The kit's samples in memory, as the kernel counts them (/proc/self/smaps):
// instances of the real instrument in one process map one kit's frames once,
// and after the first load they come from the sample cache, locked, so that
// pages the kernel takes away under memory pressure never make the audio
// thread wait for the disk (a major fault inside processReplacing).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <memory>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::TempDir;

// Files of 24 bits are kept as floats, of 16 bits as their integers.
testkit::KitSpec memoryKit(int bits)
{
    testkit::KitSpec spec;
    spec.bits = bits;
    spec.pads = {"Kick", "Snare"};
    spec.mics = {{"Kick", 0.3f, 0}, {"Snare", 0.3f, 0}, {"OH", 0.4f, 30}, {"Room", 0.2f, 300}};
    spec.layers = 3;
    spec.takes = 2;
    spec.frames = 44100;   // a second a sample: 4.2 MiB of float frames in all
    return spec;
}

uint64_t kitFrameBytes(const testkit::KitSpec& spec)
{
    return uint64_t(spec.pads.size()) * uint64_t(spec.layers * spec.takes) * spec.mics.size() * spec.frames *
           (spec.bits == 16 ? sizeof(int16_t) : sizeof(float));
}

std::string cacheFolder()
{
    return std::string(std::getenv("XDG_CACHE_HOME")) + "/Brantwick/Marovia/Samples";
}

// The process's mappings of sample cache files: address ranges, the bytes
// of their pages in memory, and of those in locked mappings. A page counts
// whether the process has it mapped in or not: the kernel may take a page
// out of the process's page tables, locked or not, and leave it out until
// it is next read (a large folio of the page cache split when compaction
// cannot move it whole), so smaps' "Rss" and "Locked" leave out pages that
// never left memory. mincore asks the page cache itself.
struct CacheMappings
{
    std::vector<std::pair<uintptr_t, uintptr_t>> ranges;
    uint64_t resident = 0;
    uint64_t locked = 0;
};

uint64_t bytesInMemory(uintptr_t begin, uintptr_t end)
{
    const uint64_t page = uint64_t(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> pages((end - begin + page - 1) / page);
    if (::mincore(reinterpret_cast<void*>(begin), end - begin, pages.data()) != 0)
        return 0;
    return uint64_t(std::count_if(pages.begin(), pages.end(), [](unsigned char p) { return (p & 1) != 0; })) * page;
}

CacheMappings cacheMappings()
{
    CacheMappings out;
    std::ifstream smaps("/proc/self/smaps");
    const std::string folder = cacheFolder();
    bool inCache = false;
    for (std::string line; std::getline(smaps, line);) {
        const size_t dash = line.find('-');
        if (dash != std::string::npos && dash < 17 && line.find(' ') > dash
            && std::all_of(line.begin(), line.begin() + long(dash), [](char c) { return std::isxdigit(c) != 0; })) {
            inCache = line.find(folder) != std::string::npos;
            if (inCache) {
                out.ranges.emplace_back(std::stoull(line.substr(0, dash), nullptr, 16),
                                        std::stoull(line.substr(dash + 1), nullptr, 16));
                out.resident += bytesInMemory(out.ranges.back().first, out.ranges.back().second);
            }
        } else if (inCache && line.rfind("VmFlags:", 0) == 0 && (line + " ").find(" lo ") != std::string::npos) {
            out.locked += bytesInMemory(out.ranges.back().first, out.ranges.back().second);
        }
    }
    return out;
}

// Every pad at every layer, a note every 2000 frames.
testhost::RenderPlan everyLayer()
{
    testhost::RenderPlan plan;
    plan.frames = 20 * 2000 + 44100;
    plan.blockSizes = {256};
    int64_t at = 100;
    for (int round = 0; round < 10; ++round)
        for (uint8_t key : {uint8_t(36), uint8_t(38)}) {
            plan.midi.push_back({at, {0x90, key, uint8_t(20 + 50 * (round % 3))}});
            at += 2000;
        }
    return plan;
}

std::unique_ptr<testhost::TestHost> loaded(bool offline)
{
    testhost::HostOptions options;
    options.sampleRate = 44100.0;
    options.blockSize = 256;
    options.offline = offline;   // the kit is loaded before start() returns
    options.countMajorFaults = true;
    auto host = std::make_unique<testhost::TestHost>(options);
    if (!host->load(MAROVIA_PLUGIN) || !host->start())
        return nullptr;
    return host;
}

// The pages of every sample cache mapping taken away, as the kernel does
// when memory runs short: dropped from the page cache, so that the next
// read of an unlocked page goes to the disk. A file just written is written
// out first (the page cache keeps pages not yet on the disk).
void pushOutCachePages()
{
    for (const auto& [begin, end] : cacheMappings().ranges)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_PAGEOUT);
    for (const auto& entry : std::filesystem::directory_iterator(cacheFolder())) {
        const int fd = ::open(entry.path().c_str(), O_RDONLY);
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// No locking while it lives: RLIMIT_MEMLOCK 0 and, for a privileged
// process, no CAP_IPC_LOCK in the effective set (of this thread, which loads
// the kit when rendering offline).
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

// The process's own code and read-only data (every file mapping but the
// sample cache's) held in memory while it lives, as far as they are resident
// now: a machine short of memory also takes code pages of the plug-in and
// the host, and a major fault on one of those inside processReplacing is
// not what the frames' locking answers for. The system call itself, as the
// product does: AddressSanitizer replaces mlock with a call that does nothing.
class LockedCode
{
public:
    LockedCode()
    {
        const std::string folder = cacheFolder();
        std::ifstream maps("/proc/self/maps");
        for (std::string line; std::getline(maps, line);) {
            const size_t path = line.find('/');
            if (path == std::string::npos || line.find(folder) != std::string::npos)
                continue;
            const size_t dash = line.find('-');
            const uintptr_t begin = std::stoull(line.substr(0, dash), nullptr, 16);
            const uintptr_t end = std::stoull(line.substr(dash + 1), nullptr, 16);
            // A user's RLIMIT_MEMLOCK may refuse: that range stays as it was.
            if (::syscall(SYS_mlock2, begin, end - begin, MLOCK_ONFAULT) == 0)
                ranges_.emplace_back(begin, end);
        }
    }
    ~LockedCode()
    {
        for (const auto& [begin, end] : ranges_)
            ::syscall(SYS_munlock, begin, end - begin);
    }
    LockedCode(const LockedCode&) = delete;
    LockedCode& operator=(const LockedCode&) = delete;

private:
    std::vector<std::pair<uintptr_t, uintptr_t>> ranges_;
};

}  // namespace

TEST(SampleMemory, TenInstancesOfOneKitHoldItsFramesOnce)
{
    for (int bits : {24, 16}) {
        SCOPED_TRACE(std::to_string(bits) + "-bit files");
        TempDir folder;
        const testkit::KitSpec spec = memoryKit(bits);
        ASSERT_TRUE(testkit::installAddOnLibrary(folder.path(), spec, "MVX2_TestKit", "Test Kit", true));
        const uint64_t frames = kitFrameBytes(spec);
        {
            auto first = loaded(true);   // decodes the kit and writes its cache
            ASSERT_TRUE(first);
        }
        // What is in memory from here on is what the loads bring in.
        pushOutCachePages();
        std::vector<std::unique_ptr<testhost::TestHost>> hosts;
        hosts.push_back(loaded(true));
        ASSERT_TRUE(hosts.back());
        const CacheMappings one = cacheMappings();
        EXPECT_GE(one.resident, frames);
        EXPECT_LT(one.resident, frames + frames / 10);
        for (int i = 1; i < 10; ++i) {
            hosts.push_back(loaded(true));
            ASSERT_TRUE(hosts.back()) << i;
        }
        const CacheMappings ten = cacheMappings();
        EXPECT_EQ(ten.ranges.size(), one.ranges.size()) << "one mapping for all ten";
        // Not more than one instance's frames (a busy machine may have
        // pushed some of the unlocked pages out meanwhile).
        EXPECT_LE(ten.resident, one.resident);
        // And every one of them plays.
        for (auto& host : hosts) {
            testhost::RenderResult result;
            ASSERT_TRUE(host->render(everyLayer(), result)) << host->error();
            EXPECT_GT(*std::max_element(result.outputs[0].begin(), result.outputs[0].end()), 0.05f);
        }
    }
}

// Locked frames stay in memory through the pressure; without locking the
// same pressure makes the audio thread read from the disk, which shows that
// the check sees it.
TEST(SampleMemory, UnderMemoryPressureTheAudioThreadTakesNoMajorFault)
{
    for (int bits : {24, 16}) {
        SCOPED_TRACE(std::to_string(bits) + "-bit files");
        TempDir folder;
        const testkit::KitSpec spec = memoryKit(bits);
        ASSERT_TRUE(testkit::installAddOnLibrary(folder.path(), spec, "MVX2_TestKit", "Test Kit", true));
        {
            auto first = loaded(true);
            ASSERT_TRUE(first);
        }
        for (bool locking : {true, false}) {
            SCOPED_TRACE(locking ? "locked" : "read through, not locked");
            std::unique_ptr<NoMemoryLocking> forbidden;
            if (!locking)
                forbidden = std::make_unique<NoMemoryLocking>();
            auto host = loaded(true);
            ASSERT_TRUE(host);
            const CacheMappings before = cacheMappings();
            EXPECT_EQ(before.locked >= kitFrameBytes(spec), locking) << before.locked;
            // One render first, so that the code the render runs is resident
            // and can be held there; only the frames then meet the pressure.
            testhost::RenderResult result;
            ASSERT_TRUE(host->render(everyLayer(), result)) << host->error();
            std::unique_ptr<LockedCode> code;
            if (locking) {
                code = std::make_unique<LockedCode>();
                // Code pages the machine took back between that render and
                // the lock come back now and stay (the lock holds the pages
                // faulted in after it); under heavy pressure one of them was
                // otherwise the render's one major fault.
                ASSERT_TRUE(host->render(everyLayer(), result)) << host->error();
            }
            pushOutCachePages();
            ASSERT_TRUE(host->render(everyLayer(), result)) << host->error();
            EXPECT_GT(*std::max_element(result.outputs[0].begin(), result.outputs[0].end()), 0.05f);
            if (locking)
                EXPECT_EQ(result.processMajorFaults, 0);
            else
                EXPECT_GT(result.processMajorFaults, 0) << "the pressure reached the frames";
            code.reset();
            host->stop();
            host->unload();
        }
    }
}
