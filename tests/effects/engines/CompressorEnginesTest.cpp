// The channel compressor (182) and its mid/side twin (311).
#include <gtest/gtest.h>

#include <cmath>

#include "tests/effects/engines/EngineTestSupport.h"
#include "effects/dsp/TimeConstants.h"
#include "effects/engines/dynamics/ChannelCompressorEngine.h"
#include "effects/engines/dynamics/MidSideCompressorEngine.h"

namespace compressor_engines_test {

namespace {

using enginetest::constant;
using enginetest::prepare;
using enginetest::sineBlock;

// Drives both compressors through their parameter, process and meter calls and compares the
// results with closed-form decibel values. Settings are checked by reading the core's gains,
// threshold, slope and filter coefficients straight after a parameter write. Where a level has to
// settle, many 16-sample blocks run and only the late ones are compared. The twin holds two of the
// channel compressors as branches, 0 for mid and 1 for side, so its tests cover row routing, the
// mid/side round trip and the mix and output stage it applies itself.
enum Row { kThreshold, kAttack, kRelease, kRatio, kMakeup, kSidechain, kMix, kOutputLevel };

// The threshold row acts as a drive: -20 dB becomes a gain of 10 ahead of a core whose own
// threshold sits at 0.3548134, about -9 dB. The output gain takes back 14 of those 20 dB, so quiet
// material ends up 6 dB louder even with makeup at 0.
TEST(ChannelCompressorTest, ThresholdRaisesIntoTheCoreAndSeventyPercentComesBack)
{
    ChannelCompressorEngine engine;
    prepare(engine, 44100.0f, 1);
    engine.setParameter(kThreshold, -20.0f, 0);
    engine.setParameter(kMakeup, 0.0f, 0);
    EXPECT_FLOAT_EQ(engine.core().inputGain.value, 10.0f);                     // +20 dB
    EXPECT_FLOAT_EQ(engine.core().outputGain.value, std::pow(10.0f, -0.7f));  // −14 dB
    EXPECT_FLOAT_EQ(engine.core().threshold, 0.3548134f);
    // A signal far below the threshold: no compression, 30 % of the 20 dB
    // (+6 dB) remains.
    dsp::SignalBuffer out;
    // Peaks are gathered over 1000 blocks because one block spans only about a third of a 1 kHz
    // cycle (44.1 samples) and can miss the crest. The 0.001 input reaches just 0.01 after the
    // drive, far below the core threshold.
    float inPeak = 0.0f, outPeak = 0.0f;
    for (int b = 0; b < 4000; ++b) {
        const dsp::SignalBuffer in = sineBlock(1000.0f, 0.001f, 44100.0f, b);
        engine.process(&out, &in, 0);
        if (b >= 3000) {
            inPeak = std::max(inPeak, enginetest::peakOf(&in, 1));
            outPeak = std::max(outPeak, enginetest::peakOf(&out, 1));
        }
    }
    EXPECT_NEAR(20.0f * std::log10(outPeak / inPeak), 6.0f, 0.01f);
}

TEST(ChannelCompressorTest, RatioEndsGiveSlopesMinusOneAndMinusFive)
{
    ChannelCompressorEngine engine;
    engine.setParameter(kRatio, 1.0f, 0);
    EXPECT_FLOAT_EQ(engine.core().slope, -1.0f);
    engine.setParameter(kRatio, 20.0f, 0);
    EXPECT_FLOAT_EQ(engine.core().slope, -5.0f);
    engine.setParameter(kRatio, 100.0f, 0);  // clamped to the row
    EXPECT_FLOAT_EQ(engine.core().slope, -5.0f);
    // A quarter of the way from -1 to -5: -1 - 4 * 0.25 = -2.
    engine.setParameterNormalized(kRatio, 0.25f, 0);
    EXPECT_FLOAT_EQ(engine.core().slope, -2.0f);
}

TEST(ChannelCompressorTest, MixZeroPassesTheDryInputTimesTheOutputLevel)
{
    ChannelCompressorEngine engine;
    prepare(engine, 44100.0f, 2);
    // A low threshold makes the wet path compress hard, so any wet signal leaking into a zero mix
    // would break the sample comparison below.
    engine.setParameter(kThreshold, -40.0f, 0);
    engine.setParameter(kMix, 0.0f, 0);
    engine.setParameter(kOutputLevel, -6.0f, 0);
    dsp::SignalBuffer out[2];
    for (int b = 0; b < 2000; ++b) {
        const dsp::SignalBuffer in[2] = {sineBlock(300.0f, 0.9f, 44100.0f, b),
                                         sineBlock(700.0f, -0.8f, 44100.0f, b)};
        engine.process(out, in, 0);
        // The early blocks are left out so that mix and level have settled; -6 dB then scales a
        // 0.9 peak to about 0.451.
        if (b > 1500) {
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < 16; ++n)
                    ASSERT_NEAR(out[c][n], in[c][n] * std::pow(10.0f, -0.3f), 1e-6f);
        }
    }
    EXPECT_LT(engine.getMeterValue(0, nullptr, 0), -10.0f);  // the wet path still compresses
}

TEST(ChannelCompressorTest, ANewSampleRateReDerivesTheTimeConstants)
{
    // Parameters set at 44.1 kHz, then the rate changes: the core's
    // coefficients equal those of an engine set up at 96 kHz from the start.
    ChannelCompressorEngine early, late;
    prepare(early, 96000.0f, 2);
    prepare(late, 44100.0f, 2);
    // Both engines get identical writes, but each derives its coefficients at its own current
    // rate.
    for (ChannelCompressorEngine* e : {&early, &late}) {
        e->setParameter(kAttack, 0.02f, 0);
        e->setParameter(kRelease, 0.5f, 0);
        e->setParameter(kSidechain, 300.0f, 0);
    }
    // Must rebuild the coefficients from the stored parameter values. The comparisons are exact,
    // so scaling the old coefficients could fail by rounding alone.
    late.setSampleRate(96000.0f, 2, 2);
    EXPECT_EQ(late.core().attackFactor, early.core().attackFactor);
    EXPECT_EQ(late.core().releaseCoefficient, early.core().releaseCoefficient);
    // Ties the result to the formula itself; the two engines could otherwise agree on the same
    // wrong value.
    EXPECT_FLOAT_EQ(late.core().releaseCoefficient, dsp::fallFactor(0.5f, 96000.0f));
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(late.core().sidechainFilter[c].b0, early.core().sidechainFilter[c].b0);
        EXPECT_EQ(late.core().sidechainFilter[c].a1, early.core().sidechainFilter[c].a1);
    }
    EXPECT_EQ(late.core().gainSmoother.a1, early.core().gainSmoother.a1);
}

