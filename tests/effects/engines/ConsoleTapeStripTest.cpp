// The console-and-tape strip: powers that follow the strip's state, a fresh
// start when it wakes, the strip gain, latency and meter routing.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "effects/core/EngineInfo.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/effects/engines/PeripheryReference.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/tape/ConsoleTapeStripEngine.h"

namespace console_tape_strip_test {

namespace {

// Runs the strip on sines, noise and silence and checks how its power states, gain, delay and
// meters respond. The power rows hold what the user asked for, while setActiveState decides
// whether the two console stages and the tape actually run, so the first test moves between both.
// The other tests play long enough for levels to settle, then read the strip gain or the meters.
// The delay is measured by an external Python script that compares two recordings of the same
// noise.
constexpr float kRate = 44100.0f;

enum Row : int32_t { kConsolePower = 0, kMixLevel = 4, kTapePower = 9, kMeterTapeInOut = 16, kOversampling = 19 };

// Leaves the engine with settled meters and gains; the output is thrown away. The block index
// restarts at 0 on each call, so the sine starts again from the same phase.
void play(ConsoleTapeStripEngine& e, int blocks, float amp)
{
    for (int64_t b = 0; b < blocks; ++b) {
        dsp::SignalBuffer in[2] = {enginetest::sineBlock(300.0f, amp, kRate, b),
                                   enginetest::sineBlock(300.0f, amp, kRate, b)};
        dsp::SignalBuffer out[2];
        e.process(out, in, 0);
    }
}

}  // namespace

TEST(ConsoleTapeStrip, InactiveItPowersEverythingDownAndWakesFromSilenceWithThePowersAsSet)
{
    ConsoleTapeStripEngine e;
    enginetest::prepare(e, kRate, 2);
    e.setParameter(kTapePower, 1.0f, 0);
    e.setParameter(kConsolePower, 1.0f, 0);
    play(e, 500, 0.5f);
    // Proves the meter had risen first; without this the floor value expected after waking would
    // say nothing.
    EXPECT_GT(e.getMeterValue(4, nullptr, 0), -60.0f);

    // Sleeping must override powers that are set to 1 without losing them, because the wake below
    // has to bring them back.
    e.setActiveState(0);
    EXPECT_EQ(e.channelConsole().power(), 0);
    EXPECT_EQ(e.busConsole().power(), 0);
    EXPECT_EQ(e.tape().activeState, 0);

    e.setActiveState(1);
    EXPECT_EQ(e.channelConsole().power(), 1);
    EXPECT_EQ(e.busConsole().power(), 1);
    EXPECT_EQ(e.tape().activeState, 1);
    // Woken from silence: the strip meter starts again from nothing.
    EXPECT_EQ(e.getMeterValue(4, nullptr, 0), -10000.0f);
    // After a reset a silent block gives silence (no stale wow line or filter).
    dsp::SignalBuffer in[2], out[2];
    e.process(out, in, 0);
    EXPECT_EQ(enginetest::peakOf(out, 2), 0.0f);

    // Powers set off stay off when the strip wakes.
    e.setParameter(kTapePower, 0.0f, 0);
    // A full sleep and wake with the tape row at 0 shows that waking restores the stored setting
    // and does not simply switch everything on.
    e.setActiveState(0);
    e.setActiveState(1);
    EXPECT_EQ(e.tape().activeState, 0);
}

TEST(ConsoleTapeStrip, WithConsolePowerOffTheStripGainIsNotApplied)
{
    struct Case { float power, mixDb, want; };
    // Both cases ask for -6 dB, so only the power differs: on gives 1.02 * 0.501 = 0.511, off
    // leaves the fixed 1.02.
    const Case cases[] = {{1.0f, -6.0f, 1.02f * std::pow(10.0f, -6.0f / 20.0f)}, {0.0f, -6.0f, 1.02f}};
    for (const Case& c : cases) {
        ConsoleTapeStripEngine e;
        enginetest::prepare(e, kRate, 2);
        e.setParameter(kConsolePower, c.power, 0);
        e.setParameter(kMixLevel, c.mixDb, 0);
        play(e, 1500, 0.1f);
        EXPECT_NEAR(e.lastStripGain(), c.want, 1e-4f) << c.power;
    }
}

TEST(ConsoleTapeStrip, OversamplingReportsFourSamplesAndDelaysByThem)
{
    // A missing script environment fails the test here instead of skipping it.
    ASSERT_TRUE(enginetest::havePeriphery());
    std::vector<float> outputs[2];
    for (int k = 0; k < 2; ++k) {
        ConsoleTapeStripEngine e;
        enginetest::prepare(e, kRate, 1);
        e.setParameter(kOversampling, float(k), 0);
        EngineInfo info{};
        e.getParamInfo(info);
        EXPECT_EQ(info.latency, k == 0 ? 0 : 4);
        dsp::SignalBuffer in, out;
        // Noise lines up with its delayed copy at one clear lag, whereas a sine would match again
        // every period.
        std::mt19937 random(56);  // the same noise into both
        std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
        for (int64_t b = 0; b < 4000; ++b) {
            for (int i = 0; i < 16; ++i)
                in[i] = noise(random);
            e.process(&out, &in, 0);
            // Both passes drop the same 1000 blocks, so the lag between the recordings is kept;
            // 3000 blocks leave 48000 samples each.
            if (b >= 1000)
                outputs[k].insert(outputs[k].end(), out.samples(), out.samples() + 16);
        }
    }
    testsupport::TempDir dir;
    ASSERT_TRUE(enginetest::writeFloat32(dir.file("off.f32"), {outputs[0]}));
    ASSERT_TRUE(enginetest::writeFloat32(dir.file("on.f32"), {outputs[1]}));
    // The plain recording goes first and the oversampled one second, so a positive lag means that
    // oversampling comes later.
    const auto a = testsupport::runPythonReference(
        enginetest::peripheryScript(), "lag d " + dir.file("off.f32") + " " + dir.file("on.f32") + " 44100 32\n");
    ASSERT_TRUE(a.ok()) << a.error;
    // The margin stays below one sample, so a lag of 3 or 5 fails while a fractional filter delay
    // may pass.
    EXPECT_NEAR(a.at("d")[0], 4.0, 0.75);
}

TEST(ConsoleTapeStrip, KindOneFollowsMeterTapeInOut)
{
    ConsoleTapeStripEngine e;
    enginetest::prepare(e, kRate, 2);
    e.setParameter(10, 12.0f, 0);  // "Rec Level": the record meter and the strip meter part
    play(e, 800, 0.3f);
    e.setParameter(kMeterTapeInOut, 0.0f, 0);
    // No block runs between the reads and reading does not clear these meters, so exact equality
    // holds when kind 1 takes its value from kind 3.
    EXPECT_EQ(e.getMeterValue(1, nullptr, 0), e.getMeterValue(3, nullptr, 0));
    e.setParameter(kMeterTapeInOut, 1.0f, 0);
    EXPECT_EQ(e.getMeterValue(1, nullptr, 0), e.getMeterValue(4, nullptr, 0));
    // Without a real difference between the two sources, both equalities above could pass even if
    // the switch did nothing.
    EXPECT_NE(e.getMeterValue(3, nullptr, 0), e.getMeterValue(4, nullptr, 0));
}

}  // namespace console_tape_strip_test
