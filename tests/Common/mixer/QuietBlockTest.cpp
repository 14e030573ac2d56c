// Quiet blocks: a channel that holds only silence leaves out its sends and
// sums and only moves its ramps and meter. What it plays must be what the
// full block would have played, and whatever keeps sounding (an effect's
// tail, a last sample of bleed) must still be heard.
#include <gtest/gtest.h>

#include <vector>

#include "GainLaws.h"
#include "MixerRig.h"
#include "RmsMeter.h"

namespace {

using namespace mixertest;

auto steady(float value)
{
    return [value](int) { return value; };
}

// The silent-block shortcuts against the sample routines on a block of
// zeros: the states they leave must be the same to the bit.
TEST(QuietBlocks, SilenceMovesRampsAndMetersAsTheSampleRoutinesDo)
{
    struct RampCase
    {
        float gain, state;
        int frames;
    };
    // First block, no change, both 0, limited in a short block, unlimited
    // in a long one, the edges of the short-block limit, one frame.
    const RampCase ramps[] = {{1.0f, kNoRamp, 64}, {0.5f, 0.5f, 64}, {0.0f, 0.0f, 64},  {1.0f, 0.0f, 64},
                              {0.0f, 1.0f, 200},   {0.3f, 0.9f, 127}, {0.3f, 0.9f, 128}, {1.0f, 0.99f, 1}};
    for (const RampCase& c : ramps)
    {
        std::vector<float> zeros(size_t(c.frames), 0.0f);
        float expected = c.state, state = c.state;
        rampGain(c.gain, zeros.data(), c.frames, &expected);
        advanceRamp(c.gain, c.frames, &state);
        EXPECT_EQ(state, expected) << c.gain << " from " << c.state << " over " << c.frames;
    }

    struct PanCase
    {
        float gain, pan, left, right;
        int frames;
    };
    const PanCase pans[] = {{1.0f, 0.3f, kNoRamp, kNoRamp, 64}, {0.0f, 0.5f, 0.0f, 0.0f, 64},
                            {1.0f, 0.0f, 0.2f, 0.9f, 64},       {0.7f, 0.8f, 0.7f, 0.0f, 300},
                            {0.5f, 1.0f, 0.5f, 0.5f, 33},       {0.0f, 0.5f, 0.6f, 0.1f, 64}};
    for (const PanCase& c : pans)
    {
        PanLaw law;
        law.set(c.pan);
        std::vector<float> zeros(size_t(c.frames), 0.0f), left(zeros), right(zeros);
        float expectedLeft = c.left, expectedRight = c.right, stateLeft = c.left, stateRight = c.right;
        panMonoToStereo(c.gain, law, zeros.data(), left.data(), right.data(), c.frames, false, &expectedLeft,
                        &expectedRight);
        advancePanRamps(c.gain, law, c.frames, &stateLeft, &stateRight);
        EXPECT_EQ(stateLeft, expectedLeft) << c.gain << " pan " << c.pan << " over " << c.frames;
        EXPECT_EQ(stateRight, expectedRight) << c.gain << " pan " << c.pan << " over " << c.frames;
    }

    for (int frames : {1, 64, 255, 256, 257, 600, 1000})
    {
        RmsMeter fed, fallen;
        fed.setLevel(0.3f);
        fallen.setLevel(0.3f);
        const std::vector<float> zeros(size_t(frames), 0.0f);
        fed.update(zeros.data(), frames);
        fallen.fallSilent(frames);
        EXPECT_EQ(fallen.level(), fed.level()) << frames << " frames";
    }
}

// A fader pulled down during silence: the ramp moves through the quiet block
// (limited to 1/128 per sample in 64-frame blocks) and the signal after it
// goes on from where the ramp got; the meter falls as silence lets it.
TEST(QuietBlocks, AFaderMovedDuringSilenceGoesOnFromWhereItsRampGot)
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
    // The quiet block took the ramp from 1 to 0.5; the next one goes on
    // with the step 0.5 / 65, under the limit.
    EXPECT_NEAR(left[128], 0.5 - 0.5 / 65, 1e-6);
    EXPECT_NEAR(left[191], 0.5 - 64 * 0.5 / 65, 1e-6);
}

// An effect can sound after its input fell silent: a channel running one is
// never quiet. A delay of 100 samples plays its input in the silence after it.
TEST(QuietBlocks, AnEffectsTailIsHeardInTheSilenceAfterItsInput)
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
            EXPECT_EQ(left[i], 0.0f) << i;
}

// A block whose only signal is its last frame of bleed is not quiet: the
// sample is heard once, and the buffers are cleared for the next block.
TEST(QuietBlocks, TheLastFrameOfBleedIsHeardOnceAndCleared)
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
TEST(QuietBlocks, AnOutputLeftWithoutSourcesIsClearedByTheNewOrder)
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

}  // namespace
