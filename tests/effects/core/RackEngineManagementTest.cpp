#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "effects/core/DummyEngine.h"
#include "effects/core/EffectRack.h"
#include "effects/core/EffectTypeTable.h"
#include "tests/effects/core/RackTestSupport.h"

namespace {

using namespace racktest;

// A reverb stand-in with the rows up to its "Mix Offset" (index 20 of id 127).
class ReverbEngine : public DelayEngine
{
public:
    ReverbEngine() : DelayEngine(0) {}
    float setParameter(int32_t index, float value, int32_t convertOnly) override
    {
        if (convertOnly == 0) {
            lastIndex = index;
            lastValue = value;
        }
        return 0.5f;
    }
    int32_t lastIndex = -1;
    float lastValue = 0.0f;
};

// Turns the signal upside down: a change between it and a pass-through is
// the largest step an engine change can make.
class InvertEngine : public DelayEngine
{
public:
    InvertEngine() : DelayEngine(0) {}
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t) override
    {
        for (int32_t c = 0; c < channels && c < 2; ++c)
            for (int k = 0; k < dsp::kBlockSize; ++k)
                out[c][k] = -in[c][k];
    }
};

class RackEngineManagementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerLatencyEngines();
        const EngineCreator reverb[] = {{127, [](int32_t) -> EffectEngine* { return new ReverbEngine; }},
                                        {128, [](int32_t) -> EffectEngine* { return new InvertEngine; }}};
        registerEngineCreators(reverb);
        rack = std::make_unique<EffectRack>();
        rack->setFormat(44100.0f, 2, 2);
        registeredDeletions = 0;
    }
    void TearDown() override
    {
        rack.reset();
        clearEngineCreators();
    }

    // One block through the rack: the audio side takes over the latest
    // structure.
    void play(int32_t blocks = 1)
    {
        StereoSignal in;
        in.left.assign(size_t(16 * blocks), 0.25f);
        in.right = in.left;
        runHost(*rack, in, 16);
    }

    std::vector<int32_t> ids(int32_t row) const
    {
        std::vector<int32_t> result;
        for (int32_t i = 0; i < rack->slotCount(row); ++i)
            result.push_back(rack->effectIdAt(row, i));
        return result;
    }

    std::unique_ptr<EffectRack> rack;
};

TEST_F(RackEngineManagementTest, InsertMoveAndSwapKeepTheirOrder)
{
    for (int32_t id : {180, 182, 183})
        ASSERT_NE(rack->insertEngine(id, 0, rack->slotCount(0), false, nullptr), nullptr);
    ASSERT_NE(rack->insertEngine(184, 0, 1, true, nullptr), nullptr);
    EXPECT_EQ(ids(0), (std::vector<int32_t>{180, 184, 182, 183}));
    EXPECT_EQ(rack->engineAt(0, 1)->activeState, 0);

    rack->moveEngine(0, 0, 2, 0);
    EXPECT_EQ(ids(0), (std::vector<int32_t>{184, 182, 183}));
    EXPECT_EQ(ids(2), (std::vector<int32_t>{180}));
    rack->moveEngine(0, 2, 0, 0);  // within a row: the index after the removal
    EXPECT_EQ(ids(0), (std::vector<int32_t>{183, 184, 182}));
    rack->swapEngines(0, 0, 2, 0);
    EXPECT_EQ(ids(0), (std::vector<int32_t>{180, 184, 182}));
    EXPECT_EQ(ids(2), (std::vector<int32_t>{183}));

    // Nothing happens for places that do not exist.
    rack->moveEngine(0, 7, 1, 0);
    rack->swapEngines(0, 0, 1, 0);
    rack->moveEngine(0, 0, 1, 5);
    EXPECT_EQ(ids(0), (std::vector<int32_t>{180, 184, 182}));
    EXPECT_TRUE(ids(1).empty());
    EXPECT_EQ(rack->insertEngine(180, 0, 4, false, nullptr), nullptr);
    EXPECT_EQ(rack->insertEngine(84, 0, 0, false, nullptr), nullptr);
    EXPECT_EQ(rack->insertEngine(180, 4, 0, false, nullptr), nullptr);
    EXPECT_EQ(rack->slotCount(0), 3);
}

