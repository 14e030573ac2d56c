// The control-voltage limiter (320).
#include <gtest/gtest.h>

#include <cmath>

#include "tests/effects/engines/EngineTestSupport.h"
#include "effects/engines/dynamics/Limiter143Engine.h"

namespace limiter143_test {

namespace {

using enginetest::constant;
using enginetest::prepare;

// The values are the row numbers passed to setParameter, so their order must match the engine's
// rows.
enum Row { kSensitivity, kAttack, kRelease, kLevel, kStereoLink };

// Checks a fresh cell first, then both ends of each control. Coefficients fall as the position
// rises, so a higher position means a slower cell: attack spans a factor of about 67, release
// about 34.
TEST(Limiter143Test, ControlEndsGiveTheirConductances)
{
    Limiter143Cell cell;
    EXPECT_FLOAT_EQ(cell.attackCoefficient(), 0.00013399306f);
    EXPECT_FLOAT_EQ(cell.releaseCoefficient(), 0.000011031479f);
    // The ends as rounded figures: within 0.1 %.
    auto near = [](float ours, float figure) { return std::fabs(ours / figure - 1.0f) < 1e-3f; };
    cell.setAttack(0.0f);
    EXPECT_PRED2(near, cell.attackCoefficient(), 0.00201f);
    cell.setAttack(1.0f);
    EXPECT_PRED2(near, cell.attackCoefficient(), 0.0000302f);
    cell.setRelease(0.0f);
    EXPECT_PRED2(near, cell.releaseCoefficient(), 0.0000667f);
    cell.setRelease(1.0f);
    EXPECT_PRED2(near, cell.releaseCoefficient(), 0.00000198f);
    // The engine sets all three cells from the row's position (value/100).
    Limiter143Engine engine;
    // The row takes 0 to 100 and returns its position, so 100 gives 1.
    EXPECT_FLOAT_EQ(engine.setParameter(kAttack, 100.0f, 0), 1.0f);
    for (const Limiter143Cell* c : {&engine.linkedCell(), &engine.cell(0), &engine.cell(1)})
        EXPECT_EQ(c->attackCoefficient(), cell.attackCoefficient() == 0.0f ? 0.0f : [] {
            Limiter143Cell top;
            top.setAttack(1.0f);
            return top.attackCoefficient();
        }());
}

TEST(Limiter143Test, SilenceKeepsTheNetworkAtRest)
{
    Limiter143Engine engine;
    prepare(engine, 44100.0f, 2);
    const dsp::SignalBuffer silent[2];
    dsp::SignalBuffer out[2];
    for (int k = 0; k < 1000; ++k)
        engine.process(out, silent, 0);
    // Exact zero is asked for: any small drift in the network would add up over 1000 blocks.
    EXPECT_EQ(engine.linkedCell().controlVoltage(), 0.0f);
    EXPECT_EQ(engine.linkedCell().secondVoltage(), 0.0f);
    // With no limiting the meter rests near 9.04, not at 0.
    EXPECT_NEAR(engine.getMeterValue(0, nullptr, 0), 9.04f, 0.01f);
}

// A constant input keeps one polarity for all 200 blocks (3200 samples, 73 ms), so each run shows
// one side of the detector alone. Charging drives the control voltage negative, hence the check
// for less than -1.
TEST(Limiter143Test, OnlyPositiveOutputPeaksChargeTheNetwork)
{
    for (float level : {-0.5f, 0.5f}) {
        Limiter143Engine engine;
        prepare(engine, 44100.0f, 1);
        const dsp::SignalBuffer in = constant(level);
        dsp::SignalBuffer out;
        for (int k = 0; k < 200; ++k)
            engine.process(&out, &in, 0);
        if (level < 0.0f)
            EXPECT_EQ(engine.linkedCell().controlVoltage(), 0.0f);
        else
            EXPECT_LT(engine.linkedCell().controlVoltage(), -1.0f);
    }
}

TEST(Limiter143Test, TheClipperBoundsTheOutputBeforeTheLevel)
{
    Limiter143Engine engine;
    prepare(engine, 44100.0f, 2);
    engine.setParameter(kLevel, 0.0f, 0);
    // Level at 0 dB still carries the fixed -9.6 dB, a factor of 10^-0.48 = 0.331.
    const float level = std::pow(10.0f, -0.48f);
    dsp::SignalBuffer out[2];
    float peak = 0.0f;
    for (int k = 0; k < 3000; ++k) {
        // An amplitude of 100 is far more than the limiter can hold down, so the clipper has to
        // act. The negative amplitude inverts the right channel.
        const dsp::SignalBuffer in[2] = {enginetest::sineBlock(100.0f, 100.0f, 44100.0f, k),
                                         enginetest::sineBlock(130.0f, -100.0f, 44100.0f, k)};
        engine.process(out, in, 0);
        // The first 101 blocks, about 37 ms, are left out of the peak.
        if (k > 100)
            peak = std::max(peak, enginetest::peakOf(out, 2));
    }
    // The clipper's bound of 6 becomes 6 * 0.331 = 1.99 after the level. The lower bound of 1.66
    // shows that the signal really gets close to it.
    EXPECT_LE(peak, 6.0f * level * 1.0001f);
    EXPECT_GT(peak, 5.0f * level);
}

TEST(Limiter143Test, UnlinkedCellsWorkAloneAndOneKeyDrivesBoth)
{
    Limiter143Engine engine;
    prepare(engine, 44100.0f, 2);
    // With the link off, each channel has its own cell and the linked cell stands still.
    engine.setParameter(kStereoLink, 0.0f, 0);
    dsp::SignalBuffer out[2];
    // Only the left channel is loud: only the left cell limits.
    for (int k = 0; k < 500; ++k) {
        const dsp::SignalBuffer in[2] = {constant(0.5f), constant(0.0f)};
        engine.process(out, in, 0);
    }
    EXPECT_LT(engine.cell(0).controlVoltage(), -1.0f);
    EXPECT_EQ(engine.cell(1).controlVoltage(), 0.0f);
    EXPECT_EQ(engine.linkedCell().controlVoltage(), 0.0f);  // idle
    // The left cell is still charged from the first part. Without the reset the two cells would
    // start unequal and the equality below could not hold.
    engine.reset();
    // One key channel drives both cells alike.
    for (int k = 0; k < 500; ++k) {
        // The key follows the two main channels as in[2], and the last argument of process counts
        // the key channels. Both main inputs are silent, so only the key can charge the cells.
        const dsp::SignalBuffer in[3] = {constant(0.0f), constant(0.0f), constant(0.5f)};
        engine.process(out, in, 1);
    }
    EXPECT_LT(engine.cell(0).controlVoltage(), -1.0f);
    EXPECT_EQ(engine.cell(0).controlVoltage(), engine.cell(1).controlVoltage());
    // Switching the link back: the idle cells keep their voltages.
    const float v = engine.cell(0).controlVoltage();
    engine.setParameter(kStereoLink, 1.0f, 0);
    // A cell that was still running would begin to release in this silent block; an unchanged
    // voltage shows that it is not processed.
    const dsp::SignalBuffer silent[2];
    engine.process(out, silent, 0);
    EXPECT_EQ(engine.cell(0).controlVoltage(), v);
}

TEST(Limiter143Test, LevelRowIsAppliedNineAndAHalfDecibelsDown)
{
    Limiter143Engine engine;
    EXPECT_FLOAT_EQ(engine.level().value, 0.3f);
    engine.setParameter(kLevel, -24.0f, 0);
    // -24 dB and the fixed -9.6 dB make -33.6 dB, a factor of 10^-1.68 = 0.021.
    EXPECT_FLOAT_EQ(engine.level().value, std::pow(10.0f, -1.2f - 0.48f));
    // The factory returns a raw pointer, and the test takes ownership of it. The five parameters
    // it reports are the five rows listed above.
    auto created = std::unique_ptr<EffectEngine>(createLimiter143Engine());
    ASSERT_NE(created, nullptr);
    EngineInfo info;
    created->getParamInfo(info);
    EXPECT_EQ(info.paramCount, 5);
}

}  // namespace

}  // namespace limiter143_test
