// The optical leveller (298) and the optical compressor: gain law, the cell
// at rest, reading ballistics, side-chain inputs, the mid/side matrix, time
// constants, oversampling and colour readings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/core/EngineParamTables.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "effects/engines/vintage/OptoCompressorEngine.h"
#include "effects/engines/vintage/OptoLevelerEngine.h"

namespace opto_engines_test {

namespace {

using enginetest::prepare;
using dsp::SignalBuffer;

// Drives both engines through their parameter rows, then reads results from the audio output, the
// meters or the channel objects inside. The enumerators are row indices, so their order must match
// the parameter tables: 6 rows for the leveller, 19 for the compressor. Some tests skip the engine
// and work on a bare OptoChannel, or overwrite channel fields after the parameters are set.
// Reading a meter can change the stored reading, so the order of reads and comparisons matters.
enum LevelerRow { kGain, kPeakReduction, kCompLimit, kSidechain, kParallel, kOutLevel };
enum CompressorRow {
    kCGain, kCPeakReduction, kCCompLimit, kCSideGain, kCSidePeakReduction, kCSideCompLimit, kCModel,
    kCInLevel, kCMidSideMode, kCSidechain, kCParallel, kCOutput, kCMeterCalibration, kCMeterCeiling,
    kCHarmonics, kCMidSolo, kCSideSolo, kCOversampling, kCTimeConstantModifier,
};

TEST(OptoLevelerTest, TableAndCreator)
{
    std::unique_ptr<EffectEngine> engine(createOptoLevelerEngine());
    ASSERT_NE(engine, nullptr);
    EngineInfo info;
    const EngineParamSpec* rows = engine->getParamInfo(info);
    EXPECT_EQ(info.paramCount, 6);
    EXPECT_EQ(info.latency, 0);
    // Compares addresses: the engine must hand out the registered table itself, not a copy.
    EXPECT_EQ(rows, findParamSpecs(298));
    EXPECT_EQ(rows[0].unit, nullptr);
    EXPECT_STREQ(rows[4].unit, "%");
    // Row 6 is one past the last, and an index out of range is answered with -1.
    EXPECT_EQ(engine->setParameter(6, 1.0f, 0), -1.0f);
}

TEST(OptoLevelerTest, GainLawMeetsAtTen)
{
    OptoChannel c;
    c.setOutputGain(0.0f);
    EXPECT_EQ(c.outputGain.target, 0.0f);
    // The gain law has two branches that join at 0.1, ten on a scale of 100. Sampling just below
    // and at the joint shows that both give about 0.707, so the gain does not jump as the control
    // passes it.
    c.setOutputGain(0.0999999f);
    const float below = c.outputGain.target;
    c.setOutputGain(0.1f);
    const float above = c.outputGain.target;
    EXPECT_NEAR(below, 0.707f, 1e-3f);
    EXPECT_NEAR(above, 0.707f, 1e-3f);
    c.setPeakReduction(0.0f);
    EXPECT_EQ(c.drive.target, 1.0f);  // Peak Reduction 0 still drives the detector
}

// Without signal the resistance rises back towards 1 MΩ and the cell gain to
// 1.068·10^6/(10^6 + 68000) = 1 (compress) or 1.0168 (limit).
TEST(OptoLevelerTest, TheDarkCellRestsAtUnityOrTheLimitTap)
{
    for (int limit : {0, 1}) {
        OptoLevelerEngine engine;
        prepare(engine, 44100.0f, 1);
        engine.setParameter(kCompLimit, float(limit), 0);
        engine.setParameter(kPeakReduction, 80.0f, 0);
        for (int b = 0; b < 40000; ++b) {
            // The tone lasts 2000 blocks, 0.73 s, and silence follows for nearly 14 s, because the
            // cell recovers slowly.
            SignalBuffer in = b < 2000 ? enginetest::sineBlock(500.0f, 0.5f, 44100.0f, b) : SignalBuffer(), out;
            engine.process(&out, &in, 0);
            // Checked on the last block of tone: without proof that the cell was driven down, the
            // resting values below could pass on a cell that never moved.
            if (b == 1999) {
                EXPECT_LT(engine.channel().cellGain()[15], 0.5f) << limit;
            }
        }
        // The limit tap has 1.086 in place of 1.068 in the numerator, hence 1.086/1.068 = 1.0169.
        // Index 15 is the last sample of the block.
        EXPECT_NEAR(engine.channel().cellGain()[15], limit ? 1.086f / 1.068f : 1.0f, 2e-3f) << limit;
        // A looser check than the gain: with 900000 for the resistance, the formula above gives
        // 0.993, already outside the 2e-3 tolerance.
        EXPECT_GT(engine.channel().cellResistance, 900000.0f);
    }
}

TEST(OptoLevelerTest, ReadingFallsAtMostFortyDecibelsPerSecond)
{
    OptoLevelerEngine engine;
    prepare(engine, 44100.0f, 2);
    engine.setParameter(kPeakReduction, 100.0f, 0);
    std::vector<float> readings;
    for (int b = 0; b < 4000; ++b) {
        // Half a unit of tone for 500 blocks, then silence, so the readings cover both the descent
        // and the recovery.
        const float a = b < 500 ? 0.5f : 0.0f;
        SignalBuffer in[2] = {enginetest::sineBlock(300.0f, a, 44100.0f, b),
                              enginetest::sineBlock(300.0f, a, 44100.0f, b)},
                     out[2];
        engine.process(out, in, 0);
        readings.push_back(engine.channel().gainReductionReading);
    }
    // One block lasts 16/44100 s, so 40 dB per second allows 0.0145 dB per block. The 500 loud
    // blocks can thus reach at most about -7.3 dB, which leaves room for the -6 dB asked for
    // below.
    const float step = 40.0f / (44100.0f / 16.0f);
    float lowest = 0.0f;
    for (size_t k = 1; k < readings.size(); ++k) {
        // Readings are negative while gain is reduced, so this bounds how fast they deepen.
        // Recovery towards zero is not limited here; 1e-5 absorbs float rounding.
        EXPECT_GE(readings[k], readings[k - 1] - step - 1e-5f) << k;
        lowest = std::min(lowest, readings[k]);
    }
    EXPECT_LT(lowest, -6.0f);
    EXPECT_GT(readings.back(), lowest);  // recovering
    // The call returns the stored reading and then shrinks it to 96 %, so it must be the first
    // read after the loop for the comparison with readings.back() to hold.
    const float db = engine.getMeterValue(0, nullptr, 0);
    EXPECT_EQ(db, readings.back());
    EXPECT_FLOAT_EQ(engine.channel().gainReductionReading, db * 0.96f);
    EXPECT_EQ(engine.getMeterValue(1, nullptr, 0), 0.0f);
}

TEST(OptoLevelerTest, ParallelZeroPassesTheInputTimesTheLevel)
{
    OptoLevelerEngine engine;
    prepare(engine, 44100.0f, 2);
    engine.setParameter(kParallel, 0.0f, 0);
    engine.setParameter(kOutLevel, 6.0f, 0);
    // Full peak reduction makes any leak of the compressed path visible in the dry output.
    engine.setParameter(kPeakReduction, 100.0f, 0);
    for (int b = 0; b < 50; ++b) {
        SignalBuffer in[2] = {enginetest::sineBlock(300.0f, 0.9f, 44100.0f, b),
                              enginetest::sineBlock(700.0f, 0.4f, 44100.0f, b)},
                     out[2];
        engine.process(out, in, 0);
        // Checked from the first block on, so the level must apply at once, without a ramp. 6 dB
        // is 10^(6/20) = 10^0.3, about 1.995. The channels differ in pitch and level, which would
        // expose a swap or a mix.
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 16; ++n)
                ASSERT_NEAR(out[c][n], in[c][n] * std::pow(10.0f, 0.3f), 1e-5f);
    }
}

// A stereo side chain (two channels behind the main ones) feeds the two
// detector filters; with the side chain silent a loud input is not reduced.
TEST(OptoLevelerTest, SideChainChannelsDriveTheDetector)
{
    // Runs a new engine for each case and returns its reading after 1500 blocks, about 0.54 s. The
    // third argument of process tells how many of the channels behind the two main ones are side
    // chain; with 0 the detector falls back on the main input.
    auto reduction = [](float mainLevel, float keyLevel, int32_t keys) {
        OptoLevelerEngine engine;
        prepare(engine, 44100.0f, 2);
        engine.setParameter(kPeakReduction, 100.0f, 0);
        engine.setParameter(kParallel, 100.0f, 0);
        engine.setParameter(kGain, 20.71f, 0);
        for (int b = 0; b < 1500; ++b) {
            SignalBuffer in[4] = {enginetest::sineBlock(300.0f, mainLevel, 44100.0f, b),
                                  enginetest::sineBlock(300.0f, mainLevel, 44100.0f, b),
                                  enginetest::sineBlock(300.0f, keyLevel, 44100.0f, b),
                                  enginetest::sineBlock(300.0f, keyLevel * (keys == 2 ? 1.0f : 0.0f), 44100.0f, b)},
                         out[2];
            engine.process(out, in, keys);
        }
        return engine.channel().gainReductionReading;
    };
    // A loud main signal with a silent key must not be reduced, which proves that the key replaces
    // the main input rather than adding to it.
    EXPECT_GT(reduction(0.5f, 0.0f, 2), -0.1f);
    EXPECT_LT(reduction(0.0f, 0.5f, 2), -3.0f);
    EXPECT_LT(reduction(0.0f, 0.5f, 1), -3.0f);  // one side-chain channel serves both
    EXPECT_LT(reduction(0.5f, 0.0f, 0), -3.0f);
}

TEST(OptoLevelerTest, SidechainEmphasisShapesTheDetector)
{
    OptoChannel c;
    // Writing the field does not touch the coefficients; updateSidechainFilters must follow each
    // change.
    c.emphasis = 1.0f;  // Sidechain 100: −1 dB at 360 Hz, Q 0.5
    c.updateSidechainFilters();
    EXPECT_NEAR(20.0f * std::log10(c.sidechainFilter[0].magnitudeAt(360.0f)), -1.0f, 0.01f);
    c.emphasis = 0.0f;  // Sidechain 0: −19 dB at 60 Hz, +4 dB overall
    c.updateSidechainFilters();
    // The cut and the overall gain add up in dB: -19 + 4 = -15. At 15 kHz the cut has faded and
    // the +4 dB remains.
    EXPECT_NEAR(20.0f * std::log10(c.sidechainFilter[0].magnitudeAt(60.0f)), -15.0f, 0.05f);
    EXPECT_NEAR(20.0f * std::log10(c.sidechainFilter[0].magnitudeAt(15000.0f)), 4.0f, 0.1f);
    EXPECT_EQ(c.sidechainFilter[1].b2, c.sidechainFilter[0].b2);
}

TEST(OptoCompressorTest, TableAndCreator)
{
    std::unique_ptr<EffectEngine> engine(createOptoCompressorEngine());
    ASSERT_NE(engine, nullptr);
    EngineInfo info;
    const EngineParamSpec* rows = engine->getParamInfo(info);
    EXPECT_EQ(info.paramCount, 19);
    EXPECT_STREQ(rows[18].name, "Time Constant modifier");
    // An empty string and a null unit are different values here: row 6 has the former, row 14 the
    // latter.
    EXPECT_STREQ(rows[6].unit, "");
    EXPECT_EQ(rows[14].unit, nullptr);
    EXPECT_EQ(engine->setParameter(19, 1.0f, 0), -1.0f);
}

TEST(OptoCompressorTest, OversamplingLatencies)
{
    struct Case
    {
        float setting;
        int32_t latency;
    };
    for (const Case c : {Case{0, 0}, Case{1, 3}, Case{2, 4}}) {
        OptoCompressorEngine engine;
        prepare(engine, 44100.0f, 2);
        engine.setParameter(kCOversampling, c.setting, 0);
        // Latency depends on the oversampling setting, so the info is fetched after the parameter
        // is set.
        EngineInfo info;
        engine.getParamInfo(info);
        EXPECT_EQ(info.latency, c.latency);
        // The cells run at the raised rate, and their time constants are derived from it.
        EXPECT_EQ(engine.mainChannel().sampleRate, 44100.0f * float(engine.oversamplingFactor()));
        engine.setParameter(kCParallel, 0.0f, 0);
        engine.setParameter(kCOutput, 0.0f, 0);
        // The dry part carries the same latency.
        std::vector<float> out0;
        // An impulse at sample 0 and two blocks, 32 samples, are enough to see the longest delay
        // of 4. If the dry part came out earlier than the oversampled one, blending them would
        // comb-filter the sound.
        for (int b = 0; b < 2; ++b) {
            SignalBuffer in[2], out[2];
            if (b == 0)
                in[0][0] = 1.0f;
            engine.process(out, in, 0);
            out0.insert(out0.end(), out[0].samples(), out[0].samples() + 16);
        }
        for (int n = 0; n < 32; ++n)
            EXPECT_NEAR(out0[size_t(n)], n == c.latency ? 1.0f : 0.0f, 1e-6f) << c.setting << " " << n;
    }
}

TEST(OptoCompressorTest, HarmonicsAndTimeConstantModifier)
{
    OptoCompressorEngine engine;
    prepare(engine, 44100.0f, 2);
    engine.setParameter(kCHarmonics, -15.0f, 0);
    EXPECT_EQ(engine.midChannel().colourDrive, 0.02f);
    engine.setParameter(kCHarmonics, 0.0f, 0);
    EXPECT_EQ(engine.sideChannel().colourDrive, 1.0f);

    // A one-pole smoother with this coefficient has 1 % of a step left after the given time: over
    // seconds·44100 samples the factor 10^(-2/(seconds·44100)) multiplies up to 10^-2.
    auto coefficient = [](double seconds) { return 1.0 - std::pow(10.0, -2.0 / (seconds * 44100.0)); };
    struct Case
    {
        float modifier;
        double attack, fast, slow;
    };
    // The modifier moves attack and release in opposite directions. From 1 to -1 the attack grows
    // 16 times, 0.03 to 0.48 s, while both releases shrink 16 times, 4 to 0.25 s and 40 to 2.5 s.
    for (const Case c : {Case{1.0f, 0.03, 4.0, 40.0}, Case{-1.0f, 0.48, 0.25, 2.5}}) {
        engine.setParameter(kCTimeConstantModifier, c.modifier, 0);
        const OptoChannel& ch = engine.mainChannel();
        EXPECT_NEAR(ch.attackCoefficient, coefficient(c.attack), 1e-9);
        EXPECT_NEAR(ch.fastReleaseCoefficient, coefficient(c.fast), 1e-9);
        EXPECT_NEAR(ch.slowReleaseCoefficient, coefficient(c.slow), 1e-9);
    }
    engine.setParameter(kCModel, 1.0f, 0);
    EXPECT_EQ(engine.sideChannel().trebleFactor, 0.75f);
    EXPECT_EQ(engine.mainChannel().colourPreFilter.b0, 1.0f);
}

// Were both cells to pass their input unchanged, the mid/side matrix gives
// back the coloured copies: at rest it equals the stereo path.
TEST(OptoCompressorTest, MidSideMatrixIsTransparentAtRest)
{
    auto run = [](bool midSide) {
        OptoCompressorEngine engine;
        prepare(engine, 44100.0f, 2);
        engine.setParameter(kCMidSideMode, midSide ? 1.0f : 0.0f, 0);
        engine.setParameter(kCParallel, 100.0f, 0);
        engine.setParameter(kCOutput, 0.0f, 0);
        // Setting all three ramp fields to 1 leaves no glide under way, and a zero treble factor
        // takes out that stage's contribution. This has to follow the setParameter calls, which
        // may set new gain targets. All three channels are set, since the two modes use different
        // ones.
        for (OptoChannel* c : {&engine.mainChannel(), &engine.midChannel(), &engine.sideChannel()}) {
            c->outputGain.current = c->outputGain.value = c->outputGain.target = 1.0f;
            c->trebleFactor = 0.0f;
        }
        std::vector<float> samples;
        for (int b = 0; b < 100; ++b) {
            // The levels are low to keep the cells at rest, and the channels differ so that the
            // side signal is not zero.
            SignalBuffer in[2] = {enginetest::sineBlock(200.0f, 1e-3f, 44100.0f, b),
                                  enginetest::sineBlock(330.0f, 2e-3f, 44100.0f, b)},
                         out[2];
            engine.process(out, in, 0);
            for (int c = 0; c < 2; ++c)
                samples.insert(samples.end(), out[c].samples(), out[c].samples() + 16);
        }
        return samples;
    };
    const std::vector<float> ms = run(true), stereo = run(false);
    for (size_t n = 0; n < ms.size(); ++n)
        ASSERT_NEAR(ms[n], stereo[n], 1e-8f) << n;
}

TEST(OptoCompressorTest, MidSoloMutesTheSideCellOnly)
{
    OptoCompressorEngine engine;
    prepare(engine, 44100.0f, 2);
    engine.setParameter(kCMidSideMode, 1.0f, 0);
    engine.setParameter(kCMidSolo, 1.0f, 0);
    // Soloing mid silences side through both its target and its scaleA, while mid's scaleA stays
    // at 1.
    EXPECT_EQ(engine.sideChannel().outputGain.target, 0.0f);
    EXPECT_EQ(engine.sideChannel().outputGain.scaleA, 0.0f);
    EXPECT_EQ(engine.midChannel().outputGain.scaleA, 1.0f);
    // With both solos on, neither mutes the other: side's scaleA returns to 1.
    engine.setParameter(kCSideSolo, 1.0f, 0);
    EXPECT_EQ(engine.sideChannel().outputGain.scaleA, 1.0f);
}

TEST(OptoCompressorTest, ColourReadingsDecayByTwoPercentPerRead)
{
    OptoCompressorEngine engine;
    prepare(engine, 44100.0f, 2);
    engine.setParameter(kCHarmonics, 15.0f, 0);
    engine.setParameter(kCParallel, 100.0f, 0);
    engine.setParameter(kCOutput, 0.0f, 0);
    for (int b = 0; b < 200; ++b) {
        SignalBuffer in[2] = {enginetest::sineBlock(100.0f, 0.9f, 44100.0f, b),
                              enginetest::sineBlock(100.0f, 0.9f, 44100.0f, b)},
                     out[2];
        engine.process(out, in, 0);
    }
    // Copied before any meter is read, because reading meter 6 changes the stored level.
    const float level = engine.midChannel().colourLevel;
    ASSERT_GT(level, 1e-5f);
    // Unlike the leveller's reading, the decay comes before the conversion: a level of 0.5 would
    // become 0.49 and read 7·log10(0.49) = -2.17.
    EXPECT_NEAR(engine.getMeterValue(6, nullptr, 0), 7.0f * std::log10(level * 0.98f), 1e-4f);
    EXPECT_FLOAT_EQ(engine.midChannel().colourLevel, level * 0.98f);
    EXPECT_GT(engine.getMeterValue(4, nullptr, 0), -40.0f);
    EXPECT_EQ(engine.getMeterValue(5, nullptr, 0), 0.0f);  // side output: mid/side only
}

// The detector listens to the engine's own coloured inputs: side-chain
// channels change nothing (and are never read past the cells' inputs).
TEST(OptoCompressorTest, SideChainChannelsAreIgnored)
{
    // Builds a new engine per run, so the two runs differ in the key count alone. The four buffers
    // are present in both.
    auto run = [](int32_t keys) {
        OptoCompressorEngine engine;
        prepare(engine, 44100.0f, 2);
        engine.setParameter(kCPeakReduction, 80.0f, 0);
        engine.setParameter(kCParallel, 100.0f, 0);
        engine.setParameter(kCOutput, 0.0f, 0);
        std::vector<float> samples;
        for (int b = 0; b < 300; ++b) {
            SignalBuffer in[4] = {enginetest::sineBlock(200.0f, 0.5f, 44100.0f, b),
                                  enginetest::sineBlock(200.0f, 0.5f, 44100.0f, b),
                                  enginetest::constant(0.9f), enginetest::constant(-0.9f)},
                         out[2];
            engine.process(out, in, keys);
            samples.insert(samples.end(), out[0].samples(), out[0].samples() + 16);
        }
        return samples;
    };
    // Exact equality is intended: identical inputs must give bit-identical samples, with no
    // tolerance that could hide a small influence of the keys.
    EXPECT_EQ(run(2), run(0));
}

}  // namespace

}  // namespace opto_engines_test
