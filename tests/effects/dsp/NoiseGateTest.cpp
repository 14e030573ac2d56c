#include "NoiseGate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using dsp::NoiseGate;

float blockAt(NoiseGate& gate, float level)
{
    float detector[16], gains[16];
    for (float& d : detector)
        d = level;
    gate.process(gains, detector);
    return gains[15];
}

TEST(NoiseGateTest, InitialCoefficientsFollowTheTimes)
{
    NoiseGate gate;
    EXPECT_NEAR(gate.attackCoefficient, 0.099158205f, 1e-7f);
    EXPECT_NEAR(gate.releaseCoefficient, 0.00017402756f, 1e-10f);
    EXPECT_EQ(gate.holdLength, 2205);
    gate.setSampleRate(48000.0f);
    EXPECT_EQ(gate.holdLength, 2400);
    gate.setHold(0.0f);
    EXPECT_EQ(gate.holdLength, 0);
    gate.setAttack(0.0f);
    EXPECT_EQ(gate.attackCoefficient, 1.0f);
}

TEST(NoiseGateTest, ThresholdMustBeExceeded)
{
    NoiseGate gate;
    gate.reset();
    // Equal: the gate stays on its slow closing path (towards (p/T)^e = 1
    // with the release step); just above, the attack opens it within a block.
    EXPECT_LT(blockAt(gate, gate.openThreshold), 0.01f);
    gate.reset();
    EXPECT_GT(blockAt(gate, gate.openThreshold * 1.01f), 0.8f);
}

TEST(NoiseGateTest, HoldsFor137QuietBlocksThenCloses)
{
    NoiseGate gate;
    gate.reset();
    for (int i = 0; i < 200; ++i)
        blockAt(gate, 0.5f);
    const float open = gate.gain;
    EXPECT_NEAR(open, 1.0f, 1e-4f);
    for (int block = 1; block <= 137; ++block) {
        blockAt(gate, 0.0f);
        EXPECT_GE(gate.gain, open) << "block " << block << " still holds";
    }
    blockAt(gate, 0.0f);  // the 138th: counter 2208 > 2205
    EXPECT_LT(gate.gain, open);
}

TEST(NoiseGateTest, BelowTheFloorItClosesToExactlyZero)
{
    NoiseGate gate;
    gate.reset();
    gate.setRelease(0.001f);
    blockAt(gate, 0.5f);
    int blocks = 0;
    while (gate.gain != 0.0f && blocks < 1000) {
        blockAt(gate, 0.0001f);
        ++blocks;
    }
    EXPECT_EQ(gate.gain, 0.0f);
    EXPECT_EQ(gate.gainDb(), -1000.0f);
}

TEST(NoiseGateTest, BetweenFloorAndThresholdItExpands)
{
    NoiseGate gate;
    gate.reset();
    gate.setRelease(0.0001f);  // settles within a block
    const float peak = 0.002f;  // above the floor, below the threshold
    for (int i = 0; i < 5; ++i)
        blockAt(gate, peak);
    EXPECT_NEAR(gate.gain, std::pow(peak / gate.openThreshold, gate.exponent), 1e-4f);
    EXPECT_NEAR(gate.gainDb(), 20.0f * std::log10(gate.gain), 1e-5f);
}

TEST(NoiseGateTest, CurveFollowsTheStaticLaw)
{
    NoiseGate gate;
    float curve[240];
    curve[0] = 123.0f;
    gate.drawCurve(1, curve);
    EXPECT_EQ(curve[0], 123.0f);  // skipped
    gate.drawCurve(0, curve);
    EXPECT_EQ(curve[0], -96.0f);
    EXPECT_EQ(curve[238], 23.0f);
    EXPECT_NEAR(curve[239], 23.0f, 1e-4f);  // far above the threshold: unchanged
    EXPECT_NEAR(curve[2 * 16 + 1], -120.0f, 1e-4f);  // −80 dB: under the floor
    // −54 dB lies between floor (−60) and threshold (−48): expanded.
    const float open = 20.0f * std::log10(gate.openThreshold);
    EXPECT_NEAR(curve[2 * 42 + 1], open + (-54.0f - open) / gate.exponent, 1e-3f);
}

TEST(NoiseGateTest, HoursOfSilenceDoNotOverflowTheCounter)
{
    NoiseGate gate;
    gate.reset();
    gate.holdCounter = INT32_MAX - 8;
    blockAt(gate, 0.0f);
    EXPECT_GT(gate.holdCounter, gate.holdLength);
}

}  // namespace
