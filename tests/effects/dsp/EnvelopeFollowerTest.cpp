// The envelope follower: coefficients, attack 0, monotone approach, stereo
// mean, block-rate follower with its smoothing.
#include "tests/effects/dsp/DspTestSupport.h"
#include "effects/dsp/EnvelopeFollower.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using dsp::EnvelopeFollower;
using dsp::SignalBuffer;

using dsptest::constantBlock;

// The single-precision stand-in for e that meters use.
constexpr double kE = 2.7185;

// The times are set before the rate, so setSampleRate has to recompute the coefficients the
// setters derived from the earlier one.
TEST(EnvelopeFollowerTest, CoefficientsFollowTheTimesAndRates)
{
    struct Case
    {
        float rate;
        int32_t channels;
        float attack, release, hold;
    };
    for (const Case& c : {Case{44100.0f, 1, 0.001f, 0.1f, 0.0f}, Case{48000.0f, 2, 0.01f, 1.5f, 0.02f},
                          Case{96000.0f, 1, 0.0004f, 0.03f, 0.5f}}) {
        EnvelopeFollower f;
        f.setAttack(c.attack);
        f.setRelease(c.release);
        f.setHold(c.hold);
        f.setSampleRate(c.rate, c.channels);
        const double fs = c.rate;
        EXPECT_FLOAT_EQ(f.blockRate(), c.rate / 16.0f);
        EXPECT_EQ(f.channels(), c.channels);
        // The share of the remaining distance covered per sample. For 1 ms at 44.1 kHz the time is
        // 44.1 samples, giving about 0.0224; the per-block form below covers 16 samples at once
        // and gives about 0.304.
        EXPECT_FLOAT_EQ(f.attackCoefficient(), float(1.0 - std::pow(kE, -1.0 / (c.attack * fs))));
        EXPECT_FLOAT_EQ(f.attackCoefficientPerBlock(),
                        float(1.0 - std::pow(kE, -16.0 / (c.attack * fs))));
        EXPECT_FLOAT_EQ(f.releaseCoefficient(), float(1.0 - std::pow(kE, -1.0 / (c.release * fs))));
        EXPECT_FLOAT_EQ(f.releaseCoefficientPerBlock(),
                        float(1.0 - std::pow(kE, -16.0 / (c.release * fs))));
        // The product is formed in float and then truncated, as 96000 · 0.5 = 48000 samples. The
        // same order matters here, since a double product could truncate to a neighbouring count.
        EXPECT_EQ(f.holdSamples(), int32_t(float(fs) * c.hold));
        // Smoothing: ω/(s + ω) by the bilinear transform, ω = 0.8π/attack.
        const double w = 2.5132742 / c.attack;
        // b0 + b1 equals 1 − a1, both 2ω/(ω + 2·fs), so a constant passes with gain 1.
        EXPECT_FLOAT_EQ(f.smoothingB0(), float(w / (w + 2 * fs)));
        EXPECT_FLOAT_EQ(f.smoothingB1(), float(w / (w + 2 * fs)));
        EXPECT_FLOAT_EQ(f.smoothingA1(), float((2 * fs - w) / (w + 2 * fs)));
    }
}

// A coefficient of 1 covers the whole distance in one step, and b0 = 1 with b1 = a1 = 0 returns
// the input unchanged.
TEST(EnvelopeFollowerTest, AttackZeroJumpsToLargerInputsAndSmoothingIsAWire)
{
    EnvelopeFollower f;
    f.setAttack(0.0f);
    f.setRelease(0.5f);
    EXPECT_EQ(f.attackCoefficient(), 1.0f);
    EXPECT_EQ(f.attackCoefficientPerBlock(), 1.0f);
    EXPECT_EQ(f.smoothingB0(), 1.0f);
    EXPECT_EQ(f.smoothingB1(), 0.0f);
    EXPECT_EQ(f.smoothingA1(), 0.0f);
    SignalBuffer in;
    in[3] = 0.7f;
    in[9] = -0.9f;
    float out[dsp::kBlockSize];
    f.process(out, &in);
    EXPECT_EQ(out[3], 0.7f);
    EXPECT_EQ(out[9], 0.9f);
    // Between the two peaks the input is silent, so by sample 8 the release must have lowered the
    // envelope from 0.7.
    EXPECT_LT(out[8], 0.7f);
}

