// Blocks of silence: what a channel plays through and after them is what one
// long block would have played, and whatever keeps sounding (an effect's
// tail, a last sample of bleed) is still heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "mixer/GainLaws.h"
#include "tests/Common/mixer/MixerRig.h"
#include "mixer/RmsMeter.h"

namespace {

using namespace mixertest;

auto steady(float value)
{
    return [value](int) { return value; };
}

// A fader pulled down during silence: the ramp moves through the silent block
// (limited to 1/128 per sample in 64-frame blocks) and the signal after it
// goes on from where the ramp got; the meter falls as silence lets it.
TEST(SilentBlocks, AFaderMovedDuringSilenceGoesOnFromWhereItsRampGot)
{
    MixerRig rig(1, 64);
    rig.mic(0).pan = 0.0f;   // everything to the left output
    rig.run(64, {{0, steady(1.0f)}});
    RmsMeter expectedMeter = rig.mic(0).rmsMeter;
    rig.mic(0).volume = 0.0f;
    rig.run(64, {{0, steady(0.0f)}});
    const std::vector<float> zeros(64, 0.0f);
    expectedMeter.update(zeros.data(), 64);
    EXPECT_EQ(rig.mic(0).rmsMeter.level(), expectedMeter.level());
    rig.run(64, {{0, steady(1.0f)}});

    const std::vector<float>& left = rig.recorded[0];
    ASSERT_EQ(left.size(), 192u);
    for (int i = 64; i < 128; ++i)
        ASSERT_EQ(left[size_t(i)], 0.0f) << i;
    // The silent block took the ramp from 1 to 0.5; the next one goes on
    // with the step 0.5 / 65, under the limit.
    EXPECT_NEAR(left[128], 0.5 - 0.5 / 65, 1e-6);
    EXPECT_NEAR(left[191], 0.5 - 64 * 0.5 / 65, 1e-6);
}

// An effect can sound after its input fell silent: a channel running one is
// never silent. A delay of 100 samples plays its input in the silence after it.
TEST(SilentBlocks, AnEffectsTailIsHeardInTheSilenceAfterItsInput)
{
    MixerRig rig(1, 64);
    rig.mic(0).pan = 0.0f;
    rig.addEffect(rig.mic(0), 0, 100);
    rig.reroute();
    rig.run(64, {{0, [](int i) { return i == 10 ? 1.0f : 0.0f; }}});
    rig.run(192, {{0, steady(0.0f)}});
    const std::vector<float>& left = rig.recorded[0];
    ASSERT_EQ(left.size(), 256u);
    EXPECT_NEAR(left[110], 1.0f, 1e-6);
    for (size_t i = 0; i < left.size(); ++i)
        if (i != 110)
        {
            EXPECT_EQ(left[i], 0.0f) << i;
        }
}

// A block whose only signal is its last frame of bleed: the
// sample is heard once, and the buffers are cleared for the next block.
TEST(SilentBlocks, TheLastFrameOfBleedIsHeardOnceAndCleared)
{
    MixerRig rig(1, 64);
    rig.mic(0).pan = 0.0f;
    rig.mixer.endBlock(64);
    rig.mic(0).bleed.data[63] = 0.5f;
    rig.mixer.process(64);
    EXPECT_NEAR(rig.out(0).data[63], 0.5f, 1e-6);
    for (int block = 0; block < 2; ++block)
    {
        rig.runBlock({});
        for (int i = 0; i < 64; ++i)
        {
            ASSERT_EQ(rig.mic(0).bleed.data[i], 0.0f) << "block " << block << " frame " << i;
            ASSERT_EQ(rig.out(0).data[i], 0.0f) << "block " << block << " frame " << i;
        }
    }
}

// A mixer block works only on channels that can carry signal: an output
// whose last source was routed away is cleared once after the new order and
// then left alone, silent.
TEST(SilentBlocks, AnOutputLeftWithoutSourcesIsClearedByTheNewOrder)
{
    MixerRig rig(1, 64);
    rig.run(64, {{0, steady(1.0f)}});
    ASSERT_NE(rig.out(0).data[5], 0.0f);
    rig.mic(0).route = AuxChannel::kNoRoute;
    rig.reroute();
    ASSERT_FALSE(rig.out(0).isActive());
    for (int block = 0; block < 2; ++block)
    {
        rig.runBlock({{0, std::vector<float>(64, 1.0f)}});
        for (int i = 0; i < 64; ++i)
        {
            ASSERT_EQ(rig.out(0).data[i], 0.0f) << "block " << block << " frame " << i;
            ASSERT_EQ(rig.out(1).data[i], 0.0f) << "block " << block << " frame " << i;
        }
    }
}

// Buses and outputs that carry nothing are left out of a block, but a channel
// can get signal without a routing source: a dummy mic (never in the order,
// so no bus lists it) still sends before the fader. Its bus is mixed in the
// block that fed it, its fader stage writes the pair's right channel too,
// and both are silent again from the next block on.
TEST(SilentBlocks, ABusFedWithoutARoutingSourceIsHeardOnceAndCleared)
{
    MixerRig rig(1, 64);
    rig.mic(0).kind = Mic::kDummy;
    rig.mic(0).route = AuxChannel::kNoRoute;
    rig.mic(0).sends[0].active = 1;   // pre-fader, into bus pair 0
    rig.mic(0).sendsChanged();
    rig.bus(0).route = 0;   // bus pair 0 to outputs 1/2
    rig.bus(0).pan = 0.5f;  // the left bus feeds both sides
    rig.reroute();
    ASSERT_FALSE(rig.bus(0).hasSources);
    ASSERT_TRUE(rig.out(0).hasSources);

    rig.run(64, {{0, [](int i) { return i == 5 ? 1.0f : 0.0f; }}});
    rig.run(128, {{0, steady(0.0f)}});
    for (int k : {0, 1})
    {
        const std::vector<float>& recorded = rig.recorded[k];
        ASSERT_EQ(recorded.size(), 192u);
        EXPECT_GT(recorded[5], 0.1f) << "output " << k;
        for (size_t i = 0; i < recorded.size(); ++i)
            if (i != 5u)
            {
                ASSERT_EQ(recorded[i], 0.0f) << "output " << k << " frame " << i;
            }
    }
    for (int k : {0, 1})
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(rig.bus(k).data[i], 0.0f) << "bus " << k << " frame " << i;
}

// An engine may write an output straight (the test instruments do) and mark
// it as having sources inside the block, after the order was made: the
// output plays what was written once, and is silent in the blocks after.
TEST(SilentBlocks, AnOutputWrittenStraightIsClearedAfterItsBlock)
{
    MixerRig rig(1, 64);
    rig.mic(0).route = AuxChannel::kNoRoute;
    rig.reroute();
    ASSERT_FALSE(rig.out(2).hasSources);
    rig.mixer.endBlock(64);
    rig.out(2).setHasSources(true);
    rig.out(3).setHasSources(true);
    rig.out(2).data[7] = 0.5f;
    rig.out(3).data[9] = 0.25f;
    rig.mixer.process(64);
    EXPECT_EQ(rig.out(2).data[7], 0.5f);
    EXPECT_EQ(rig.out(3).data[9], 0.25f);
    for (int block = 0; block < 2; ++block)
    {
        rig.runBlock({});
        for (int k : {2, 3})
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ(rig.out(k).data[i], 0.0f) << "block " << block << " output " << k << " frame " << i;
    }
}

}  // namespace

