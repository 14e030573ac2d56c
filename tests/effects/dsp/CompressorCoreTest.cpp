// The compressor gain core: detector sources, the attenuation floor, silent
// input gain, rate changes, defined state before the owner's settings.
#include "effects/dsp/CompressorCore.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/effects/dsp/DspTestSupport.h"
#include "effects/dsp/TimeConstants.h"

namespace {

using dsp::CompressorCore;
using dsp::SignalBuffer;

using dsptest::constantBlock;

CompressorCore compressingCore(int32_t channels)
{
    CompressorCore core;
    core.setLinearMode(0);
    core.setSampleRate(44100.0f, channels);
    core.setAttack(0.005f);
    core.releaseCoefficient = dsp::fallFactor(0.1f, 44100.0f);
    core.threshold = 0.1f;
    core.slope = -3.0f;
    core.reset();
    return core;
}

TEST(CompressorCoreTest, SilentLogarithmicCoreRestsAtTheAttenuationFloor)
{
    CompressorCore core = compressingCore(1);
    SignalBuffer loud = constantBlock(1.0f), silent, out;
    for (int b = 0; b < 200; ++b)
        core.process(&out, &loud, 0);
    EXPECT_LT(core.gainReductionDb(), -3.0f);
    for (int b = 0; b < 44100; ++b)
        core.process(&out, &silent, 0);
    EXPECT_FLOAT_EQ(core.gainState, 1e-6f);
    // −8.69e-6 dB, within the float rounding of exp and log10 near 1.
    EXPECT_NEAR(core.gainReductionDb(), -8.685889e-6f, 2e-7f);
    EXPECT_NE(core.gainReductionDb(), 0.0f);
}

TEST(CompressorCoreTest, DetectorSources)
{
    // Quiet main channels and a loud key: the key, not the main signal,
    // compresses. One key channel on a stereo core drives both detector
    // channels exactly as two identical key channels do.
    struct Case
    {
        const char* name;
        int32_t channels;
        int32_t keys;
    };
    const SignalBuffer quiet = constantBlock(0.01f), loud = constantBlock(0.9f);
    for (const Case& c : {Case{"mono keyed", 1, 1}, Case{"stereo one key", 2, 1},
                          Case{"stereo two keys", 2, 2}}) {
        CompressorCore core = compressingCore(c.channels);
        SignalBuffer in[4] = {quiet, quiet, quiet, quiet};
        for (int k = 0; k < c.keys; ++k)
            in[c.channels + k] = loud;
        SignalBuffer out[2];
        for (int b = 0; b < 100; ++b)
            core.process(out, in, c.keys);
        EXPECT_LT(core.gainReductionDb(), -6.0f) << c.name;
        if (c.channels == 2) {
            EXPECT_EQ(out[0][15], out[1][15]) << c.name;
        }
    }
    CompressorCore one = compressingCore(2), two = compressingCore(2);
    SignalBuffer inOne[3] = {quiet, constantBlock(0.02f), loud};
    SignalBuffer inTwo[4] = {quiet, constantBlock(0.02f), loud, loud};
    SignalBuffer outOne[2], outTwo[2];
    for (int b = 0; b < 50; ++b) {
        one.process(outOne, inOne, 1);
        two.process(outTwo, inTwo, 2);
        for (int n = 0; n < dsp::kBlockSize; ++n) {
            ASSERT_EQ(outOne[0][n], outTwo[0][n]);
            ASSERT_EQ(outOne[1][n], outTwo[1][n]);
        }
    }
    // Without a key the main signal is the detector.
    CompressorCore plain = compressingCore(2);
    SignalBuffer in[2] = {quiet, quiet}, out[2];
    for (int b = 0; b < 100; ++b)
        plain.process(out, in, 0);
    EXPECT_GT(plain.gainReductionDb(), -0.01f);
}

// The input gain glides sample by sample; where it falls below one
// millionth it becomes exactly 0, and so does the signal from there on.
TEST(CompressorCoreTest, InputGainThatGlidesBelowOneMillionthBecomesSilence)
{
    CompressorCore core = compressingCore(2);
    core.inputGain.setValue(0.0f);
    core.inputGain.current = 1.01e-6f;  // the fourth step of the glide passes 1e-6
    SignalBuffer in[2] = {constantBlock(1.0f), constantBlock(-1.0f)}, out[2];
    core.process(out, in, 0);
    EXPECT_EQ(core.inputGain.current, 0.0f);
    int silentFrom = -1;
    for (int n = 0; n < dsp::kBlockSize; ++n) {
        if (out[0][n] == 0.0f && silentFrom < 0)
            silentFrom = n;
        if (silentFrom >= 0) {
            EXPECT_EQ(out[0][n], 0.0f) << n;
            EXPECT_EQ(out[1][n], 0.0f) << n;
        } else {
            EXPECT_NEAR(out[0][n], 1.0e-6f, 0.02e-6f) << n;
        }
    }
    EXPECT_EQ(silentFrom, 3);
    EXPECT_FLOAT_EQ(core.gainState, 1e-6f);  // the detector saw next to nothing
}

TEST(CompressorCoreTest, SampleRateChangesReachTheFiltersButNotTheCoefficients)
{
    CompressorCore core;
    core.setAttack(0.02f);
    core.setSidechainFrequency(100.0f);
    const float attack = core.attackFactor;
    const float b0 = core.sidechainFilter[1].b0;

    core.setSampleRate(44100.0f, 1);
    EXPECT_EQ(core.channelCount, 1);
    EXPECT_EQ(core.attackFactor, attack);

    core.setSampleRate(96000.0f, 2);
    EXPECT_EQ(core.channelCount, 2);
    EXPECT_EQ(core.sampleRate, 96000.0f);
    for (const auto& f : core.sidechainFilter)
        EXPECT_EQ(f.sampleRate, 96000.0f);
    EXPECT_EQ(core.gainSmoother.sampleRate, 96000.0f);
    EXPECT_EQ(core.attackFactor, attack);
    EXPECT_EQ(core.sidechainFilter[1].b0, b0);
    core.setAttack(0.02f);
    EXPECT_FLOAT_EQ(core.attackFactor, dsp::fallFactor(0.02f, 96000.0f));
}

TEST(CompressorCoreTest, SidechainFrequencyIsCopiedToTheSecondFilter)
{
    CompressorCore core;
    core.setSampleRate(48000.0f, 2);
    core.setSidechainFrequency(250.0f);
    EXPECT_EQ(core.sidechainFilter[1].sampleRate, 48000.0f);
    EXPECT_EQ(core.sidechainFilter[1].b0, core.sidechainFilter[0].b0);
    EXPECT_EQ(core.sidechainFilter[1].b1, core.sidechainFilter[0].b1);
    EXPECT_EQ(core.sidechainFilter[1].a1, core.sidechainFilter[0].a1);
    EXPECT_NEAR(core.sidechainFilter[0].magnitudeAt(250.0f), std::sqrt(0.5f), 0.01f);
}

TEST(CompressorCoreTest, FreshCoreProcessesWithDefinedSettings)
{
    // Nothing set but the constructor's values: finite output, a gentle gain.
    CompressorCore core;
    core.reset();
    SignalBuffer in[2] = {constantBlock(0.5f), constantBlock(0.5f)}, out[2];
    for (int b = 0; b < 100; ++b)
        core.process(out, in, 0);
    EXPECT_TRUE(std::isfinite(out[0][15]));
    EXPECT_GT(out[0][15], 0.0f);
    EXPECT_LE(out[0][15], 0.5f);
    EXPECT_FLOAT_EQ(core.releaseCoefficient,
                    dsp::fallFactor(CompressorCore::kDefaultReleaseSeconds, 44100.0f));
}

TEST(CompressorCoreTest, OutputUsesTheGainFromBeforeTheSamplesDetectorUpdate)
{
    // From rest, the first sample of a loud step leaves at the resting gain.
    CompressorCore core = compressingCore(1);
    SignalBuffer in = constantBlock(1.0f), out;
    core.process(&out, &in, 0);
    EXPECT_FLOAT_EQ(out[0], 1.0f);  // exp(−0)·1
    EXPECT_LT(out[15], out[0]);
}

}  // namespace
