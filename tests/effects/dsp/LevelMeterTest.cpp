// Meter ballistics: floors, ceiling, release branch, rate changes, decay
// without audio, and block-by-block values against a float64 model.
#include "tests/effects/dsp/DspTestSupport.h"
#include "effects/dsp/LevelMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/PythonReference.h"
#include "effects/dsp/SignalBuffer.h"
#include "tests/support/TestSupport.h"

namespace {

using dsp::LevelMeter;
using dsp::SignalBuffer;

using dsptest::blocksReferenceScript;

// The meter keeps its state between calls, so repeated calls continue one signal. The result is
// the last block's display value, or 0 when blocks is 0.
float feedConstant(LevelMeter& m, float x, int blocks)
{
    SignalBuffer b;
    for (int i = 0; i < 16; ++i)
        b[i] = x;
    float v = 0.0f;
    for (int k = 0; k < blocks; ++k)
        v = m.processBlock(b.samples());
    return v;
}

TEST(LevelMeterTest, FreshMeterReadsTheFloor)
{
    LevelMeter m;
    EXPECT_FLOAT_EQ(m.value, 1e-6f);
    // At the floor the reading is a fixed -10000 dB, not the -120 dB that 20·log10(1e-6) would
    // give.
    EXPECT_EQ(m.valueDb(), -10000.0f);
    // A silent block keeps the follower at its floor, never at 0.
    feedConstant(m, 0.0f, 3);
    EXPECT_FLOAT_EQ(m.peak, 1e-6f);
}

TEST(LevelMeterTest, FullScaleVuInputStopsAtTheCeiling)
{
    LevelMeter m;
    const float v = feedConstant(m, 1.0f, 2000);
    EXPECT_EQ(m.peak, 2.0f);  // 4.05 is asked for, the ceiling holds
    // The displayed value is smoothed and approaches the ceiling gradually, hence a tolerance here
    // but exact equality for the peak; 20·log10(2) is 6.0206 dB.
    EXPECT_NEAR(v, 2.0f, 1e-4f);
    EXPECT_NEAR(m.valueDb(), 6.0206f, 1e-3f);

    m.setCeilingDb(12.0f);
    feedConstant(m, 1.0f, 4000);
    EXPECT_NEAR(m.peak, 3.981f, 1e-3f);  // 10^(12/20), still below 4.05
}

TEST(LevelMeterTest, AScaledSampleEqualToThePeakReleases)
{
    LevelMeter m;
    // Halving is exact in binary, so the scaled 0.5 meets this peak bit for bit. If equality did
    // not release, the result would have one factor of keep fewer.
    m.peak = 2.025f;  // 0.5 · 4.05
    const float keep = 1.0f - m.releaseCoefficient;
    float expected = 2.025f;
    for (int i = 0; i < 16; ++i)
        expected *= keep;
    SignalBuffer b;  // an equal sample, then silence: 16 release steps
    b[0] = 0.5f;
    m.processBlock(b.samples());
    EXPECT_EQ(m.peak, expected);
}

TEST(LevelMeterTest, StereoBlocksFollowTheMeanMagnitude)
{
    LevelMeter mono, stereo;
    SignalBuffer pair[2];
    for (int i = 0; i < 16; ++i) {
        // The magnitudes average (0.8 + 0.2) / 2 = 0.5, the mono input. Averaging signed samples
        // would alternate between 0.3 and -0.5 and fail.
        pair[0][i] = (i % 2 == 0) ? 0.8f : -0.8f;
        pair[1][i] = -0.2f;
    }
    for (int k = 0; k < 50; ++k) {
        stereo.processStereoBlock(pair);
        feedConstant(mono, 0.5f, 1);
    }
    EXPECT_FLOAT_EQ(stereo.value, mono.value);
}

TEST(LevelMeterTest, RateChangesOfOneHertzOrLessAreIgnored)
{
    LevelMeter m;
    const float attack = m.attackCoefficient;
    m.setSampleRate(44100.5f);
    EXPECT_EQ(m.sampleRate, 44100.0f);
    EXPECT_EQ(m.attackCoefficient, attack);

    m.setSampleRate(96000.0f);
    EXPECT_EQ(m.blockRate, 6000.0f);
    // The expected coefficients use 2.7185 as their base, not e, with times of 0.023 s and 0.67 s;
    // at 96 kHz the exponents are -1/2208 and -1/64320.
    EXPECT_NEAR(m.attackCoefficient, 1.0f - std::pow(2.7185f, -1.0f / (0.023f * 96000.0f)), 1e-9f);
    EXPECT_NEAR(m.releaseCoefficient, 1.0f - std::pow(2.7185f, -1.0f / (0.67f * 96000.0f)), 1e-9f);
}

TEST(LevelMeterTest, DecayWithoutAudioJumpsTheDisplay)
{
    LevelMeter m;
    feedConstant(m, 0.3f, 100);
    const float peak = m.peak;

    // Zero elapsed time leaves the peak alone but still snaps the display to it, along with both
    // smoothing memories, so later smoothing starts from that level.
    m.decayMs(0);
    EXPECT_EQ(m.peak, peak);
    EXPECT_EQ(m.value, peak);
    EXPECT_EQ(m.smoothingInput, peak);
    EXPECT_EQ(m.smoothingOutput, peak);

    m.decayMs(670);  // one release time: a factor e (the true one)
    EXPECT_NEAR(m.peak, peak / 2.7182817f, 1e-6f);
    m.decayMs(1000000);
    EXPECT_EQ(m.value, 1e-6f);
}

TEST(LevelMeterTest, ASilentBlockReleasesSixteenSamplesAndSmooths)
{
    LevelMeter a, b;
    // Both meters get the same history; one then takes the block-long decay, the other a real
    // block of zeros, and they must agree to the bit.
    feedConstant(a, 0.4f, 30);
    feedConstant(b, 0.4f, 30);
    const float v = a.decayOneBlock();
    feedConstant(b, 0.0f, 1);
    EXPECT_EQ(a.peak, b.peak);
    EXPECT_EQ(v, b.value);
    EXPECT_LT(v, 1.62f);
}

TEST(LevelMeterTest, CalibrationScalesTheVuReference)
{
    LevelMeter m;
    m.setCalibration(-14.0f);
    EXPECT_FLOAT_EQ(m.vuReferenceGain, 4.05f);
    m.setCalibration(-20.0f);
    // Going 6 dB below -14 raises the gain by 10^(6/20), about 1.995, to roughly 8.08; the PPM
    // gain stays put.
    EXPECT_NEAR(m.vuReferenceGain, 4.05f * std::pow(10.0f, 0.3f), 1e-5f);
    EXPECT_EQ(m.ppmReferenceGain, 5.2f);
}

TEST(LevelMeterTest, InvalidTimesKeepTheCoefficients)
{
    LevelMeter m;
    const LevelMeter before = m;
    m.setIntegrationTime(0.0f);
    m.setReleaseTime(-1.0f);
    m.setSampleRate(0.0f);
    EXPECT_EQ(m.attackCoefficient, before.attackCoefficient);
    EXPECT_EQ(m.b0, before.b0);
    EXPECT_EQ(m.releaseCoefficient, before.releaseCoefficient);
    EXPECT_EQ(m.sampleRate, before.sampleRate);
}

// A tone burst and its silence through both modes at 48 kHz, block values
// against the model in the reference script.
TEST(LevelMeterTest, BallisticsMatchTheFloat64Model)
{
    if (!testsupport::havePythonModules("numpy scipy"))
        GTEST_SKIP() << "numpy/scipy not available to " << testsupport::kPython;
    constexpr int kBlocks = 400;
    std::vector<float> x(16 * kBlocks, 0.0f);
    // 320 quiet samples at amplitude 0.14, then 0.7 up to sample 2400, then 4000 zeros: a level
    // step for the attack and a long release.
    for (int n = 0; n < 16 * 150; ++n)
        x[size_t(n)] = 0.7f * std::sin(0.05f * float(n)) * (n < 16 * 20 ? 0.2f : 1.0f);

    std::string requests;
    for (int ppm = 0; ppm < 2; ++ppm) {
        // Each request carries the mode, the rate and the ceiling of 3 dB; the meters below must
        // be set to the same figures.
        requests += "meter m" + std::to_string(ppm) + " " + std::to_string(ppm) + " 48000 3";
        for (float v : x)
            requests += " " + testsupport::referenceNumber(v);
        requests += "\n";
    }
    const auto answers = testsupport::runPythonReference(blocksReferenceScript(), requests);
    ASSERT_TRUE(answers.ok()) << answers.error;

    for (int ppm = 0; ppm < 2; ++ppm) {
        LevelMeter m;
        m.setSampleRate(48000.0f);
        m.setPpmMode(ppm);
        m.setCeilingDb(3.0f);
        const auto& expected = answers.at("m" + std::to_string(ppm));
        ASSERT_EQ(expected.size(), size_t(kBlocks));
        for (int b = 0; b < kBlocks; ++b) {
            const float v = m.processBlock(x.data() + 16 * b);
            // The relative part shrinks to 1e-10 at the floor of 1e-6, where the absolute 1e-9
            // takes over.
            ASSERT_NEAR(v, expected[size_t(b)], 1e-4 * expected[size_t(b)] + 1e-9)
                << "mode " << ppm << " block " << b;
        }
    }
}

}  // namespace
