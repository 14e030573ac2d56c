// Ten instances of the real Marovia.so made at once while another one plays,
// as a host adds ten tracks with the instrument in one go: a realtime thread
// runs the host's cycles (256 frames at 48 kHz, every instance in each
// cycle, one note per instance every quarter second) while the host's other
// thread makes the ten instances one after another. As Ardour does, the host
// opens each instance on its own, then sets it up and switches it on while it
// holds the lock its cycles take, and hands it to the cycle. What an instance
// does while the host holds that lock holds the cycle up: it must be short,
// and no cycle may wait long; afterwards all eleven play.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

#include "platform/vst2/AEffect.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "platform/vst2/VstEvents.h"
#include "platform/vst2/VstOpcodes.h"

namespace {

constexpr double kRate = 48000.0;
constexpr int32_t kFrames = 256;
constexpr int kInstances = 11;   // the one playing and the ten made at once

using Clock = std::chrono::steady_clock;

// The calling thread's own processor time: what it did, not how long a busy
// machine kept it waiting.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return 1000.0 * double(now.tv_sec) + double(now.tv_nsec) / 1e6;
}

struct Cycle
{
    std::mutex processLock;                           // taken by every cycle, as hosts do
    std::array<std::atomic<AEffect*>, kInstances> effects{};
    std::atomic<int> count{0};
    std::atomic<bool> running{true};
    std::vector<double> cycleMs;                      // the realtime thread's, read after join
    std::array<float, kInstances> peakAfter{};        // per instance, in its last second
    int64_t cycles = 0;
};

void sendNote(AEffect* effect, int key)
{
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = sizeof(VstMidiEvent);
    note.midiData[0] = char(0x90);
    note.midiData[1] = char(key);
    note.midiData[2] = char(100);
    VstEventsArray<1> list;
    list.numEvents = 1;
    list.events[0] = reinterpret_cast<VstEvent*>(&note);
    effect->dispatcher(effect, effProcessEvents, 0, 0, list.list(), 0.0f);
}

// The host's audio thread: a cycle every period, each instance's events and
// block in turn.
void runCycles(Cycle& cycle, int64_t totalCycles)
{
    std::vector<std::vector<float>> buffers(32, std::vector<float>(size_t(kFrames)));
    std::vector<float*> outs;
    for (auto& b : buffers)
        outs.push_back(b.data());
    const auto period = std::chrono::duration<double>(kFrames / kRate);
    const auto start = Clock::now();
    const int64_t lastSecond = totalCycles - int64_t(kRate / kFrames);
    cycle.cycleMs.reserve(size_t(totalCycles));
    for (int64_t n = 0; n < totalCycles && cycle.running.load(); ++n) {
        std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(period * double(n)));
        const auto begin = Clock::now();
        std::lock_guard<std::mutex> processing(cycle.processLock);
        const int count = cycle.count.load(std::memory_order_acquire);
        for (int i = 0; i < count; ++i) {
            AEffect* effect = cycle.effects[size_t(i)].load(std::memory_order_acquire);
            if (n % 47 == i % 47)
                sendNote(effect, 36);
            effect->processReplacing(effect, outs.data(), outs.data(), kFrames);
            if (n >= lastSecond)
                for (int k = 0; k < 2; ++k)
                    for (float x : buffers[size_t(k)])
                        cycle.peakAfter[size_t(i)] = std::max(cycle.peakAfter[size_t(i)], std::fabs(x));
        }
        cycle.cycleMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
        cycle.cycles = n + 1;
    }
}

}  // namespace

