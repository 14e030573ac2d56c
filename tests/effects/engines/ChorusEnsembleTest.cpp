// The bucket-brigade voice and the string ensemble, the bass and scanner
// choruses, the dimension chorus and the auto-wah: delays read back from
// the audio and the modulation, the switch tables, and the filters against
// scipy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/effects/engines/PeripheryReference.h"
#include "effects/engines/amp/BbdDelay.h"
#include "effects/engines/modulation/AutoWahEngine.h"
#include "effects/engines/modulation/DimensionChorusEngine.h"
#include "effects/engines/modulation/StringEnsembleEngine.h"
#include "effects/engines/modulation/VibratoChorusEngines.h"

namespace chorus_ensemble_test {

namespace {

using enginetest::noiseBlock;
using enginetest::prepare;

constexpr float kRate = 44100.0f;

// --- bucket-brigade voice

TEST(BbdDelay, ConstantClockSettlesToStagesTimesItsPeriod)
{
    if (!enginetest::havePeriphery())
        GTEST_SKIP() << "numpy or scipy missing";
    amp::BbdDelay voice;
    voice.setSampleRate(kRate);
    voice.setStages(185);
    voice.reset();
    EXPECT_EQ(voice.delayNanoseconds(), 185 * (22675 / 2));  // N/2 samples at the start
    std::mt19937 random(3);
    std::vector<float> x, y;
    dsp::SignalBuffer out;
    for (int b = 0; b < 2000; ++b) {
        const dsp::SignalBuffer in = noiseBlock(random, 0.5f);
        voice.process(out, in, 100000.0f);
        x.insert(x.end(), in.samples(), in.samples() + 16);
        y.insert(y.end(), out.samples(), out.samples() + 16);
    }
    EXPECT_EQ(voice.delayNanoseconds(), 185 * 10000);
    EXPECT_NEAR(voice.delaySamples(), 81.585f, 1e-3f);
    testsupport::TempDir dir;
    ASSERT_TRUE(enginetest::writeFloat32(dir.file("x.f32"), {std::vector<float>(x.begin() + 16000, x.end())}));
    ASSERT_TRUE(enginetest::writeFloat32(dir.file("y.f32"), {std::vector<float>(y.begin() + 16000, y.end())}));
    const auto a = testsupport::runPythonReference(enginetest::peripheryScript(), "lag d " + dir.file("x.f32") + " " +
                                                                                      dir.file("y.f32") + " 44100 120\n");
    ASSERT_TRUE(a.ok()) << a.error;
    // The linear read between two stored samples biases the correlation's
    // peak a little toward the nearer one.
    EXPECT_NEAR(a.at("d")[0], 81.6, 0.2);
}

TEST(BbdDelay, ASlowClockHoldsTheDelayBetweenTicks)
{
    amp::BbdDelay voice;
    voice.setSampleRate(kRate);
    voice.setStages(185);
    voice.reset();
    dsp::SignalBuffer in, out;
    // 1 kHz: one tick every 1e6 ns, a block lasts 362,800 ns.
    int held = 0, moved = 0;
    int32_t before = voice.delayNanoseconds();
    for (int b = 0; b < 300; ++b) {
        voice.process(out, in, 1000.0f);
        (voice.delayNanoseconds() == before ? held : moved)++;
        before = voice.delayNanoseconds();
    }
    EXPECT_GT(held, 150);
    EXPECT_GT(moved, 90);
}

TEST(BbdDelay, StageCountAndClockAreKeptInRange)
{
    amp::BbdDelay voice;
    EXPECT_EQ(voice.stages(), 1);  // never an empty history
    voice.setStages(0);
    EXPECT_EQ(voice.stages(), 1);
    voice.setStages(5000);
    EXPECT_EQ(voice.stages(), amp::BbdDelay::kMaxStages);
    voice.setSampleRate(kRate);
    voice.reset();
    dsp::SignalBuffer in = enginetest::constant(0.25f), out;
    // No clock, a negative one, a NaN and an infinite one: each block ends,
    // the output stays finite and the delay inside the line.
    for (float clock : {0.0f, -5000.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        for (int b = 0; b < 20; ++b) {
            voice.process(out, in, clock);
            for (int n = 0; n < dsp::kBlockSize; ++n)
                ASSERT_TRUE(std::isfinite(out[n])) << clock;
        }
        EXPECT_GE(voice.delaySamples(), 0.0f) << clock;
        EXPECT_LE(voice.delaySamples(), float(amp::BbdDelay::kLineLength)) << clock;
    }
}

// --- string ensemble

TEST(StringEnsemble, ModDepthZeroHoldsGroupsTwoAndThree)
{
    float hz[3];
    StringEnsembleEngine::clocks(0.0f, 0.3f, -0.7f, 0.9f, hz);
    EXPECT_NEAR(hz[1], 253978.0f, 1.0f);
    EXPECT_NEAR(hz[2], 241649.0f, 1.0f);
    EXPECT_NEAR(hz[0], 44404.77f * 0.09f - 99183.82f * 0.3f + 246580.5f, 0.5f);  // group 1 keeps following m1
    StringEnsembleEngine::clocks(1.0f, 0.0f, 0.0f, 0.0f, hz);
    EXPECT_NEAR(hz[1], 0.2f * 253978.0f, 1.0f);  // depth 100: a fifth of the clock scale
    EXPECT_NEAR(hz[0], 0.2f * 246580.5f, 0.5f);

    StringEnsembleEngine engine;
    prepare(engine, kRate, 2);
    engine.setParameter(StringEnsembleEngine::kModDepth, 0.0f, 0);
    dsp::SignalBuffer in[2], out[2];
    for (int b = 0; b < 400; ++b)
        engine.process(out, in, 0);
    EXPECT_NEAR(engine.lastClock(1), 253978.0f, 1.0f);
    EXPECT_NEAR(engine.lastClock(2), 241649.0f, 1.0f);
    // 185 periods of trunc(1e9/clock) ns: about 0.73 and 0.77 ms.
    EXPECT_EQ(engine.voice(0, 1).delayNanoseconds(), 185 * 3937);
    EXPECT_EQ(engine.voice(1, 2).delayNanoseconds(), 185 * 4138);
}

TEST(StringEnsemble, MixSharesAndOutputLowPasses)
{
    StringEnsembleEngine engine;
    EXPECT_EQ(engine.mixTarget(), 1.0f);  // fully wet until Mix is set
    prepare(engine, kRate, 2);
    engine.setParameter(StringEnsembleEngine::kMix, 100.0f, 0);
    EXPECT_FLOAT_EQ(engine.mixTarget(), 0.6f);
    engine.setParameter(StringEnsembleEngine::kLevel, -6.0f, 0);
    EXPECT_NEAR(engine.levelTarget(), 0.501187f, 1e-5f);

    // Mix 0: the dry signal at the level gain.
    engine.setParameter(StringEnsembleEngine::kMix, 0.0f, 0);
    std::mt19937 random(5);
    dsp::SignalBuffer in[2], out[2];
    for (int b = 0; b < 800; ++b) {
        in[0] = noiseBlock(random, 0.5f);
        in[1] = noiseBlock(random, 0.5f);
        engine.process(out, in, 0);
    }
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < dsp::kBlockSize; ++n)
            EXPECT_NEAR(out[c][n], in[c][n] * 0.501187f, 1e-5f);

    // The two low-passes are prewarped to 10 kHz and 6.5 kHz at any rate,
    // where each peaks at 1/damping (Q 2 and 1.25); the bass peak is +3 dB
    // at 80 Hz.
    for (float rate : {44100.0f, 96000.0f}) {
        engine.setSampleRate(rate, 2, 2);
        EXPECT_NEAR(engine.outputFilter(0, 0).magnitudeAt(10000.0f), 2.0f, 0.02f) << rate;
        EXPECT_NEAR(engine.outputFilter(1, 1).magnitudeAt(6500.0f), 1.25f, 0.02f) << rate;
        EXPECT_NEAR(20.0f * std::log10(engine.outputFilter(0, 2).magnitudeAt(80.0f)), 3.0f, 0.05f) << rate;
    }
}

// --- bass and scanner choruses

TEST(BassChorus, EffectDepthAndFilterLaws)
{
    BassChorusEngine engine;
    prepare(engine, kRate, 2);
    engine.setParameter(BassChorusEngine::kEffect, 100.0f, 0);
    EXPECT_FLOAT_EQ(engine.effectTarget(), 1.2f);
    EXPECT_NEAR(BassChorusEngine::highPassHz(0.0f), 900.0f, 0.01f);
    EXPECT_NEAR(BassChorusEngine::highPassHz(1.0f), 30.0f, 1e-3f);

    struct Case { float depth; float lowMs; float highMs; };
    for (Case c : {Case{0.0f, 2.8f, 2.81f}, Case{100.0f, 2.8f, 7.23f}}) {
        engine.setParameter(BassChorusEngine::kDepth, c.depth, 0);
        engine.setParameter(BassChorusEngine::kSpeed, 5.76f, 0);
        dsp::SignalBuffer in[2], out[2];
        float lo = 1.0f, hi = 0.0f;
        for (int b = 0; b < 3000; ++b) {
            engine.process(out, in, 0);
            if (b > 1000) {
                lo = std::min(lo, engine.lastDelay(0));
                hi = std::max(hi, engine.lastDelay(0));
            }
        }
        EXPECT_NEAR(lo * 1000.0f, c.lowMs, 0.01f) << c.depth;
        EXPECT_NEAR(hi * 1000.0f, c.highMs, 0.01f) << c.depth;
    }
}

TEST(BassChorus, EffectZeroPassesTheInputAndMonoSharesOneSweep)
{
    BassChorusEngine engine;
    prepare(engine, kRate, 2);
    engine.setParameter(BassChorusEngine::kEffect, 0.0f, 0);
    engine.setParameter(BassChorusEngine::kDepth, 100.0f, 0);
    std::mt19937 random(7);
    dsp::SignalBuffer in[2], out[2];
    for (int b = 0; b < 600; ++b) {
        in[0] = noiseBlock(random, 0.5f);
        in[1] = noiseBlock(random, 0.5f);
        engine.process(out, in, 0);
    }
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < dsp::kBlockSize; ++n)
            ASSERT_EQ(out[c][n], in[c][n]);
    EXPECT_NE(engine.lastDelay(0), engine.lastDelay(1));  // 0.3 cycle apart
    engine.setMono(1);
    engine.process(out, in, 0);
    EXPECT_EQ(engine.lastDelay(0), engine.lastDelay(1));
}

TEST(ScannerChorus, SpeedSetsRateAndSkewReadBackThroughTheDelay)
{
    struct Case { float n; float hz; float rise; };
    for (Case c : {Case{0.0f, 0.25f, 0.75f}, Case{1.0f, 3.7028f, 0.519f}}) {
        float hz = 0.0f, width = 0.0f;
        ScannerChorusEngine::speedLaw(c.n, hz, width);
        EXPECT_NEAR(hz, c.hz, 1e-3f);
        EXPECT_NEAR(width, c.rise, 1e-3f);

        ScannerChorusEngine engine(1);
        prepare(engine, kRate, 2);
        engine.setParameterNormalized(ScannerChorusEngine::kSpeed, c.n, 0);
        engine.setParameter(ScannerChorusEngine::kDepth, 100.0f, 0);
        const int blocksPerCycle = int(std::lround(2756.25f / c.hz));
        dsp::SignalBuffer in[2], out[2];
        std::vector<float> delay;
        // Five cycles: each search below looks at most one cycle past the
        // previous find, which may lie at the end of the third.
        for (int b = 0; b < 5 * blocksPerCycle; ++b) {
            engine.process(out, in, 0);
            delay.push_back(engine.lastDelay(0));
        }
        // From the third cycle on: from a minimum to the next maximum and on
        // to the next minimum.
        const auto from = delay.begin() + 2 * blocksPerCycle;
        const auto low = std::min_element(from, from + blocksPerCycle);
        const auto high = std::max_element(low, low + blocksPerCycle);
        const auto nextLow = std::min_element(high, high + blocksPerCycle);
        const float cycle = float(nextLow - low);
        EXPECT_NEAR(cycle, float(blocksPerCycle), 0.01f * float(blocksPerCycle) + 2.0f) << c.n;
        EXPECT_NEAR(float(high - low) / cycle, c.rise, 0.01f) << c.n;
        EXPECT_NEAR(*high * 1000.0f, 6.5f, 0.02f);  // 5.5 ms ± 1 ms at depth 0.99
        EXPECT_NEAR(*low * 1000.0f, 4.5f, 0.02f);
    }
}

TEST(ScannerChorus, TheModeFlagMovesTheBandPass)
{
    // With the flag clear the band-pass runs on wet + dry, so even Effect 0
    // (0.01 wet) takes the dry signal's lows and highs away.
    const auto run = [](int32_t flag) {
        ScannerChorusEngine engine(flag);
        prepare(engine, kRate, 1);
        engine.setParameter(ScannerChorusEngine::kEffect, 0.0f, 0);
        dsp::SignalBuffer in[2], out[2];
        double dryError = 0.0;
        for (int b = 0; b < 800; ++b) {
            in[0] = enginetest::sineBlock(30.0f, 0.5f, kRate, b);
            engine.process(out, in, 0);
            if (b > 600)
                for (int n = 0; n < dsp::kBlockSize; ++n)
                    dryError = std::max(dryError, double(std::fabs(out[0][n] - in[0][n])));
        }
        return dryError;
    };
    EXPECT_LT(run(1), 0.02);  // wet band-passed at 1 %: the dry passes
    EXPECT_GT(run(0), 0.1);   // 30 Hz lies below the band-pass's lower pole
}

// --- dimension chorus

TEST(DimensionChorus, SwitchTablePicksRateRangeAndCrossFeed)
{
    struct Case
    {
        int s1, s2, s3, s4;
        float hz, base, sweep, cross;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0.515f, 0.0041f, 0.00298f, -0.2f},  {0, 0, 1, 0, 0.515f, 0.0041f, 0.00298f, -0.2f},
        {0, 0, 0, 1, 0.515f, 0.0041f, 0.00298f, -0.56f}, {1, 0, 0, 0, 0.238f, 0.006576f, 0.003356f, -0.2f},
        {1, 1, 0, 0, 0.268f, 0.003265f, 0.004807f, -0.2f}, {1, 1, 1, 0, 0.515f, 0.0041f, 0.00298f, -0.2f},
        {0, 1, 0, 1, 0.515f, 0.0041f, 0.00298f, -0.56f},
    };
    for (const Case& c : cases) {
        DimensionChorusEngine engine;
        prepare(engine, kRate, 2);
        const int s[4] = {c.s1, c.s2, c.s3, c.s4};
        for (int i = 0; i < 4; ++i)
            engine.setParameter(i, float(s[i]), 0);
        SCOPED_TRACE(std::to_string(c.s1) + std::to_string(c.s2) + std::to_string(c.s3) + std::to_string(c.s4));
        EXPECT_FLOAT_EQ(engine.lfo().rate, c.hz);
        EXPECT_FLOAT_EQ(engine.baseDelay(), c.base);
        EXPECT_FLOAT_EQ(engine.sweep(), c.sweep);
        EXPECT_FLOAT_EQ(engine.crossFeed(), c.cross);
    }
}

