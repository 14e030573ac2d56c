// The master limiter (287) and its threshold variant (314): look-ahead delay
// and its report, hold and release, the output bound on random input with
// spikes, the shared stereo gain, rows and readings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "effects/core/EngineParamTables.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/master/MasterLimiterEngine.h"

namespace master_limiter_test {

namespace {

using enginetest::prepare;
using dsp::SignalBuffer;

enum Row { kGain, kAttack, kRelease, kSoftKnee, kEnhance, kMasterLevel };

TEST(MasterLimiterTest, OutputLagsByTheReportedLookAhead)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        MasterLimiterEngine engine;
        prepare(engine, rate, 2);
        EngineInfo info;
        engine.getParamInfo(info);
        const int32_t expected = int32_t(rate * 0.001f);
        EXPECT_EQ(info.latency, expected) << rate;
        EXPECT_EQ(engine.lookAhead(), expected);

        // A small impulse (below the knee) comes out unchanged, late (the
        // gain smoother at rest is 1 up to float rounding).
        std::vector<float> left, right;
        for (int b = 0; b < 8; ++b) {
            SignalBuffer in[2], out[2];
            if (b == 0) {
                in[0][0] = 0.25f;
                in[1][0] = -0.125f;
            }
            engine.process(out, in, 0);
            left.insert(left.end(), out[0].samples(), out[0].samples() + 16);
            right.insert(right.end(), out[1].samples(), out[1].samples() + 16);
        }
        for (size_t n = 0; n < left.size(); ++n) {
            EXPECT_NEAR(left[n], n == size_t(expected) ? 0.25f : 0.0f, 1e-6f) << rate << " " << n;
            EXPECT_NEAR(right[n], n == size_t(expected) ? -0.125f : 0.0f, 1e-6f) << rate << " " << n;
        }
    }
}

// A spike in a quiet tone: the gain starts to fall only when the spike is an
// attack's length from leaving, meets it exactly at the knee's limit when it
// leaves, holds for the look-ahead and then releases.
TEST(MasterLimiterTest, ASpikeIsMetByTheGainJustInTimeAndHeld)
{
    MasterLimiterEngine engine;
    prepare(engine, 44100.0f, 1);
    engine.setParameter(kRelease, 0.1f, 0);
    const int32_t w = engine.attackSamples();   // the default 0.2 ms: 9 samples
    const int32_t l = engine.lookAhead();
    ASSERT_EQ(w, 9);
    constexpr int kSpike = 400;
    std::vector<float> y;
    for (int b = 0; b < 80; ++b) {
        SignalBuffer in, out;
        for (int n = 0; n < 16; ++n)
            in[n] = b * 16 + n == kSpike ? 10.0f : 0.1f;
        engine.process(&out, &in, 0);
        y.insert(y.end(), out.samples(), out.samples() + 16);
    }
    // The points between the samples next to the spike are loud too (the
    // interpolation reaches kDelay samples): the gain starts to fall an
    // attack before the first of them leaves, and no sooner.
    const int32_t first = kSpike + l - w - dsp::TruePeakDetector::kDelay;
    for (int n = 100; n <= first; ++n)
        ASSERT_NEAR(y[size_t(n)], 0.1f, 1e-6f) << n;
    EXPECT_LT(y[size_t(kSpike + l - w)], 0.09f);
    for (int n = first + 1; n < kSpike + l; ++n)
        EXPECT_LE(y[size_t(n)], y[size_t(n - 1)]) << n;  // falling towards the spike
    EXPECT_NEAR(y[size_t(kSpike + l)], 1.0f, 1e-5f);     // which leaves at the knee's limit
    for (int n = kSpike + l + 1; n <= kSpike + 2 * l + 1 - w; ++n)
        EXPECT_NEAR(y[size_t(n)], 0.01f, 1e-6f) << n;    // held: 0.1 at the spike's gain
    for (int n = kSpike + 2 * l + 2 - w; n < int(y.size()); ++n)
        EXPECT_GE(y[size_t(n)], y[size_t(n - 1)]) << n;  // released
    EXPECT_GT(y.back(), 0.02f);
    EXPECT_EQ(engine.clippedSamples(), 0);
}

