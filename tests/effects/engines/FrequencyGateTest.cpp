// The frequency-conscious gate (187).
#include <gtest/gtest.h>

#include <cmath>

#include "tests/effects/engines/EngineTestSupport.h"
#include "effects/engines/dynamics/FrequencyGateEngine.h"

namespace frequency_gate_test {

namespace {

using enginetest::constant;
using enginetest::prepare;
using enginetest::sineBlock;

// Feeds tones, constants and alternating samples to a gate engine and checks when it opens, how
// far it closes and which signal its detector follows. The enum values are the row indices passed
// to setParameter. Two thresholds matter: the gate opens fully at the upper one, and between the
// two the gain follows the ratio. Each test prepares its own engine first, because the hold length
// and the detector filters depend on the rate.
enum Row { kGateThresh, kExpThresh, kAttack, kHold, kRelease, kRatio, kLowCut, kHighCut };

TEST(FrequencyGateTest, ABlockStartingClosedIsSilentAsAWhole)
{
    // From a closed gate, a peak of −50 dB against an open threshold of 0 dB
    // sets a closing target of 0.03: the first gain of the block stays below
    // 1e-5 while later ones pass it.
    FrequencyGateEngine engine;
    prepare(engine, 44100.0f, 1);
    engine.setParameter(kGateThresh, -80.0f, 0);
    engine.setParameter(kExpThresh, 0.0f, 0);
    const float p = std::pow(10.0f, -2.5f);
    dsp::SignalBuffer in, out;
    // Alternating signs give every sample the same magnitude, so the peak is p = 0.00316 from the
    // first sample on.
    for (int n = 0; n < 16; ++n)
        in[n] = n % 2 == 0 ? p : -p;
    engine.process(&out, &in, 0);
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(out[n], 0.0f) << n;
    // The gain has moved although the whole block was muted. The next block therefore starts above
    // 1e-5 and is let through.
    EXPECT_GT(engine.gate().gain(), 1e-5f);
    engine.process(&out, &in, 0);
    EXPECT_NE(out[1], 0.0f);
}

TEST(FrequencyGateTest, HoldZeroStillHoldsTwoMilliseconds)
{
    FrequencyGateEngine engine;
    prepare(engine, 44100.0f, 2);
    engine.setParameter(kHold, 0.0f, 0);
    // The 2 ms are added to the setting, not used as a minimum: 0.002 · 44100 = 88.2 is cut to 88,
    // and a hold of 0.5 s becomes 0.502 s.
    EXPECT_EQ(engine.gate().holdLength(), 88);
    engine.setParameter(kHold, 0.5f, 0);
    EXPECT_EQ(engine.gate().holdLength(), int(0.502f * 44100.0f));
}

TEST(FrequencyGateTest, RatioSetsTheExpansion)
{
    // A steady tone 12 dB under the open threshold settles at (p/open)^ratio.
    for (float ratio : {0.1f, 0.5f, 1.0f}) {
        FrequencyGateEngine engine;
        prepare(engine, 44100.0f, 1);
        engine.setParameter(kGateThresh, -80.0f, 0);
        // The tone peaks at 10^(−1.6), or −32 dB, which lies between the two thresholds. Expected
        // readings are −1.2, −6 and −12 dB for the three ratios.
        engine.setParameter(kExpThresh, -20.0f, 0);
        engine.setParameter(kRatio, ratio, 0);
        engine.setParameter(kRelease, 0.04f, 0);
        dsp::SignalBuffer out;
        for (int k = 0; k < 20000; ++k) {
            const dsp::SignalBuffer in = sineBlock(1000.0f, std::pow(10.0f, -1.6f), 44100.0f, k);
            engine.process(&out, &in, 0);
        }
        EXPECT_NEAR(engine.getMeterValue(0, nullptr, 0), -12.0f * ratio, 0.15f) << ratio;
    }
}

TEST(FrequencyGateTest, TheDetectorListensInsideTheBand)
{
    struct Case
    {
        float hz;
        bool opens;
    };
    for (const Case& c : {Case{100.0f, false}, Case{4000.0f, true}, Case{19000.0f, false}}) {
        FrequencyGateEngine engine;
        prepare(engine, 44100.0f, 1);
        // With both thresholds at −30 dB there is no partly open range. The tone is 10 dB above
        // them, so only the detector's filters can keep the gate shut.
        engine.setParameter(kExpThresh, -30.0f, 0);
        engine.setParameter(kGateThresh, -30.0f, 0);
        engine.setParameter(kLowCut, 2000.0f, 0);
        engine.setParameter(kHighCut, 6000.0f, 0);
        float peak = 0.0f;
        dsp::SignalBuffer out;
        for (int k = 0; k < 3000; ++k) {
            const dsp::SignalBuffer in = sineBlock(c.hz, 0.1f, 44100.0f, k);  // −20 dB
            engine.process(&out, &in, 0);
            // The maximum over the whole run is kept, so even a brief opening at the start would
            // break the exact zero expected for tones outside the band.
            peak = std::max(peak, enginetest::peakOf(&out, 1));
        }
        if (c.opens)
            EXPECT_GT(peak, 0.09f) << c.hz;
        else
            EXPECT_EQ(peak, 0.0f) << c.hz;
    }
}

TEST(FrequencyGateTest, TheFirstSideChainChannelKeysAStereoGate)
{
    FrequencyGateEngine engine;
    prepare(engine, 44100.0f, 2);
    dsp::SignalBuffer out[2];
    float peak = 0.0f;
    for (int k = 0; k < 1000; ++k) {
        const dsp::SignalBuffer loud = sineBlock(500.0f, 0.5f, 44100.0f, k);
        // The first key is silent while the second key and both main channels are loud. Staying
        // shut shows that none of those three reaches the detector.
        const dsp::SignalBuffer in[4] = {loud, loud, constant(0.0f), loud};
        engine.process(out, in, 2);
        peak = std::max(peak, enginetest::peakOf(out, 2));
    }
    EXPECT_EQ(peak, 0.0f);
    for (int k = 0; k < 1000; ++k) {
        const dsp::SignalBuffer loud = sineBlock(500.0f, 0.5f, 44100.0f, k);
        // With one key the layout is two mains, then the key at index 2. The engine carries on
        // from its closed state and has to open within 1000 blocks, letting the constant through
        // at a gain near 1.
        const dsp::SignalBuffer in[3] = {loud, constant(0.25f), loud};
        engine.process(out, in, 1);
    }
    EXPECT_NEAR(out[1][15], 0.25f, 1e-3f);
    EXPECT_GT(engine.getMeterValue(0, nullptr, 0), -0.01f);
}

TEST(FrequencyGateTest, AHighCutAboveHalfTheRateStaysStable)
{
    // 20 kHz at a 32 kHz rate: the pre-warped corner would be negative.
    FrequencyGateEngine engine;
    prepare(engine, 32000.0f, 1);
    engine.setParameter(kHighCut, 20000.0f, 0);
    // The corner tan(π · 20000/32000) is about −2.4, which would make the filter unstable.
    // Magnitudes near 1 at low frequencies show that it still passes the band.
    EXPECT_NEAR(engine.highCut().magnitudeAt(100.0f), 1.0f, 1e-3f);
    EXPECT_NEAR(engine.highCut().magnitudeAt(1000.0f), 1.0f, 1e-2f);
    dsp::SignalBuffer out;
    for (int k = 0; k < 4000; ++k) {
        const dsp::SignalBuffer in = sineBlock(440.0f, 0.5f, 32000.0f, k);
        engine.process(&out, &in, 0);
        ASSERT_LE(enginetest::peakOf(&out, 1), 0.5f) << k;
    }
    // The limit of 0.5 inside the loop would also hold for silence, so this checks that the gate
    // did open.
    EXPECT_GT(enginetest::peakOf(&out, 1), 0.45f);
}

}  // namespace

}  // namespace frequency_gate_test
