// The master limiter (287) and its threshold variant (314): look-ahead delay
// and its report, hold and release, the output bound on random input with
// spikes, the shared stereo gain, rows and readings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "EngineParamTables.h"
#include "EngineTestSupport.h"
#include "master/MasterLimiterEngine.h"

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

TEST(MasterLimiterTest, ASpikeSetsTheGainAtOnceAndHoldsItForTheLookAhead)
{
    MasterLimiterEngine engine;
    prepare(engine, 44100.0f, 1);
    engine.setParameter(kRelease, 0.1f, 0);
    SignalBuffer in, out;
    in[0] = 10.0f;
    engine.process(&out, &in, 0);
    const float held = engine.gain();
    EXPECT_LT(held, 0.2f);
    in[0] = 0.0f;
    engine.process(&out, &in, 0);
    EXPECT_EQ(engine.gain(), held);  // 32 samples in: still holding
    engine.process(&out, &in, 0);
    // The hold ran out after 44 samples; samples 45, 46 and 47 released.
    const float step = 1.0f - std::pow(10.0f, -2.0f / (0.1f * 44100.0f));
    float expected = held;
    for (int k = 0; k < 3; ++k)
        expected += step * (1.0f - expected);
    EXPECT_FLOAT_EQ(engine.gain(), expected);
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
                engine.process(out, in, 0);
                const float bound = engine.outputGain().current;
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

TEST(MasterLimiterTest, AttackSetsTheSmootherCorner)
{
    struct Case
    {
        float attack;
        float cornerHz;
    };
    for (const Case c : {Case{0.05f, 62.8f}, Case{1.0f, 3.14f}, Case{0.2f, 15.7f}}) {
        MasterLimiterEngine engine;
        prepare(engine, 48000.0f, 2);
        engine.setParameter(kAttack, c.attack, 0);
        dsp::OnePoleFilter expected;
        expected.sampleRate = 48000.0f;
        expected.setLowPass(c.cornerHz);
        EXPECT_NEAR(engine.gainSmoother().b0, expected.b0, 1e-7f) << c.attack;
        EXPECT_NEAR(engine.gainSmoother().a1, expected.a1, 1e-6f) << c.attack;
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
    // Attack is a time constant in seconds, and says so.
    EXPECT_STREQ(rows[1].unit, "Sec");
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

}  // namespace
