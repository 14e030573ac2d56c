// The mic channels of a mic set: the mixer's Mic channels behind the set,
// stereo pairs, extra mics, the preview pair, and voice parts queued along
// links.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include <memory>

#include "mixer/MicAdapter.h"
#include "tests/Common/mixer/MixerRig.h"
#include "mixer/QueuedVoicePart.h"
#include "foundation/TextStream.h"

namespace {

using namespace mixertest;

class Part : public QueuedVoicePart
{
public:
    void handBack() override { handedBack = true; }
    bool handedBack = false;
};

TEST(MicChannels, TheSetMakesMixerChannelsAndPairsEvenStereoMics)
{
    MicSet micSet;
    MicChannelSet set(micSet);
    for (int i = 0; i < 5; ++i)
        set.createMic("m" + std::to_string(i));
    set.mic(1)->flags |= Mic::kStereoOut;   // odd: stays alone
    set.mic(2)->flags |= Mic::kStereoOut;
    set.numberMics();
    EXPECT_EQ(set.channelCount(), 5);
    EXPECT_EQ(set.mic(2)->rightPartner, set.mic(3));
    EXPECT_EQ(set.mic(3)->leftPartner, set.mic(2));
    EXPECT_EQ(micSet.mic(2)->rightPartner(), micSet.mic(3));
    EXPECT_EQ(set.mic(1)->rightPartner, nullptr);
    EXPECT_EQ(set.mic(2)->pan, 0.0f);
    EXPECT_EQ(set.mic(3)->pan, 1.0f);
    EXPECT_EQ(set.mic(4)->effectSlots[2].host, &set.effectHost);
    EXPECT_EQ(set.mic(4)->soloCounter, &set.soloCount);
    EXPECT_EQ(set.findMic("m3"), set.mic(3));
    EXPECT_EQ(set.findMic("M3"), nullptr);

    // Numbering again keeps the pair and what the user did to its pans.
    set.mic(2)->pan = 0.2f;
    set.numberMics();
    EXPECT_EQ(set.mic(2)->rightPartner, set.mic(3));
    EXPECT_EQ(set.mic(2)->pan, 0.2f);

    micSet.setLibraryRate(48000.0f);
    EXPECT_EQ(set.effectHost.sampleRate(), 48000.0f);
}

TEST(MicChannels, MicConfigurationBlocksAreReadByTheChannels)
{
    MicSet micSet;
    MicChannelSet set(micSet);
    set.createMic("OH");
    set.createMic("OHR");
    ASSERT_TRUE(set.readMicDefinition(0, "name OH\nstereo out\ntrack 2\n", "micconf"));
    set.numberMics();
    EXPECT_EQ(set.mic(0)->rightPartner, set.mic(1));
    EXPECT_EQ(set.mic(0)->defaultRoute, 2);
    EXPECT_EQ(micSet.mic(0)->micFlags() & MicChannel::kStereoOut, MicChannel::kStereoOut);
}

TEST(MicChannels, ExtraMicsAndThePreviewPairStandAfterTheLibrarysOwn)
{
    MixerRig rig(3);
    MicSet otherSet;
    MicChannelSet other(otherSet);
    other.createMic("Far")->defaultRoute = 2;
    other.numberMics();

    EXPECT_EQ(rig.mixer.addExtraMic(other, 0, "Xtra Room"), 3);
    EXPECT_EQ(rig.mics.channelCount(), 4);
    EXPECT_EQ(rig.mic(3).getName(), "Xtra Room");
    EXPECT_EQ(rig.mic(3).defaultRoute, 2);
    EXPECT_EQ(rig.mic(3).soloCounter, &rig.mics.soloCount);
    EXPECT_EQ(rig.mic(3).size, rig.mixer.blockSize);   // the mixer gave it buffers
    EXPECT_EQ(rig.mics.getMicCount(), 3);

    EXPECT_EQ(rig.mixer.addPreviewPair(), 4);
    EXPECT_EQ(rig.mixer.addPreviewPair(), -1);  // already there
    EXPECT_EQ(rig.mic(4).getName(), "Preview");
    EXPECT_EQ(rig.mic(5).getName(), "PreviewR");
    EXPECT_EQ(rig.mic(4).kind, Mic::kPreview);
    EXPECT_EQ(rig.mic(4).rightPartner, &rig.mic(5));
    EXPECT_EQ(rig.mic(5).pan, 1.0f);

    TextStream out;
    rig.mics.writeMicBlocks(out, nullptr);
    EXPECT_EQ(out.text().find("Preview"), std::string::npos);
    EXPECT_EQ(out.text().find("dummy"), std::string::npos);
    EXPECT_NE(out.text().find("\"Xtra Room\" {"), std::string::npos);

    // The preview pair plays through the mixer.
    rig.run(64, {{4, [](int) { return 1.0f; }}});
    EXPECT_NEAR(rig.recorded[0].back(), 1.0f, 1e-6);

    // The last mic goes with its left half; a sidechain on it is forgotten.
    rig.addEffect(rig.mic(0), 0, 0);
    rig.mic(0).effectSlots[0].sidechain = &rig.mic(4);
    EXPECT_EQ(rig.mixer.removeExtraMic(4), 0);   // not the last
    EXPECT_EQ(rig.mixer.removeExtraMic(5), 2);
    EXPECT_EQ(rig.mic(0).effectSlots[0].sidechain, nullptr);
    EXPECT_EQ(rig.mixer.removeExtraMic(1), 0);   // the library's own
    rig.run(64, {{0, [](int) { return 1.0f; }}});
}

TEST(MicChannels, APreviewPairStartsOnAnEvenIndex)
{
    MixerRig rig(3);
    EXPECT_EQ(rig.mixer.addPreviewPair(), 4);
    EXPECT_EQ(rig.mic(3).kind, Mic::kDummy);
    EXPECT_EQ(rig.mic(3).getName(), "dummy");
    rig.run(64, {{3, [](int) { return 1.0f; }}});   // a dummy is never mixed
    EXPECT_EQ(rig.recorded[0].back(), 0.0f);
}

TEST(MicChannels, NoMoreThanSixtyFourMics)
{
    MicSet micSet;
    MicChannelSet set(micSet);
    for (int i = 0; i < MicChannelSet::kMaxMics; ++i)
        ASSERT_NE(set.createMic("m"), nullptr);
    EXPECT_EQ(set.createMic("more"), nullptr);
    EXPECT_EQ(set.addExtraMic(set, 0, "more"), -1);
    EXPECT_EQ(set.addPreviewPair(), -1);
}

TEST(VoiceParts, FoldingScalesByVolumeAndPan)
{
    MicSet micSet;
    MicChannelSet set(micSet);
    Mic* kitL = set.createMic("OH");
    Mic* kitR = set.createMic("OHR");
    Mic* mono = set.createMic("Snare");
    Mic* kit = set.createMic("Kit-L");
    kitL->flags |= Mic::kStereoOut;
    set.numberMics();
    for (Mic* folded : {mono, kit})
    {
        folded->link = kitL;
        folded->flags |= Mic::kFoldIntoLink;
        folded->volume = 0.5f;
        folded->pan = 0.0f;
    }

    Part left;
    Part right;
    mono->queueVoicePart(&left, false);
    mono->queueVoicePart(&right, true);
    EXPECT_NEAR(left.gain, 0.5f * 1.41f, 1e-6);
    EXPECT_NEAR(right.gain, 0.0f, 1e-6);
    EXPECT_EQ(kitL->voices, &left);
    EXPECT_EQ(kitR->voices, &right);

    Part kitPart;
    kit->queueVoicePart(&kitPart, false);
    EXPECT_NEAR(kitPart.gain, 0.5f, 1e-6);   // a kit channel is scaled by its volume only
    EXPECT_EQ(kitL->voices, &kitPart);
    EXPECT_EQ(kitPart.nextOnMic, &left);

    mono->removeVoicePart(&left, false);
    EXPECT_EQ(kitPart.nextOnMic, nullptr);
    kitL->stopVoices();
    EXPECT_TRUE(kitPart.handedBack);
    EXPECT_FALSE(right.handedBack);
    EXPECT_TRUE(mono->isStopped());   // follows its link
    EXPECT_EQ(kitL->voices, nullptr);
    kitR->stopVoices();
    EXPECT_TRUE(right.handedBack);
    mono->link = kit->link = nullptr;
}

// The queue walk asks parts ahead to fetch their samples while it renders
// the ones in front: every part is asked before it renders, and none once it
// has finished and gone back to its voice (which may reuse it at once).
TEST(VoiceParts, PartsAheadAreAskedToPrefetchWhileTheyAreQueued)
{
    struct Log
    {
        std::vector<std::pair<char, int>> events;   // 'p'refetch, 'r'ender, 'b'ack
    };
    class Counted : public QueuedVoicePart
    {
    public:
        Counted(Log& log, int id, int renders) : log_(log), id_(id), renders_(renders) {}
        void handBack() override { log_.events.push_back({'b', id_}); }
        bool render(float* direct, float*, int frames, float, float, uint64_t) override
        {
            log_.events.push_back({'r', id_});
            direct[0] += 1.0f;
            (void)frames;
            return --renders_ <= 0;
        }
        void prefetch(int frames) const override
        {
            EXPECT_EQ(frames, 64);
            log_.events.push_back({'p', id_});
        }

    private:
        Log& log_;
        int id_;
        int renders_;
    };
    mixertest::MixerRig rig(1);
    Log log;
    std::vector<std::unique_ptr<Counted>> parts;
    for (int id = 0; id < 20; ++id) {
        parts.push_back(std::make_unique<Counted>(log, id, id % 3 == 0 ? 1 : 2));
        rig.mic(0).queueVoicePart(parts.back().get(), false);
    }
    for (int block = 0; block < 2; ++block) {
        log.events.clear();
        const int visited = rig.mic(0).renderVoices(0, 64, 44100.0f, 1.0f);
        EXPECT_EQ(visited, block == 0 ? 20 : 13);
        std::vector<int> state(20, 0);   // 1 asked, 2 rendered, 3 handed back
        for (const auto& [what, id] : log.events) {
            if (what == 'p') {
                EXPECT_EQ(state[size_t(id)], 0) << "part " << id << " asked twice or after its render";
                state[size_t(id)] = 1;
            } else if (what == 'r') {
                EXPECT_EQ(state[size_t(id)], 1) << "part " << id << " rendered without being asked";
                state[size_t(id)] = 2;
            } else {
                EXPECT_EQ(state[size_t(id)], 2) << "part " << id;
                state[size_t(id)] = 3;
            }
        }
    }
    EXPECT_EQ(rig.mic(0).voices, nullptr);
    EXPECT_EQ(rig.mic(0).data[0], 33.0f);
}

TEST(VoiceParts, LinkedMicsAnswerFromTheirLink)
{
    MicSet micSet;
    MicChannelSet set(micSet);
    Mic* target = set.createMic("a");
    Mic* linked = set.createMic("b");
    target->noBleed = 1;
    target->xtraFade = 0.2f;
    linked->link = target;
    ++target->linkCount;
    EXPECT_EQ(linked->getNoBleed(), 1);
    EXPECT_EQ(linked->getXtraFade(), 0.2f);
    linked->link = nullptr;
    --target->linkCount;
}

// A change to parts counts for the instance whose block makes it: another
// instance's parts keep their steady stretches, and a part whose stretch a
// change of its own instance made it work out again stays in the mic's run
// of steady parts (it does not render by itself). A change outside every
// block (a control thread while processing is held) counts for every part.
TEST(VoiceParts, ChangesCountForTheInstanceThatMakesThemOnly)
{
    class Instance : public QueuedVoicePart::Settler
    {
    public:
        void settleParts() override { ++settles; }
        int settles = 0;
    };
    // A part whose whole sample is one steady stretch of ones.
    class Steady : public QueuedVoicePart
    {
    public:
        Steady() : frames_(4096, 1.0f) {}
        void handBack() override {}
        bool render(float* direct, float*, int frames, float, float gain, uint64_t) override
        {
            ++ownRenders;
            for (int i = 0; i < frames; ++i)
                direct[i] += frames_[size_t(position + i)] * gain;
            moveSteadily(frames);
            return false;
        }
        void recheckSteady(uint64_t changes) override
        {
            ++rechecks;
            steadyStamp = changes;
            steadyLeft = int32_t(frames_.size()) - position;
            steadyFloats = frames_.data();
        }
        int ownRenders = 0;
        int rechecks = 0;

    private:
        std::vector<float> frames_;
    };
    mixertest::MixerRig rig(1);
    Instance mine, other;
    Steady part;
    rig.mic(0).rendersAhead = false;
    rig.mic(0).queueVoicePart(&part, false);
    const auto block = [&] {
        const QueuedVoicePart::SettleScope settling(mine);
        rig.mic(0).renderVoices(0, 64, 44100.0f, 1.0f);
    };
    block();
    EXPECT_EQ(part.rechecks, 1);   // its first stretch
    {
        const QueuedVoicePart::SettleScope settling(other);
        QueuedVoicePart::partsChanged();
    }
    block();
    EXPECT_EQ(part.rechecks, 1);
    EXPECT_EQ(other.settles, 1);
    EXPECT_EQ(mine.settles, 0);
    {
        const QueuedVoicePart::SettleScope settling(mine);
        QueuedVoicePart::partsChanged();
    }
    block();
    EXPECT_EQ(part.rechecks, 2);
    QueuedVoicePart::partsChanged();
    block();
    EXPECT_EQ(part.rechecks, 3);
    EXPECT_EQ(part.ownRenders, 0);
    EXPECT_EQ(part.position, 4 * 64);
    EXPECT_EQ(rig.mic(0).data[63], 4.0f);   // the buffer is not cleared between the walks here
    rig.mic(0).removeVoicePart(&part, false);
}

}  // namespace