// A mono switch gives the engines their format again, while the rack does
// not play; a playing rack keeps its engines as they are.
TEST_F(RackEngineManagementTest, AMonoSwitchFormatsTheEnginesAgainUntilTheRackPlays)
{
    auto* engine = dynamic_cast<DelayEngine*>(rack->insertEngine(180, 0, 0, false, nullptr));
    ASSERT_NE(engine, nullptr);
    struct Switch
    {
        int32_t row, slot;
    };
    for (const Switch s : {Switch{0, 0}, Switch{EffectRack::kOutputRow, EffectRack::kRackSlot}}) {
        engine->sampleRate = 0.0f;
        engine->channels = 0;
        rack->setMono(s.row, s.slot, 1);
        EXPECT_EQ(rack->getSlotProperty(s.row, s.slot, 1), 1.0f) << s.row;
        EXPECT_EQ(engine->sampleRate, 44100.0f) << s.row;
        EXPECT_EQ(engine->channels, 2) << s.row;
    }
    rack->attachAudioThread();   // the host plays it
    engine->sampleRate = 0.0f;
    rack->setMono(0, 0, 0);
    play();
    EXPECT_EQ(engine->mono, 0);
    EXPECT_EQ(engine->sampleRate, 0.0f) << "a playing rack keeps its format";
}

TEST_F(RackEngineManagementTest, ReplacingWithoutAnEngineLeavesAnEmptySlot)
{
    rack->insertEngine(180, 1, 0, false, nullptr);
    rack->insertEngine(182, 1, 1, false, nullptr);
    EXPECT_EQ(rack->replaceEngine(kNoEffectId, 1, 0, false, nullptr), nullptr);
    EXPECT_EQ(ids(1), (std::vector<int32_t>{94, 182}));
    EXPECT_NE(dynamic_cast<DummyEngine*>(rack->engineAt(1, 0)), nullptr);
    EffectEngine* made = rack->replaceEngine(185, 1, 1, true, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->activeState, 0);
    EXPECT_EQ(rack->replaceEngine(185, 1, 2, false, nullptr), nullptr);  // no slot 2
    EXPECT_EQ(ids(1), (std::vector<int32_t>{94, 185}));
}

// An engine changed while the audio thread plays a sine (on an offset, so
// that the change lands where the signal is far from 0 whatever the moment):
// the slot's input fades out over 20 ms before the swap and back in after
// it, so the output never steps by more than the fade's own step per block.
// Changed at once, pass-through to inverter would step by twice the signal.
TEST_F(RackEngineManagementTest, AnEngineChangeWhilePlayingFadesInsteadOfStepping)
{
    rack->insertEngine(180, EffectRack::kInputRow, 0, false, nullptr);  // a pass-through
    rack->attachAudioThread();
    settle(*rack);
    constexpr float kRate = 44100.0f;
    const int32_t total = int32_t(0.6f * kRate) / 64 * 64;
    std::vector<float> in(static_cast<size_t>(total)), out(static_cast<size_t>(total));
    for (int32_t n = 0; n < total; ++n)
        in[size_t(n)] = 0.4f + 0.1f * std::sin(2.0f * 3.14159265f * 100.0f * float(n) / kRate);
    std::atomic<int32_t> played{0};
    std::thread control([&] {
        while (played.load(std::memory_order_acquire) < total / 4)
            std::this_thread::yield();
        ASSERT_NE(rack->replaceEngine(128, EffectRack::kInputRow, 0, false, nullptr), nullptr);
    });
    for (int32_t at = 0; at < total; at += 64) {
        const float* ins[2] = {in.data() + at, in.data() + at};
        float right[64];
        float* outs[2] = {out.data() + at, right};
        rack->processHost(outs, ins, 64, false, nullptr, 0);
        played.store(at + 64, std::memory_order_release);
        // The rate at which a host plays: the change's wait is counted in
        // milliseconds.
        std::this_thread::sleep_for(std::chrono::microseconds(1451));
    }
    control.join();
    EXPECT_EQ(rack->effectIdAt(EffectRack::kInputRow, 0), 128);

    // From where the signal has long arrived (its start is a step of its own).
    float largestStep = 0.0f;
    for (int32_t n = total / 8; n < total; ++n)
        largestStep = std::max(largestStep, std::fabs(out[size_t(n)] - out[size_t(n - 1)]));
    // Before and after the change the output is the sine and its inverse.
    const float level = std::fabs(out[size_t(total / 8)]);
    EXPECT_GT(level, 0.25f);
    EXPECT_LT(out[size_t(total - 1)], -0.25f);
    std::printf("engine change under a sine: largest step %.4f\n", double(largestStep));
    // One block's fade step (800 / 44100 of the level) plus the sine's own.
    EXPECT_LT(largestStep, 0.03f) << "the change stepped instead of fading";
}

