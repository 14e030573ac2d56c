// The setters and meter operations that the engines add beside the engine
// interface, each against the numbers its law gives: the soft knee of the
// feed-forward compressor, the compressor core's attack, the opto gain
// control, the vari-mu side-chain filter and meter calibration, and the
// needle meters' decay.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/dsp/CompressorCore.h"
#include "effects/dsp/LevelMeter.h"
#include "effects/engines/dynamics/SoftKnee.h"
#include "effects/engines/vintage/OptoChannel.h"
#include "effects/engines/vintage/VariMuChannel.h"

namespace engine_overrides_test {

namespace {

TEST(EngineOverrides, SoftKneeCoefficientsJoinBothLines)
{
    SoftKnee knee;
    knee.setThreshold(-20.0f);
    knee.setSlope(0.25f);
    EXPECT_NEAR(knee.threshold(), -2.3025851f, 1e-6f);
    EXPECT_NEAR(knee.k2(), -0.375f, 1e-6f);
    EXPECT_NEAR(knee.k1(), -1.1019388f, 1e-5f);
    EXPECT_NEAR(knee.k0(), -2.9454315f, 1e-5f);
    // No step in level or slope at either end of the knee.
    for (float edge : {knee.threshold() - 0.5f, knee.threshold() + 0.5f}) {
        const float h = 1e-3f;
        EXPECT_NEAR(knee.curve(edge - h), knee.curve(edge + h), 3e-3f) << edge;
        const float below = (knee.curve(edge - h) - knee.curve(edge - 3 * h)) / (2 * h);
        const float above = (knee.curve(edge + 3 * h) - knee.curve(edge + h)) / (2 * h);
        EXPECT_NEAR(below, above, 0.02f) << edge;
    }
}

TEST(EngineOverrides, CompressorAttackFallsToAHundredthInItsTime)
{
    dsp::CompressorCore core;
    core.setSampleRate(44100.0f, 2);
    core.setAttack(0.01f);
    EXPECT_NEAR(core.attackFactor, 0.98961174f, 1e-7f);
    EXPECT_NEAR(std::pow(core.attackFactor, 441.0f), 0.01f, 1e-4f);
}

TEST(EngineOverrides, OptoGainControlLaw)
{
    struct Case
    {
        float position;
        float gain;
    };
    const Case cases[] = {
        {0.0f, 0.0f},                               // silent
        {0.05f, 0.3535f},                           // 7.07 · n below 0.1
        {0.1f, std::pow(10.0f, -0.15f)},            // about 0.708 from 0.1 on
        {1.0f, std::pow(10.0f, 1.11f)},             // about 12.88, +22.2 dB
    };
    OptoChannel channel;
    for (const Case& c : cases) {
        channel.setOutputGain(c.position);
        EXPECT_NEAR(channel.outputGain.target, c.gain, 1e-4f) << c.position;
    }
    EXPECT_NEAR(20.0f * std::log10(channel.outputGain.target), 22.2f, 0.01f);
}

TEST(EngineOverrides, VariMuSidechainFilterAndMeterCalibration)
{
    VariMuChannel unit;
    unit.setSampleRate(44100.0f);
    for (float hz : {30.0f, 31.9f}) {   // the row's lowest values switch the filter off
        unit.setSidechainFrequency(hz);
        EXPECT_EQ(unit.sidechainFilter.b0, 1.0f) << hz;
        EXPECT_EQ(unit.sidechainFilter.b1, 0.0f) << hz;
        EXPECT_EQ(unit.sidechainFilter.a1, 0.0f) << hz;
    }
    unit.setSidechainFrequency(32.0f);
    EXPECT_LT(unit.sidechainFilter.b0, 1.0f);
    EXPECT_NE(unit.sidechainFilter.a1, 0.0f);

    unit.setMeterCalibration(0.0f);
    EXPECT_NEAR(unit.inputMeter.vuReferenceGain, 0.80808f, 1e-4f);
    EXPECT_NEAR(unit.outputMeter.vuReferenceGain, 0.80808f, 1e-4f);
    unit.setMeterCalibration(-10.0f);
    EXPECT_NEAR(unit.inputMeter.vuReferenceGain, 2.55538f, 1e-4f);
}

TEST(EngineOverrides, NeedleMetersFallByTheirReleaseTime)
{
    dsp::LevelMeter meter;
    meter.setSampleRate(44100.0f);
    meter.peak = meter.value = 0.5f;
    meter.decayMs(670);   // one release time constant
    EXPECT_NEAR(meter.value, 0.5f * std::exp(-1.0f), 1e-6f);
    for (int i = 0; i < 100; ++i)
        meter.decayMs(670);
    EXPECT_EQ(meter.value, 0.000001f);   // never below the floor
}

}  // namespace

}  // namespace engine_overrides_test
