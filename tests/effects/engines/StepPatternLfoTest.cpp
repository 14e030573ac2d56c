// The step pattern LFO: the first value at the saw's start, one pattern per
// bar when synced, interpolation between steps.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/engines/modulation/StepPatternLfo.h"

TEST(StepPatternLfo, EachPatternStartsAtItsFirstValueAndClosesTowardsIt)
{
    for (int32_t p = 0; p < modulation::StepPatternLfo::kPatternCount; ++p) {
        SCOPED_TRACE(p);
        modulation::StepPatternLfo lfo;
        lfo.setPattern(p);
        const float* v = modulation::StepPatternLfo::values(p);
        const int32_t steps = modulation::StepPatternLfo::steps(p);
        // 1 Hz at 2756.25 ticks per second: the first tick sits one tick
        // past the start, well inside the first step.
        EXPECT_NEAR(lfo.tick(), v[0] + (v[1] - v[0]) * float(steps) / 2756.25f, 1e-3f);
        EXPECT_EQ(v[steps], v[0]);
    }
}

TEST(StepPatternLfo, SyncedItPlaysOnePatternPerBar)
{
    // 120 BPM: a bar is 2 s, 5512.5 ticks at 44.1 kHz; a sixteenth is
    // 344.5 ticks. Pattern 0 has onsets (rises to 1) on steps 0, 4, 6, 8, 14.
    modulation::StepPatternLfo lfo;
    lfo.setSynced(true);
    lfo.setPattern(0);
    int starts = 0;
    float previous = lfo.tick();
    const int ticks = 4 * 5512;  // four bars
    for (int t = 1; t < ticks; ++t) {
        const float v = lfo.tick();
        starts += (v > 0.5f && previous <= 0.5f);
        previous = v;
    }
    // The first onset of each bar joins the closing entry of the bar before
    // it, so each bar shows 5 rises, minus the one at the very first tick.
    EXPECT_NEAR(starts, 4 * 5 - 1, 1);

    // Halfway through each sixteenth of the second bar: the mean of the
    // step and the next.
    modulation::StepPatternLfo bar;
    bar.setSynced(true);
    bar.setPattern(1);
    const float* v = modulation::StepPatternLfo::values(1);
    const double ticksPerBar = 2.0 * 44100.0 / 16.0;
    int t = 0;
    float value = 0.0f;
    for (int k = 0; k < 16; ++k) {
        const int want = int(std::lround(ticksPerBar * (1.0 + (k + 0.5) / 16.0))) - 1;
        for (; t <= want; ++t)
            value = bar.tick();
        EXPECT_NEAR(value, 0.5f * (v[k] + v[k + 1]), 0.01f) << "step " << k;
    }
    // Twice the tempo, twice as many bars in the same ticks.
    modulation::StepPatternLfo fast;
    fast.setSynced(true);
    fast.setTempo(240.0f);
    int fastStarts = 0;
    previous = fast.tick();
    for (int t = 1; t < ticks; ++t) {
        const float v = fast.tick();
        fastStarts += (v > 0.5f && previous <= 0.5f);
        previous = v;
    }
    EXPECT_NEAR(fastStarts, 8 * 5 - 1, 1);
}
