/*
 * Checks the pan table on its own, then drives a stereo mixer of three paths (input, aux 1, aux 2)
 * block by block and compares its output with worked-out gains and delays. A mixer keeps gain
 * ramps and delay lines from one mix() to the next, and its ramps start from silence. Tests that
 * want exact samples therefore run the ramps out or set each ramp's current value to its target
 * before the first block that counts. The fade tests leave the glide in place and measure it.
 */
#include "effects/core/RackMixer.h"
#include "tests/effects/core/RackTestSupport.h"
#include "effects/dsp/SmoothedGain.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

namespace {

using racktest::kRoot2;

TEST(RackMixerTest, PanLawIsConstantPower)
{
    // With the squares summing to 2 instead of 1, the centre row is 1.0 on both sides and leaves a
    // signal at its level, while a hard pan reaches the square root of 2.
    const auto& table = panLawTable();
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_NEAR(table[i].left * table[i].left + table[i].right * table[i].right, 2.0f, 1e-5f) << i;
    struct Case
    {
        size_t row;
        float left, right;
    };
    // Row 64 is the centre. Rows 127 and 128 are both hard right, so the right end is reached one
    // row before the table ends.
    for (const Case& c : {Case{0, kRoot2, 0.0f}, Case{64, 1.0f, 1.0f}, Case{65, 0.96875f, 1.030303f},
                          Case{127, 0.0f, kRoot2}, Case{128, 0.0f, kRoot2}}) {
        EXPECT_NEAR(table[c.row].left, c.left, 1e-5f) << c.row;
        EXPECT_NEAR(table[c.row].right, c.right, 1e-5f) << c.row;
    }
    // A pan position times 128 gives the row: 0.5 + 1/128 is 65/128, hence row 65. A NaN has no
    // row of its own and must land on row 0, not on an index outside the table.
    EXPECT_EQ(panLaw(0.5f + 1.0f / 128.0f).left, table[65].left);
    EXPECT_EQ(panLaw(std::nanf("")).left, table[0].left);
}

// Settles the ramps with silence, then mixes one block of ones into path p.
std::pair<float, float> settledGains(RackMixer& mixer, int32_t path)
{
    dsp::SignalBuffer silent[2], ones[2], out[2];
    ones[0].fill(1);
    ones[1].fill(1);
    // Each block leaves 0.96 of the distance to the target, so after 600 blocks about 2e-11 of it
    // remains, far below the 1e-4 the callers allow.
    for (int i = 0; i < 600; ++i)
        mixer.mix(out, silent, silent, silent);
    const dsp::SignalBuffer* paths[3] = {silent, silent, silent};
    paths[path] = ones;
    mixer.mix(out, paths[0], paths[1], paths[2]);
    // The last sample of the very block the ones went in with: this works only for a path whose
    // delay is below 16 samples.
    return {out[0][15], out[1][15]};
}

TEST(RackMixerTest, PanPositionsWithStereoAndMonoOutput)
{
    struct Case
    {
        float pan;
        int32_t outputs;
        float left, right;
    };
    // The last case pans hard left into a mono output and expects 1.0, not the square root of 2:
    // with one output the pan has no effect.
    for (const Case& c : {Case{0.5f, 2, 1.0f, 1.0f}, Case{0.0f, 2, kRoot2, 0.0f},
                          Case{1.0f, 2, 0.0f, kRoot2}, Case{0.0f, 1, 1.0f, 0.0f}}) {
        auto mixer = std::make_unique<RackMixer>();
        mixer->setChannels(2, c.outputs);
        mixer->setPan(RackMixer::kAux1Path, c.pan);
        const auto [left, right] = settledGains(*mixer, RackMixer::kAux1Path);
        EXPECT_NEAR(left, c.left, 1e-4f) << c.pan << "/" << c.outputs;
        if (c.outputs == 2) {
            EXPECT_NEAR(right, c.right, 1e-4f) << c.pan;
        }
    }
}

TEST(RackMixerTest, AlignmentDelaysEachPath)
{
    auto mixer = std::make_unique<RackMixer>();
    mixer->setChannels(1, 1);
    mixer->setDelays({3, 0, 4095});
    // Ends the fade-in at once, so that the impulse comes out as exactly 1.0.
    for (auto& ramp : mixer->ramps)
        ramp.current = ramp.target;
    // An impulse into the input path comes out 3 samples late, into aux 1 at
    // once.
    dsp::SignalBuffer impulse[2], silent[2], out[2];
    impulse[0][0] = 1.0f;
    mixer->mix(out, impulse, silent, silent);
    EXPECT_EQ(out[0][3], 1.0f);
    EXPECT_EQ(out[0][0], 0.0f);
    // The first impulse left at sample 3 of the block before, so sample 0 here is aux 1 alone.
    mixer->mix(out, silent, impulse, silent);
    EXPECT_EQ(out[0][0], 1.0f);
    mixer->setDelays({0, 0, 9000});  // clamped to the ring
    EXPECT_EQ(mixer->delay[2], 4095);
}

// Every path against a sample-by-sample model of its delay line, over more
// than a ring's length, for delays at the edges of a block and of the ring,
// with mono and stereo sources. The signals are small integers, so their sums
// are exact.
TEST(RackMixerTest, DelaysMatchASampleBySampleModel)
{
    // 15, 16 and 17 lie around the block size, 4080 and 4081 around one block less than 4096, and
    // 4095 is the longest delay the mixer accepts.
    const std::array<int32_t, 3> cases[] = {{0, 1, 15}, {16, 17, 2047}, {2048, 4080, 4081}, {4095, 0, 4094}};
    // Before t = 0 the model is silent; from there no sample is 0, so a lost one shows. Paths keep
    // to separate ranges (1 to 97, 101 to 197, 201 to 297) and the right channel is negative, so
    // mixed-up paths or channels show too. Path 1 at t = 30: 120 % 97 + 1 + 100 = 124.
    const auto signal = [](int32_t path, int32_t channel, int64_t t) {
        return t < 0 ? 0.0f : float((t * (path + 3)) % 97 + 1 + 100 * path) * (channel == 0 ? 1.0f : -1.0f);
    };
    for (const auto& delays : cases) {
        for (int32_t sourceChannels : {1, 2}) {
            SCOPED_TRACE(::testing::Message() << "delays " << delays[0] << ", " << delays[1] << ", " << delays[2]
                                              << "; source channels " << sourceChannels);
            auto mixer = std::make_unique<RackMixer>();
            mixer->setChannels(sourceChannels, 2);
            mixer->setDelays(delays);
            for (auto& ramp : mixer->ramps)
                ramp.current = ramp.target;
            int failures = 0;
            // 300 blocks are 4800 samples, so even the path delayed by 4095 is heard for the last
            // 705.
            for (int64_t block = 0; block < 300 && failures < 5; ++block) {
                dsp::SignalBuffer paths[3][2], out[2];
                for (int32_t p = 0; p < 3; ++p)
                    for (int32_t c = 0; c < 2; ++c)
                        for (int32_t k = 0; k < dsp::kBlockSize; ++k)
                            paths[p][c][k] = signal(p, c, block * dsp::kBlockSize + k);
                mixer->mix(out, paths[0], paths[1], paths[2]);
                for (int32_t c = 0; c < 2; ++c)
                    for (int32_t k = 0; k < dsp::kBlockSize; ++k) {
                        const int64_t t = block * dsp::kBlockSize + k;
                        float expected = 0.0f;
                        // A mono source is expected on both outputs from channel 0; channel 1 is
                        // filled all the same, so reading it by mistake would flip the sign.
                        for (int32_t p = 0; p < 3; ++p)
                            expected += signal(p, sourceChannels == 2 ? c : 0, t - delays[size_t(p)]);
                        if (out[c][k] != expected && ++failures <= 5)
                            ADD_FAILURE() << "channel " << c << ", sample " << t << ": " << out[c][k] << ", not "
                                          << expected;
                    }
            }
        }
    }
}

TEST(RackMixerTest, MutedPathFadesWithTheRamp)
{
    auto mixer = std::make_unique<RackMixer>();
    mixer->setChannels(1, 1);
    // Must come before the mute: done after it, the ramp would already stand at 0 and there would
    // be no fade to measure.
    for (auto& ramp : mixer->ramps)
        ramp.current = ramp.target;
    mixer->setAudible(RackMixer::kAux2Path, 0.0f);
    dsp::SignalBuffer ones[2], silent[2], out[2];
    ones[0].fill(1);
    mixer->mix(out, silent, silent, ones);
    EXPECT_NEAR(out[0][15], 0.96f, 1e-6f);
    mixer->mix(out, silent, silent, ones);
    EXPECT_NEAR(out[0][15], 0.96f * 0.96f, 1e-6f);
}

TEST(RackMixerTest, ANewMixerFadesIn)
{
    auto mixer = std::make_unique<RackMixer>();
    mixer->setChannels(2, 2);
    dsp::SignalBuffer ones[2], silent[2], out[2];
    ones[0].fill(1);
    ones[1].fill(1);
    mixer->mix(out, ones, silent, silent);
    // 4 % of the way in the first block, sample by sample.
    EXPECT_NEAR(out[0][0], 1.0f - dsp::SmoothedGain::kDecay[0], 1e-6f);
    EXPECT_NEAR(out[0][15], 0.04f, 1e-6f);
    // A gain that moved only once per block would pass the check of the last sample but fail here.
    for (int n = 1; n < 16; ++n)
        EXPECT_GT(out[0][n], out[0][n - 1]);
}

// The fade-in ends on the gains exactly, for gains and pans whose targets lie
// at different distances from a power of two: a glide left some ulps short by
// float rounding would keep gliding for ever.
TEST(RackMixerTest, AFadeInEndsExactlyOnItsTargets)
{
    auto mixer = std::make_unique<RackMixer>();
    mixer->setChannels(2, 2);
    mixer->setGain(RackMixer::kInputPath, 1.0f);
    mixer->setGain(RackMixer::kAux1Path, 0.501187f);
    mixer->setGain(RackMixer::kAux2Path, 1.05f);
    mixer->setPan(RackMixer::kAux1Path, 0.3f);
    mixer->setPan(RackMixer::kAux2Path, 0.9f);
    dsp::SignalBuffer ones[2], out[2];
    ones[0].fill(1);
    ones[1].fill(1);
    // After 500 blocks the 0.96 decay alone leaves about 1e-9 of the way, less than a float near 1
    // can resolve, so the exact comparison below tests the landing and not the waiting time.
    for (int block = 0; block < 500; ++block)
        mixer->mix(out, ones, ones, ones);
    for (const GainRamp& ramp : mixer->ramps)
        EXPECT_EQ(ramp.current, ramp.target);
}

}  // namespace