TEST(EnvelopeFollowerTest, ConstantInputIsApproachedWithoutOvershoot)
{
    // From 0 the target 0.4 is approached by the attack, from 1 by the release.
    for (float start : {0.0f, 1.0f}) {
        EnvelopeFollower f;
        f.setAttack(0.003f);
        f.setRelease(0.05f);
        const SignalBuffer startBlock = constantBlock(start), target = constantBlock(0.4f);
        float out[dsp::kBlockSize];
        for (int b = 0; b < 400; ++b)
            f.process(out, &startBlock);
        // Carried over from block to block, so the monotone check also covers the joins between
        // blocks.
        float previous = f.envelope();
        for (int b = 0; b < 2000; ++b) {
            f.process(out, &target);
            for (float v : out) {
                if (start < 0.4f) {
                    ASSERT_LE(v, 0.4f);
                    ASSERT_GE(v, previous);
                } else {
                    ASSERT_GE(v, 0.4f);
                    ASSERT_LE(v, previous);
                }
                previous = v;
            }
        }
        // Within where the float step stalls (the step drops below rounding).
        EXPECT_NEAR(f.envelope(), 0.4f, 1e-4f);
    }
}

// Magnitudes are taken before the mean: (0.6 + 0.2) / 2 = 0.4, where a signed mean would give 0.2.
// With one channel the second buffer no longer counts and the result is 0.6.
TEST(EnvelopeFollowerTest, TwoChannelsFollowTheMeanMagnitude)
{
    EnvelopeFollower f;
    f.setAttack(0.0f);
    f.setSampleRate(48000.0f, 2);
    EXPECT_FLOAT_EQ(f.blockRate(), 3000.0f);
    SignalBuffer pair[2] = {constantBlock(0.6f), constantBlock(-0.2f)};
    float out[dsp::kBlockSize];
    f.process(out, pair);
    EXPECT_FLOAT_EQ(out[0], 0.4f);
    f.setChannels(1);
    f.reset();
    f.process(out, pair);
    EXPECT_FLOAT_EQ(out[0], 0.6f);
}

TEST(EnvelopeFollowerTest, BlockPeakFollowerAndItsSmoothing)
{
    EnvelopeFollower f;
    f.setAttack(0.01f);
    f.setRelease(0.2f);
    f.setSampleRate(44100.0f, 2);
    SignalBuffer pair[2] = {constantBlock(0.0f), constantBlock(0.0f)};
    // The channels peak at different samples. Each channel's peak is found first and then
    // averaged, (0.8 + 0.4) / 2 = 0.6; the largest per-sample mean would be just 0.4.
    pair[0][5] = -0.8f;
    pair[1][7] = 0.4f;
    // Mirror of the block-rate recursion.
    double env = 0.0, in1 = 0.0, out1 = 0.0;
    // Block rate here, 44100 / 16, where the per-sample smoothing coefficients in the first test
    // use the full rate. With ω ≈ 251.3 and k = 5512.5, b is about 0.0436 and a about 0.9128.
    const double w = 2.5132742 / 0.01, k = 2.0 * 44100.0 / 16.0;
    const double b = w / (w + k), a = (k - w) / (w + k);
    for (int block = 0; block < 20; ++block) {
        const bool loud = block < 10;
        const double p = loud ? 0.6 : 0.0;
        // Attack or release is chosen against the envelope before this block's update.
        const double c = p > env ? f.attackCoefficientPerBlock() : f.releaseCoefficientPerBlock();
        env += (p - env) * c;
        // Needs the new envelope together with the previous block's input and output, so in1 and
        // out1 are replaced only afterwards.
        const double y = b * env + b * in1 + a * out1;
        in1 = env;
        out1 = y;
        if (loud) {
            f.processBlockPeak(pair);
        } else {
            const SignalBuffer silent[2];
            f.processBlockPeak(silent);
        }
        EXPECT_NEAR(f.blockEnvelope(), env, 1e-6) << block;
        EXPECT_NEAR(f.blockSmoothed(), out1, 1e-6) << block;
    }
    // reset() has to clear the block-rate states as well as the per-sample envelope.
    f.reset();
    EXPECT_EQ(f.blockEnvelope(), 0.0f);
    EXPECT_EQ(f.blockSmoothed(), 0.0f);
    EXPECT_EQ(f.envelope(), 0.0f);
}

}  // namespace