// Each branch takes six rows in the order of Row, so a side row is kSideThreshold plus the single
// compressor's row: side ratio is 6 + 3 = 9. Mix and output follow once for the whole twin.
enum TwinRow { kMidThreshold = 0, kSideThreshold = 6, kTwinMix = 12, kTwinOutput = 13 };

TEST(MidSideCompressorTest, RowsReachTheirBranches)
{
    MidSideCompressorEngine twin;
    twin.setParameter(kMidThreshold, -10.0f, 0);
    twin.setParameter(kSideThreshold, -30.0f, 0);
    twin.setParameter(int(kSideThreshold) + int(kRatio), 20.0f, 0);
    EXPECT_FLOAT_EQ(twin.branch(0).core().inputGain.value, std::pow(10.0f, 0.5f));
    EXPECT_FLOAT_EQ(twin.branch(1).core().inputGain.value, std::pow(10.0f, 1.5f));
    EXPECT_FLOAT_EQ(twin.branch(1).core().slope, -5.0f);
    // The mid ratio was not written, so it still has its default slope, which shows that row 9
    // touched the side branch alone.
    EXPECT_FLOAT_EQ(twin.branch(0).core().slope, -3.0f);
    // setParameter returns the normalized position (50 % is 0.5), while setParameterNormalized
    // returns the plain value (the top of the threshold row is 10 dB).
    EXPECT_FLOAT_EQ(twin.setParameter(kTwinMix, 50.0f, 0), 0.5f);
    EXPECT_FLOAT_EQ(twin.setParameterNormalized(kSideThreshold, 1.0f, 1), 10.0f);
}