TEST(DimensionChorus, DelaysMoveOppositeAndSilentWetPathsLeaveScaledDry)
{
    DimensionChorusEngine engine;
    prepare(engine, kRate, 2);
    engine.setParameter(DimensionChorusEngine::kSwitch1, 1.0f, 0);
    std::mt19937 random(9);
    dsp::SignalBuffer in[2], out[2];
    // The first block after reset reads the cleared lines: only the dry
    // signal, × 0.92.
    in[0] = noiseBlock(random, 0.5f);
    in[1] = noiseBlock(random, 0.5f);
    engine.process(out, in, 0);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < dsp::kBlockSize; ++n)
            EXPECT_FLOAT_EQ(out[c][n], 0.92f * in[c][n]);
    const float sum = (2.0f * engine.baseDelay() + engine.sweep()) * kRate;
    float lo = 1e9f, hi = 0.0f;
    for (int b = 0; b < 12000; ++b) {
        engine.process(out, in, 0);
        EXPECT_NEAR(engine.lastDelay(0) + engine.lastDelay(1), sum, 1e-3f);
        lo = std::min(lo, engine.lastDelay(0));
        hi = std::max(hi, engine.lastDelay(0));
    }
    EXPECT_NEAR(hi - lo, engine.sweep() * kRate, 0.5f);
}

