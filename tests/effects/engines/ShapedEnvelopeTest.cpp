// The sample player's shaped envelope: stage sequence tick by tick, the
// shortcuts for empty stages, sustain limits, release rules and the curves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/engines/sample/ShapedEnvelope.h"

namespace shaped_envelope_test {

namespace {

std::vector<float> ticks(ShapedEnvelope& envelope, int count)
{
    std::vector<float> levels;
    for (int i = 0; i < count; ++i)
        levels.push_back(envelope.tick());
    return levels;
}

void expectLevels(const std::vector<float>& actual, const std::vector<float>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6f) << "tick " << i + 1;
}

TEST(ShapedEnvelope, ConstructedSilentAtTheDefaultLengths)
{
    ShapedEnvelope envelope;
    EXPECT_EQ(envelope.controlRate(), 2756.25f);
    EXPECT_EQ(envelope.attackTicks(), 275);
    EXPECT_EQ(envelope.holdTicks(), 0);
    EXPECT_EQ(envelope.decayTicks(), 1378);
    EXPECT_EQ(envelope.releaseTicks(), 8268);
    EXPECT_EQ(envelope.sustain(), 0.0f);
    expectLevels(ticks(envelope, 3), {-1.0f, -1.0f, -1.0f});
}

// At 100 ticks per second: attack 4 ticks, hold 2, decay 4 to -0.5, release 2.
TEST(ShapedEnvelope, StagesFollowEachOtherTickByTick)
{
    ShapedEnvelope envelope;
    envelope.setControlRate(1600.0f);
    envelope.setup(0.04f, 0, 1.0f, 0.02f, 0.04f, 0, 1.0f, -0.5f, 0.02f, 0, 1.0f);
    envelope.trigger();
    EXPECT_EQ(envelope.stage(), ShapedEnvelope::kAttack);
    // Each segment's first tick gives its start level; a stage begins on the
    // tick after its predecessor's countdown ran out.
    expectLevels(ticks(envelope, 13), {-1.0f, -0.75f, -0.5f, -0.25f,          // attack
                                       0.0f, 0.0f, 0.0f,                      // hold
                                       0.0f, -0.125f, -0.25f, -0.375f, -0.5f,  // decay
                                       -0.5f});                               // sustain
    EXPECT_EQ(envelope.stage(), ShapedEnvelope::kSustain);
    expectLevels(ticks(envelope, 50), std::vector<float>(50, -0.5f));
    envelope.release();
    EXPECT_EQ(envelope.stage(), ShapedEnvelope::kRelease);
    expectLevels(ticks(envelope, 2), {-0.5f, -0.75f});
    envelope.release();   // does not start again
    expectLevels(ticks(envelope, 4), {-1.0f, -1.0f, -1.0f, -1.0f});
}

TEST(ShapedEnvelope, EmptyStagesAreSkipped)
{
    ShapedEnvelope envelope;
    envelope.setControlRate(1600.0f);
    // No attack and no hold: straight into the decay from 0.
    envelope.setup(0.0f, 0, 1.0f, 0.0f, 0.04f, 0, 1.0f, -0.4f, 0.02f, 0, 1.0f);
    envelope.trigger();
    EXPECT_EQ(envelope.stage(), ShapedEnvelope::kDecay);
    expectLevels(ticks(envelope, 2), {0.0f, -0.1f});
    // A decay shorter than one tick jumps to the sustain level.
    envelope.setup(0.0f, 0, 1.0f, 0.0f, 0.001f, 0, 1.0f, -0.4f, 0.0f, 0, 1.0f);
    envelope.trigger();
    EXPECT_EQ(envelope.stage(), ShapedEnvelope::kSustain);
    expectLevels(ticks(envelope, 2), {-0.4f, -0.4f});
    // A zero release ends at -1 at once.
    envelope.release();
    expectLevels(ticks(envelope, 1), {-1.0f});
}

TEST(ShapedEnvelope, SustainIsHeldBetweenMinusOneAndZero)
{
    struct Case
    {
        float given, kept;
    };
    for (const Case c : {Case{0.3f, 0.0f}, Case{-2.0f, -1.0f}, Case{-0.25f, -0.25f}})
    {
        ShapedEnvelope envelope;
        envelope.setup(0.1f, 0, 1.0f, 0.0f, 0.5f, 0, 1.0f, c.given, 3.0f, 0, 1.0f);
        EXPECT_EQ(envelope.sustain(), c.kept) << c.given;
    }
}

TEST(ShapedEnvelope, KillAndJumpToSustainHoldTheirLevels)
{
    ShapedEnvelope envelope;
    envelope.setup(0.1f, 0, 1.0f, 0.0f, 0.5f, 0, 1.0f, -0.3f, 3.0f, 0, 1.0f);
    envelope.trigger();
    ticks(envelope, 10);
    envelope.jumpToSustain();
    EXPECT_EQ(envelope.stage(), ShapedEnvelope::kSustain);
    expectLevels(ticks(envelope, 3), {-0.3f, -0.3f, -0.3f});
    envelope.kill();
    expectLevels(ticks(envelope, 3), {-1.0f, -1.0f, -1.0f});
}

TEST(ShapedEnvelope, CurvesShapeTheSegments)
{
    // Decay 0 → -1 over 4 ticks (100 ticks per second), sustain -1.
    auto decay = [](int32_t type, float amount) {
        ShapedEnvelope envelope;
        envelope.setControlRate(1600.0f);
        envelope.setup(0.0f, 0, 1.0f, 0.0f, 0.04f, type, amount, -1.0f, 0.0f, 0, 1.0f);
        envelope.trigger();
        return ticks(envelope, 6);
    };
    // Power curve, exponent 2: x = (n/4)^2.
    expectLevels(decay(1, 2.0f), {0.0f, -0.0625f, -0.25f, -0.5625f, -1.0f, -1.0f});
    // S-curve with amount 0 (steepness 4): exactly from start to end, the
    // logistic in between.
    const std::vector<float> s = decay(2, 0.0f);
    const double k = 4.0;
    const double e0 = 1.0 / (std::exp(k / 2) + 1.0);
    const double scale = 1.0 / (1.0 / (std::exp(-k / 2) + 1.0) - e0);
    for (int n = 0; n <= 4; ++n)
    {
        const double x = (1.0 / (std::exp((0.5 - n / 4.0) * k) + 1.0) - e0) * scale;
        EXPECT_NEAR(s[size_t(n)], -x, 2e-6) << n;
    }
    EXPECT_EQ(s[0], 0.0f);
    EXPECT_NEAR(s[4], -1.0f, 1e-6f);
}

}  // namespace

}  // namespace shaped_envelope_test
