// What the audio thread may still read is freed only after it moved on: a
// change of a pad's samples while a voice plays retires the old samples and
// storage, cuts the voice at the next block, and frees after two blocks; a
// pitch or reverse change lets ringing voices play the old samples out, which
// are freed after the last of them.
#include <gtest/gtest.h>

#include <functional>

#include "sampler/AudioRetirer.h"
#include "sampledata/Farray.h"
#include "tests/Common/sampler/KitRig.h"

namespace {

using namespace samplertest;

class FakeClock : public AudioClock
{
public:
    uint32_t audioBlocks() const override { return blocks; }
    bool audioRunning() const override { return running; }
    bool waitForAudioThread() override
    {
        ++waits;
        return true;
    }
    uint32_t blocks = 10;
    bool running = true;
    int waits = 0;
};

// A kit of one layer and take, its pads retiring through a fake audio clock.
struct RetireRig
{
    explicit RetireRig(uint32_t frames) : spec(specOf(frames)), rig(spec, padConfigFor(spec))
    {
        rig.sampler.pads().setRetirer(&retirer);
        rig.sampler.pads().setAudioClock(&clock);
    }
    ~RetireRig() { rig.sampler.pads().setRetirer(nullptr); }
    static testkit::KitSpec specOf(uint32_t frames)
    {
        testkit::KitSpec s;
        s.layers = 1;
        s.takes = 1;
        s.frames = frames;
        return s;
    }
    testkit::KitSpec spec;
    KitRig rig;
    FakeClock clock;
    AudioRetirer retirer{&clock};
};

TEST(Retire, ReplacedSamplesOutliveTheBlockThatMayReadThem)
{
    RetireRig r(4000);
    KitRig& rig = r.rig;
    FakeClock& clock = r.clock;
    AudioRetirer& retirer = r.retirer;
    const testkit::KitSpec& spec = r.spec;
    Pad* kick = rig.pad("Kick");
    rig.midi(0x90, 36, 100, 0);
    rig.render(100);
    ASSERT_EQ(kick->voiceCount(), 1);
    const Farray* playing = kick->voices()->parts->cell->loadedSample();
    ASSERT_EQ(kick->voices()->parts->sample, playing);
    ASSERT_EQ(playing->refCount(), 1);

    const std::string other = "Snare";
    kick->loadSampleFiles(&other, false);
    EXPECT_EQ(clock.waits, 1);             // the change waited for the audio thread's block
    EXPECT_TRUE(kick->cutPending());       // the voice goes at the next block …
    EXPECT_GT(retirer.pending(), 0u);      // … and its sample waits for that
    EXPECT_EQ(retirer.collect(), 0);
    EXPECT_EQ(playing->refCount(), 1);     // still readable
    // The next block cuts the voice before it renders.
    rig.sampler.pads().performClean();
    EXPECT_EQ(kick->voiceCount(), 0);
    clock.blocks += 1;
    EXPECT_EQ(retirer.collect(), 0);
    clock.blocks += 1;
    EXPECT_GT(retirer.collect(), 0);
    EXPECT_EQ(retirer.pending(), 0u);
    // Without an audio thread nothing waits.
    clock.running = false;
    kick->loadSampleFiles(&spec.pads[0], false);
    EXPECT_EQ(kick->voiceCount(), 0);
    EXPECT_GT(retirer.collect(), 0);
}

TEST(Retire, APitchOrReverseChangeLetsRingingVoicesPlayTheOldSampleOut)
{
    // Under AddressSanitizer a sample freed while a voice reads it is a
    // reported fault: the voices keep ringing across both changes, with
    // blocks counted and retired items collected as idle would.
    RetireRig r(40000);
    KitRig& rig = r.rig;
    FakeClock& clock = r.clock;
    AudioRetirer& retirer = r.retirer;
    Pad* kick = rig.pad("Kick");
    auto blocks = [&](int n) {
        for (int i = 0; i < n; ++i) {
            rig.render(KitRig::kBlock);
            clock.blocks += 1;
            retirer.collect();
        }
    };
    rig.midi(0x90, 36, 100, 0);
    blocks(2);
    ASSERT_EQ(kick->voiceCount(), 1);
    const Farray* first = kick->voices()->parts->cell->loadedSample();
    ASSERT_EQ(kick->voices()->parts->sample, first);

    struct Change
    {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"pitch", [&] { kick->setLoadPitch(0.5f); }},
        {"reverse", [&] { kick->setReverseSound(true); }},
        {"both back", [&] {
             kick->setLoadPitch(1.0f);
             kick->setReverseSound(false);
         }},
    };
    for (const Change& change : changes) {
        change.apply();
        // The loader's passes: a pitch change asks for the rows again, the
        // next pass loads them.
        rig.sampler.pads().loadAll(true);
        rig.sampler.pads().loadAll(true);
        EXPECT_NE(kick->matrix().cell(0, 0).loadedSample(), kick->voices()->parts->sample) << change.what;
        EXPECT_GT(retirer.pending(), 0u) << change.what;
        blocks(4);                          // the ringing voice reads its sample all along
        EXPECT_GT(retirer.pending(), 0u) << change.what;
        rig.midi(0x90, 36, 100, 0);         // a new voice plays the new sample
        blocks(1);
    }
    EXPECT_EQ(first->refCount(), 1);        // still alive for the first voice
    // Once every voice has ended, nothing is kept any longer.
    kick->stop(0.0f, 0);
    rig.sampler.pads().performClean();
    blocks(3);
    EXPECT_EQ(kick->voiceCount(), 0);
    EXPECT_EQ(retirer.pending(), 0u);
}

}  // namespace
