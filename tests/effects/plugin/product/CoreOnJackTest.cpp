// The core in real time: JUCE's processor player drives it from a JACK device
// on the run's JACK dummy server while the message thread loads one state
// after another. Each state's marker must be heard whole from a block start,
// and the audio callback must neither allocate nor lock nor take longer than
// its block.
#include "tools/testhost/AllocationCounter.h"
#include "tests/effects/plugin/product/CoreFixture.h"
#include "tools/testhost/LockCounter.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <vector>

#include <sys/resource.h>

namespace testproduct {
namespace {

// Counts what happens inside the core's callback and keeps the markers heard.
class MeasuredCore : public Core
{
public:
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        testhost::AllocationScope allocationScope;
        testhost::LockScope lockScope;
        const rusage before = threadUsage();
        const int64_t started = threadCpuNanoseconds();
        Core::processBlock(buffer, midi);
        const int64_t spent = threadCpuNanoseconds() - started;
        const rusage after = threadUsage();
        // A wait for a page the system had pushed out (a machine short of
        // memory) is the machine's, not the core's: counted apart.
        const int64_t blocked = after.ru_nvcsw - before.ru_nvcsw;
        if (after.ru_majflt > before.ru_majflt)
            pageWaits.fetch_add(blocked, std::memory_order_relaxed);
        else
            waits.fetch_add(blocked, std::memory_order_relaxed);
        locks.fetch_add(lockScope.stop(), std::memory_order_relaxed);
        allocations.fetch_add(allocationScope.stop().allocations, std::memory_order_relaxed);
        auto& longest = longestNs[static_cast<size_t>(phase.load(std::memory_order_acquire))];
        if (spent > longest.load(std::memory_order_relaxed))
            longest.store(spent, std::memory_order_relaxed);

        const float* left = buffer.getReadPointer(0);
        const int numSamples = buffer.getNumSamples();
        if (numSamples == 0)
            return;
        for (int i = 1; i < numSamples; ++i)
            if (left[i] != left[0])
            {
                splitBlocks.fetch_add(1, std::memory_order_relaxed);
                break;
            }
        const int count = numHeard.load(std::memory_order_relaxed);
        if ((count == 0 || heard[static_cast<size_t>(count - 1)] != left[0]) && count < int(heard.size()))
        {
            heard[static_cast<size_t>(count)] = left[0];
            numHeard.store(count + 1, std::memory_order_release);
        }
        blocks.fetch_add(1, std::memory_order_release);
    }

