// A pad's pitch set through its settings values and sample matrix, as the
// editor's parameters and the kit position offsets set it, and read by the
// pad's hits.
#include <gtest/gtest.h>

#include "kit/PadEntry.h"
#include "sampler/PadPitch.h"
#include "tests/Common/sampler/KitRig.h"

namespace {

using namespace samplertest;

testkit::KitSpec pitchKit()
{
    testkit::KitSpec spec;
    spec.pads = {"Snare"};
    spec.mics = {{"Snare", 0.3f, 0}, {"OH", 0.5f, 0}};
    spec.layers = 1;
    spec.takes = 1;
    spec.frames = 400;
    return spec;
}

// The setting keeps the ratio as given (a ratio that is not positive: 1);
// the samples play at the ratio times library rate over output rate, held
// within 1/16 and 16.
TEST(PadPitch, TheSettingKeepsTheRatioAndHitsPlayWithinFourOctaves)
{
    struct Case
    {
        float library;
        int output;
        float ratio;
        float setting;
        float played;
    };
    const Case cases[] = {
        {44100.0f, 44100, 1.5f, 1.5f, 1.5f},
        {44100.0f, 44100, 100.0f, 100.0f, 16.0f},
        {44100.0f, 44100, 0.01f, 0.01f, 0.0625f},
        {44100.0f, 44100, 0.0f, 1.0f, 1.0f},
        {44100.0f, 44100, -2.0f, 1.0f, 1.0f},
        {44100.0f, 88200, 20.0f, 20.0f, 10.0f},       // the samples at half speed
        {88200.0f, 44100, 20.0f, 20.0f, 16.0f},       // at double speed: 40, held
        {88200.0f, 44100, 0.02f, 0.02f, 0.0625f},
    };
    const testkit::KitSpec spec = pitchKit();
    KitRig rig(spec, padConfigFor(spec));
    Pad* snare = rig.pad("Snare");
    PadEntry entry;
    connectEntry(entry, snare);
    for (const Case& c : cases) {
        rig.sampler.micSet().setLibraryRate(c.library);
        rig.sampler.micSet().setSampleRate(c.output);
        setPadPitch(*entry.settings, *entry.matrix, c.ratio);
        EXPECT_FLOAT_EQ(entry.settings->pitchSetting, c.setting) << c.library << "/" << c.output << " " << c.ratio;
        EXPECT_FLOAT_EQ(snare->pitchRatio(), c.played) << c.library << "/" << c.output << " " << c.ratio;
        EXPECT_FLOAT_EQ(padPitchRatio(*entry.settings, *entry.matrix), c.played);
    }
}

TEST(PadPitch, ARatioHeldAtTheRangeStaysHeldAfterTheRatesChange)
{
    const testkit::KitSpec spec = pitchKit();
    KitRig rig(spec, padConfigFor(spec));
    Pad* snare = rig.pad("Snare");
    rig.sampler.micSet().setLibraryRate(88200.0f);
    rig.sampler.micSet().setSampleRate(44100);
    snare->setPitchRatio(20.0f);   // 40 at these rates: held at 16
    rig.sampler.micSet().setLibraryRate(44100.0f);
    // At equal rates the hits play what was held (8 times the library's
    // speed), not the 20 that is stored, until the pitch is set again.
    EXPECT_FLOAT_EQ(snare->pitchRatio(), 8.0f);
    EXPECT_FLOAT_EQ(snare->pitchSetting, 20.0f);
    snare->setPitchRatio(snare->pitchSetting);
    EXPECT_FLOAT_EQ(snare->pitchRatio(), 16.0f);
    // With pitch off the samples play at their own speed.
    snare->pitchOn = 0;
    EXPECT_FLOAT_EQ(snare->pitchRatio(), 1.0f);
}

}  // namespace
