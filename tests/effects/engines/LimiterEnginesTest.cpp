// The channel limiter (188) and its mid/side twin (312).
#include <gtest/gtest.h>

#include <cmath>

#include "tests/effects/engines/EngineTestSupport.h"
#include "effects/engines/dynamics/ChannelLimiterEngine.h"
#include "effects/engines/dynamics/MidSideLimiterEngine.h"

namespace limiter_engines_test {

namespace {

using enginetest::constant;
using enginetest::prepare;
using enginetest::sineBlock;

// Row numbers of the channel limiter; the twin has its own numbering further down.
enum Row { kCeiling, kThreshold, kRelease, kAutoEq, kLevel };

// With b0 at 1 and the rest at 0 the filter returns its input bit for bit. Exact comparison is
// meant: a shelf designed for 0 dB that only comes close to unity does not pass.
bool isPassThrough(const dsp::Biquad& b)
{
    return b.b0 == 1.0f && b.b1 == 0.0f && b.b2 == 0.0f && b.a1 == 0.0f && b.a2 == 0.0f;
}

TEST(ChannelLimiterTest, ThresholdZeroIsUnityDriveAndFlatShelves)
{
    ChannelLimiterEngine engine;
    prepare(engine, 44100.0f, 2);
    // AutoEQ is on, so the flat shelves are due to the threshold of 0 and not to the switch.
    engine.setParameter(kAutoEq, 1.0f, 0);
    engine.setParameter(kThreshold, 0.0f, 0);
    EXPECT_EQ(engine.core().drive(), 1.0f);
    EXPECT_EQ(engine.core().outputGain(), 1.0f);
    for (int c = 0; c < 2; ++c) {
        EXPECT_TRUE(isPassThrough(engine.lowShelf(c)));
        EXPECT_TRUE(isPassThrough(engine.highShelf(c)));
    }
}

TEST(ChannelLimiterTest, FullThresholdWithAutoEqShelvesAndDrives)
{
    ChannelLimiterEngine engine;
    prepare(engine, 48000.0f, 2);
    engine.setParameter(kAutoEq, 1.0f, 0);
    engine.setParameter(kThreshold, 30.0f, 0);
    // Threshold 30 gives 12 dB of drive, or 0.4 dB for each unit.
    EXPECT_NEAR(20.0f * std::log10(engine.core().drive()), 12.0f, 1e-4f);
    // Each shelf is measured far out on its raised side and far out on its flat side. 23 kHz lies
    // just below the Nyquist frequency of 24 kHz, and the tolerance there is wider.
    EXPECT_NEAR(20.0f * std::log10(engine.lowShelf(0).magnitudeAt(5.0f)), 2.0f, 0.01f);
    EXPECT_NEAR(20.0f * std::log10(engine.lowShelf(0).magnitudeAt(10000.0f)), 0.0f, 0.01f);
    EXPECT_NEAR(20.0f * std::log10(engine.highShelf(0).magnitudeAt(23000.0f)), 0.8f, 0.02f);
    EXPECT_NEAR(20.0f * std::log10(engine.highShelf(0).magnitudeAt(50.0f)), 0.0f, 0.01f);
    // Both channels must have the same coefficients, or the stereo image would shift with
    // frequency.
    EXPECT_EQ(engine.lowShelf(1).b0, engine.lowShelf(0).b0);
    EXPECT_EQ(engine.highShelf(1).a2, engine.highShelf(0).a2);
    EXPECT_EQ(engine.lowShelf(1).sampleRate, 48000.0f);
    // Switching AutoEQ off flattens the shelves at once, with no block processed in between.
    engine.setParameter(kAutoEq, 0.0f, 0);
    EXPECT_TRUE(isPassThrough(engine.lowShelf(1)));
}

TEST(ChannelLimiterTest, CeilingSetsTheClipperKnee)
{
    ChannelLimiterEngine engine;
    // -15 gives a ceiling of 10^-0.75 = 0.1778, so the row counts as 20 dB per decade.
    engine.setParameter(kCeiling, -15.0f, 0);
    const float c = std::pow(10.0f, -0.75f);  // 0.1778
    EXPECT_NEAR(engine.clipper().shapeSample(10.0f), 0.1778f, 1e-4f);
    EXPECT_NEAR(engine.clipper().shapeSample(-10.0f), -0.1778f, 1e-4f);
    // Up to three quarters of the ceiling, 0.1334, the clipper returns the sample unchanged. The
    // 0.15 tested next lies between there and the ceiling, where the curve already bends.
    EXPECT_EQ(engine.clipper().shapeSample(0.75f * c * 0.999f), 0.75f * c * 0.999f);  // below 0.1334
    EXPECT_LT(engine.clipper().shapeSample(0.15f), 0.15f);
}

TEST(ChannelLimiterTest, ReleaseChangesNothing)
{
    ChannelLimiterEngine a, b;
    for (ChannelLimiterEngine* e : {&a, &b}) {
        prepare(*e, 44100.0f, 2);
        e->setParameter(kThreshold, 24.0f, 0);
    }
    // 0.5 and 2.4 are the two ends of the row, so the engines differ as far as Release allows.
    EXPECT_NEAR(a.setParameter(kRelease, 0.5f, 0), 0.0f, 1e-6f);
    EXPECT_NEAR(b.setParameter(kRelease, 2.4f, 0), 1.0f, 1e-6f);
    dsp::SignalBuffer outA[2], outB[2];
    for (int k = 0; k < 3000; ++k) {
        // The drop from 0.9 to 0.05 after 1500 blocks makes the limiter recover for about 0.54 s,
        // the phase in which a working release would show.
        const float amplitude = k < 1500 ? 0.9f : 0.05f;
        const dsp::SignalBuffer in[2] = {sineBlock(200.0f, amplitude, 44100.0f, k),
                                         sineBlock(300.0f, amplitude, 44100.0f, k)};
        a.process(outA, in, 0);
        b.process(outB, in, 0);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 16; ++n)
                ASSERT_EQ(outA[c][n], outB[c][n]);
    }
}

TEST(ChannelLimiterTest, TheSideChainReachesTheDetectorWithoutTheShelves)
{
    // A 40 Hz key: the low shelf would raise it by almost 2 dB. With AutoEQ on
    // or off, the key limits alike.
    ChannelLimiterEngine shelved, plain;
    for (ChannelLimiterEngine* e : {&shelved, &plain}) {
        prepare(*e, 44100.0f, 1);
        // Full threshold on both engines: the shelves' gain follows the threshold, so here AutoEQ
        // has its greatest effect.
        e->setParameter(kThreshold, 30.0f, 0);
    }
    shelved.setParameter(kAutoEq, 1.0f, 0);
    dsp::SignalBuffer out;
    for (int k = 0; k < 3000; ++k) {
        // With one main channel the key is in[1]. The main input is silent, so all attenuation
        // comes from the key.
        const dsp::SignalBuffer in[2] = {constant(0.0f), sineBlock(40.0f, 0.5f, 44100.0f, k)};
        shelved.process(&out, in, 1);
        plain.process(&out, in, 1);
        ASSERT_EQ(shelved.core().attenuation(), plain.core().attenuation());
    }
    // Shows that the key really limits; otherwise the equality above would also hold for two idle
    // engines.
    EXPECT_LT(plain.getMeterValue(0, nullptr, 0), -1.0f);
    // The main input does pass the shelves: without a key the two differ.
    for (int k = 0; k < 3000; ++k) {
        const dsp::SignalBuffer in = sineBlock(40.0f, 0.5f, 44100.0f, k);
        shelved.process(&out, &in, 0);
        plain.process(&out, &in, 0);
    }
    // The meter is negative while limiting, so a lower reading means more of it: the low shelf
    // raises the 40 Hz input before the detector.
    EXPECT_LT(shelved.getMeterValue(0, nullptr, 0), plain.getMeterValue(0, nullptr, 0) - 0.1f);
}

// Mid and side have their own threshold rows, while a single ceiling serves both. The numbers are
// the engine's row indices; rows not used here are left out.
enum TwinRow { kTwinCeiling = 0, kMidThreshold = 1, kSideThreshold = 4, kSideAutoEq = 6, kTwinLevel = 7 };

TEST(MidSideLimiterTest, RowsReachTheirBranchesAndTheCeilingIsTheTwins)
{
    MidSideLimiterEngine twin;
    prepare(twin, 44100.0f, 2);
    twin.setParameter(kMidThreshold, 30.0f, 0);
    twin.setParameter(kSideThreshold, 15.0f, 0);
    twin.setParameter(kSideAutoEq, 1.0f, 0);
    twin.setParameter(kTwinCeiling, -6.0f, 0);
    // The branches keep the channel limiter's scale: 30 gives 12 dB, a drive of 3.98, and 15 gives
    // 6 dB, a drive of 2.0. Unequal thresholds show that the rows are not swapped.
    EXPECT_NEAR(twin.branch(0).core().drive(), std::pow(10.0f, 0.6f), 1e-5f);
    EXPECT_NEAR(twin.branch(1).core().drive(), std::pow(10.0f, 0.3f), 1e-5f);
    EXPECT_TRUE(isPassThrough(twin.branch(0).lowShelf(0)));
    EXPECT_FALSE(isPassThrough(twin.branch(1).lowShelf(0)));
    // Loud input: each output stays under the twin's ceiling (the branch
    // clippers at 0 dB do not run).
    const float ceiling = std::pow(10.0f, -0.3f);
    dsp::SignalBuffer out[2];
    float peak = 0.0f;
    for (int k = 0; k < 2000; ++k) {
        const dsp::SignalBuffer in[2] = {sineBlock(100.0f, 1.0f, 44100.0f, k),
                                         sineBlock(150.0f, 1.0f, 44100.0f, k)};
        twin.process(out, in, 0);
        // The peak counts from the very first block, so the ceiling must hold before the limiters
        // have settled.
        peak = std::max(peak, enginetest::peakOf(out, 2));
    }
    EXPECT_LE(peak, ceiling * 1.0001f);
    // The output also has to reach 0.45, so a twin that is merely quiet fails.
    EXPECT_GT(peak, 0.9f * ceiling);
}

TEST(MidSideLimiterTest, MonoUsesTheMidBranchAndMetersClearWhenRead)
{
    MidSideLimiterEngine twin;
    prepare(twin, 44100.0f, 1);
    twin.setParameter(kMidThreshold, 30.0f, 0);
    // The side threshold is at full too, so the 0 read below for the side means an idle branch and
    // not an undriven one.
    twin.setParameter(kSideThreshold, 30.0f, 0);
    const dsp::SignalBuffer loud = constant(0.7f);
    dsp::SignalBuffer out;
    for (int k = 0; k < 500; ++k)
        twin.process(&out, &loud, 0);
    EXPECT_LT(twin.getMeterValueAt(3, 0, 0), -1.0f);
    EXPECT_EQ(twin.getMeterValueAt(3, 0, 1), 0.0f);
    // Meter 4 reads the input peak, 20 * log10(0.7) = -3.1 dB, and mono input shows on both of its
    // channels. Reading channel 0 leaves channel 1 intact, but a second read of channel 0 finds it
    // cleared to -10000.
    EXPECT_NEAR(twin.getMeterValueAt(4, 0, 0), 20.0f * std::log10(0.7f), 1e-4f);
    EXPECT_NEAR(twin.getMeterValueAt(4, 0, 1), 20.0f * std::log10(0.7f), 1e-4f);
    EXPECT_EQ(twin.getMeterValueAt(4, 0, 0), -10000.0f);
    EXPECT_EQ(twin.getMeterValueAt(7, 0, 0), -1.0f);
}

}  // namespace

}  // namespace limiter_engines_test