    // The CPU time this thread has used: unlike the wall clock it does not
    // grow while other programs have the machine.
    static int64_t threadCpuNanoseconds()
    {
        timespec now{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    // The times this thread gave the processor up to wait (voluntary context
    // switches: a sleep, a futex, a semaphore); being preempted by other
    // programs does not count.
    static rusage threadUsage()
    {
        rusage usage{};
        ::getrusage(RUSAGE_THREAD, &usage);
        return usage;
    }

    enum Phase : int { kWarmUp, kQuiet, kLoading, kAfter, kPhases };
    std::atomic<int> phase{kWarmUp};
    std::array<std::atomic<int64_t>, kPhases> longestNs{};   // the longest callback of each phase

    std::atomic<int64_t> allocations{0};
    std::atomic<int64_t> locks{0};
    std::atomic<int64_t> waits{0};
    std::atomic<int64_t> pageWaits{0};
    std::atomic<int> splitBlocks{0};
    std::atomic<int64_t> blocks{0};
    std::array<float, 256> heard{};
    std::atomic<int> numHeard{0};
};

class CoreOnJack : public CoreTest
{
protected:
    void SetUp() override
    {
        type.reset(juce::AudioIODeviceType::createAudioIODeviceType_JACK());
        if (type == nullptr)
            GTEST_SKIP() << "JUCE was built without JACK";
        type->scanForDevices();
        const auto outputs = type->getDeviceNames(false);
        const auto inputs = type->getDeviceNames(true);
        if (outputs.isEmpty())
            GTEST_SKIP() << "no JACK server (./dev test starts one)";
        device.reset(type->createDevice(outputs[0], inputs.isEmpty() ? juce::String() : inputs[0]));
        ASSERT_NE(device, nullptr);
        const juce::String error = device->open(inputs.isEmpty() ? juce::BigInteger() : juce::BigInteger(3),
                                                juce::BigInteger(3), 48000.0, 256);
        if (error.isNotEmpty())
            GTEST_SKIP() << "the JACK device does not open: " << error;
    }

    void TearDown() override
    {
        if (device != nullptr)
            device->close();
    }

    // Waits, pumping the message loop, until `count` more blocks ran.
    bool waitBlocks(MeasuredCore& core, int count)
    {
        const int64_t target = core.blocks.load() + count;
        return pumpUntil([&] { return core.blocks.load(std::memory_order_acquire) >= target; }, 5000);
    }

    std::unique_ptr<juce::AudioIODeviceType> type;
    std::unique_ptr<juce::AudioIODevice> device;
};

// Missed cycles are no measure here: on a busy machine the loads' own work
// takes the processor from the audio thread and cycles go missing however
// short the callback is. What would make a cycle miss on an idle machine is a
// callback that waits (a lock, a sleep, a futex) or takes longer than its
// block, and both show in the audio thread's own counts (its voluntary
// context switches, its processor time), which other programs do not change.
TEST_F(CoreOnJack, TwentyStateLoadsWhileAudioRunsSwitchAtBlockStartsWithoutAllocationLockOrOverlongCallback)
{
    ASSERT_TRUE(testhost::AllocationCounter::available());
    MeasuredCore core;
    ASSERT_NE(core.getSetup(), nullptr);
    juce::AudioProcessorPlayer player;
    player.setProcessor(&core);
    device->start(&player);
    ASSERT_TRUE(waitBlocks(core, 20)) << "the JACK device does not call back";

    constexpr int kLoads = 20;
    constexpr int kBlocksPerLoad = 4;
    core.phase.store(MeasuredCore::kQuiet, std::memory_order_release);
    const int quietXruns = device->getXRunCount();
    ASSERT_TRUE(waitBlocks(core, kLoads * kBlocksPerLoad));
    core.phase.store(MeasuredCore::kLoading, std::memory_order_release);
    const int loadXruns = device->getXRunCount();
    std::vector<float> expected{0.0f};
    for (int i = 1; i <= kLoads; ++i)
    {
        auto state = core.createStateXml(qz::PluginCore::kReasonOther);
        const float value = static_cast<float>(i) / 64.0f;
        state->setAttribute("marker", value);
        juce::String error;
        core.loadStateXml(error, *state, qz::PluginCore::kReasonOther);
        ASSERT_TRUE(error.isEmpty()) << error;
        ASSERT_EQ(core.getProductSetup()->getMarker(), value);
        expected.push_back(value);
        ASSERT_TRUE(waitBlocks(core, kBlocksPerLoad));
    }
    core.phase.store(MeasuredCore::kAfter, std::memory_order_release);
    const int afterXruns = device->getXRunCount();
    device->stop();
    player.setProcessor(nullptr);

    const double blockNs = 256.0 / 48000.0 * 1e9;
    const int64_t quietNs = core.longestNs[MeasuredCore::kQuiet].load();
    const int64_t loadingNs = core.longestNs[MeasuredCore::kLoading].load();
    EXPECT_LT(double(loadingNs), blockNs) << "a callback during the loads took " << loadingNs / 1000
                                          << " us of processor time, longer than its block; the longest before "
                                          << "them took " << quietNs / 1000 << " us";
    // For the record: the cycles the JACK server saw missed, which depend on
    // the machine's load as much as on the core.
    RecordProperty("longest_quiet_callback_us", static_cast<int>(quietNs / 1000));
    RecordProperty("longest_loading_callback_us", static_cast<int>(loadingNs / 1000));
    RecordProperty("xruns_quiet", loadXruns - quietXruns);
    RecordProperty("xruns_loading", afterXruns - loadXruns);
    RecordProperty("waits_for_pages", static_cast<int>(core.pageWaits.load()));
    EXPECT_EQ(core.allocations.load(), 0);
    EXPECT_EQ(core.locks.load(), 0);
    EXPECT_EQ(core.waits.load(), 0) << "the callback waited for something";
    EXPECT_EQ(core.splitBlocks.load(), 0) << "a state was switched inside a block";
    std::vector<float> heard(core.heard.begin(), core.heard.begin() + core.numHeard.load());
    EXPECT_EQ(heard, expected) << "every state is heard, in order";
    EXPECT_EQ(core.getSetupEngine()->getLostCount(), 0);
    pump(100);  // retired setups are deleted on this thread
}

}  // namespace
}  // namespace testproduct
