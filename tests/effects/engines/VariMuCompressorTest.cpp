// The variable-mu compressor (404): time constants, the gain floor, the
// lateral/vertical matrix at rest, side-chain switch-over, oversampling,
// parallel mix, meters at the processing rate and floored readings.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/core/EngineParamTables.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "effects/engines/vintage/VariMuCompressorEngine.h"

namespace vari_mu_compressor_test {

namespace {

using enginetest::prepare;
using dsp::SignalBuffer;

// The tests drive either a bare VariMuChannel, to pin its time constants and gain floor, or the
// whole engine through setParameter and process, then look at its channels, output or meters. The
// values here are the row numbers given to setParameter, so their order must follow the engine's
// parameter table. The rows put right before left, but channel 0 is left and channel 1 is right.
// Tests that process audio through the engine prepare it first; tests that only inspect
// coefficients may leave it at its defaults.
enum Row {
    kRightGain, kRightThreshold, kRightDc, kRightMode, kLeftGain, kLeftThreshold, kLeftDc, kLeftMode,
    kParallelMix, kLevel, kLatVert, kSidechainRight, kSidechainLeft, kRightLevel, kLeftLevel, kModel,
    kMeterCalibration, kMeterCeiling, kOversampling, kStereoLink, kHarmonics,
};

TEST(VariMuCompressorTest, TableAndCreator)
{
    std::unique_ptr<EffectEngine> engine(createVariMuCompressorEngine());
    ASSERT_NE(engine, nullptr);
    EngineInfo info;
    const EngineParamSpec* rows = engine->getParamInfo(info);
    // The last row, kHarmonics, has index 20, so 21 rows keep the enum and the table the same
    // length; rows[10] and rows[15] below are kLatVert and kModel.
    EXPECT_EQ(info.paramCount, 21);
    EXPECT_EQ(rows, findParamSpecs(404));
    EXPECT_STREQ(rows[10].name, "Lat-Vert On/Off");
    EXPECT_EQ(rows[15].unit, nullptr);
    // Valid rows run from 0 to 20, so 21 is the first index past the table, and it must be refused
    // with -1.
    EXPECT_EQ(engine->setParameter(21, 0.0f, 0), -1.0f);
}

// Time constant 3 with model 0: without charge V falls by 1 − G_release·k_main
// per sample, k_main = 250000/(1.1·rate).
TEST(VariMuCompressorTest, ReleaseOfTimeConstantThree)
{
    VariMuChannel c;
    c.timeConstant = 3;
    c.setSampleRate(44100.0f);
    // At 44100 Hz this is 250000 / 48510, about 5.154.
    EXPECT_DOUBLE_EQ(c.kMain, 250000.0 / (1.1 * 44100.0));
    c.V = 0.05;
    SignalBuffer silence, out;
    c.processGain(out.samples(), silence.samples(), nullptr);
    // The factor is about 1 - 2.34e-5, so 16 samples take V from 0.05 to about 0.0499813. That is
    // a fall of only 1.9e-5, hence the tolerance of 1e-12.
    const double factor = 1.0 - 4.5454545454545455e-06 * 250000.0 / (1.1 * 44100.0);
    EXPECT_NEAR(c.V, 0.05 * std::pow(factor, 16), 1e-12);
}

TEST(VariMuCompressorTest, ModelsScaleTheTimeBase)
{
    for (int model = 0; model < 3; ++model) {
        VariMuChannel c;
        c.model = model;
        c.timeConstant = 5;
        c.setSampleRate(48000.0f);
        // The base is 52800, giving a kMain of about 9.47 for model 0. Model 1 multiplies the base
        // by 1/1.15 and reaches about 10.89, so it moves faster; model 2 multiplies it by 1.15 and
        // drops to about 8.23. G3 depends on neither model nor rate, so it is compared exactly.
        double r = 48000.0 * 1.1;
        if (model == 1) r *= 0.8695652173913044;
        if (model == 2) r *= 1.15;
        EXPECT_DOUBLE_EQ(c.kMain, 500000.0 / r);
        EXPECT_DOUBLE_EQ(c.k3, 49999.99999999999 / r);
        EXPECT_EQ(c.G3, 1e-05);
    }
    VariMuChannel c;
    c.timeConstant = 4;
    c.computeTimeConstants();
    const double k2 = c.k2;
    c.timeConstant = 9;  // unknown: the previous constants stay
    c.computeTimeConstants();
    EXPECT_EQ(c.k2, k2);
}

TEST(VariMuCompressorTest, GainFloorHoldsAtMinusSixtyDecibels)
{
    VariMuChannel c;
    c.setSampleRate(44100.0f);
    // V starts high enough that the computed gain would lie below the floor, and it must stay
    // there for the whole block; 0.001 is 20·log10(0.001) = -60 dB.
    c.V = 0.12;
    SignalBuffer in = enginetest::constant(0.5f), out;
    std::vector<float> gains(16);
    c.processGain(out.samples(), in.samples(), nullptr, gains.data());
    for (float g : gains)
        EXPECT_FLOAT_EQ(g, 0.001f);
    EXPECT_NEAR(c.takeGainReductionDb(), -60.0f, 1e-3f);
    // Reading changes the stored value: the first call returns -60 and leaves -60 · 0.96 = -57.6
    // for the second. The order of these two checks therefore matters, and an extra read in
    // between would break the second.
    EXPECT_NEAR(c.takeGainReductionDb(), -57.6f, 1e-3f);  // each read keeps 96 %
}

// At rest (no threshold, unity gains) the lateral/vertical matrix returns
// what the stereo path returns: left stays left, right stays right.
TEST(VariMuCompressorTest, LateralVerticalAtRestIsTransparent)
{
    auto run = [](bool latVert) {
        // Each mode gets a new engine, so no filter or gain state from one run can reach the
        // other.
        VariMuCompressorEngine engine;
        prepare(engine, 44100.0f, 2);
        engine.setParameter(kLatVert, latVert ? 1.0f : 0.0f, 0);
        std::vector<float> left, right;
        for (int b = 0; b < 100; ++b) {
            // Only the left input carries a tone. A matrix that failed to undo itself would leak
            // part of it into the right output, which is checked against zero below.
            SignalBuffer in[2] = {enginetest::sineBlock(300.0f, 0.05f, 44100.0f, b), {}}, out[2];
            engine.process(out, in, 0);
            left.insert(left.end(), out[0].samples(), out[0].samples() + 16);
            right.insert(right.end(), out[1].samples(), out[1].samples() + 16);
        }
        return std::pair(left, right);
    };
    const auto [lvLeft, lvRight] = run(true);
    const auto [stLeft, stRight] = run(false);
    float energy = 0.0f;
    for (size_t n = 0; n < lvLeft.size(); ++n) {
        // Float rounding of the two paths, amplified a little by the 45 Hz
        // peak filters of the colour stage.
        ASSERT_NEAR(lvLeft[n], stLeft[n], 2e-5f) << n;
        ASSERT_NEAR(lvRight[n], 0.0f, 2e-5f) << n;
        energy += lvLeft[n] * lvLeft[n];
    }
    // Guards against a pass on silence: 1600 samples of a 0.05 sine at unity gain sum to about 2,
    // well above this bound.
    EXPECT_GT(energy, 0.1f);
}

TEST(VariMuCompressorTest, SidechainBelowThirtyTwoHertzIsUnfiltered)
{
    VariMuCompressorEngine engine;
    for (float hz : {30.0f, 31.0f}) {
        engine.setParameter(kSidechainLeft, hz, 0);
        // With b0 = 1 and b1 = a1 = 0 the one-pole filter returns its input unchanged.
        EXPECT_EQ(engine.channel(0).sidechainFilter.b0, 1.0f);
        EXPECT_EQ(engine.channel(0).sidechainFilter.b1, 0.0f);
        EXPECT_EQ(engine.channel(0).sidechainFilter.a1, 0.0f);
    }
    // 32 Hz is the first setting that gets a real high-pass. Neither the engine nor the expected
    // filter is given a sample rate here, so both design at their defaults and the coefficients
    // can be compared exactly.
    engine.setParameter(kSidechainRight, 32.0f, 0);
    dsp::OnePoleFilter expected;
    expected.setHighPass(32.0f);
    EXPECT_EQ(engine.channel(1).sidechainFilter.b0, expected.b0);
    EXPECT_EQ(engine.channel(1).sidechainFilter.a1, expected.a1);
}

TEST(VariMuCompressorTest, OversamplingReportsThreeSamplesAndRunsTheMetersAtItsRate)
{
    VariMuCompressorEngine engine;
    prepare(engine, 48000.0f, 2);
    EngineInfo info;
    engine.getParamInfo(info);
    EXPECT_EQ(info.latency, 0);
    EXPECT_EQ(engine.channel(0).inputMeter.sampleRate, 48000.0f);
    // Setting the row is enough: latency, channel rate and meter rates must all follow at once,
    // before any block is processed.
    engine.setParameter(kOversampling, 1.0f, 0);
    engine.getParamInfo(info);
    EXPECT_EQ(info.latency, 3);
    EXPECT_EQ(engine.channel(1).sampleRate, 96000.0f);
    // The meters see blocks at the processing rate, so their ballistics are
    // those of that rate.
    EXPECT_EQ(engine.channel(1).outputMeter.sampleRate, 96000.0f);
    // One meter update per 16-sample block: 96000 / 16 = 6000.
    EXPECT_EQ(engine.channel(1).outputMeter.blockRate, 6000.0f);
}

TEST(VariMuCompressorTest, ParallelMixZeroGivesTheDryInputTimesLevel)
{
    for (bool oversampled : {false, true}) {
        VariMuCompressorEngine engine;
        prepare(engine, 44100.0f, 2);
        engine.setParameter(kOversampling, oversampled ? 1.0f : 0.0f, 0);
        engine.setParameter(kParallelMix, 0.0f, 0);
        engine.setParameter(kLevel, -6.0f, 0);
        // The low threshold makes the wet path compress, so any wet signal left in the output at
        // mix 0 would show as an error.
        engine.setParameter(kLeftThreshold, 10.0f, 0);
        std::vector<float> in0, out0;
        for (int b = 0; b < 400; ++b) {
            SignalBuffer in[2] = {enginetest::sineBlock(150.0f, 0.7f, 44100.0f, b),
                                  enginetest::sineBlock(250.0f, 0.7f, 44100.0f, b)},
                         out[2];
            engine.process(out, in, 0);
            in0.insert(in0.end(), in[0].samples(), in[0].samples() + 16);
            out0.insert(out0.end(), out[0].samples(), out[0].samples() + 16);
        }
        const size_t lag = oversampled ? 3 : 0;  // the dry path keeps the wet latency
        const float level = std::pow(10.0f, -6.0f / 20.0f);
        // 400 blocks give 6400 samples, and only the last 400 are compared, about 136 ms in, which
        // keeps the start-up out of the check. It also means n - lag cannot go below zero.
        for (size_t n = 6000; n < out0.size(); ++n)
            ASSERT_NEAR(out0[n], in0[n - lag] * level, 1e-4f) << oversampled << " " << n;
    }
}

TEST(VariMuCompressorTest, CompressionShowsInTheReadings)
{
    VariMuCompressorEngine engine;
    prepare(engine, 44100.0f, 2);
    // Lateral/vertical mode would mix the two sides before compression; with it off, the first
    // channel is purely left and the right one stays idle.
    engine.setParameter(kLatVert, 0.0f, 0);
    engine.setParameter(kLeftThreshold, 10.0f, 0);
    engine.setParameter(kLeftGain, 10.0f, 0);
    // Linked channels would share gain reduction, and the idle right channel could no longer be
    // expected to read exactly 0.
    engine.setParameter(kStereoLink, 0.0f, 0);
    for (int b = 0; b < 1000; ++b) {
        SignalBuffer in[2] = {enginetest::sineBlock(150.0f, 0.7f, 44100.0f, b), {}}, out[2];
        engine.process(out, in, 0);
    }
    EXPECT_LT(engine.getMeterValue(0, nullptr, 0), -3.0f);  // left compresses
    EXPECT_EQ(engine.getMeterValue(1, nullptr, 0), 0.0f);   // right is idle
    EXPECT_GT(engine.getMeterValue(3, nullptr, 0), -10.0f);
    EXPECT_GT(engine.getMeterValue(7, nullptr, 0), -60.0f);  // left harmonics
    // A silent channel's harmonics read a floor, not log10(0).
    EXPECT_EQ(engine.getMeterValue(6, nullptr, 0), -1000.0f);
    // The last argument picks the channel, 0 for left and 1 for right, so the same split must
    // appear as in the plain readings above.
    EXPECT_LT(engine.getMeterValueAt(3, 0, 0), -3.0f);
    EXPECT_EQ(engine.getMeterValueAt(3, 0, 1), 0.0f);
    EXPECT_EQ(engine.getMeterValueAt(4, 0, 0), 0.0f);
    EXPECT_EQ(engine.getMeterValue(8, nullptr, 0), 0.0f);
}

TEST(VariMuCompressorTest, ModelSetsBothChannelsAndTheirVariants)
{
    VariMuCompressorEngine engine;
    // One row writes the model to both channels, but each keeps its own variant, so the two sides
    // differ in their tone filter.
    engine.setParameter(kModel, 2.0f, 0);
    EXPECT_EQ(engine.channel(0).model, 2);
    EXPECT_EQ(engine.channel(0).variant, 0);
    EXPECT_EQ(engine.channel(1).variant, 1);
    EXPECT_EQ(engine.channel(0).toneFilter.b0, 1.0f);  // variant 0 of model 2: no tone shelf
    EXPECT_NE(engine.channel(1).toneFilter.b0, 1.0f);
    EXPECT_EQ(engine.channel(0).harmonicWeight, 0.35f);
    engine.setParameter(kMeterCalibration, -20.0f, 0);
    EXPECT_EQ(engine.channel(1).calibrationDb, -20.0f);
    // 12 dB becomes 10^(12/20), about 3.981, on the input meter; the output meter keeps its own
    // ceiling of 2.
    engine.setParameter(kMeterCeiling, 12.0f, 0);
    EXPECT_NEAR(engine.channel(0).inputMeter.ceiling, 3.981f, 1e-3f);
    EXPECT_EQ(engine.channel(0).outputMeter.ceiling, 2.0f);
}

}  // namespace

}  // namespace vari_mu_compressor_test
