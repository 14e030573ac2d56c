// Short blocks render the steady parts of a mic ahead, in long chunks. What
// changes parts between two short blocks (a choke, a release, all sound off,
// a stop, voices cut, a pitch ramp, a mic stopped, buffers allocated again,
// the master gain) must be heard at its frame, as the walk over every part
// renders it: the parts rendered ahead lag behind the mic's frame until they
// are settled.
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "mixer/Mic.h"
#include "mixer/QueuedVoicePart.h"
#include "tests/Common/sampler/KitRig.h"

namespace {

using namespace samplertest;

testkit::KitSpec ringingKit()
{
    testkit::KitSpec spec;
    spec.pads = {"Tom", "HHOpen", "HHClosed"};
    spec.mics = {{"Tom", 0.3f, 0}, {"HHOpen", 0.3f, 0}, {"HHClosed", 0.3f, 0}, {"OH", 0.5f, 30}, {"Room", 0.25f, 200}};
    spec.layers = 2;
    spec.takes = 1;
    spec.frames = 44100;   // a second of ring
    return spec;
}

std::string ringingConfig(const testkit::KitSpec& spec)
{
    return padConfigFor(spec, " fade\n fadestart 0\n fadetime 0.05\n")
           + "group MUTE hh {\n member HHOpen\n member HHClosed\n fade 0.02\n}\n";
}

struct Change
{
    const char* what;
    std::function<void(KitRig&)> apply;   // between two blocks, before the block at kChangeAt
};

constexpr int kBlock = 64;
constexpr int kFrames = 8192;
// Inside the mics' long chunks rendered ahead, not at the start of one.
constexpr int kChangeAt = 20 * kBlock;
constexpr int kLateHit = 90 * kBlock;

struct Render
{
    std::vector<std::vector<float>> signals;
    int framesAheadAtChange = 0;
    uint32_t fills = 0;
};

Render renderWith(const Change& change, bool ahead)
{
    const testkit::KitSpec spec = ringingKit();
    KitRig rig(spec, ringingConfig(spec));
    for (int m = 0; m < rig.micCount(); ++m)
        rig.mic(m)->rendersAhead = ahead;
    Render result;
    rig.midi(0x90, 36, 110, 0);
    rig.midi(0x90, 37, 100, 0);
    rig.midi(0x90, 36, 70, 300);
    for (int at = 0; at < kFrames; at += kBlock) {
        if (at == kChangeAt) {
            for (int m = 0; m < rig.micCount(); ++m)
                result.framesAheadAtChange += rig.mic(m)->framesAhead();
            // As the audio thread (or a thread that holds processing) makes it.
            const QueuedVoicePart::SettleScope settling(rig.sampler);
            change.apply(rig);
        }
        if (at == kLateHit) {
            rig.midi(0x90, 36, 90, 7);
            rig.midi(0x90, 37, 80, 7);
        }
        rig.render(kBlock);
    }
    for (int m = 0; m < rig.micCount(); ++m)
        result.fills += rig.mic(m)->aheadFills;
    result.signals = rig.direct;
    result.signals.insert(result.signals.end(), rig.bleed.begin(), rig.bleed.end());
    return result;
}

TEST(RenderAhead, ChangesBetweenShortBlocksSoundAsTheWalkRendersThem)
{
    const std::vector<Change> changes = {
        {"a new hit only", [](KitRig& rig) { rig.midi(0x90, 36, 100, 13); }},
        {"the closed hat chokes the open one", [](KitRig& rig) { rig.midi(0x90, 38, 90, 13); }},
        {"a release", [](KitRig& rig) { rig.midi(0x80, 36, 0, 13); }},
        {"all sound off", [](KitRig& rig) { rig.midi(0xB0, 120, 0, 13); }},
        {"a pad stopped with a fade", [](KitRig& rig) { rig.pad("Tom")->stop(0.05f, 0); }},
        {"a pad's voices cut, then a hit",
         [](KitRig& rig) {
             rig.pad("HHOpen")->stopAllVoices();
             rig.midi(0x90, 37, 60, 5);
         }},
        // Plans from the parts' elapsed frames.
        {"a pitch ramp", [](KitRig& rig) { rig.pad("Tom")->ramp(1, 0.05f, 0.75f); }},
        {"a mic stopped", [](KitRig& rig) { rig.mic(3)->stopVoices(); }},
        {"buffers allocated again",
         [](KitRig& rig) {
             for (int m = 0; m < rig.micCount(); ++m)
                 rig.mic(m)->allocate(KitRig::kBlock);
         }},
        {"the master gain",
         [](KitRig& rig) {
             rig.sampler.masterVolumeFlag = true;
             rig.sampler.masterVolume = 0.5f;
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const Render walked = renderWith(change, false);
        const Render ahead = renderWith(change, true);
        EXPECT_EQ(walked.fills, 0u);
        EXPECT_GT(ahead.fills, 0u);
        EXPECT_GT(ahead.framesAheadAtChange, 0);
        ASSERT_EQ(walked.signals.size(), ahead.signals.size());
        double energy = 0.0;
        for (size_t s = 0; s < walked.signals.size(); ++s) {
            ASSERT_EQ(walked.signals[s].size(), ahead.signals[s].size());
            float worst = 0.0f;
            size_t worstAt = 0;
            for (size_t i = 0; i < walked.signals[s].size(); ++i) {
                const float d = std::fabs(walked.signals[s][i] - ahead.signals[s][i]);
                if (d > worst) {
                    worst = d;
                    worstAt = i;
                }
            }
            EXPECT_LE(worst, 1e-6f) << "signal " << s << " frame " << worstAt;
            energy += energyOf(walked.signals[s]);
        }
        EXPECT_GT(energy, 0.0);
    }
}

}  // namespace