TEST(MidSideCompressorTest, StereoDecodesAndAMonoChannelUsesTheMidBranchOnly)
{
    // Stereo, uncompressed: left and right come back.
    MidSideCompressorEngine stereo;
    prepare(stereo, 44100.0f, 2);
    dsp::SignalBuffer out[2];
    // Checked from the first block on, so the encode and decode pair may add neither delay nor
    // fade-in at these low levels.
    for (int b = 0; b < 50; ++b) {
        const dsp::SignalBuffer in[2] = {sineBlock(500.0f, 0.05f, 44100.0f, b),
                                         sineBlock(900.0f, 0.03f, 44100.0f, b)};
        stereo.process(out, in, 0);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 16; ++n)
                ASSERT_NEAR(out[c][n], in[c][n], 1e-6f);
    }
    // Mono: only the mid branch compresses.
    MidSideCompressorEngine mono;
    prepare(mono, 44100.0f, 1);
    mono.setParameter(kMidThreshold, -30.0f, 0);
    // Both branches get the same threshold, so a difference between their meters can only come
    // from the mono routing.
    mono.setParameter(kSideThreshold, -30.0f, 0);
    for (int b = 0; b < 500; ++b) {
        const dsp::SignalBuffer loud = sineBlock(500.0f, 0.8f, 44100.0f, b);
        mono.process(out, &loud, 0);
    }
    EXPECT_LT(mono.getMeterValueAt(3, 0, 0), -3.0f);
    EXPECT_GT(mono.getMeterValueAt(3, 0, 1), -0.001f);
    // Meter kind 5 and branch index 2 answer with exactly -1 instead of a reading.
    EXPECT_EQ(mono.getMeterValueAt(5, 0, 0), -1.0f);
    EXPECT_EQ(mono.getMeterValueAt(3, 0, 2), -1.0f);
}

TEST(MidSideCompressorTest, PeakMetersHoldTheInputUntilRead)
{
    MidSideCompressorEngine twin;
    prepare(twin, 44100.0f, 2);
    dsp::SignalBuffer in[2] = {constant(0.5f), constant(0.1f)}, out[2];
    twin.process(out, in, 0);
    // The second block is quieter in both branches (mid 0.15, side 0.05), so a meter that followed
    // the latest block would miss the held peaks of 0.3 and 0.2.
    in[0] = constant(0.2f);
    twin.process(out, in, 0);
    EXPECT_NEAR(twin.getMeterValueAt(4, 0, 0), 20.0f * std::log10(0.3f), 1e-4f);  // mid (0.5 + 0.1)/2
    EXPECT_NEAR(twin.getMeterValueAt(4, 0, 1), 20.0f * std::log10(0.2f), 1e-4f);  // side (0.5 − 0.1)/2
    // The first read cleared the held peak, leaving the floor value. Reading mid did not clear
    // side, since side still gave its peak above.
    EXPECT_EQ(twin.getMeterValueAt(4, 0, 0), -10000.0f);
    EXPECT_EQ(twin.getMeterValueAt(4, 0, 1), -10000.0f);
}

TEST(MidSideCompressorTest, MixAndOutputAreTheTwinsOwn)
{
    MidSideCompressorEngine twin;
    prepare(twin, 44100.0f, 2);
    // Mid feeds both decoded channels, so compression leaking past the zero mix would show up left
    // and right.
    twin.setParameter(kMidThreshold, -40.0f, 0);
    twin.setParameter(kTwinMix, 0.0f, 0);
    twin.setParameter(kTwinOutput, 6.0f, 0);
    dsp::SignalBuffer out[2];
    for (int b = 0; b < 1000; ++b) {
        const dsp::SignalBuffer in[2] = {sineBlock(200.0f, 0.7f, 44100.0f, b), constant(0.1f)};
        twin.process(out, in, 0);
        // At +6 dB the 0.7 sine peaks near 1.4, so this also requires that the output is not
        // clipped at 1.
        if (b > 900) {
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < 16; ++n)
                    ASSERT_NEAR(out[c][n], in[c][n] * std::pow(10.0f, 0.3f), 1e-5f);
        }
    }
}

}  // namespace

}  // namespace compressor_engines_test
