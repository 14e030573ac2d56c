// The parameter glide, the wah control and filter, and the knee curve.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/dsp/ParameterGlide.h"
#include "effects/dsp/SharedRandom.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/WahControl.h"

namespace {

using namespace dsp;

TEST(ParameterGlideTest, MultiplicativeGlideArrivesAfterADecadeOfSteps)
{
    ParameterGlide glide;
    glide.multiplicative = 1;
    glide.current = 100.0f;
    glide.setTarget(1000.0f);
    int steps = 0;
    while (glide.step() != 0)
        ++steps;
    EXPECT_EQ(steps, 462);
    EXPECT_EQ(glide.current, 1000.0f);
    EXPECT_EQ(glide.active, 0);
    EXPECT_EQ(glide.step(), 0);
}

TEST(ParameterGlideTest, AdditiveGlidesStepByTheirSizeAndLandOnTheTarget)
{
    struct Case
    {
        uint8_t fine;
        float from, to;
        int steps;
    };
    const Case cases[] = {
        {0, 0.5f, 0.6f, 100}, {1, 0.5f, 0.6f, 10}, {0, 0.6f, 0.5f, 100}, {1, 1.0f, 0.0f, 100},
        {0, 0.25f, 0.25f, 1},  // already there: stops at the first step
    };
    for (const Case& c : cases) {
        ParameterGlide glide;
        glide.fineStep = c.fine;
        glide.current = c.from;
        glide.setTarget(c.to);
        int steps = 0;
        while (glide.step() != 0)
            ++steps;
        EXPECT_NEAR(steps, c.steps, 1) << c.from << " -> " << c.to;
        EXPECT_EQ(glide.current, c.to);
    }
}

TEST(WahControlTest, PositionFallsToZeroWithoutDepthOrOscillator)
{
    WahControl wah;
    wah.setSampleRate(48000.0f);
    wah.depthTarget = 1.0f;
    SignalBuffer loud;
    for (int i = 0; i < kBlockSize; ++i)
        loud[i] = (i % 2 == 0) ? 0.5f : -0.5f;
    float position = 0.0f;
    for (int b = 0; b < 200; ++b)
        position = wah.processBlock(loud);
    EXPECT_GT(position, 1.0f);  // the envelope drives the pedal
    wah.depthTarget = 0.0f;
    wah.lfoDepth = 0.0f;
    for (int b = 0; b < 600; ++b)
        position = wah.processBlock(loud);
    EXPECT_EQ(wah.smoothedDepth, 0.0f);
    EXPECT_EQ(position, 0.0f);
}

TEST(WahControlTest, OscillatorSwingsBetweenZeroAndTheLfoDepth)
{
    WahControl wah;
    wah.setSampleRate(44100.0f);
    wah.lfoDepth = 0.8f;
    // 1 Hz at 44.1 kHz: 2^36/44100 per block.
    EXPECT_EQ(wah.oscillator().increment, int32_t(68719476736.0f / 44100.0f));
    float low = 10.0f, high = -10.0f;
    const SignalBuffer silence;
    for (int b = 0; b < 2757; ++b) {
        const float p = wah.processBlock(silence);
        low = std::min(low, p);
        high = std::max(high, p);
    }
    EXPECT_NEAR(low, 0.0f, 2e-3f);
    EXPECT_NEAR(high, 0.8f, 2e-3f);

    wah.oscillator().tempoSync = 1;
    wah.oscillator().tempo = 120.0f;
    wah.setSyncDivision(8);  // a quarter note: 2 Hz at 120 BPM
    EXPECT_EQ(wah.oscillator().noteLength, 0.25f);
    EXPECT_NEAR(double(wah.oscillator().increment), 2.0 * 4294901760.0 * 16.0 / 44100.0, 2.0);
}

// The random-step oscillator after a reset draws the noise sequence from its
// seed (state 1): its steps are the sequence's first numbers, about −0.94452
// and −0.29703, whatever other users drew from the shared state before.
TEST(WahControlTest, ResetStartsTheRandomStepsFromTheSeed)
{
    WahControl wah;
    wah.setSampleRate(44100.0f);
    wah.lfoDepth = 1.0f;
    wah.oscillator().configure(Lfo::kRandomSteps, 20.0f, 0.5f);
    wah.oscillator().increment = wah.oscillator().computeIncrement();
    const SignalBuffer silence;
    std::vector<float> steps[2];
    for (std::vector<float>& seen : steps) {
        fillSharedNoise(std::vector<float>(37).data(), 37);  // another user of the sequence
        wah.reset();
        float last = -10.0f;
        for (int b = 0; b < 2000 && seen.size() < 2; ++b) {
            // position = (o + 1) · depth · 0.5 with no envelope.
            const float o = 2.0f * wah.processBlock(silence) - 1.0f;
            if (o != last && b > 0)
                seen.push_back(o);
            last = o;
        }
        ASSERT_EQ(seen.size(), 2u);
    }
    EXPECT_NEAR(steps[0][0], -0.94452f, 1e-4f);
    EXPECT_NEAR(steps[0][1], -0.29703f, 1e-4f);
    EXPECT_EQ(steps[0], steps[1]);
}

TEST(WahFilterTest, BandPassAtRestCentresOnThreeHundredHertz)
{
    WahFilter filter;
    filter.setSampleRate(48000.0f);
    filter.setPosition(0.0f);
    // The peak of the magnitude response, searched in 1 Hz steps.
    float bestHz = 0.0f, best = 0.0f;
    for (float hz = 100.0f; hz < 1000.0f; hz += 1.0f) {
        const float m = filter.sections[0].magnitudeAt(hz);
        if (m > best) {
            best = m;
            bestHz = hz;
        }
    }
    EXPECT_NEAR(bestHz, 300.0f, 2.0f);
    // Damping 0.35: the −3 dB points lie 0.35·300 Hz apart.
    float lower = bestHz, upper = bestHz;
    while (filter.sections[0].magnitudeAt(lower) > best / std::sqrt(2.0f))
        lower -= 0.25f;
    while (filter.sections[0].magnitudeAt(upper) > best / std::sqrt(2.0f))
        upper += 0.25f;
    EXPECT_NEAR(upper - lower, 0.35f * 300.0f, 2.0f);
    EXPECT_EQ(filter.sections[1].b0, filter.sections[0].b0);
    EXPECT_EQ(filter.sections[1].a2, filter.sections[0].a2);

    filter.mode = WahFilter::kLowPass;
    filter.setPosition(1.0f);
    EXPECT_NEAR(filter.sections[0].magnitudeAt(1.0f), 0.7f, 1e-3f);
    filter.mode = WahFilter::kHighPass;
    filter.setPosition(1.0f);
    EXPECT_NEAR(filter.sections[0].magnitudeAt(23000.0f), 1.25f, 0.02f);
}

TEST(KneeCurveTest, LevelsAboveTheThresholdAreReduced)
{
    KneeCurve limit{1, -10.0f, -3.0f, 1.0f};
    EXPECT_FLOAT_EQ(kneeCurve(limit, -20.0f), -20.0f);
    EXPECT_FLOAT_EQ(kneeCurve(limit, 0.0f), -10.0f + 0.9f);

    KneeCurve soft{0, -20.0f, -1.0f, 1.0f};
    // d = 1, e = 40 + 24 = 64 for t = −20: out = t + (x − t)·64/(x + 80).
    EXPECT_FLOAT_EQ(kneeCurve(soft, -10.0f), -20.0f + 10.0f * 64.0f / 70.0f);
    EXPECT_FLOAT_EQ(kneeCurve(soft, -30.0f), -30.0f);
    KneeCurve hot{0, 12.0f, -9.0f, 4.0f};  // character clamped to −5: d = 1/2.6
    const float e = std::pow(1.0f / 2.6f, 12.0f / 24.0f + 1.0f) * 40.0f / 2.0f;
    EXPECT_FLOAT_EQ(kneeCurve(hot, 20.0f), 12.0f + 8.0f * e / 100.0f);
}

}  // namespace