// --- auto-wah

TEST(AutoWah, FilterBottomIsTheDescribedLowPass)
{
    if (!enginetest::havePeriphery())
        GTEST_SKIP() << "numpy or scipy missing";
    AutoWahEngine engine;
    prepare(engine, kRate, 2);
    engine.setParameter(AutoWahEngine::kFilter, 0.0f, 0);
    dsp::SignalBuffer in[2], out[2];
    for (int b = 0; b < 600; ++b)
        engine.process(out, in, 0);
    EXPECT_EQ(engine.lastPosition(), 0.0f);
    // 0.7·ω²/(s² + ω/4·s + ω²), ω = 1884.9 rad/s: 300 Hz, Q 4, gain 0.7.
    const double w = 1884.9;
    std::vector<double> at;
    for (double f = 1.0; f <= 1000.0; f *= 1.2)
        at.push_back(f);  // below a quarter of the rate, where the bilinear warp stays under 0.1 dB
    const std::string requests =
        enginetest::sosRequest("got", kRate, {engine.filter(0).coefficients()}, at) +
        enginetest::functionRequest("analog", "want", 0, {0.7 * w * w}, {3552848.0, w / 4.0, 1.0}, at);
    const auto a = testsupport::runPythonReference(enginetest::peripheryScript(), requests);
    ASSERT_TRUE(a.ok()) << a.error;
    for (size_t i = 0; i < at.size(); ++i)
        EXPECT_NEAR(a.at("got")[i], a.at("want")[i], 0.1) << at[i];
    EXPECT_NEAR(20.0 * std::log10(0.7), a.at("want")[0], 0.01);

    const AutoWahEngine::Prototype top = AutoWahEngine::prototype(AutoWahEngine::kLowPass, 1.0f);
    EXPECT_NEAR(std::sqrt(top.d0) / (2.0 * 3.14159265), 1477.6, 1.0);
}

TEST(AutoWahEngine, EnvelopeFromChannelZeroPushesOrClosesTheFilter)
{
    const auto position = [](float polarity, int loudChannel) {
        AutoWahEngine engine;
        prepare(engine, kRate, 2);
        engine.setParameter(AutoWahEngine::kFilter, 50.0f, 0);
        engine.setParameter(AutoWahEngine::kSensitivity, 100.0f, 0);
        engine.setParameter(AutoWahEngine::kPolarity, polarity, 0);
        dsp::SignalBuffer in[2], out[2];
        for (int b = 0; b < 600; ++b) {
            in[loudChannel] = enginetest::sineBlock(2000.0f, 0.5f, kRate, b);
            engine.process(out, in, 0);
        }
        return engine.lastPosition();
    };
    EXPECT_EQ(position(0.0f, 0), 1.0f);              // pinned at the top (about 1477 Hz)
    EXPECT_EQ(position(1.0f, 0), 0.0f);              // polarity −1: loud input closes it
    EXPECT_NEAR(position(0.0f, 1), 0.5f, 1e-4f);     // channel 1 is not heard
}

}  // namespace

}  // namespace chorus_ensemble_test