// Noise with spikes up to +24 dB over full scale at every setting of the
// output level: the output stays within ±1 × the output level.
TEST(MasterLimiterTest, RandomInputWithSpikesNeverExceedsTheOutputLevel)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.7f, 0.7f);
    std::uniform_int_distribution<int> spikeAt(0, 200);
    for (int variant = 0; variant < 2; ++variant) {
        for (float level : {-15.0f, -3.0f, 0.0f, 6.0f, 15.0f}) {
            MasterLimiterEngine engine;
            if (variant == 1)
                engine.switchToThresholdVariant();
            prepare(engine, 44100.0f, 2);
            engine.setParameter(kGain, variant == 1 ? -24.0f : 18.0f, 0);
            engine.setParameter(kAttack, 1.0f, 0);
            engine.setParameter(kRelease, 0.05f, 0);
            engine.setParameter(kEnhance, 8.0f, 0);
            engine.setParameter(kMasterLevel, variant == 1 ? level + 15.0f : level, 0);
            float worst = 0.0f;
            for (int b = 0; b < 3000; ++b) {
                SignalBuffer in[2], out[2];
                for (int c = 0; c < 2; ++c)
                    for (int n = 0; n < 16; ++n)
                        in[c][n] = spikeAt(random) == 0 ? 16.0f * noise(random) : noise(random);
                // The output level glides sample by sample: within a block it
                // lies between its values before and after.
                const float before = engine.outputGain().current;
                engine.process(out, in, 0);
                const float bound = std::max(before, engine.outputGain().current);
                for (int c = 0; c < 2; ++c)
                    for (int n = 0; n < 16; ++n)
                        worst = std::max(worst, std::fabs(out[c][n]) / bound);
            }
            EXPECT_LE(worst, 1.0f) << variant << " " << level;
            EXPECT_GT(worst, 0.5f) << variant << " " << level;  // the signal did get through
        }
    }
}

// One loud channel and one silent one: the loud channel is limited as it
// would be on its own, not passed to the hard clip.
TEST(MasterLimiterTest, TheChannelThatNeedsMostReductionSetsTheSharedGain)
{
    auto run = [](int32_t channels) {
        MasterLimiterEngine engine;
        prepare(engine, 44100.0f, channels);
        engine.setParameter(kEnhance, -8.0f, 0);
        engine.setParameter(kAttack, 0.05f, 0);
        float peak = 0.0f;
        for (int b = 0; b < 2000; ++b) {
            SignalBuffer in[2] = {enginetest::sineBlock(200.0f, 2.0f, 44100.0f, b), {}}, out[2];
            engine.process(out, in, 0);
            if (b > 1000)
                peak = std::max(peak, enginetest::peakOf(out, 1));
            if (channels == 2) {
                EXPECT_EQ(enginetest::peakOf(out + 1, 1), 0.0f);
            }
        }
        return peak;
    };
    const float mono = run(1);
    const float stereo = run(2);
    EXPECT_LT(mono, 0.5f);  // about the knee's limit, 10^(−8/20) ≈ 0.4
    EXPECT_FLOAT_EQ(stereo, mono);
}

// Attack, in milliseconds, is how many samples the gain takes to reach a
// peak's level: never more than the look-ahead leaves after the true-peak
// reading.
TEST(MasterLimiterTest, AttackIsTheTimeTheGainTakesWithinTheLookAhead)
{
    struct Case
    {
        float rate;
        float attackMs;
        int32_t samples;
    };
    for (const Case c : {Case{48000.0f, 0.05f, 2}, Case{48000.0f, 0.2f, 10}, Case{48000.0f, 1.0f, 33},
                         Case{44100.0f, 1.0f, 29}, Case{96000.0f, 0.5f, 48}}) {
        MasterLimiterEngine engine;
        prepare(engine, c.rate, 2);
        engine.setParameter(kAttack, c.attackMs, 0);
        EXPECT_EQ(engine.attackSamples(), c.samples) << c.rate << " " << c.attackMs;
        EXPECT_LE(engine.attackSamples(), engine.lookAhead() + 1 - dsp::TruePeakDetector::kDelay);
    }
}

