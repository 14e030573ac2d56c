// The pad parameters on a sampler playing a synthetic kit: what they write
// is heard in the next hit (swell, the envelope's trigger, hold and release,
// a microphone's bleed).
#include <cmath>
#include <gtest/gtest.h>

#include "gui/editor/params/EditorParameters.h"
#include "tests/Common/sampler/KitRig.h"
#include "tests/Common/gui/editor/params/ParameterFixture.h"

namespace {

using Index = MLParameterBase::Index;
using samplertest::energyOf;
using samplertest::peakOf;

constexpr int kRate = 44100;
constexpr int kCrashClose = 0, kKickClose = 1;   // microphones

testkit::KitSpec crashKit()
{
    testkit::KitSpec spec;
    spec.pads = {"Crash", "Kick"};
    spec.mics = {{"Crash", 0.3f, 0}, {"Kick", 0.3f, 0}, {"OH", 0.5f, 0}};
    spec.layers = 1;
    spec.takes = 1;
    spec.frames = kRate;   // one second
    return spec;
}

class PadParameterSound : public ::testing::Test
{
protected:
    PadParameterSound() : kit(crashKit(), samplertest::padConfigFor(crashKit(), " humanizeoff\n"))
    {
        targets.positions = &kit.sampler.kitSetup().positions();
    }

    // Plays the crash (position 0) at full velocity; a note-off or a choke
    // (aftertouch) follows at a frame when one is given.
    void play(int frames, int noteOffAt = -1, int chokeAt = -1)
    {
        kit.pad("Crash")->stopAllVoices();
        kit.clear();
        kit.midi(0x90, 36, 127, 0);
        if (noteOffAt >= 0)
            kit.midi(0x80, 36, 0, noteOffAt);
        if (chokeAt >= 0)
            kit.midi(0xA0, 36, 120, chokeAt);
        kit.render(frames);
    }
    // The last frame of the crash's close microphone above -80 dB of its peak.
    long lastAudible() const
    {
        const std::vector<float>& signal = kit.direct[kCrashClose];
        const float floor = peakOf(signal) * 1e-4f;
        for (long i = long(signal.size()) - 1; i >= 0; --i)
            if (std::fabs(signal[size_t(i)]) > floor)
                return i;
        return -1;
    }
    // The crash as the kick's microphone hears it (its bleed).
    float bleedPeak() const
    {
        return std::max(peakOf(kit.direct[kKickClose]), peakOf(kit.bleed[kKickClose]));
    }

    samplertest::KitRig kit;
    ParameterTargets targets;
    paramtest::StandInEditor editor;
    const Index crash{0, 0};
};

TEST_F(PadParameterSound, SwellRaisesEveryNewVoice)
{
    play(4096);
    const float unity = peakOf(kit.direct[kCrashClose]);
    ASSERT_GT(unity, 0.0f);
    PadSwellParam swell(&editor, targets);
    swell.setText("6", crash, 1);
    play(4096);
    EXPECT_NEAR(peakOf(kit.direct[kCrashClose]) / unity, std::pow(10.0, 6.0 / 20.0), 1e-3);
    swell.setText("-6", crash, 1);
    play(4096);
    EXPECT_NEAR(peakOf(kit.direct[kCrashClose]) / unity, std::pow(10.0, -6.0 / 20.0), 1e-3);
}

TEST_F(PadParameterSound, TheTriggerDecidesWhatEndsTheVoice)
{
    PadEnvEnableParam enable(&editor, targets);
    PadEnvTrigParam trigger(&editor, targets);
    PadReleaseParam release(&editor, targets);
    PadHoldParam hold(&editor, targets);
    release.apply(0.05f, crash, 1);
    hold.apply(0.1f, crash, 1);
    const int second = kRate, margin = kRate / 100;

    play(second + 1000);   // the envelope is off: the crash rings to its end
    EXPECT_GT(lastAudible(), second - margin);
    enable.apply(1.0f, crash, 1);

    // Note-on: the voice holds 0.1 s, then fades over 0.05 s, whatever the key does.
    trigger.apply(0.0f, crash, 1);
    play(second, 30000);
    EXPECT_GT(lastAudible(), kRate / 10);
    EXPECT_LE(lastAudible(), kRate * 15 / 100 + margin);

    // Note-off: the fade starts with the note-off at 0.3 s.
    trigger.apply(1.0f, crash, 1);
    play(second, kRate * 3 / 10);
    EXPECT_GT(lastAudible(), kRate * 3 / 10);
    EXPECT_LE(lastAudible(), kRate * 35 / 100 + margin);

    // Aftertouch: a note-off changes nothing, the choke at 0.4 s fades the voice.
    trigger.apply(0.5f, crash, 1);
    play(second, kRate / 10, kRate * 4 / 10);
    EXPECT_GT(lastAudible(), kRate * 4 / 10);
    EXPECT_LE(lastAudible(), kRate * 45 / 100 + margin);
}

TEST_F(PadParameterSound, BleedLowersTheCrashInAnotherDrumsMicrophone)
{
    play(4096);
    const float close = peakOf(kit.direct[kCrashClose]), bleed = bleedPeak();
    ASSERT_GT(bleed, 0.0f);
    BleedParam level(&editor, targets);
    level.setText("-12", Index{0, 0, kKickClose}, 1);
    play(4096);
    EXPECT_NEAR(bleedPeak() / bleed, std::pow(10.0, -12.0 / 20.0), 1e-3);
    EXPECT_FLOAT_EQ(peakOf(kit.direct[kCrashClose]), close);   // its own microphone keeps its level
}

}  // namespace
