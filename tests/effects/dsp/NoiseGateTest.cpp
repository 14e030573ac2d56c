// The gate cores: hold counting, the open threshold, the floor, the closed
// reading, the counter that never wraps, and the plain gate's differences.
#include "tests/effects/dsp/DspTestSupport.h"
#include "effects/dsp/NoiseGate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using dsp::NoiseGate;
using dsp::PlainNoiseGate;
using dsp::SignalBuffer;

using dsptest::constantBlock;

TEST(NoiseGateTest, InitialTimesGiveTheirCoefficients)
{
    NoiseGate gate;
    gate.setSampleRate(44100.0f);
    EXPECT_FLOAT_EQ(gate.attackCoefficient(), 0.099158205f);
    EXPECT_FLOAT_EQ(gate.releaseCoefficient(), 0.00017402756f);
    EXPECT_EQ(gate.holdLength(), 2205);
    gate.setHold(0.002f);
    EXPECT_EQ(gate.holdLength(), 88);
}

TEST(NoiseGateTest, TheHundredAndThirtyEighthQuietBlockIsTheFirstToClose)
{
    NoiseGate gate;
    gate.setSampleRate(44100.0f);
    gate.reset();
    const SignalBuffer loud = constantBlock(0.5f), quiet = constantBlock(0.0f);
    SignalBuffer gains;
    for (int b = 0; b < 50; ++b)
        gate.process(gains.samples(), loud.samples());
    const float open = gate.gain();
    EXPECT_GT(open, 0.999f);
    for (int quietBlock = 1; quietBlock <= 140; ++quietBlock) {
        gate.process(gains.samples(), quiet.samples());
        if (quietBlock < 138) {
            ASSERT_GE(gate.gain(), open) << quietBlock;  // holding: still opening
        } else if (quietBlock == 138) {
            EXPECT_EQ(gate.holdCounter(), 2208);
            EXPECT_LT(gate.gain(), open);
        }
    }
}

TEST(NoiseGateTest, APeakEqualToTheOpenThresholdDoesNotOpen)
{
    NoiseGate gate;
    gate.setSampleRate(44100.0f);
    gate.reset();
    const SignalBuffer atThreshold = constantBlock(gate.openThreshold);
    SignalBuffer gains;
    gate.process(gains.samples(), atThreshold.samples());
    EXPECT_EQ(gate.holdCounter(), 2205 + 16);
    // Closing towards (p/open)^0.6 = 1 from 0: the release coefficient, not
    // the attack one, moves the gain.
    EXPECT_NEAR(gains[0], gate.releaseCoefficient(), 1e-9f);
}

TEST(NoiseGateTest, UnderTheFloorTheGateClosesToExactlyZero)
{
    NoiseGate gate;
    gate.setSampleRate(44100.0f);
    gate.setRelease(0.05f);
    gate.setHold(0.0f);
    gate.reset();
    SignalBuffer gains;
    const SignalBuffer loud = constantBlock(0.5f), underFloor = constantBlock(0.0005f);
    for (int b = 0; b < 50; ++b)
        gate.process(gains.samples(), loud.samples());
    EXPECT_GT(gate.gainDb(), -0.01f);
    int blocks = 0;
    while (gate.gain() != 0.0f && blocks < 100000) {
        gate.process(gains.samples(), underFloor.samples());
        ++blocks;
    }
    EXPECT_EQ(gate.gain(), 0.0f);
    EXPECT_EQ(gate.gainDb(), -1000.0f);
    // The last moving block ended just under 1e-5.
    EXPECT_LT(gains[15], 1e-5f);
    EXPECT_GT(gains[15], 0.0f);
}

TEST(NoiseGateTest, TheHoldCounterStopsInsteadOfWrapping)
{
    // 2^31 samples is 13.5 hours at 44100 Hz: a gate closed that long must
    // stay closed, not wrap into "just went quiet" and hold open again.
    int32_t counter = 2208;
    dsp::countQuietBlock(counter);
    EXPECT_EQ(counter, 2224);
    counter = std::numeric_limits<int32_t>::max() - 20;
    for (int b = 0; b < 10; ++b) {
        dsp::countQuietBlock(counter);
        ASSERT_GT(counter, 0);
    }
    EXPECT_GE(counter, std::numeric_limits<int32_t>::max() - 20);
}

TEST(PlainNoiseGateTest, AResetGateOpensForTheHoldLengthThenClosesToTheExpansionGain)
{
    PlainNoiseGate gate;
    gate.setSampleRate(44100.0f);
    gate.setHold(0.0029f);  // 127 samples: 7 blocks of counting, then ≥ the length
    gate.reset();
    EXPECT_EQ(gate.holdCounter(), 0);
    const float p = gate.openThreshold * 0.5f;
    const SignalBuffer quiet = constantBlock(p);
    SignalBuffer gains;
    for (int b = 1; b <= 8; ++b) {
        const float before = gate.gain();
        gate.process(gains.samples(), quiet.samples());
        if (b < 8)
            EXPECT_GT(gate.gain(), before) << b;  // opening
        else
            EXPECT_EQ(gate.holdCounter(), 128);
    }
    // The target is always the expansion gain, never 0.
    for (int b = 0; b < 20000; ++b)
        gate.process(gains.samples(), quiet.samples());
    EXPECT_NEAR(gate.gain(), std::pow(0.5f, gate.exponent), 1e-3f);
}

}  // namespace