TEST_F(RackEngineManagementTest, RemovedEnginesDieAtTheSecondCollection)
{
    rack->insertEngine(180, 0, 0, false, nullptr);
    rack->insertEngine(182, 0, 1, false, nullptr);
    play();
    rack->removeEngine(0, 0);
    EXPECT_EQ(ids(0), (std::vector<int32_t>{182}));
    EXPECT_EQ(rack->pendingDeletions(), 1);
    play();
    rack->collectGarbage();
    EXPECT_EQ(registeredDeletions.load(), 0);
    rack->collectGarbage();
    EXPECT_EQ(registeredDeletions.load(), 1);
    EXPECT_EQ(rack->pendingDeletions(), 0);
}

TEST_F(RackEngineManagementTest, EnginesTheAudioMayStillHoldOutliveCollections)
{
    rack->attachAudioThread();
    rack->insertEngine(180, 0, 0, false, nullptr);
    play();
    rack->removeEngine(0, 0);  // the audio thread has not run since
    rack->collectGarbage();
    rack->collectGarbage();
    rack->collectGarbage();
    EXPECT_EQ(registeredDeletions.load(), 0);
    play();
    rack->collectGarbage();
    rack->collectGarbage();
    EXPECT_EQ(registeredDeletions.load(), 1);
}

TEST_F(RackEngineManagementTest, DestructionDeletesEveryEngine)
{
    for (int32_t i = 0; i < 6; ++i)
        rack->insertEngine(kLatencyIds[i].effectId, i % 4, 0, false, nullptr);
    rack->replaceEngine(188, 0, 0, false, nullptr);
    rack->removeEngine(1, 0);
    rack.reset();
    EXPECT_EQ(registeredDeletions.load(), 7);
}

TEST_F(RackEngineManagementTest, NewReverbsReceiveTheReverbOffset)
{
    setGlobal(*rack, kGlobalReverbOffs, 0.5f);
    auto* reverb = dynamic_cast<ReverbEngine*>(rack->insertEngine(127, 1, 0, false, "reverb"));
    ASSERT_NE(reverb, nullptr);
    EXPECT_EQ(reverb->lastIndex, 20);
    EXPECT_EQ(reverb->lastValue, 0.5f);

    auto* plain = dynamic_cast<ReverbEngine*>(rack->insertEngine(127, 2, 0, false, nullptr));
    EXPECT_EQ(plain->lastIndex, -1);  // no category: nothing pushed
    setGlobal(*rack, kGlobalReverbOffs, -0.25f);
    EXPECT_EQ(plain->lastValue, -0.25f);  // a change reaches every reverb
    EXPECT_EQ(reverb->lastValue, -0.25f);
}

TEST_F(RackEngineManagementTest, AlignmentFollowsSplitsAndChanges)
{
    rack->insertEngine(180, 0, 0, false, nullptr);  // 3
    rack->insertEngine(187, 0, 1, false, nullptr);  // 11
    rack->insertEngine(188, 1, 0, false, nullptr);  // 13
    EXPECT_EQ(rack->getLatency(), 27);  // the aux 1 send taps after the whole input chain
    rack->setSplit(0, 1);  // aux 1 path: 3 + 13
    EXPECT_EQ(rack->getLatency(), 16);
    rack->insertEngine(283, 3, 0, false, nullptr);  // output chain: 16
    EXPECT_EQ(rack->getLatency(), 32);
    rack->removeEngine(1, 0);
    EXPECT_EQ(rack->getLatency(), 30);
}

// The mean of a capture, and its channel count.
std::pair<int32_t, float> captured(EffectRack& rack, int32_t count)
{
    std::vector<float> left(static_cast<size_t>(count)), right(static_cast<size_t>(count));
    float* dst[2] = {left.data(), right.data()};
    const int32_t channels = rack.readPickerCapture(dst, count);
    float sum = 0.0f;
    for (float s : right)
        sum += s;
    return {channels, sum / float(count)};
}