// A block asks only the mic channels and the buses with sources, and its end
// visits only the buses and outputs it processed, unless a claim or reset
// wakes the others. Each case changes routing, sends or mutes between small
// blocks; its twin resets an unused bus inside every block, which wakes every
// channel for the rest of the block and for the next block end. Outputs,
// buses and meters must match bit for bit in every block.
TEST(SilentBlocks, BlockEndsOfProcessedChannelsOnlyMatchEndsOfEveryChannel)
{
    using Step = std::function<void(MixerRig&, int block)>;
    struct Case
    {
        const char* name;
        int frames;
        Step step;
    };
    auto sendFromDummy = [](MixerRig& rig, int block) {
        if (block == 0)
        {
            rig.mic(1).kind = Mic::kDummy;
            rig.mic(1).route = AuxChannel::kNoRoute;
            rig.bus(2).route = 1;
            rig.reroute();
        }
        // The dummy's pre-fader send into a bus no routing lists, on and off.
        rig.mic(1).sends[1].active = block >= 2 && block < 5 ? 1 : 0;
        rig.mic(1).sendsChanged();
    };
    auto reroute = [](MixerRig& rig, int block) {
        const int routes[] = {0, AuxChannel::kNoRoute, 17, 1, 0};
        if (block % 2 == 0)
        {
            rig.mic(0).route = routes[(block / 2) % 5];
            rig.bus(2).route = 2;
            rig.reroute();
        }
    };
    auto sendIntoEarlierBus = [](MixerRig& rig, int block) {
        if (block == 0)
        {
            rig.mic(0).route = 18;   // bus 4
            rig.bus(4).route = 0;
            rig.bus(2).route = 1;
            rig.reroute();
        }
        // Bus 4's post-fader send into bus 2, which comes before it in the
        // order and lists no source.
        rig.bus(4).sends[1].mode = AuxSend::kPostFader;
        rig.bus(4).sends[1].active = block % 3 == 1 ? 1 : 0;
        rig.bus(4).sendsChanged();
    };
    auto muteBus = [](MixerRig& rig, int block) {
        if (block == 0)
        {
            rig.mic(0).route = 16;
            rig.bus(0).route = 0;
            rig.reroute();
        }
        rig.bus(0).mute = block % 4 == 2 ? 1 : 0;
    };
    const std::vector<Case> cases = {
        {"a dummy mic's send into a bus without sources", 16, sendFromDummy},
        {"a dummy mic's send, 64-frame blocks", 64, sendFromDummy},
        {"routes moved between blocks", 16, reroute},
        {"a send into an earlier bus switched on without a new order", 16, sendIntoEarlierBus},
        {"a bus muted between blocks", 64, muteBus},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MixerRig rig(2, c.frames), twin(2, c.frames);
        for (int block = 0; block < 12; ++block)
        {
            c.step(rig, block);
            c.step(twin, block);
            const auto input = [&](int mic) {
                std::vector<float> samples(size_t(c.frames));
                for (int i = 0; i < c.frames; ++i)
                    samples[size_t(i)] = float((block * c.frames + i) % 23 + mic) / 23.0f - 0.4f;
                return samples;
            };
            rig.runBlock({{0, input(0)}, {1, input(1)}});
            twin.mixer.endBlock(c.frames);
            for (int m : {0, 1})
            {
                const std::vector<float> samples = input(m);
                std::copy(samples.begin(), samples.end(), twin.mic(m).data);
            }
            twin.bus(30).resetDefaults();
            twin.mixer.process(c.frames);
            for (int k = 0; k < 6; ++k)
                for (int i = 0; i < c.frames; ++i)
                {
                    ASSERT_EQ(rig.out(k).data[i], twin.out(k).data[i]) << "block " << block << " output " << k;
                    ASSERT_EQ(rig.bus(k).data[i], twin.bus(k).data[i]) << "block " << block << " bus " << k;
                }
            for (int k = 0; k < 6; ++k)
                ASSERT_EQ(rig.bus(k).rmsMeter.level(), twin.bus(k).rmsMeter.level()) << "block " << block;
        }
    }
}