TEST(MasterLimiterTest, ThresholdVariantMakesUpItsPreGain)
{
    std::unique_ptr<EffectEngine> engine(createMasterLimiterThresholdEngine());
    auto& limiter = static_cast<MasterLimiterEngine&>(*engine);
    ASSERT_TRUE(limiter.thresholdVariant());
    prepare(limiter, 44100.0f, 2);
    limiter.setParameter(kGain, -24.0f, 0);
    limiter.setParameter(kMasterLevel, 24.0f, 0);
    EXPECT_NEAR(limiter.preGain().target, std::pow(10.0f, 24.0f / 20.0f), 1e-4f);
    EXPECT_FLOAT_EQ(limiter.outputGain().target, 1.0f);
    limiter.setParameter(kMasterLevel, 6.0f, 0);
    EXPECT_NEAR(limiter.outputGain().target, std::pow(10.0f, -18.0f / 20.0f), 1e-6f);

    // The rows: a threshold and a 0..24 dB master level; the rest as 287.
    EngineInfo info;
    const EngineParamSpec* rows = limiter.getParamInfo(info);
    ASSERT_EQ(info.paramCount, 6);
    EXPECT_STREQ(rows[0].name, "Threshold");
    EXPECT_EQ(rows[0].minimum, -24.0f);
    EXPECT_EQ(rows[5].maximum, 24.0f);
    EXPECT_EQ(rows, findParamSpecs(314));
    float tooHigh = 30.0f;
    EXPECT_EQ(rows[5].normalize(tooHigh), 1.0f);
}

TEST(MasterLimiterTest, RowsOfTheGainVariant)
{
    MasterLimiterEngine engine;
    EngineInfo info;
    const EngineParamSpec* rows = engine.getParamInfo(info);
    ASSERT_EQ(info.paramCount, 6);
    EXPECT_EQ(info.group, 6);
    EXPECT_EQ(rows, findParamSpecs(287));
    const char* names[] = {"Gain", "Attack", "Release", "SoftKnee", "Enhance", "Master Level"};
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(rows[i].name, names[i]);
    // Attack is in milliseconds, and says so.
    EXPECT_STREQ(rows[1].unit, "mSec");
    EXPECT_EQ(rows[1].curve, uint32_t(dsp::kCurveExponential));
    EXPECT_EQ(engine.setParameter(6, 1.0f, 0), -1.0f);
    EXPECT_EQ(engine.setParameter(-1, 1.0f, 0), -1.0f);
}

TEST(MasterLimiterTest, MeterShowsTheReductionAndTheCurveBendsAtTheKnee)
{
    MasterLimiterEngine engine;
    prepare(engine, 44100.0f, 2);
    EXPECT_EQ(engine.getMeterValue(0, nullptr, 0), 0.0f);
    for (int b = 0; b < 400; ++b) {
        SignalBuffer in[2] = {enginetest::constant(2.0f), enginetest::constant(2.0f)}, out[2];
        engine.process(out, in, 0);
    }
    const float reduction = engine.getMeterValue(0, nullptr, 0);
    EXPECT_LT(reduction, -5.0f);
    EXPECT_EQ(engine.getMeterValueAt(3, 0, 0), reduction);
    EXPECT_EQ(engine.getMeterValueAt(4, 0, 0), 0.0f);

    engine.setParameter(kMasterLevel, -6.0f, 0);
    const std::vector<float> curve = enginetest::displayCurve(engine);
    EXPECT_EQ(curve[0], -96.0f);
    EXPECT_EQ(curve[238], 23.0f);
    EXPECT_NEAR(curve[2 * 16 + 1], -80.0f - 6.0f, 1e-3f);   // unity below the knee
    EXPECT_NEAR(curve[239], -6.0f, 0.05f);                  // full scale at the top
    for (int j = 1; j < 120; ++j)
        EXPECT_GE(curve[2 * j + 1], curve[2 * j - 1] - 1e-4f) << j;
}

