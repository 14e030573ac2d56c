// Voice groups, hand-over and pedals with real pads of a synthetic kit: the
// hi-hat choke, openness by the pedal controller, voices handed over between
// pads without a click, the sustain and sostenuto pedals, and the pads'
// group services (stop, ramp, query, forward).
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "sampler/GroupMaster.h"
#include "mixer/Mic.h"
#include "mixer/QueuedVoicePart.h"
#include "sampler/HitInfo.h"
#include "tests/Common/sampler/KitRig.h"
#include "sampler/TransmuteGroup.h"
#include "sampler/VoicePart.h"

namespace {

using namespace samplertest;

constexpr int kOpen = 0, kHalf = 1, kClosed = 2;

testkit::KitSpec hiHatKit()
{
    testkit::KitSpec spec;
    spec.pads = {"HHOpen", "HHHalf", "HHClosed"};
    spec.mics = {{"HHOpen", 0.3f, 0}, {"HHHalf", 0.3f, 0}, {"HHClosed", 0.3f, 0}};
    spec.layers = 2;
    spec.takes = 1;
    spec.frames = 88200;   // two seconds of ring
    return spec;
}

// The three sounding hi-hat pads (keys 36, 37, 38), a pedal pad on
// controller 4 and a stick pad on key 42, with a group text.
std::string hiHatConfig(const testkit::KitSpec& spec, const std::string& groups, const std::string& extra = {})
{
    return padConfigFor(spec, extra)
           + "pad {\n name \"HHPedal\"\n key CC4\n nosound\n sendnoteoff\n}\n"
             "pad {\n name \"HHStick\"\n key 42\n nosound\n}\n"
           + groups;
}

// Every mic's direct and bleed signal summed: what the mixer would put out.
std::vector<float> mixOf(const KitRig& rig)
{
    std::vector<float> sum(rig.direct[0].size(), 0.0f);
    for (const auto* signals : {&rig.direct, &rig.bleed})
        for (const auto& s : *signals)
            for (size_t i = 0; i < s.size() && i < sum.size(); ++i)
                sum[i] += s[i];
    return sum;
}

// The largest second difference |x[n+1] - 2 x[n] + x[n-1]| over [from, to):
// a step in the signal shows as a spike, a tone of a few hundred hertz stays
// far below its amplitude.
float curvature(const std::vector<float>& x, size_t from, size_t to)
{
    float most = 0.0f;
    for (size_t i = std::max<size_t>(from, 1); i + 1 < std::min(to, x.size()); ++i)
        most = std::max(most, std::fabs(x[i + 1] - 2.0f * x[i] + x[i - 1]));
    return most;
}

// A hand-over at frame `at` whose fades last `length` frames: around it the
// mix curves no more than a small multiple of what its tones do before and
// after (the corners of linear fades), and far below its level. A step of
// the size of the tones (a click) curves by about the step itself.
void expectNoClick(const std::vector<float>& mix, size_t at, size_t length)
{
    const float steady =
        std::max(curvature(mix, at - 2000, at - 16), curvature(mix, at + length + 16, at + length + 2000));
    const float around = curvature(mix, at - 16, at + length + 16);
    ASSERT_GT(steady, 0.0f);
    EXPECT_LT(around, 8.0f * steady);
    EXPECT_LT(around, 0.02f * peakOf(mix, at - 2000, at + length + 2000));
}

TEST(HiHatGroups, TheClosedHiHatChokesTheOpenOneWithinTheGroupsFade)
{
    const testkit::KitSpec spec = hiHatKit();
    for (const bool grouped : {false, true}) {
        const std::string group = grouped ? "group MUTE hh {\n member HHOpen\n member HHClosed\n fade 0.02\n}\n" : "";
        KitRig rig(spec, hiHatConfig(spec, group));
        rig.midi(0x90, 36, 100, 0);      // open
        rig.midi(0x90, 38, 100, 4410);   // closed, 100 ms later
        rig.render(22050);
        const std::vector<float>& open = rig.direct[kOpen];
        const size_t choke = 4410, fade = 882;   // 20 ms
        EXPECT_GT(energyOf(open, choke - 441, choke), 0.0);
        if (grouped) {
            // Silent once the fade is over; about halfway down in the middle of it.
            EXPECT_EQ(energyOf(open, choke + fade + 1), 0.0);
            const double start = energyOf(open, choke - 100, choke);
            const double middle = energyOf(open, choke + fade / 2 - 50, choke + fade / 2 + 50);
            EXPECT_LT(middle, 0.6 * start);
            EXPECT_GT(middle, 0.05 * start);
        } else {
            EXPECT_GT(energyOf(open, 20000), 0.0);   // rings on without the group
        }
        // The closed hat itself plays either way.
        EXPECT_GT(energyOf(rig.direct[kClosed], choke, choke + 4410), 0.0);
    }
}

TEST(HiHatGroups, TheOpennessFollowsThePedalControllerThroughTheDistribution)
{
    const testkit::KitSpec spec = hiHatKit();
    // Members in list order: closed, half, open (the member lines reversed).
    KitRig rig(spec, hiHatConfig(spec, "group DISTRIBUTION hh {\n member HHOpen\n member HHHalf\n member HHClosed\n}\n"
                                       "group hhCtrl {\n member HHPedal\n}\n"
                                       "group hhTrig {\n member HHStick\n}\n"));
    DistributionGroup* hh = dynamic_cast<DistributionGroup*>(rig.sampler.pads().groups().findGroup("hh"));
    ASSERT_NE(hh, nullptr);
    struct Step
    {
        int cc4, sounding, selected;
    };
    for (const Step s : {Step{127, kOpen, 2}, Step{64, kHalf, 1}, Step{1, kClosed, 0}, Step{100, kOpen, 2},
                         Step{50, kHalf, 1}}) {
        rig.clear();
        rig.midi(0xB0, 4, s.cc4, 0);
        rig.midi(0x90, 42, 100, 100);   // the stick
        rig.render(2048);
        EXPECT_EQ(hh->selected, s.selected) << s.cc4;
        for (int mic : {kOpen, kHalf, kClosed}) {
            const double e = energyOf(rig.direct[size_t(mic)], 100, 2048);
            if (mic == s.sounding) {
                EXPECT_GT(e, 0.0) << s.cc4;
            } else {
                EXPECT_EQ(e, 0.0) << s.cc4 << " mic " << mic;
            }
        }
        rig.midi(0x80, 42, 0, 0);
        for (const std::string& name : spec.pads)
            rig.pad(name)->stopAllVoices();
    }
}

TEST(HiHatGroups, AVoiceHandedOverBetweenPadsKeepsSoundingWithoutAClick)
{
    const testkit::KitSpec spec = hiHatKit();
    KitRig rig(spec,
               hiHatConfig(spec, "group DISTRIBUTION hh {\n member HHOpen\n member HHHalf\n member HHClosed\n"
                                 " transmute\n crossfade 0.01\n}\n"
                                 "group hhCtrl {\n member HHPedal\n}\n"
                                 "group hhTrig {\n member HHStick\n}\n"));
    rig.midi(0xB0, 4, 127, 0);
    rig.midi(0x90, 42, 110, 0);        // the open hat rings
    rig.midi(0xB0, 4, 64, 11025);      // the pedal half closes it at 250 ms
    rig.render(22050);
    const size_t handOver = 11025, crossfade = 441;
    Pad* open = rig.pad("HHOpen");
    Pad* half = rig.pad("HHHalf");
    ASSERT_EQ(half->voiceCount(), 1);   // the open hat's ring went over to the half-open pad
    // The open pad was held (the stick played it): the half-open one is now.
    EXPECT_EQ(half->currentVelocity(), 110);
    EXPECT_EQ(open->currentVelocity(), 0);
    EXPECT_EQ(energyOf(rig.direct[kOpen], handOver + crossfade + 1), 0.0);
    EXPECT_EQ(open->voiceCount(), 0);
    // The half-open pad goes on where the open one was: at a level close to
    // the open hat's level just before, not a fresh hit.
    const float before = peakOf(rig.direct[kOpen], handOver - 441, handOver);
    const float after = peakOf(rig.direct[kHalf], handOver + crossfade, handOver + 2 * crossfade);
    EXPECT_GT(after, 0.3f * before);
    EXPECT_LT(after, 1.5f * before);
    const float fresh = peakOf(rig.direct[kOpen], 441, 882);
    EXPECT_LT(after, 0.9f * fresh);
    expectNoClick(mixOf(rig), handOver, crossfade);

    // The measure tells a click: the open hat cut at once is one.
    KitRig cut(spec, hiHatConfig(spec, ""));
    cut.midi(0x90, 36, 110, 0);
    cut.render(int(handOver));
    cut.pad("HHOpen")->stop(0.0f, 0);
    cut.sampler.pads().performClean();
    cut.render(4410);
    const std::vector<float> mix = mixOf(cut);
    EXPECT_GT(curvature(mix, handOver - 16, handOver + 16), 0.02f * peakOf(mix, handOver - 2000, handOver));
}

TEST(HiHatGroups, AHandOverWhoseLevelIsGoneOnlyFades)
{
    const testkit::KitSpec spec = hiHatKit();
    KitRig rig(spec, hiHatConfig(spec, ""));
    Pad* open = rig.pad("HHOpen");
    Pad* half = rig.pad("HHHalf");
    rig.midi(0x90, 36, 100, 0);
    rig.render(4410);
    ASSERT_EQ(open->voiceCount(), 1);
    TransferInfo gone;
    gone.kind = TransferInfo::kTime;
    gone.loss = 1.0f;   // the played share plus the loss reaches the end
    open->receive(half, &gone, 0.01f);
    EXPECT_EQ(half->voiceCount(), 0);
    rig.clear();
    rig.render(4410);
    EXPECT_EQ(energyOf(rig.direct[kOpen], 441 + 1), 0.0);
    EXPECT_EQ(open->voiceCount(), 0);
    // By time: the half pad starts as far into its sample as the open one had played.
    rig.midi(0x90, 36, 100, 0);
    rig.render(8820);
    TransferInfo byTime;
    byTime.kind = TransferInfo::kTime;
    // As the audio thread hands over: the parts rendered ahead are settled first.
    const QueuedVoicePart::SettleScope settling(rig.sampler);
    open->receive(half, &byTime, 0.01f);
    ASSERT_EQ(half->voiceCount(), 1);
    const VoicePart* part = half->voices()->masterPart();
    ASSERT_NE(part, nullptr);
    EXPECT_NEAR(double(part->elapsed), 8820.0, 2.0);
}

// --- pedals ---------------------------------------------------------------------------------------

testkit::KitSpec drumKit()
{
    testkit::KitSpec spec;
    spec.pads = {"Tom", "Floor"};
    spec.mics = {{"Tom", 0.3f, 0}, {"Floor", 0.3f, 0}};
    spec.layers = 1;
    spec.takes = 1;
    spec.frames = 88200;
    return spec;
}

const std::string kReleaseFade = " fade\n fadestart 0\n fadetime 0.05\n";

// A sounding part goes on through a steady stretch that it worked out at
// the end of its last chunk. Whatever an event changes (a choke through the
// group, the pedal's openness, a hand-over, an aftertouch choke, a release,
// all sound off) must reach the part at the event's frame although the part
// had planned further. The same events in 64-frame blocks, once as they are
// and once with every queued part made to check its state afresh before each
// block, give the same signals, bit for bit. The walk over the parts renders
// every chunk here (rendering ahead sums in another order; RenderAheadTest
// compares it with the walk).
TEST(HiHatGroups, EventsBetweenSmallBlocksReachSteadyPartsAtTheirFrame)
{
    const testkit::KitSpec spec = hiHatKit();
    const std::string groups = "group MUTE hh {\n member HHOpen\n member HHClosed\n fade 0.02\n}\n";
    struct Event
    {
        int frame, status, data1, data2;
    };
    const std::vector<Event> events = {
        {0, 0x90, 36, 110},     {3001, 0x90, 38, 90},   // the closed hat chokes the open one
        {5000, 0x90, 36, 70},   {7003, 0xB0, 4, 127},   // the pedal closes
        {9000, 0x90, 37, 100},  {11005, 0xA0, 37, 127}, // aftertouch chokes the half-open hat
        {13000, 0x90, 36, 127}, {14007, 0x80, 36, 0},   {15011, 0xB0, 120, 0},   // all sound off
        {16000, 0x90, 37, 60},  {17013, 0x90, 36, 90},
    };
    constexpr int kBlock = 64, kFrames = 22050;
    auto run = [&](bool checkEveryBlock) {
        KitRig rig(spec, hiHatConfig(spec, groups, kReleaseFade));
        for (int m = 0; m < rig.micCount(); ++m)
            rig.mic(m)->rendersAhead = false;
        size_t next = 0;
        for (int at = 0; at < kFrames; at += kBlock) {
            for (; next < events.size() && events[size_t(next)].frame < at + kBlock; ++next)
                rig.midi(events[next].status, events[next].data1, events[next].data2, events[next].frame - at);
            if (checkEveryBlock)
                for (int m = 0; m < rig.micCount(); ++m)
                    for (QueuedVoicePart* q = rig.mic(m)->voices; q != nullptr; q = q->nextOnMic)
                        static_cast<VoicePart*>(q)->steadyLeft = 0;
            rig.render(kBlock);
        }
        std::vector<std::vector<float>> signals = rig.direct;
        signals.insert(signals.end(), rig.bleed.begin(), rig.bleed.end());
        return signals;
    };
    const auto asPlanned = run(false);
    const auto checked = run(true);
    ASSERT_EQ(asPlanned.size(), checked.size());
    for (size_t s = 0; s < checked.size(); ++s) {
        ASSERT_EQ(asPlanned[s].size(), checked[s].size());
        for (size_t i = 0; i < checked[s].size(); ++i)
            ASSERT_EQ(asPlanned[s][i], checked[s][i]) << "signal " << s << " frame " << i;
    }
    // Every hat sounded, and all sound off left silence until the next hit.
    for (const int pad : {kOpen, kHalf, kClosed})
        EXPECT_GT(energyOf(checked[size_t(pad)]), 0.0) << pad;
    double afterShutUp = 0.0;
    for (const auto& signal : checked)
        afterShutUp += energyOf(signal, 15011 + 2205 + 1, 16000);
    EXPECT_EQ(afterShutUp, 0.0);
}


TEST(Pedals, TheSustainPedalHoldsNotesUntilItIsReleased)
{
    const testkit::KitSpec spec = drumKit();
    KitRig rig(spec, padConfigFor(spec, kReleaseFade));
    const size_t fade = 2205;
    // Without the pedal a note-off fades the tom.
    rig.midi(0x90, 36, 100, 0);
    rig.midi(0x80, 36, 0, 1000);
    rig.render(8820);
    EXPECT_EQ(energyOf(rig.direct[0], 1000 + fade + 1), 0.0);
    // With the pedal down it rings on past its note-off ...
    rig.clear();
    rig.midi(0xB0, 64, 127, 0);
    rig.midi(0x90, 36, 100, 0);
    rig.midi(0x80, 36, 0, 1000);
    rig.render(8820);
    EXPECT_GT(energyOf(rig.direct[0], 8000), 0.0);
    // ... and fades when the pedal comes up.
    rig.clear();
    rig.midi(0xB0, 64, 0, 0);
    rig.render(8820);
    EXPECT_EQ(energyOf(rig.direct[0], fade + 1), 0.0);
    EXPECT_EQ(rig.sampler.sustainActive, 0);
    // A note still held when the pedal comes up keeps sounding.
    rig.clear();
    rig.midi(0xB0, 64, 100, 0);
    rig.midi(0x90, 36, 100, 0);
    rig.midi(0xB0, 64, 10, 1000);
    rig.render(8820);
    EXPECT_GT(energyOf(rig.direct[0], 8000), 0.0);
}

TEST(Pedals, TheSostenutoPedalHoldsOnlyTheNotesHeldWhenItWentDown)
{
    const testkit::KitSpec spec = drumKit();
    KitRig rig(spec, padConfigFor(spec, kReleaseFade));
    const size_t fade = 2205;
    rig.midi(0x90, 36, 100, 0);       // tom held
    rig.midi(0xB0, 66, 127, 100);     // sostenuto down: takes the tom
    rig.midi(0x90, 37, 100, 200);     // floor tom after it
    rig.midi(0x80, 36, 0, 1000);
    rig.midi(0x80, 37, 0, 1000);
    rig.render(8820);
    EXPECT_GT(energyOf(rig.direct[0], 8000), 0.0);              // held by the pedal
    EXPECT_EQ(energyOf(rig.direct[1], 1000 + fade + 1), 0.0);   // not
    rig.clear();
    rig.midi(0xB0, 66, 0, 0);
    rig.render(8820);
    EXPECT_EQ(energyOf(rig.direct[0], fade + 1), 0.0);
}

TEST(Pedals, ReleasingThePedalHandsTheSustainPadsVoicesToThePad)
{
    // The tom's sustain pad (the floor here) plays while the pedal is down;
    // releasing it hands the floor's ringing over to the tom, by level or,
    // with a sustain loss of -2.75, by its place in time.
    const testkit::KitSpec spec = drumKit();
    for (const float loss : {0.0f, -2.75f}) {
        KitRig rig(spec, padConfigFor(spec));
        Pad* tom = rig.pad("Tom");
        Pad* floor = rig.pad("Floor");
        tom->sustainPad = floor;
        tom->sustainTime = 0.02f;
        tom->sustainLoss = loss;
        rig.midi(0xB0, 64, 127, 0);
        rig.midi(0x90, 36, 100, 0);
        rig.midi(0x80, 36, 0, 500);
        rig.render(4410);
        EXPECT_EQ(tom->voiceCount(), 0) << loss;
        ASSERT_EQ(floor->voiceCount(), 1) << loss;
        rig.midi(0xB0, 64, 0, 0);
        rig.render(4410);
        ASSERT_EQ(tom->voiceCount(), 1) << loss;
        EXPECT_EQ(floor->voiceCount(), 0) << loss;   // faded out over the sustain time
        EXPECT_EQ(energyOf(rig.direct[1], 4410 + 882 + 1), 0.0) << loss;
        EXPECT_GT(energyOf(rig.direct[0], 4410 + 882), 0.0) << loss;
        expectNoClick(mixOf(rig), 4410, 882);
        if (loss < -2.0f) {
            // By time: the tom's voice went on from the floor's 4410th frame.
            EXPECT_NEAR(double(tom->voices()->masterPart()->elapsed), 8820.0, 2.0);
        }
    }
}

// What the pedal's release asks of the sustain pad, by sustain loss.
TEST(Pedals, TheSustainLossChoosesTheKindAndTheMatchingOfTheHandOver)
{
    class RecordingPad : public Pad
    {
    public:
        using Pad::Pad;
        void receive(Member* into, const TransferInfo* info, float time) override
        {
            target = into;
            transfer = *info;
            seconds = time;
        }
        Member* target = nullptr;
        TransferInfo transfer;
        float seconds = 0.0f;
    };
    struct Case
    {
        float sustainLoss;
        float loss;
        uint8_t kind, flags;
    };
    const uint8_t atStart = TransferInfo::kMatchAtStart, phase = TransferInfo::kMatchPhase;
    for (const Case c : {Case{0.3f, 0.3f, TransferInfo::kLevel, 0}, Case{-2.0f, 0.0f, TransferInfo::kTimeIndex, 0},
                         Case{-2.75f, 0.0f, TransferInfo::kTimeIndex, atStart},
                         Case{-3.0f, 0.0f, TransferInfo::kTimeIndex, phase},
                         Case{-3.75f, 0.0f, TransferInfo::kTimeIndex, uint8_t(atStart | phase)}}) {
        MicSet set;
        Pad pad(set, nullptr, nullptr, nullptr);
        RecordingPad sustain(set, nullptr, nullptr, nullptr);
        pad.sustainPad = &sustain;
        pad.sustainLoss = c.sustainLoss;
        pad.sustainTime = 0.25f;
        pad.pedalChanged(true);
        EXPECT_EQ(sustain.target, nullptr);   // engaging asks nothing
        pad.pedalChanged(false);
        EXPECT_EQ(sustain.target, &pad) << c.sustainLoss;
        EXPECT_EQ(sustain.transfer.loss, c.loss) << c.sustainLoss;
        EXPECT_EQ(sustain.transfer.kind, c.kind) << c.sustainLoss;
        EXPECT_EQ(sustain.transfer.flags, c.flags) << c.sustainLoss;
        EXPECT_EQ(sustain.transfer.windowStart, -1.0f);
        EXPECT_EQ(sustain.seconds, 0.25f);
    }
}

// --- the pads' group services --------------------------------------------------------------------

TEST(PadMember, StopSwallowsOrCutsAndQueriesAndRampsReachTheVoices)
{
    const testkit::KitSpec spec = drumKit();
    KitRig rig(spec, padConfigFor(spec));
    Pad* tom = rig.pad("Tom");
    double value = 5.0;
    EXPECT_EQ(tom->query(2, &value), 1);   // no voices: the value stays
    EXPECT_EQ(value, 5.0);
    EXPECT_EQ(tom->query(9, &value), 0);

    rig.midi(0x90, 36, 100, 0);
    rig.render(1000);
    ASSERT_EQ(tom->voiceCount(), 1);
    EXPECT_EQ(tom->query(2, &value), 1);
    EXPECT_GT(value, 5.0);   // the voice's energy was added
    value = -1.0;
    EXPECT_EQ(tom->query(3, &value), -1);   // its position
    EXPECT_NEAR(value, 1000.0, 1.0);

    // Ramps: mode 1 is a pitch ramp to 2^(2b - 1) in a × rate samples.
    tom->ramp(1, 0.5f, 1.0f);
    for (const VoicePart* p = tom->voices()->parts; p != nullptr; p = p->next) {
        EXPECT_EQ(p->pitchNodes[1].frame - p->pitchNodes[0].frame, 22050);
        EXPECT_FLOAT_EQ(p->pitchNodes[1].ratio, 2.0f);
    }
    tom->ramp(1, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(tom->voices()->parts->pitchNodes[1].ratio, 1.0f);
    // Other modes set the parts' gain.
    tom->ramp(2, 0.01f, 0.25f);
    EXPECT_FLOAT_EQ(tom->voices()->parts->gain, 0.25f);

    // stop(-1) swallows the note being played, without cutting the voices.
    tom->stop(-1.0f, 0);
    EXPECT_EQ(tom->swallowed, 1);
    tom->swallowed = 0;
    rig.render(100);
    EXPECT_EQ(tom->voiceCount(), 1);
    // stop(0) cuts them at the next block.
    tom->stop(0.0f, 0);
    EXPECT_TRUE(tom->cutPending());
    EXPECT_TRUE(rig.sampler.micSet().needsClean());
    rig.sampler.pads().performClean();
    EXPECT_EQ(tom->voiceCount(), 0);
    // A forward reaches the substitute of a pad without rows.
    EXPECT_EQ(tom->forward(true), tom);
}

TEST(PadMember, AGroupSwallowsTheHitOfALowerPriorityMember)
{
    const testkit::KitSpec spec = drumKit();
    KitRig rig(spec, padConfigFor(spec) + "group MUTE mono {\n member Floor\n member Tom\n synthmono 1\n}\n");
    Pad* tom = rig.pad("Tom");
    Pad* floor = rig.pad("Floor");
    rig.midi(0x90, 37, 100, 0);   // the floor is held: later in the list, it has priority
    rig.render(1000);
    ASSERT_EQ(floor->voiceCount(), 1);
    EXPECT_EQ(tom->noteOn(90, 0), nullptr);   // swallowed
    EXPECT_EQ(tom->voiceCount(), 0);
    EXPECT_EQ(floor->voiceCount(), 1);
}

}  // namespace
