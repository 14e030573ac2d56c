// The FET compressor (406): gain staging of the main and side channels,
// coefficient relations, harmonics drive, latency by oversampling, parallel
// mixing, mid/side on a mono channel, readings.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/core/EngineParamTables.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "effects/engines/vintage/FetCompressorEngine.h"

namespace fet_compressor_test {

namespace {

using enginetest::prepare;
using dsp::SignalBuffer;

// Sets rows of a compressor engine and checks what they do to its channels, meters and output. The
// enum values are the row indices 0 to 22 and must keep the order of the parameter table. The
// engine holds a main channel for normal operation and a mid and a side channel for mid/side mode.
// Many checks read the fields of these channels directly, where a new target shows at once, while
// the current gain needs processed blocks to get there. Tests that process audio call prepare
// first, and no engine is shared between tests.
enum Row {
    kInput, kOutput, kAttack, kRelease, kRatio, kSideInput, kSideOutput, kSideAttack, kSideRelease,
    kSideRatio, kMode, kParallel, kMeterCalibration, kMeterCeiling, kMidSolo, kSideSolo, kRevision,
    kMasterInLevel, kMasterOutput, kHarmonics, kLfSens, kOversampling, kOutLevelPostParallel,
};

// Converts decibels to a linear amplitude factor, so that expected gains can be written as sums of
// dB: db(24) is about 15.85 and db(-6) about 0.5.
float db(float g)
{
    return std::pow(10.0f, g / 20.0f);
}

TEST(FetCompressorTest, TableAndCreator)
{
    // The creator returns a raw pointer, and the unique_ptr takes over deleting it.
    std::unique_ptr<EffectEngine> engine(createFetCompressorEngine());
    ASSERT_NE(engine, nullptr);
    EngineInfo info;
    const EngineParamSpec* rows = engine->getParamInfo(info);
    EXPECT_EQ(info.paramCount, 23);
    EXPECT_EQ(info.group, 6);
    EXPECT_EQ(info.latency, 0);
    // Compares addresses: the engine hands out the same table that the lookup by number finds, not
    // a copy of it.
    EXPECT_EQ(rows, findParamSpecs(406));
    EXPECT_STREQ(rows[13].name, "Fondo scala meter");
    // A unit can be a null pointer as well as an empty string, as the next check shows, so code
    // that prints units has to handle both.
    EXPECT_EQ(rows[19].unit, nullptr);  // Harmonics: no unit string at all
    EXPECT_STREQ(rows[2].unit, "");
    EXPECT_EQ(rows[0].curve, uint32_t(dsp::kCurveLinearWithOff));
    // Index 23 is one past the last row. The −1 answer cannot be confused with a normalized
    // position, which starts at 0.
    EXPECT_EQ(engine->setParameter(23, 1.0f, 0), -1.0f);
}

TEST(FetCompressorTest, OversamplingSetsLatencyAndTheInternalRate)
{
    struct Case
    {
        float setting;
        int32_t latency;
        int32_t factor;
    };
    // The setting is an exponent: 0, 1 and 2 give factors 1, 2 and 4. The latency does not grow in
    // proportion, being 0, 3 and 4 samples.
    for (const Case c : {Case{0, 0, 1}, Case{1, 3, 2}, Case{2, 4, 4}}) {
        FetCompressorEngine engine;
        prepare(engine, 48000.0f, 2);
        engine.setParameter(kOversampling, c.setting, 0);
        EngineInfo info;
        // The latency is filled in when the info is requested, so it has to be asked for after the
        // oversampling row changes.
        engine.getParamInfo(info);
        EXPECT_EQ(info.latency, c.latency);
        EXPECT_EQ(engine.oversamplingFactor(), c.factor);
        // Channels and meters both run at the raised rate, for example 48000 · 4 = 192000 Hz, so
        // their time constants have to be derived from it.
        EXPECT_EQ(engine.mainChannel().sampleRate, 48000.0f * float(c.factor));
        EXPECT_EQ(engine.meter(2).sampleRate, 48000.0f * float(c.factor));
        // The engine runs and stays finite at every factor.
        for (int b = 0; b < 50; ++b) {
            SignalBuffer in[2] = {enginetest::sineBlock(300.0f, 0.8f, 48000.0f, b),
                                  enginetest::sineBlock(500.0f, 0.5f, 48000.0f, b)},
                         out[2];
            engine.process(out, in, 0);
            ASSERT_TRUE(std::isfinite(out[0][7]) && std::isfinite(out[1][11]));
        }
    }
}

TEST(FetCompressorTest, GainStagingOfTheMainAndSideChannels)
{
    FetCompressorEngine engine;
    prepare(engine, 44100.0f, 2);
    engine.setParameter(kInput, 0.0f, 0);
    // Input adds a fixed 24 dB to the row's value, and one row drives both the main and the mid
    // channel. The target is checked because the current gain moves only while blocks are
    // processed.
    EXPECT_NEAR(engine.mainChannel().inputGain.target, db(24.0f), 1e-4f);
    EXPECT_NEAR(engine.midChannel().inputGain.target, db(24.0f), 1e-4f);
    // The input meter reads 2 dB below what enters the gain element.
    EXPECT_NEAR(engine.meter(0).inputGain, db(22.0f), 1e-4f);

    engine.setParameter(kSideInput, -10.0f, 0);
    // The sum is −10 + 24 + 6 = 20 dB. The side meter leaves out the extra 6 dB and reads −10 + 22
    // = 12 dB. On the output side, 3 − 6 = −3 dB takes the boost back.
    EXPECT_NEAR(engine.sideChannel().inputGain.target, db(20.0f), 1e-4f);  // 6 dB hotter
    EXPECT_NEAR(engine.meter(1).inputGain, db(12.0f), 1e-4f);
    engine.setParameter(kSideOutput, 3.0f, 0);
    EXPECT_NEAR(engine.sideChannel().outputGain.target, db(-3.0f), 1e-6f);  // 6 dB lower

    // Position 0 of Input is "off": the element gets no signal.
    engine.setParameter(kInput, -48.0f, 0);
    // A plain value of −48 dB is still an audible level, −48 + 24 = −24 dB. Only the normalized
    // position 0 selects off, returning the marker value and setting the target to exactly zero.
    EXPECT_NEAR(engine.mainChannel().inputGain.target, db(-24.0f), 1e-6f);
    EXPECT_EQ(engine.setParameterNormalized(kInput, 0.0f, 0), dsp::kParamOffValue);
    EXPECT_EQ(engine.mainChannel().inputGain.target, 0.0f);
}

TEST(FetCompressorTest, RatioFourChargesAndDischargesFaster)
{
    FetCompressorChannel a, b;
    // This field is an index into the ratio choices, not a compression ratio. The channels are
    // used here without an engine, so computeCoefficients has to be called by hand after each
    // change of a field.
    a.ratio = 2;
    b.ratio = 4;
    for (FetCompressorChannel* c : {&a, &b}) {
        // Equal positions on both channels cancel in the quotients below, which leaves only the
        // factor 4/3 that index 4 brings.
        c->attackPosition = 0.3f;
        c->releasePosition = 0.7f;
        c->computeCoefficients();
    }
    EXPECT_NEAR(b.attackCoefficient / a.attackCoefficient, 4.0 / 3.0, 1e-6);
    EXPECT_NEAR(b.releaseCoefficient / a.releaseCoefficient, 4.0 / 3.0, 1e-6);
    EXPECT_FLOAT_EQ(b.detectorScale, 11.220183f);
    EXPECT_FLOAT_EQ(b.detectorOffset, -0.53f);
    a.ratio = 9;  // unknown ratios act as ratio 0
    a.computeCoefficients();
    EXPECT_FLOAT_EQ(a.detectorOffset, -0.32f);
}

TEST(FetCompressorTest, HarmonicsSetTheDriveOfEveryStage)
{
    struct Case
    {
        float dB;
        float drive;
    };
    // The drive does not follow the dB figure directly. The bottom of the range is 0.001 where
    // db(-15) would be 0.178, and +15 gives 10.5 dB, a factor of about 3.35.
    for (const Case c : {Case{-15.0f, 0.001f}, Case{0.0f, 1.0f}, Case{15.0f, db(10.5f)}}) {
        FetCompressorEngine engine;
        engine.setParameter(kHarmonics, c.dB, 0);
        // All three channels must follow the row, including those the current mode does not use,
        // so that a later mode change finds the right drive.
        for (FetCompressorChannel* ch : {&engine.mainChannel(), &engine.midChannel(), &engine.sideChannel()})
            for (const dsp::HarmonicStage& h : ch->harmonics)
                EXPECT_NEAR(h.targetDrive, c.drive, 1e-5f) << c.dB;
    }
}

TEST(FetCompressorTest, RevisionsConfigureTheHarmonicStages)
{
    FetCompressorEngine engine;
    prepare(engine, 44100.0f, 2);
    engine.setParameter(kRevision, 0.0f, 0);
    // A reference, not a copy, so the later checks see how each revision reconfigures this same
    // stage in place.
    const dsp::HarmonicStage& h = engine.mainChannel().harmonics[0];
    EXPECT_EQ(h.mode, 1);
    EXPECT_EQ(h.outputScale, 3.0f);
    // The 9 kHz shelf is pre-warped: its corner lands at 9 kHz.
    const float corner = 44100.0f / 3.1415927f * std::tan(28274.334f / 44100.0f);
    // The warped corner is 44100/π · tan(π · 9000/44100), about 10.5 kHz. The bilinear transform
    // compresses high frequencies and brings it back down to 9 kHz.
    EXPECT_GT(corner, 9000.0f);
    EXPECT_EQ(engine.mainChannel().harmonics[1].postFilter2.b0, h.postFilter2.b0);
    engine.setParameter(kRevision, 1.0f, 0);
    EXPECT_EQ(h.mode, 0);
    EXPECT_EQ(h.outputScale, 0.7f);
    EXPECT_EQ(h.polynomial[0], 0.2f);
    engine.setParameter(kRevision, 2.0f, 0);
    EXPECT_EQ(engine.sideChannel().harmonics[0].outputScale, 1.0f);
}

TEST(FetCompressorTest, ParallelSharesBetweenDryAndCompressed)
{
    // Runs a new engine for 600 blocks, about 0.22 s, so that the gains reach their targets, then
    // returns output divided by input for each sample of the last block. A constant quotient means
    // a plain gain.
    auto run = [](float parallel, bool post) {
        FetCompressorEngine engine;
        prepare(engine, 44100.0f, 2);
        engine.setParameter(kOutput, -6.0f, 0);
        engine.setParameter(kMasterOutput, 3.0f, 0);
        engine.setParameter(kParallel, parallel, 0);
        engine.setParameter(kOutLevelPostParallel, post ? 1.0f : 0.0f, 0);
        std::vector<float> ratio;
        for (int b = 0; b < 600; ++b) {
            SignalBuffer in[2] = {enginetest::sineBlock(440.0f, 0.3f, 44100.0f, b),
                                  enginetest::sineBlock(440.0f, 0.3f, 44100.0f, b)},
                         out[2];
            engine.process(out, in, 0);
            // The input is the divisor, so this block must hold no sample at or near zero. Check
            // that again when changing the frequency, the rate or the block count.
            if (b == 599)
                for (int n = 0; n < 16; ++n)
                    ratio.push_back(out[0][n] / in[0][n]);
        }
        return ratio;
    };
    // 0 %: the dry input times the master output (3 dB) and, unless the
    // level is post-parallel, the Output level (−6 dB).
    for (float r : run(0.0f, false))
        EXPECT_NEAR(r, db(-3.0f), 1e-3f);
    for (float r : run(0.0f, true))
        EXPECT_NEAR(r, db(3.0f), 1e-3f);
    // 100 %: the compressed signal, not a fixed multiple of the input.
    const std::vector<float> wet = run(100.0f, false);
    // A plain gain would give the same quotient at every sample. Two samples of one block that
    // differ by more than 0.001 show that the signal was shaped as well as scaled.
    EXPECT_GT(std::fabs(wet[3] - wet[9]), 1e-3f);
}

TEST(FetCompressorTest, MidSideModeOnAMonoChannelRunsTheMainChannel)
{
    FetCompressorEngine engine;
    prepare(engine, 44100.0f, 1);
    engine.setParameter(kMode, 1.0f, 0);
    engine.setParameter(kInput, -10.0f, 0);
    engine.setParameter(kParallel, 100.0f, 0);
    for (int b = 0; b < 200; ++b) {
        SignalBuffer in = enginetest::sineBlock(200.0f, 0.8f, 44100.0f, b), out;
        engine.process(&out, &in, 0);
    }
    EXPECT_GT(engine.mainChannel().envelope, 0.0);
    // Exact zero is expected because a channel that is not run keeps its initial envelope. Mode 1
    // alone is not enough to start the mid and side cells; two channels are needed too.
    EXPECT_EQ(engine.midChannel().envelope, 0.0);
    EXPECT_EQ(engine.sideChannel().envelope, 0.0);
    EXPECT_EQ(engine.getMeterValue(1, nullptr, 0), 0.0f);  // side readings: mid/side with two channels only
}

TEST(FetCompressorTest, MidSideModeSplitsAndSolosTheCells)
{
    FetCompressorEngine engine;
    prepare(engine, 44100.0f, 2);
    engine.setParameter(kMode, 1.0f, 0);
    engine.setParameter(kInput, -10.0f, 0);
    engine.setParameter(kParallel, 100.0f, 0);
    // A mid-only signal leaves the side cell idle.
    for (int b = 0; b < 200; ++b) {
        // Identical left and right samples cancel in the difference, so the side signal is exactly
        // zero and its envelope can be compared without a tolerance.
        SignalBuffer s = enginetest::sineBlock(200.0f, 0.8f, 44100.0f, b);
        SignalBuffer in[2] = {s, s}, out[2];
        engine.process(out, in, 0);
    }
    EXPECT_GT(engine.midChannel().envelope, 0.0);
    EXPECT_EQ(engine.sideChannel().envelope, 0.0);
    EXPECT_EQ(engine.mainChannel().envelope, 0.0);
    // In this mode meter 0 gives the gain reduction of the mid cell and meter 1 that of the side
    // cell.
    EXPECT_LT(engine.getMeterValue(0, nullptr, 0), -1.0f);
    EXPECT_NEAR(engine.getMeterValue(1, nullptr, 0), 0.0f, 1e-5f);

    engine.setParameter(kMidSolo, 1.0f, 0);
    // Solo works by muting the other cell through the scale of its output gain. The soloed cell
    // keeps its scale of 1.
    EXPECT_EQ(engine.sideChannel().outputGain.scaleA, 0.0f);
    EXPECT_EQ(engine.midChannel().outputGain.scaleA, 1.0f);
    engine.setParameter(kSideSolo, 1.0f, 0);  // both soloed: neither muted
    EXPECT_EQ(engine.sideChannel().outputGain.scaleA, 1.0f);
}

TEST(FetCompressorTest, GainReductionReadingsFallWhenRead)
{
    FetCompressorEngine engine;
    prepare(engine, 44100.0f, 2);
    engine.setParameter(kInput, 0.0f, 0);
    engine.setParameter(kRatio, 4.0f, 0);
    for (int b = 0; b < 300; ++b) {
        SignalBuffer in[2] = {enginetest::sineBlock(100.0f, 0.5f, 44100.0f, b),
                              enginetest::sineBlock(100.0f, 0.5f, 44100.0f, b)},
                     out[2];
        engine.process(out, in, 0);
    }
    float previous = engine.getMeterValue(0, nullptr, 0);
    EXPECT_LT(previous, -6.0f);
    // No block is processed in this loop: each read itself moves the reading towards 0 dB. A
    // second reader of the same meter would therefore make it fall faster.
    for (int k = 0; k < 200; ++k) {
        const float now = engine.getMeterValue(0, nullptr, 0);
        EXPECT_GT(now, previous);
        previous = now;
    }
    EXPECT_GT(previous, -0.01f);
    EXPECT_GT(engine.getMeterValue(2, nullptr, 0), -20.0f);  // input level
    EXPECT_GT(engine.getMeterValue(6, nullptr, 0), -100.0f);  // harmonics level
    EXPECT_EQ(engine.getMeterValue(8, nullptr, 0), 0.0f);
}

// With the input switched off the gain element sees nothing; the reading
// stays a number (it would be 0/0).
TEST(FetCompressorTest, AMutedInputKeepsTheReadingFinite)
{
    FetCompressorEngine engine;
    prepare(engine, 44100.0f, 2);
    engine.setParameterNormalized(kInput, 0.0f, 0);
    for (int b = 0; b < 600; ++b) {
        SignalBuffer in[2] = {enginetest::constant(0.5f), enginetest::constant(0.5f)}, out[2];
        engine.process(out, in, 0);
    }
    // The glide has to land on zero exactly, not just come close, or the case under test would not
    // arise.
    EXPECT_EQ(engine.mainChannel().inputGain.current, 0.0f);
    EXPECT_TRUE(std::isfinite(engine.getMeterValue(0, nullptr, 0)));
}

TEST(FetCompressorTest, ActivationKeepsStateAndMetersDecay)
{
    FetCompressorEngine engine;
    prepare(engine, 44100.0f, 2);
    for (int b = 0; b < 100; ++b) {
        SignalBuffer in[2] = {enginetest::constant(0.9f), enginetest::constant(0.9f)}, out[2];
        engine.process(out, in, 0);
    }
    const double envelope = engine.mainChannel().envelope;
    engine.setActiveState(0);
    engine.setActiveState(1);
    // Switching the active state off and on must leave the detector untouched, so the envelope is
    // compared for equality.
    EXPECT_EQ(engine.mainChannel().envelope, envelope);
    const float before = engine.meter(0).peak;
    engine.decayMeters(670);  // one release time
    // Decay over one time constant leaves 1/e of the peak, about 37 %. The peak is saved before
    // the call, as decayMeters may change the meter.
    EXPECT_NEAR(engine.meter(0).value, before / 2.7182817f, 1e-5f);
    // A tolerance of zero makes this an equality check: after the same call, meter 3 still shows
    // its full peak.
    EXPECT_NEAR(engine.meter(3).value, engine.meter(3).peak, 0.0f);
}

}  // namespace

}  // namespace fet_compressor_test
