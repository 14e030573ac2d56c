// The harmonic stage: drive glide to silence, mode 1 ignoring the
// polynomial, the shaping of modes 0 and 2, copied settings, level decay.
#include "effects/dsp/HarmonicStage.h"

#include <gtest/gtest.h>

#include <cmath>

#include "effects/dsp/SignalBuffer.h"

namespace {

using dsp::HarmonicStage;
using dsp::SignalBuffer;

SignalBuffer sineBlock(int block, float amplitude)
{
    SignalBuffer b;
    for (int k = 0; k < 16; ++k)
        b[k] = amplitude * std::sin(0.07f * float(16 * block + k));
    return b;
}

TEST(HarmonicStageTest, ZeroDriveFadesTheComponentToExactSilence)
{
    HarmonicStage stage;
    stage.setMode(0);
    stage.setBaseDrive(0.0f);
    float expected = 1.0f;
    int blocks = 0;
    while (stage.currentDrive != 0.0f && blocks < 1000) {
        SignalBuffer s = sineBlock(blocks, 0.5f), work;
        stage.processBlock(s.samples(), work.samples());
        expected -= expected * 0.04f;
        if (expected >= 1e-6f) {
            EXPECT_FLOAT_EQ(stage.currentDrive, expected) << blocks;
        }
        ++blocks;
    }
    EXPECT_EQ(blocks, 339);  // 0.96^n falls below 1e-6 at n = 339
    // Only the three (pass-through) first-order filters remain, and the
    // low-pass's fading memory.
    SignalBuffer s = sineBlock(7, 0.5f), work;
    const SignalBuffer in = s;
    stage.processBlock(s.samples(), work.samples());
    for (int k = 0; k < 16; ++k) {
        EXPECT_LT(std::fabs(work[k]), 1e-20f);
        EXPECT_NEAR(s[k], in[k], 1e-20f);
    }
}

TEST(HarmonicStageTest, ModeOneIgnoresThePolynomial)
{
    HarmonicStage a, b;
    b.setPolynomial(3.0f, -2.0f, 1.0f, 0.5f, 0.25f, 0.125f);
    for (int block = 0; block < 20; ++block) {
        SignalBuffer sa = sineBlock(block, 0.9f), sb = sa, wa, wb;
        a.processBlock(sa.samples(), wa.samples());
        b.processBlock(sb.samples(), wb.samples());
        for (int k = 0; k < 16; ++k)
            ASSERT_EQ(sa[k], sb[k]);
    }
    // What it adds is the knee's second-order term: −x²/64 above zero,
    // +x²/48 below, of the low-passed copy.
    EXPECT_GT(a.level, 0.0f);
}

// Modes 0 and 2: the generated component is the polynomial of the clipped,
// low-passed driven copy. A copy of the stage's low-pass, run alongside,
// stands in for the stage's own.
TEST(HarmonicStageTest, ModesZeroAndTwoShapeWithTheirPolynomials)
{
    for (int mode : {0, 2}) {
        HarmonicStage stage;
        stage.setMode(mode);
        stage.setPolynomial(0.2f, 0.1f, -0.05f, 0.02f, 0.01f, 0.005f);
        stage.outputScale = 2.0f;
        dsp::Biquad lowPass = stage.lowPass;
        dsp::SoftClipper clip = stage.clipper;
        for (int block = 0; block < 30; ++block) {
            SignalBuffer s = sineBlock(block, 0.8f), work;
            SignalBuffer copy = s;
            stage.processBlock(s.samples(), work.samples());
            for (int k = 0; k < 16; ++k)
                copy[k] *= 2.0f;  // drive 1 × output scale 2
            if (mode == 0) {
                clip.process(copy.samples(), 16);
                lowPass.processInPlace(copy.samples());
            } else {
                lowPass.processInPlace(copy.samples());
                clip.process(copy.samples(), 16);
            }
            for (int k = 0; k < 16; ++k) {
                const double x = copy[k];
                double y = 0.2 * x * x + 0.1 * x * x * x - 0.05 * x * x * x * x;
                if (mode == 2)
                    y += 0.02 * std::pow(x, 5) + 0.01 * std::pow(x, 6) + 0.005 * std::pow(x, 7);
                ASSERT_NEAR(work[k], y, 1e-5) << mode << " " << block << " " << k;
                const float input = 0.8f * std::sin(0.07f * float(16 * block + k));
                ASSERT_NEAR(s[k], input + work[k], 1e-6f);
            }
        }
    }
}

TEST(HarmonicStageTest, CopiedSettingsTakeTheOtherTargetAsBase)
{
    HarmonicStage a, b;
    a.setMode(2);
    a.setPolynomial(0.3f, 0, 0, 0, 0, 0.1f);
    a.setModifiers(2.0f, 0.5f);
    a.setBaseDrive(3.0f);  // target 3
    a.outputScale = 0.7f;
    a.postFilter1.setHighPass(35.0f);
    b.setModifiers(4.0f, 1.0f);
    b.copySettingsFrom(a);
    EXPECT_EQ(b.mode, 2);
    EXPECT_EQ(b.baseDrive, 3.0f);
    EXPECT_EQ(b.targetDrive, 3.0f);  // a's modifiers were copied too
    EXPECT_EQ(b.outputScale, 0.7f);
    EXPECT_EQ(b.polynomial[5], 0.1f);
    EXPECT_EQ(b.postFilter1.b0, a.postFilter1.b0);
    EXPECT_EQ(b.lowPass.b0, a.lowPass.b0);
}

TEST(HarmonicStageTest, LevelDecaysAndSnapsToZero)
{
    HarmonicStage stage;
    stage.level = 1e-7f;
    EXPECT_EQ(stage.decayLevel(), 0.0f);
    stage.level = 0.5f;
    EXPECT_FLOAT_EQ(stage.decayLevel(), 0.49f);
}

TEST(HarmonicStageTest, RateChangesRedesignTheLowPass)
{
    HarmonicStage stage;
    const float b0 = stage.lowPass.b0;
    stage.setSampleRate(96000.0f);
    EXPECT_EQ(stage.lowPass.sampleRate, 96000.0f);
    EXPECT_EQ(stage.preFilter.sampleRate, 96000.0f);
    EXPECT_LT(stage.lowPass.b0, b0);
    dsp::Biquad expected;
    expected.sampleRate = 96000.0f;
    expected.setLowPass(5500.0f, 1.42f);
    EXPECT_EQ(stage.lowPass.b0, expected.b0);
}

}  // namespace
