// A hit plays on every microphone that carries the drum: direct parts into
// the mic's own buffer, bleed parts into its bleed buffer, each the sample of
// that mic, sample-exact from the hit's frame.
#include <cmath>
#include <gtest/gtest.h>

#include "tests/Common/sampler/KitRig.h"

namespace {

using namespace samplertest;

testkit::KitSpec smallKit()
{
    testkit::KitSpec spec;
    spec.layers = 2;
    spec.takes = 1;
    spec.frames = 2000;
    return spec;
}

TEST(MicParts, EveryMicThatCarriesTheDrumPlaysItsOwnSample)
{
    const testkit::KitSpec spec = smallKit();
    KitRig rig(spec, padConfigFor(spec));
    ASSERT_NE(rig.pad("Kick"), nullptr);
    ASSERT_EQ(rig.pad("Kick")->rowCount(), 2);
    rig.midi(0x90, 36, 127, 100);
    rig.render(3000);
    // Mics: Kick, Snare, OH, Room. The kick's close mic, OH and Room are its
    // direct sound; the snare mic hears it as bleed.
    for (int m = 0; m < 4; ++m) {
        const std::vector<float> expected = testkit::renderCell(spec, 0, 1, 0, m);
        const bool close = m != 1;
        const auto& played = close ? rig.direct[size_t(m)] : rig.bleed[size_t(m)];
        const auto& silent = close ? rig.bleed[size_t(m)] : rig.direct[size_t(m)];
        EXPECT_EQ(peakOf(silent), 0.0f) << "mic " << m;
        EXPECT_EQ(peakOf(played, 0, 100), 0.0f) << "mic " << m;
        float worst = 0.0f;
        for (size_t i = 0; i < expected.size(); ++i)
            worst = std::max(worst, std::fabs(played[100 + i] - expected[i]));
        // 24-bit storage.
        EXPECT_LT(worst, 1e-6f) << "mic " << m;
        EXPECT_EQ(peakOf(played, 100 + expected.size()), 0.0f) << "mic " << m;
    }
    // The voice ended with its sample and went back to the pool.
    EXPECT_EQ(rig.pad("Kick")->voiceCount(), 0);
}

TEST(MicParts, PhaseLeakAndBleedSwitchesShapeTheParts)
{
    const testkit::KitSpec spec = smallKit();
    // Kick: its overhead inverted, the snare mic's bleed at half level.
    KitRig rig(spec, padConfigFor(spec, " phasemic OH\n leakvolume Snare 0.5\n"));
    rig.mic(3)->noBleed = 1;   // Room refuses bleed, but the kick's room part is direct
    rig.mic(1)->noBleed = 1;   // the snare mic refuses the kick's bleed
    rig.midi(0x90, 36, 127, 0);
    rig.render(2100);
    const auto oh = testkit::renderCell(spec, 0, 1, 0, 2);
    EXPECT_NEAR(rig.direct[2][500], -oh[500], 1e-6f);
    EXPECT_EQ(peakOf(rig.bleed[1]), 0.0f);
    EXPECT_GT(peakOf(rig.direct[3]), 0.0f);
    rig.clear();
    rig.mic(1)->noBleed = 0;
    rig.midi(0x90, 36, 127, 0);
    rig.render(2100);
    const auto snare = testkit::renderCell(spec, 0, 1, 0, 1);
    EXPECT_NEAR(rig.bleed[1][700], 0.5f * snare[700], 1e-6f);
}

TEST(MicParts, ExtraFadeEndsEveryPartOnItsMicEarly)
{
    const testkit::KitSpec spec = smallKit();
    KitRig rig(spec, padConfigFor(spec));
    rig.mic(2)->xtraFade = 0.5f;   // OH: every new part fades over half its length
    rig.midi(0x90, 36, 127, 0);
    rig.render(2100);
    // The OH part is gone after half the sample; the kick mic plays on.
    EXPECT_EQ(peakOf(rig.direct[2], 1001), 0.0f);
    EXPECT_GT(peakOf(rig.direct[0], 1001), 0.0f);
}

}  // namespace
