/*
 * Drives test-signal injectors block by block and checks the samples they write, the countdowns
 * they keep and the shared random state. The tick counter's calls work on one countdown: set takes
 * a rate and channel count without touching it, recompute fills it with 20 s of samples at that
 * rate, and the switched click uses it up and reloads it. The tests write the countdown directly
 * to bring a click near, so they need not run 20 s of audio.
 */
#include "effects/dsp/TickCounter.h"

#include <gtest/gtest.h>

#include "effects/dsp/SharedRandom.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/TestSignalInjectors.h"

namespace {

using dsp::SignalBuffer;

TEST(TickCounterTest, CountsDownTwentySeconds)
{
    dsp::TickCounter ticks;
    EXPECT_EQ(ticks.recompute(), 882000);
    ticks.set(96000.0f, 1);
    EXPECT_EQ(ticks.countdown, 882000);  // set keeps the countdown
    EXPECT_EQ(ticks.recompute(), 1920000);
    EXPECT_EQ(ticks.channels, 1);
}

TEST(TickCounterTest, ClickInjectorLeavesTheReverbOutputAlone)
{
    dsp::TickCounter ticks;
    ticks.recompute();
    SignalBuffer out[2];
    out[0].fill(2);
    out[1].fill(2);
    const SignalBuffer left = out[0], right = out[1];
    // 100,000 blocks of 16 samples make 1,600,000, well past the 882,000 in the counter, so a call
    // that counted down would show in the countdown and one that clicked would show in the
    // samples.
    for (int block = 0; block < 100000; ++block)
        ticks.injectClick(out);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(out[0][i], left[i]);
        EXPECT_EQ(out[1][i], right[i]);
    }
    EXPECT_EQ(ticks.countdown, 882000);
}

TEST(TickCounterTest, SwitchedOnClickWritesSquareBursts)
{
    dsp::TickCounter ticks;
    ticks.set(44100.0f, 2);
    ticks.countdown = 32;
    SignalBuffer out[2];
    ticks.injectClickSwitched(out, 0.6f, 0.0f);  // 16 left: no click yet
    EXPECT_EQ(out[0][0], 0.0f);
    ticks.injectClickSwitched(out, 0.6f, 0.0f);
    EXPECT_EQ(out[0][0], 0.6f);
    EXPECT_EQ(out[0][15], -0.6f);
    EXPECT_EQ(out[1][7], 0.6f);
    ticks.countdown = -1000;
    ticks.injectClickSwitched(out, 0.1f, 0.0f);  // quiet switch values click at 0.2
    EXPECT_EQ(out[0][0], 0.2f);
    EXPECT_EQ(ticks.countdown, 6615);  // reloaded with 0.15 s
}

TEST(TickCounterTest, NoiseInjectorClicksAtTheCountdownAndRampInjectorChangesNothing)
{
    dsp::NoiseInjector noise;
    noise.set(48000.0f, 1);
    float left[16], right[16];
    for (int i = 0; i < 16; ++i)
        left[i] = right[i] = 0.25f;
    const uint32_t state = dsp::sharedRandomState.load();
    noise.process(left, right, 16);  // the noise switch is off: no draw
    EXPECT_EQ(dsp::sharedRandomState.load(), state);
    EXPECT_EQ(left[0], 0.5f);  // countdown 0: the click
    EXPECT_EQ(left[8], -0.5f);
    EXPECT_EQ(right[0], 0.25f);  // one channel only
    // 100 − 16 = 84 stays above zero, so this block must pass without a click; left[0] is refilled
    // below because the earlier click overwrote it.
    noise.countdown = 100;
    noise.step = 16;
    left[0] = 0.25f;
    noise.process(left, right, 16);
    EXPECT_EQ(left[0], 0.25f);
    EXPECT_EQ(noise.countdown, 84);

    for (uint32_t flag : {0u, 1u}) {
        dsp::RampInjector ramp(flag);
        EXPECT_EQ(ramp.rampSwitch, float(flag));
        float a[5] = {1, 2, 3, 4, 5}, b[5] = {1, 2, 3, 4, 5};
        ramp.process(a, b, 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(a[i], float(i + 1));
    }
}

}  // namespace
