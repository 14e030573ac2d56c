// The feed-forward compressors: SLKS (333) and DBX160 (299).
#include <gtest/gtest.h>

#include <cmath>

#include "tests/effects/engines/EngineTestSupport.h"
#include "effects/engines/dynamics/Dbx160CompressorEngine.h"
#include "effects/engines/dynamics/SlksCompressorEngine.h"

namespace feed_forward_compressors_test {

namespace {

using enginetest::constant;
using enginetest::prepare;
using enginetest::sineBlock;

// Sets parameters on two compressor engines, then checks the derived curves, coefficients and
// gains, or feeds constant, spiked or sine blocks and reads the envelope, gain and meters. The
// enum order is the row index each engine expects. Threshold and ratio sit at rows 0 and 1 in both
// engines, which lets a shared loop configure either through the base class. Parameter and curve
// checks run on a newly built engine, while tests that process audio call prepare first because
// time constants depend on the rate. A block is 16 samples, so 44100 / 16 blocks last about one
// second.
enum SlksRow { kSlksThreshold, kSlksRatio, kSlksAttack, kSlksRelease, kSlksMakeup, kSlksAuto };
enum DbxRow { kDbxThreshold, kDbxRatio, kDbxMakeup };

TEST(SlksCompressorTest, RatiosAboveTenLimitAndFlattenTheCurve)
{
    for (float setting : {10.5f, 11.0f, 13.0f}) {
        SlksCompressorEngine engine;
        engine.setParameter(kSlksThreshold, -20.0f, 0);
        engine.setParameter(kSlksRatio, setting, 0);
        EXPECT_EQ(engine.ratio(), 1000.0f);
        // The curve holds input and output levels in pairs, so odd indices are outputs and each
        // check compares neighbouring points. The last pass, j = 118, reads index 239, the output
        // of point 119. At 1000:1 the output rises only a thousandth of the input step, which the
        // 0.002 dB tolerance allows.
        const std::vector<float> curve = enginetest::displayCurve(engine);
        for (int j = 80; j < 119; ++j)  // −16 dB upwards
            EXPECT_NEAR(curve[2 * j + 3], curve[2 * j + 1], 0.002f) << setting << " at " << j;
    }
    // The switch to limiting lies strictly above 10: a setting of exactly 10 is still used as an
    // ordinary ratio.
    SlksCompressorEngine ten;
    ten.setParameter(kSlksRatio, 10.0f, 0);
    EXPECT_EQ(ten.ratio(), 10.0f);
}

TEST(SlksCompressorTest, AutomaticMakeupIsZeroAtThresholdZero)
{
    for (float ratio : {1.5f, 4.0f, 13.0f}) {
        SlksCompressorEngine engine;
        engine.setParameter(kSlksRatio, ratio, 0);
        // The comparison is exact, and it includes 13, a setting that limits. The threshold is
        // written after the ratio, so the threshold change alone has to bring the makeup gain up
        // to date.
        engine.setParameter(kSlksThreshold, 0.0f, 0);
        EXPECT_EQ(engine.autoMakeupGain(), 1.0f) << ratio;
    }
}

TEST(SlksCompressorTest, TheThresholdRowRunsDownwards)
{
    SlksCompressorEngine engine;
    // The two setters answer in opposite units: the normalized one returns the plain value in dB,
    // the plain one returns the position. Position 1 is −48 dB, so −12 dB lies at 12 / 48 = 0.25.
    EXPECT_FLOAT_EQ(engine.setParameterNormalized(kSlksThreshold, 1.0f, 0), -48.0f);
    EXPECT_FLOAT_EQ(engine.thresholdDb(), -48.0f);
    EXPECT_FLOAT_EQ(engine.setParameter(kSlksThreshold, -12.0f, 0), 0.25f);
    EXPECT_FLOAT_EQ(engine.setParameter(kSlksThreshold, 6.0f, 1), 0.0f);  // clamped to 0 dB
    // Before any Threshold value the dB figure agrees with the linear 0.5.
    SlksCompressorEngine fresh;
    EXPECT_NEAR(fresh.thresholdDb(), 20.0f * std::log10(0.5f), 1e-4f);
}

TEST(SlksCompressorTest, SilenceReleasesTheEnvelopeAndTheGain)
{
    SlksCompressorEngine engine;
    prepare(engine, 44100.0f, 2);
    engine.setParameter(kSlksThreshold, -30.0f, 0);
    engine.setParameter(kSlksRatio, 8.0f, 0);
    // The default-constructed buffers serve as the silent input.
    const dsp::SignalBuffer loud[2] = {constant(0.8f), constant(0.8f)}, silent[2];
    dsp::SignalBuffer out[2];
    for (int k = 0; k < 1000; ++k)
        engine.process(out, loud, 0);
    // 0.8 is about −1.9 dB, 28 dB over the threshold. An 8:1 ratio removes 7/8 of that, about 24.6
    // dB, which is a gain near 0.06.
    EXPECT_LT(engine.gain(), 0.1f);
    for (int k = 0; k < 44100 / 16 * 3; ++k)
        engine.process(out, silent, 0);
    EXPECT_LT(engine.envelope(), 1e-9f);
    EXPECT_NEAR(engine.gain(), 1.0f, 1e-4f);
}

TEST(Dbx160CompressorTest, RatioAndThresholdShapeTheKnee)
{
    Dbx160CompressorEngine engine;
    engine.setParameter(kDbxThreshold, 1.0f, 0);
    EXPECT_FLOAT_EQ(engine.knee().thresholdDb(), -7.0f);
    // The knee works in natural logarithms of amplitude, not in dB: −7 dB is ln(10^(−7/20)) =
    // −0.806.
    EXPECT_NEAR(engine.knee().threshold(), -0.806f, 1e-3f);
    engine.setParameter(kDbxRatio, 20.0f, 0);
    // The ratio row is not a plain ratio at its upper end. 4 gives the slope 1/4, 20 gives a flat
    // line, and 25 gives a negative slope, so the output falls as the input rises.
    EXPECT_EQ(engine.knee().slope(), 0.0f);
    // Copied by value, and still valid after the ratio changes below because the threshold row is
    // not touched again.
    const float t = engine.knee().threshold();
    EXPECT_FLOAT_EQ(engine.knee().curve(t + 2.0f), t);  // the output stays at the threshold
    engine.setParameter(kDbxRatio, 25.0f, 0);
    EXPECT_FLOAT_EQ(engine.knee().slope(), -0.15f);
    EXPECT_LT(engine.knee().curve(t + 3.0f), engine.knee().curve(t + 2.0f));  // louder in, quieter out
    engine.setParameter(kDbxRatio, 4.0f, 0);
    EXPECT_FLOAT_EQ(engine.knee().slope(), 0.25f);
    // The knee spans T ± 0.5 and joins both lines smoothly.
    const auto& k = engine.knee();
    for (float edge : {t - 0.5f, t + 0.5f}) {
        const float h = 1e-3f;
        const float quadratic = (k.k2() * edge + k.k1()) * edge + k.k0();
        // The expected line has slope 1 below the threshold and the ratio's slope above it. At the
        // upper edge that is t + 0.5 · 0.25 = t + 0.125.
        const float line = edge < t ? edge : t + (edge - t) * k.slope();
        EXPECT_NEAR(quadratic, line, 1e-5f);
        // The central difference straddles the edge, taking one point from the quadratic and one
        // from the straight line, so a kink at the joint would show up as a wrong slope.
        const float slope = (k.curve(edge + h) - k.curve(edge - h)) / (2 * h);
        EXPECT_NEAR(slope, edge < t ? 1.0f : k.slope(), 0.01f);
    }
}

TEST(Dbx160CompressorTest, FixedTimeConstantsAndOutputHighPass)
{
    Dbx160CompressorEngine engine;
    EXPECT_FLOAT_EQ(engine.attackCoefficient(), 0.005784628f);
    EXPECT_FLOAT_EQ(engine.releaseCoefficient(), 0.00013922447f);
    EXPECT_FLOAT_EQ(engine.gainAttackCoefficient(), 0.011535794f);
    EXPECT_FLOAT_EQ(engine.gainReleaseCoefficient(), 0.0002784296f);
    prepare(engine, 44100.0f, 1);
    // The envelope rests at ln(0.0002) instead of minus infinity. The same 0.0002 is added to the
    // level, hence ln(0.5002) as the goal for a 0.5 step.
    EXPECT_FLOAT_EQ(engine.envelope(), std::log(0.0002f));
    // The log envelope covers 99 % of a step in 18 ms.
    const dsp::SignalBuffer step = constant(0.5f);
    dsp::SignalBuffer out;
    const float from = engine.envelope(), to = std::log(0.5002f);
    const int samples = int(std::lround(0.018 * 44100));
    for (int k = 0; k < samples / 16; ++k)
        engine.process(&out, &step, 0);
    const float covered = (engine.envelope() - from) / (to - from);
    // Only whole blocks can run: 794 samples make 49 blocks, or 784 samples. The expected share is
    // therefore 1 − 0.01^(784/794), about 0.9894 and not 0.99.
    EXPECT_NEAR(covered, 1.0f - std::pow(0.01f, float(samples / 16 * 16) / samples), 1e-3f);
    // DC leaves through the 12 Hz high-pass.
    for (int k = 0; k < 44100 / 16; ++k)
        engine.process(&out, &step, 0);
    EXPECT_LT(std::fabs(out[15]), 1e-3f);
    engine.setSampleRate(96000.0f, 1, 1);
    EXPECT_FLOAT_EQ(engine.attackCoefficient(), float(1.0 - std::pow(10.0, -2.0 / (0.018 * 96000))));
    // Each coefficient is 1 − 10^(−2 / (time · rate)), which leaves 1 % of a step after that time.
    // The gain smoother is computed for half the sample rate, so its 0.75 s uses 48000 here.
    EXPECT_FLOAT_EQ(engine.gainReleaseCoefficient(), float(1.0 - std::pow(10.0, -2.0 / (0.75 * 48000))));
}

TEST(FeedForwardCompressorsTest, SilenceSettlesTheEnvelopes)
{
    Dbx160CompressorEngine dbx;
    prepare(dbx, 44100.0f, 2);
    dbx.setParameter(kDbxThreshold, 0.05f, 0);
    const dsp::SignalBuffer loud[2] = {constant(0.8f), constant(-0.8f)}, silent[2];
    dsp::SignalBuffer out[2];
    for (int k = 0; k < 2000; ++k)
        dbx.process(out, loud, 0);
    // About ten seconds of silence, against a release that covers 99 % of the way in 0.75 s.
    for (int k = 0; k < 44100 / 16 * 10; ++k)
        dbx.process(out, silent, 0);
    EXPECT_NEAR(dbx.envelope(), std::log(0.0002f), 1e-3f);
    EXPECT_NEAR(dbx.gain(), 1.0f, 1e-3f);
}

TEST(FeedForwardCompressorsTest, MeterOneGivesTheHeldPeakOnceThenTheEnvelope)
{
    // The DBX160 holds the rectified input's peak, the SLKS its envelope's;
    // either is taken by the first read, after which the meter shows the
    // envelope until the next block brings a new peak.
    SlksCompressorEngine slks;
    Dbx160CompressorEngine dbx;
    dsp::SignalBuffer in = constant(0.05f), out;
    in[3] = 0.6f;  // a spike the envelopes barely follow
    // The base-class pointers give both engines the same single block. The meter reads that follow
    // depend on their order, since a read changes what the next one returns.
    for (EffectEngine* e : {static_cast<EffectEngine*>(&slks), static_cast<EffectEngine*>(&dbx)}) {
        prepare(*e, 44100.0f, 1);
        e->process(&out, &in, 0);
    }
    EXPECT_NEAR(dbx.getMeterValue(1, nullptr, 0), 20.0f * std::log10(0.6f), 0.05f);
    EXPECT_NEAR(dbx.getMeterValue(1, nullptr, 0), dbx.envelope() * 8.685833f, 1e-4f);
    // Meters 1, 2 and 3 draw on one held peak. Reading meter 1 has used it up for meter 2 as well,
    // and after a new block meter 3 is the one that receives it.
    EXPECT_NEAR(dbx.getMeterValue(2, nullptr, 0), dbx.envelope() * 8.685833f, 1e-4f);
    dbx.process(&out, &in, 0);
    EXPECT_NEAR(dbx.getMeterValue(3, nullptr, 0), 20.0f * std::log10(0.6f), 0.05f);

    const float held = slks.getMeterValue(1, nullptr, 0);
    const float envelopeDb = 20.0f * std::log10(slks.envelope());
    EXPECT_GE(held, envelopeDb - 0.01f);
    EXPECT_NEAR(slks.getMeterValue(1, nullptr, 0), envelopeDb, 1e-4f);
    EXPECT_NEAR(slks.getMeterValue(1, nullptr, 0), envelopeDb, 1e-4f);
    slks.reset();
    // Silence reads as a finite −1000 dB, not as the minus infinity that log10(0) would give.
    EXPECT_EQ(slks.getMeterValue(1, nullptr, 0), -1000.0f);  // a silent envelope
    EXPECT_EQ(slks.getMeterValue(0, nullptr, 0), 0.0f);      // gain 1 before the reset too
}

TEST(FeedForwardCompressorsTest, TwoSideChainChannelsAloneDriveTheGain)
{
    // The detector is the mean of the first and last side-chain channel: keys
    // of opposite polarity cancel, keys of one polarity compress; the main
    // channels are only multiplied.
    struct Case
    {
        float key0, key1;
        bool compresses;
    };
    for (const Case& c : {Case{0.8f, -0.8f, false}, Case{0.8f, 0.8f, true}, Case{0.0f, 0.0f, false}}) {
        SlksCompressorEngine slks;
        Dbx160CompressorEngine dbx;
        for (EffectEngine* e : {static_cast<EffectEngine*>(&slks), static_cast<EffectEngine*>(&dbx)}) {
            prepare(*e, 44100.0f, 2);
            // The rows match but the threshold scales do not: the SLKS takes dB, while the DBX160
            // row takes a positive number.
            e->setParameter(0, e == &slks ? -30.0f : 0.02f, 0);
            e->setParameter(1, 8.0f, 0);
            dsp::SignalBuffer out[2];
            for (int k = 0; k < 3000; ++k) {
                const dsp::SignalBuffer main = sineBlock(1000.0f, 0.9f, 44100.0f, k);
                // Main channels come first and the keys follow, and the last argument of process
                // counts the keys. The mains are loud, so a reading of 0 dB with cancelling or
                // silent keys shows that they do not reach the detector.
                const dsp::SignalBuffer in[4] = {main, main, constant(c.key0), constant(c.key1)};
                e->process(out, in, 2);
            }
            const float gainDb = e->getMeterValue(0, nullptr, 0);
            if (c.compresses)
                EXPECT_LT(gainDb, -6.0f) << c.key0 << " " << c.key1;
            else
                EXPECT_NEAR(gainDb, 0.0f, 0.01f) << c.key0 << " " << c.key1;
        }
    }
}

}  // namespace

}  // namespace feed_forward_compressors_test