// A drum loop of real recordings (hydrogen-data's rock kit, read by sox)
// driven 12 dB into the limiter at its catalog settings: no sample above full
// scale, the true peak (scipy's 4x polyphase resampling, as ITU-R BS.1770
// reads it) within 0.1 dB of it, and the output clip, a safety net, touching
// next to nothing.
TEST(MasterLimiterTest, ADrumLoopDrivenTwelveDecibelsStaysAtTheCeiling)
{
    const std::string kit = "/usr/share/hydrogen/data/drumkits/GMRockKit/";
    if (!testsupport::haveProgram("sox") || !testsupport::havePythonModules("numpy scipy.signal")
        || testsupport::readBytes(kit + "Kick-Hardest.wav").empty())
        GTEST_SKIP() << "sox, scipy or hydrogen-data missing";
    testsupport::TempDir dir;
    auto load = [&](const std::string& name) {
        const std::string raw = dir.file(name + ".raw");
        const auto result = testsupport::runCommand("sox " + testsupport::shellQuote(kit + name + ".wav") +
                                                    " -t f32 -c 1 -r 44100 " + testsupport::shellQuote(raw));
        EXPECT_EQ(result.exitCode, 0) << name;
        const std::vector<uint8_t> bytes = testsupport::readBytes(raw);
        std::vector<float> samples(bytes.size() / 4);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
        return samples;
    };
    const std::vector<float> kick = load("Kick-Hardest");
    const std::vector<float> snare = load("Snare-Hardest");
    const std::vector<float> hat = load("HatClosed-Hard");
    const std::vector<float> crash = load("Crash-Hard");

    // Four seconds at 120 beats per minute: kick on 1 and 3, snare on 2 and
    // 4, hats on the eighths, a crash on each bar; the hats lean right.
    constexpr int kRate = 44100;
    constexpr int kEighth = kRate / 4;
    std::vector<float> left(size_t(4 * kRate + kRate / 2), 0.0f), right = left;
    auto place = [&](const std::vector<float>& hit, int at, float gainLeft, float gainRight) {
        for (size_t i = 0; i < hit.size() && size_t(at) + i < left.size(); ++i) {
            left[size_t(at) + i] += gainLeft * hit[i];
            right[size_t(at) + i] += gainRight * hit[i];
        }
    };
    for (int e = 0; e < 16; ++e) {
        const int at = e * kEighth;
        place(hat, at, 0.4f, 0.7f);
        if (e % 4 == 0)
            place(kick, at, 1.0f, 1.0f);
        if (e % 4 == 2)
            place(snare, at, 0.9f, 0.8f);
        if (e % 8 == 0)
            place(crash, at, 0.5f, 0.6f);
    }

    MasterLimiterEngine engine;
    prepare(engine, float(kRate), 2);
    engine.setParameter(kGain, 12.0f, 0);
    std::vector<float> out;   // interleaved, without the look-ahead
    const int32_t latency = engine.lookAhead();
    for (size_t at = 0; at + 16 <= left.size(); at += 16) {
        SignalBuffer in[2], y[2];
        in[0].setFromBlock(left.data() + at);
        in[1].setFromBlock(right.data() + at);
        engine.process(y, in, 0);
        for (int n = 0; n < 16; ++n) {
            if (int(at) + n < latency + kRate / 4)   // the pre-gain's glide from 0 dB settles first
                continue;
            out.push_back(y[0][n]);
            out.push_back(y[1][n]);
        }
    }
    float samplePeak = 0.0f;
    for (float v : out)
        samplePeak = std::max(samplePeak, std::fabs(v));
    EXPECT_LE(samplePeak, 1.0f);

    const std::string file = dir.file("limited.raw");
    std::vector<uint8_t> bytes(out.size() * 4);
    std::memcpy(bytes.data(), out.data(), bytes.size());
    testsupport::writeBytes(file, bytes);
    const auto answers = testsupport::runPythonReference(
        testsupport::sourceDir() + "/tests/effects/engines/data/signal_reference.py",
        "true_peak loop " + file + " 2\n");
    ASSERT_TRUE(answers.ok()) << answers.error;
    const double truePeakDb = answers.at("loop")[1];
    EXPECT_LE(truePeakDb, 0.1);
    EXPECT_GT(truePeakDb, -1.0);   // it does limit, not merely turn down
    EXPECT_LE(engine.clippedSamples(), 3);
    std::printf("drum loop at +12 dB: sample peak %.3f dBFS, true peak %.3f dBTP, %lld samples clipped\n",
                20.0 * std::log10(samplePeak), truePeakDb, static_cast<long long>(engine.clippedSamples()));
}

}  // namespace

}  // namespace master_limiter_test
