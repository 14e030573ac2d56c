// Envelope segments, stage changes and the 16-sample gain ramp.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/dsp/EnvelopeSegment.h"
#include "effects/dsp/OnePoleSmoother.h"
#include "effects/dsp/StageEnvelope.h"

namespace {

using dsp::EnvelopeSegment;
using dsp::OnePoleSmoother;
using dsp::StageEnvelope;

// The first call returns the start level itself, so a segment of 4 steps reaches its end on the
// fifth call. After that the position stays at 4 and the end level repeats.
TEST(EnvelopeSegmentTest, LinearSegmentReachesItsEndAndHoldsIt)
{
    EnvelopeSegment s;
    s.start(-1.0f, 0.0f, 4, EnvelopeSegment::kLinear, 0.0f);
    const float expected[] = {-1.0f, -0.75f, -0.5f, -0.25f, 0.0f, 0.0f, 0.0f};
    for (float e : expected)
        EXPECT_FLOAT_EQ(s.next(), e);
    EXPECT_EQ(s.position, 4);
}

TEST(EnvelopeSegmentTest, CurvedSegmentsStartAndEndExactly)
{
    struct Case
    {
        int32_t type;
        float shape;
        float atHalf;  // level at p = 0.5 for a segment from −1 to 0
    };
    // The power curve rises by p^shape: −1 + 0.5² = −0.75. The S-curve is symmetric about its
    // middle, so the shape does not move its half-way level.
    const Case cases[] = {
        {EnvelopeSegment::kSCurve, 0.0f, -0.5f},
        {EnvelopeSegment::kSCurve, 1.0f, -0.5f},
        {EnvelopeSegment::kPower, 2.0f, -0.75f},
        {EnvelopeSegment::kPower, 0.5f, -1.0f + std::sqrt(0.5f)},
        {7, 3.0f, -0.5f},  // unknown types are linear
    };
    for (const Case& c : cases) {
        EnvelopeSegment s;
        s.start(-1.0f, 0.0f, 100, c.type, c.shape);
        EXPECT_NEAR(s.next(), -1.0f, 1e-6f) << c.type << " " << c.shape;
        // The call above returned position 0 and these 49 return 1 to 49, so the next check sees
        // position 50 of 100, p = 0.5. The second loop leads up to position 100 in the same way.
        for (int i = 1; i < 50; ++i)
            s.next();
        EXPECT_NEAR(s.next(), c.atHalf, 1e-5f) << c.type << " " << c.shape;
        for (int i = 51; i < 100; ++i)
            s.next();
        EXPECT_NEAR(s.next(), 0.0f, 1e-6f) << c.type << " " << c.shape;
        EXPECT_NEAR(s.next(), 0.0f, 1e-6f);
    }
    // The steepness: 4 for shape 0, 24 for shape 1.
    EnvelopeSegment s;
    s.start(0.0f, 1.0f, 10, EnvelopeSegment::kSCurve, 1.0f);
    EXPECT_EQ(s.curve, 24.0f);
}

// One envelope passes through all the steps, so each block starts from the value and stage the
// previous one left. Levels run from −1 (off) to 0 (full).
TEST(StageEnvelopeTest, StagesSkipWhatIsEmpty)
{
    StageEnvelope e;
    e.attackLength = 100;
    e.holdLength = 0;
    e.decayLength = 0;
    e.sustainLevel = -0.3f;
    EXPECT_FLOAT_EQ(e.enterAttack(), -0.666f);
    EXPECT_EQ(e.stage, StageEnvelope::kAttack);
    // The factor brings −0.666 to −0.000666 over the attack.
    EXPECT_NEAR(-0.666 * std::pow(double(e.increment), 100.0), -0.000666, 1e-7);

    e.enterHold();  // no hold, no decay: straight to the sustain level
    EXPECT_EQ(e.stage, StageEnvelope::kSustain);
    EXPECT_FLOAT_EQ(e.value, -0.3f);
    EXPECT_EQ(e.samplesLeft, StageEnvelope::kEndless);

    e.decayLength = 50;
    e.enterDecay();
    EXPECT_EQ(e.stage, StageEnvelope::kDecay);
    // Decay adds its increment, −0.006 per sample from 0 down to −0.3, while the attack's
    // increment above is a factor.
    EXPECT_FLOAT_EQ(e.increment, -0.3f / 50.0f);

    e.value = -0.5f;
    e.releaseLength = 10;
    e.enterRelease();
    EXPECT_EQ(e.stage, StageEnvelope::kRelease);
    // The release starts from the present value: (−1 − (−0.5)) / 10 = −0.05 per sample.
    EXPECT_FLOAT_EQ(e.increment, -0.05f);

    e.releaseLength = 0;
    // The stage still is kRelease from the step before. Setting it back shows that a release of
    // length 0 drops the value to −1 without changing the stage.
    e.stage = StageEnvelope::kSustain;
    e.enterRelease();
    EXPECT_EQ(e.stage, StageEnvelope::kSustain);
    EXPECT_EQ(e.value, -1.0f);

    e.attackLength = 0;
    e.holdLength = 20;
    // Without an attack the level jumps to full and the hold begins at once.
    EXPECT_EQ(e.enterAttack(), 0.0f);
    EXPECT_EQ(e.stage, StageEnvelope::kHold);
    e.enterOff();
    EXPECT_EQ(e.value, -1.0f);
    // enterOff() sets the value but leaves the stage as it was.
    EXPECT_EQ(e.stage, StageEnvelope::kHold);
}

TEST(OnePoleSmootherTest, RampsLinearlyToTheTarget)
{
    OnePoleSmoother s;
    s.current = 0.5f;
    // rampTo returns a reference, so this block is checked before the next call.
    const dsp::SignalBuffer& flat = s.rampTo(0.5f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(flat[i], 0.5f);

    // The ramp starts at the old value and stops one step short of the target: its last sample is
    // 0.5 + 15/16 = 1.4375. The target itself is held in current, where the next block starts.
    const dsp::SignalBuffer& ramp = s.rampTo(1.5f);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(ramp[i], 0.5f + 0.0625f * float(i));
    EXPECT_FLOAT_EQ(s.current, 1.5f);
}

TEST(OnePoleSmootherTest, TimeConstantGivesAUnityGainLowPass)
{
    OnePoleSmoother s;
    s.setTimeConstant(88200.0f, 0.002f);
    EXPECT_EQ(s.sampleRate, 88200.0f);
    EXPECT_EQ(s.b0, s.b1);
    // The filter's gain for a constant input; it must be 1 for the smoothed value to arrive at its
    // target.
    EXPECT_NEAR((s.b0 + s.b1) / (1.0f - s.a1), 1.0f, 1e-5f);
    // ωc/(ωc + 2·fs) with ωc = 500.0148 rad/s.
    EXPECT_NEAR(s.b0, 500.0148 / (500.0148 + 176400.0), 1e-8);
}

}  // namespace
