// The limiter gain core: drive and its output gain, detector choice, reset,
// rate changes that keep the states.
#include "tests/effects/dsp/DspTestSupport.h"
#include "effects/dsp/LimiterCore.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using dsp::LimiterCore;
using dsp::SignalBuffer;

using dsptest::constantBlock;

TEST(LimiterCoreTest, BelowTheThresholdAtUnityDriveTheSignalPassesUnchanged)
{
    LimiterCore core;
    core.setSampleRate(44100.0f, 2);
    core.setDrive(1.0f);
    core.reset();
    // 0.79 sits just under the threshold of 0.8. The 0 passed to process is the number of key
    // blocks, so the signal itself drives the detector.
    SignalBuffer in[2] = {constantBlock(0.79f), constantBlock(-0.5f)}, out[2];
    for (int b = 0; b < 100; ++b) {
        core.process(out, in, 0);
        for (int n = 0; n < dsp::kBlockSize; ++n) {
            ASSERT_EQ(out[0][n], 0.79f);
            ASSERT_EQ(out[1][n], -0.5f);
        }
    }
    EXPECT_EQ(core.attenuation(), 0.0f);
    EXPECT_EQ(core.gainReductionDb(), 0.0f);
}

TEST(LimiterCoreTest, DriveAndItsOutputGain)
{
    LimiterCore core;
    // 10^0.6 is a drive of about 3.981. The output gain takes back 2.64 dB, and 10^(-2.64/20) =
    // 10^-0.132 is about 0.738.
    core.setDrive(std::pow(10.0f, 0.6f));  // +12 dB
    EXPECT_NEAR(20.0f * std::log10(core.outputGain()), -2.64f, 1e-4f);
    EXPECT_NEAR(core.outputGain(), std::pow(10.0f, -0.132f), 1e-6f);
    // Both glide there from unity, sample by sample: below the threshold the
    // output is the input times drive and output gain, and no two samples
    // differ by more than the glide's share of the way.
    core.setSampleRate(44100.0f, 1);
    core.reset();
    SignalBuffer in = constantBlock(0.01f), out;
    // The glide starts at unity, so the first sample is compared with the plain input; a jump to
    // the final 0.0294 would break the 0.0001 bound at once.
    float previous = 0.01f;
    for (int b = 0; b < 600; ++b) {
        core.process(&out, &in, 0);
        for (int n = 0; n < dsp::kBlockSize; ++n) {
            EXPECT_LT(std::fabs(out[n] - previous), 0.0001f) << b << " " << n;
            previous = out[n];
        }
    }
    EXPECT_NEAR(out[15], core.drive() * 0.01f * core.outputGain(), 1e-6f);
}

TEST(LimiterCoreTest, StereoDetectorUsesTheLargerMagnitude)
{
    // Key pair (0.5, −0.9) limits exactly as a mono key of 0.9.
    LimiterCore stereo, mono;
    stereo.setSampleRate(44100.0f, 2);
    mono.setSampleRate(44100.0f, 1);
    for (LimiterCore* c : {&stereo, &mono}) {
        c->setDrive(2.0f);
        c->reset();
    }
    // Signal blocks come first, then as many key blocks as the last argument of process says. The
    // signal at 0.1 times drive 2 is just 0.2, so the limiting has to come from the keys.
    SignalBuffer stereoIn[4] = {constantBlock(0.1f), constantBlock(0.1f), constantBlock(0.5f), constantBlock(-0.9f)};
    SignalBuffer monoIn[2] = {constantBlock(0.1f), constantBlock(0.9f)};
    SignalBuffer stereoOut[2], monoOut;
    for (int b = 0; b < 200; ++b) {
        stereo.process(stereoOut, stereoIn, 2);
        mono.process(&monoOut, monoIn, 1);
        for (int n = 0; n < dsp::kBlockSize; ++n)
            ASSERT_EQ(stereoOut[0][n], monoOut[n]);
    }
    // Proves that limiting took place; two idle cores would agree as well.
    EXPECT_GT(stereo.attenuation(), 0.0f);
    EXPECT_EQ(stereo.attenuation(), mono.attenuation());
}

TEST(LimiterCoreTest, LongLimitingChargesTheSlowStatesAndLengthensTheRelease)
{
    auto releaseBlocks = [](int loudBlocks) {
        LimiterCore core;
        core.setSampleRate(44100.0f, 1);
        core.setDrive(4.0f);
        core.reset();
        // With a drive of 4 the loud block reaches 3.6 and the quiet one 0.04, on either side of
        // the threshold of 0.8.
        SignalBuffer loud = constantBlock(0.9f), quiet = constantBlock(0.01f), out;
        for (int b = 0; b < loudBlocks; ++b)
            core.process(&out, &loud, 0);
        const float start = core.attenuation();
        int blocks = 0;
        // Counting until a tenth of the starting attenuation remains makes runs of different depth
        // comparable; the block limit ends the loop if the release stalls.
        while (core.attenuation() > 0.1f * start && blocks < 1000000) {
            core.process(&out, &quiet, 0);
            ++blocks;
        }
        return blocks;
    };
    const int afterShort = releaseBlocks(300);     // 0.1 s
    const int afterLong = releaseBlocks(30000);    // 11 s
    EXPECT_GT(afterLong, 2 * afterShort);
}

TEST(LimiterCoreTest, RateChangesRewriteTheConstantsAndKeepTheStates)
{
    LimiterCore core;
    core.setSampleRate(44100.0f, 1);
    core.setDrive(4.0f);
    core.reset();
    SignalBuffer in = constantBlock(0.9f), out;
    for (int b = 0; b < 100; ++b)
        core.process(&out, &in, 0);
    const float s = core.attenuation();
    // No reset follows, so the attenuation built up over 100 blocks must survive the new rate and
    // channel count.
    core.setSampleRate(96000.0f, 2);
    EXPECT_EQ(core.attenuation(), s);
    EXPECT_EQ(core.channelCount(), 2);
    EXPECT_EQ(core.drive(), 4.0f);
    EXPECT_EQ(core.threshold(), 0.8f);
}

TEST(LimiterCoreTest, StaticCurveIsTheIdentityBelowTheThreshold)
{
    LimiterCore core;
    const float d = 20.0f * std::log10(0.8f);
    EXPECT_EQ(core.staticCurveDb(-20.0f), -20.0f);
    // The threshold is about -1.94 dB. Rounding is tolerated at this point, while -20 above must
    // come back exactly.
    EXPECT_FLOAT_EQ(core.staticCurveDb(d), d);
    EXPECT_LT(core.staticCurveDb(6.0f), 6.0f);
}

}  // namespace