TEST_F(RackEngineManagementTest, PickerCaptureFollowsItsEngine)
{
    EXPECT_EQ(rack->pickerChannels(), -1);
    EXPECT_EQ(rack->pickerLatency(), -1);
    rack->insertEngine(180, 0, 0, false, nullptr);  // 3 samples
    rack->insertEngine(202, 0, 1, false, nullptr);
    EXPECT_EQ(rack->pickerLatency(), 3);
    play(4);
    // The capture holds the last host block (16 samples here).
    EXPECT_EQ(captured(*rack, 16), (std::pair<int32_t, float>{2, 0.25f}));

    // Slots inserted or removed before it, moves and swaps: the capture stays
    // with the picker engine.
    rack->insertEngine(182, 0, 0, false, nullptr);
    rack->removeEngine(0, 0);
    rack->moveEngine(0, 1, 3, 0);
    EXPECT_EQ(rack->pickerLatency(), 3);  // behind the whole input chain
    rack->insertEngine(185, 3, 1, false, nullptr);
    rack->swapEngines(3, 0, 3, 1);
    EXPECT_EQ(rack->pickerLatency(), 3 + 5);
    play(800);  // the return mixer fades the input path in
    EXPECT_EQ(captured(*rack, 16).first, 2);
    EXPECT_NEAR(captured(*rack, 16).second, 0.25f, 1e-4f);

    rack->removeEngine(3, 1);
    play();
    EXPECT_EQ(captured(*rack, 16).first, -1);
    EXPECT_EQ(rack->pickerLatency(), -1);
}

TEST_F(RackEngineManagementTest, ReplacingThePickerEndsTheCapture)
{
    rack->insertEngine(202, 2, 0, false, nullptr);
    play();
    EXPECT_EQ(rack->pickerChannels(), 2);
    rack->replaceEngine(182, 2, 0, false, nullptr);
    play();
    EXPECT_EQ(rack->pickerChannels(), -1);
}

TEST_F(RackEngineManagementTest, BypassRingsRunOnAcrossChangesElsewhere)
{
    rack->insertEngine(180, 0, 0, true, nullptr);  // switched off, 3 samples
    rack->reset();
    settle(*rack);
    StereoSignal ramp;
    for (int n = 0; n < 64 * 6; ++n)
        ramp.left.push_back(float(n + 1) * 0.001f);
    ramp.right = ramp.left;
    StereoSignal out = ramp;
    for (size_t at = 0; at < ramp.left.size(); at += 64) {
        if (at == 128)
            rack->insertEngine(182, 2, 0, false, nullptr);  // elsewhere, mid-stream
        const float* ins[2] = {ramp.left.data() + at, ramp.right.data() + at};
        float* outs[2] = {out.left.data() + at, out.right.data() + at};
        rack->processHost(outs, ins, 64, false, nullptr, 0);
    }
    for (size_t n = 3; n < out.left.size(); ++n)
        ASSERT_NEAR(out.left[n], ramp.left[n - 3], 1e-6f) << n;
}

TEST_F(RackEngineManagementTest, SlotMeterSurvivesAChangeElsewhere)
{
    rack->insertEngine(182, 0, 0, false, nullptr);
    EXPECT_EQ(rack->getMeter(0, 0, 0, 0, 0), -1000.0f);  // metering off
    rack->setMetering(0, 0, true);
    play(2);  // 0.25: about −12 dB
    rack->insertEngine(183, 1, 0, false, nullptr);
    rack->moveEngine(1, 0, 0, 1);  // behind the metered slot: it stays
    EXPECT_NEAR(rack->getMeter(0, 0, 0, 0, 0), -12.04f, 0.01f);
    EXPECT_EQ(rack->getMeter(0, 0, 0, 0, 0), -10000.0f);
    EXPECT_EQ(rack->getMeter(2, 0, 0, 0, 0), -1.0f);  // no such slot
}

TEST_F(RackEngineManagementTest, SlotSwitchesAreKeptPerSlot)
{
    rack->insertEngine(182, 0, 0, false, nullptr);
    rack->setSlotProperty(0, 0, EffectRack::kPropertySidechainOn, 1.0f);
    rack->setSlotProperty(0, 0, EffectRack::kPropertySidechainMix, 0.5f);
    rack->setSlotProperty(0, 0, EffectRack::kPropertyActive, 0.0f);
    rack->setMono(0, 0, 1);
    rack->insertEngine(183, 0, 1, false, nullptr);  // a change keeps them
    EXPECT_EQ(rack->getSlotProperty(0, 0, EffectRack::kPropertySidechainOn), 1.0f);
    EXPECT_EQ(rack->getSlotProperty(0, 0, EffectRack::kPropertySidechainMix), 0.5f);
    EXPECT_EQ(rack->getSlotProperty(0, 0, EffectRack::kPropertyActive), 0.0f);
    EXPECT_EQ(rack->getSlotProperty(0, 0, EffectRack::kPropertyMono), 1.0f);
    EXPECT_EQ(rack->getSlotProperty(0, 1, 7), -1.0f);
    EXPECT_EQ(rack->getSlotProperty(0, 5, EffectRack::kPropertyActive), 0.0f);  // empty
}

}  // namespace