TEST(TenInstances, TenInstancesMadeAtOnceHoldNoCycleOfOneThatPlays)
{
    testsupport::TempDir kit;
    testkit::KitSpec spec;
    spec.pads = {"Kick", "Snare"};
    spec.mics = {{"Kick", 0.3f, 0}, {"Snare", 0.3f, 0}, {"OH", 0.5f, 0}};
    spec.layers = 2;
    spec.takes = 2;
    spec.frames = 22050;
    ASSERT_TRUE(testkit::installAddOnLibrary(kit.path(), spec, "MVX2_TenKit", "Ten Kit", true));

    testhost::HostOptions options;
    options.sampleRate = kRate;
    options.blockSize = kFrames;
    options.keepLoaded = true;
    std::vector<std::unique_ptr<testhost::TestHost>> hosts;
    std::vector<double> heldMs;      // the host's lock held for each instance's set-up
    std::vector<double> heldCpuMs;   // the set-up's own work while it held the lock
    Cycle cycle;
    // Made and opened outside the lock; rate, block size and on under it.
    auto make = [&]() -> AEffect* {
        hosts.push_back(std::make_unique<testhost::TestHost>(options));
        testhost::TestHost& host = *hosts.back();
        if (!host.load(MAROVIA_PLUGIN))
            return nullptr;
        host.dispatch(effOpen);
        // The kit is chosen and built when the instrument is opened.
        void* data = nullptr;
        const intptr_t size = host.dispatch(effGetChunk, 0, 0, &data);
        const std::string state = size > 0 && data ? std::string(static_cast<const char*>(data), size_t(size)) : "";
        EXPECT_NE(state.find("MVX \"MVX2_TenKit\""), std::string::npos) << "opened, before it is switched on";
        const auto locked = Clock::now();
        const double lockedCpu = threadCpuMs();
        std::lock_guard<std::mutex> processing(cycle.processLock);
        host.dispatch(effSetSampleRate, 0, 0, nullptr, float(kRate));
        host.dispatch(effSetBlockSize, 0, kFrames);
        host.dispatch(effMainsChanged, 0, 1);
        host.dispatch(effStartProcess);
        heldMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - locked).count());
        heldCpuMs.push_back(threadCpuMs() - lockedCpu);
        return host.effect();
    };
    AEffect* first = make();
    ASSERT_NE(first, nullptr) << hosts.back()->error();
    cycle.effects[0].store(first);
    cycle.count.store(1, std::memory_order_release);

    // 12 s: time for ten kits to load on a busy machine under the sanitizers.
    const int64_t totalCycles = int64_t(12.0 * kRate / kFrames);
    std::thread audio(runCycles, std::ref(cycle), totalCycles);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto madeFrom = Clock::now();
    for (int i = 1; i < kInstances; ++i) {
        AEffect* effect = make();
        ASSERT_NE(effect, nullptr) << hosts.back()->error();
        cycle.effects[size_t(i)].store(effect, std::memory_order_release);
        cycle.count.store(i + 1, std::memory_order_release);
    }
    const double madeMs = std::chrono::duration<double, std::milli>(Clock::now() - madeFrom).count();
    audio.join();
    ASSERT_EQ(cycle.cycles, totalCycles);

    const double longest = *std::max_element(cycle.cycleMs.begin(), cycle.cycleMs.end());
    std::vector<double> sorted = cycle.cycleMs;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const double periodMs = 1000.0 * kFrames / kRate;
    const auto over = std::count_if(cycle.cycleMs.begin(), cycle.cycleMs.end(), [&](double ms) { return ms > periodMs; });
    const double held = *std::max_element(heldMs.begin() + 1, heldMs.end());
    const double heldCpu = *std::max_element(heldCpuMs.begin() + 1, heldCpuMs.end());
    std::printf("ten instances made in %.0f ms, the host's lock held at most %.2f ms for one (%.2f ms of its "
                "own work); cycles: median %.2f ms, longest %.1f ms, %d of %lld over the period of %.2f ms\n",
                madeMs, held, heldCpu, median, longest, int(over), (long long)cycle.cycles, periodMs);
    // Switching an instance on builds nothing: the kit was built when it was
    // opened (building it under the lock took 27 ms of work here). Measured
    // as the thread's own work, so that a machine busy with other programs
    // does not count.
    EXPECT_LT(heldCpu, 20.0);
    // A host that waits for a cycle longer than this drops the client (JACK's
    // client time-out is 500 ms).
    EXPECT_LT(longest, 500.0);
    for (int i = 0; i < kInstances; ++i)
        EXPECT_GT(cycle.peakAfter[size_t(i)], 0.01f) << "instance " << i << " plays";
    for (auto& host : hosts) {
        host->dispatch(effStopProcess);
        host->dispatch(effMainsChanged, 0, 0);
        host->unload();
    }
}
