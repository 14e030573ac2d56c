// The core in real time: JUCE's processor player drives it from a JACK device
// on the run's JACK dummy server while the message thread loads one state
// after another. Each state's marker must be heard whole from a block start,
// and the audio callback must neither allocate nor lock nor miss a cycle.
#include "tools/testhost/AllocationCounter.h"
#include "tests/effects/plugin/product/CoreFixture.h"
#include "tools/testhost/LockCounter.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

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
        Core::processBlock(buffer, midi);
        locks.fetch_add(lockScope.stop(), std::memory_order_relaxed);
        allocations.fetch_add(allocationScope.stop().allocations, std::memory_order_relaxed);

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

    std::atomic<int64_t> allocations{0};
    std::atomic<int64_t> locks{0};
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

TEST_F(CoreOnJack, TwentyStateLoadsWhileAudioRunsSwitchAtBlockStartsWithoutAllocationLockOrExtraXruns)
{
    ASSERT_TRUE(testhost::AllocationCounter::available());
    MeasuredCore core;
    ASSERT_NE(core.getSetup(), nullptr);
    juce::AudioProcessorPlayer player;
    player.setProcessor(&core);
    device->start(&player);
    ASSERT_TRUE(waitBlocks(core, 20)) << "the JACK device does not call back";

    // A miss the loads cause comes back every time; one the machine causes
    // does not (a loaded machine and a server without real-time priority miss
    // a cycle every few hundred blocks with nothing loading). So each run of
    // twenty loads is paired with a quiet stretch of as many blocks just
    // before it, and one run of up to ten must miss no more cycles than its
    // quiet stretch; allocation, locks and the block-start switch hold in all.
    constexpr int kLoads = 20;
    constexpr int kBlocksPerLoad = 4;
    constexpr int kAttempts = 10;
    std::vector<float> expected{0.0f};
    std::vector<std::pair<int, int>> runs;  // misses: quiet stretch, loads
    const auto loadsMissedMore = [&] { return runs.empty() || runs.back().second > runs.back().first; };
    int marker = 0;
    for (int attempt = 0; attempt < kAttempts && loadsMissedMore(); ++attempt)
    {
        const int quietBefore = device->getXRunCount();
        ASSERT_TRUE(waitBlocks(core, kLoads * kBlocksPerLoad));
        const int xrunsBefore = device->getXRunCount();
        for (int i = 1; i <= kLoads; ++i)
        {
            auto state = core.createStateXml(qz::PluginCore::kReasonOther);
            const float value = static_cast<float>(++marker) / 64.0f;
            state->setAttribute("marker", value);
            juce::String error;
            core.loadStateXml(error, *state, qz::PluginCore::kReasonOther);
            ASSERT_TRUE(error.isEmpty()) << error;
            ASSERT_EQ(core.getProductSetup()->getMarker(), value);
            expected.push_back(value);
            ASSERT_TRUE(waitBlocks(core, kBlocksPerLoad));
        }
        runs.emplace_back(xrunsBefore - quietBefore, device->getXRunCount() - xrunsBefore);
    }
    device->stop();
    player.setProcessor(nullptr);

    EXPECT_FALSE(loadsMissedMore()) << "every run of " << kLoads << " loads missed more cycles than the quiet "
                                    << "stretch before it; last run: " << runs.back().second << " against "
                                    << runs.back().first;
    RecordProperty("runs", static_cast<int>(runs.size()));
    EXPECT_EQ(core.allocations.load(), 0);
    EXPECT_EQ(core.locks.load(), 0);
    EXPECT_EQ(core.splitBlocks.load(), 0) << "a state was switched inside a block";
    std::vector<float> heard(core.heard.begin(), core.heard.begin() + core.numHeard.load());
    EXPECT_EQ(heard, expected) << "every state is heard, in order";
    EXPECT_EQ(core.getSetupEngine()->getLostCount(), 0);
    pump(100);  // retired setups are deleted on this thread
}

}  // namespace
}  // namespace testproduct
