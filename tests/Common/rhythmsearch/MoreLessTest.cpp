// More/Less editing of one instrument with the shipped 4/4 network: the
// amounts as per-bar targets, placement rules that hold whatever the
// network prefers, velocities of added hits, the cymbal target rule, and
// whether an instrument has room for another hit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "midi/MidiDrumContainer.h"
#include "midi/MidiLoop.h"
#include "rhythmsearch/MidiNow.h"
#include "tests/Common/rhythmsearch/RhythmTestSupport.h"
#include "tests/Common/rhythmsearch/TableInstruments.h"

using namespace rhythmtest;

namespace {

// Instruments of the test layout, each playing one note.
enum Instrument : int
{
    kKick,
    kSnare,
    kHat,
    kPedal,
    kRide,
    kCrash,
    kTom,
    kInstruments
};
constexpr std::array<int, kInstruments> kNotes {36, 38, 42, 44, 51, 49, 45};

constexpr const char* kLayoutText = "Product \"Test Kit\"\n"
                                    "name \"Kick\" {\n note 36\n}\n"
                                    "name \"Snare\" {\n note 38\n}\n"
                                    "name \"Hi-Hat Closed\" {\n note 42\n}\n"
                                    "name \"Hi-Hat Pedal\" {\n note 44\n}\n"
                                    "name \"Ride\" {\n note 51\n}\n"
                                    "name \"Crash\" {\n note 49\n}\n"
                                    "name \"Tom\" {\n note 45\n}\n";

// The kit of the fixture; the stop request answers true after a number of questions.
class KitOfSeven : public TableInstruments
{
public:
    KitOfSeven() : TableInstruments(std::vector<int>(kNotes.begin(), kNotes.end())) {}
    bool stopRequested() override { return stopAfter >= 0 && ++asked > stopAfter; }

    int stopAfter = -1;   // stop requests answered true after this many questions
    int asked = 0;
};

struct Hit
{
    double time;
    int instrument;
    int velocity = 100;
};

class MoreLess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layout = vendorFromText(kLayoutText);
        ASSERT_TRUE(layout);
        engine.kitListener = &kit;
    }
    // A block of whole 4/4 bars with the hits given; the network of its meter loaded.
    std::unique_ptr<MidiDrumContainer> block(const std::vector<Hit>& hits, double beats = 4.0)
    {
        auto* groove = new MidiLoop(4, 4);
        for (const Hit& h : hits)
            groove->addNote(h.time, kNotes[size_t(h.instrument)], h.velocity, 0.1, 9);
        groove->sortEvents();
        groove->length = beats;
        groove->lengthFinal = 1;
        auto* playing = new MidiLoop(4, 4);
        playing->copyFrom(*groove);
        auto b = std::make_unique<MidiDrumContainer>(&kit, playing, groove, layout.get());
        b->rebuildLoop();
        EXPECT_TRUE(engine.loadWeightsForLoop(*groove, false));
        return b;
    }
    // Grid positions of the instrument's note-ons in a loop, in [from, to).
    std::vector<int> positionsOf(const MidiLoop& loop, int instrument, double from = 0.0, double to = 1e9) const
    {
        std::set<int> at;
        for (const MidiMessage& e : loop.events)
            if (e.isNoteOn() && e.time >= from && e.time < to && e.data1 == kNotes[size_t(instrument)])
                at.insert(gridPosition(e.time, from));
        return {at.begin(), at.end()};
    }
    std::vector<MidiMessage> addedHits(const MidiDrumContainer& b, int instrument) const
    {
        std::vector<MidiMessage> out;
        for (const MidiMessage& e : b.moreLessLoop->events)
            if (e.isNoteOn() && e.data1 == kNotes[size_t(instrument)])
                out.push_back(e);
        return out;
    }
    void change(MidiDrumContainer& b, int instrument, double amount)
    {
        engine.shortfall = 0;
        engine.changeAmount(b, *layout, kit, instrument, -1, amount);
    }
    static std::vector<Hit> every(double step, int instrument, double beats = 4.0, int velocity = 100)
    {
        std::vector<Hit> hits;
        for (double t = 0.0; t < beats - 1e-9; t += step)
            hits.push_back({t, instrument, velocity});
        return hits;
    }
    static std::vector<Hit> joined(std::vector<Hit> a, const std::vector<Hit>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    VendorPtr layout;
    KitOfSeven kit;
    MidiNow engine;
};

TEST(MoreLessAmounts, DifferentFromAThousandthLessATenthOfAStep)
{
    EXPECT_FALSE(differsFromAmount(0.5, 0.50098));
    EXPECT_TRUE(differsFromAmount(0.5, 0.50099));
    EXPECT_TRUE(differsFromAmount(0.50099, 0.5));
    EXPECT_FALSE(differsFromAmount(0.25, 0.25));
}

TEST_F(MoreLess, AmountsAsPerBarTargets)
{
    // Quarter-note hi-hats (4 per bar), kick and snare around them.
    const std::vector<Hit> groove = joined(every(1.0, kHat), {{0.0, kKick}, {2.0, kKick}, {1.0, kSnare}, {3.0, kSnare}});
    struct Case
    {
        double amount;
        int target;          // the bar's target
        bool played;         // the More/Less loop plays the instrument afterwards
        int shortfall;
    };
    for (const Case& c : {Case {0.5, 4, false, 0}, Case {0.4997, 4, false, 0}, Case {0.503, 7, true, -1},
                          Case {0.496, 0, false, -1}}) {
        SCOPED_TRACE(c.amount);
        auto b = block(groove);
        change(*b, kHat, c.amount);
        ASSERT_EQ(engine.barTargets.size(), 1u);
        EXPECT_EQ(engine.barTargets[0], c.target);
        EXPECT_EQ(engine.shortfall, c.shortfall);
        EXPECT_EQ(!addedHits(*b, kHat).empty(), c.played);
        if (c.played) {
            EXPECT_EQ(positionsOf(*b->moreLessLoop, kHat).size(), 7u);
        }
        // The other instruments of the More/Less loop are untouched.
        EXPECT_TRUE(addedHits(*b, kKick).empty());
    }
}

TEST_F(MoreLess, AKickMayBeAddedOnAnyPosition)
{
    auto b = block(joined(every(1.0, kKick), every(0.5, kHat)));
    change(*b, kKick, 0.528);   // 4 + 28: every position
    EXPECT_EQ(positionsOf(*b->moreLessLoop, kKick).size(), 32u);
    EXPECT_EQ(engine.shortfall, -1);
}

TEST_F(MoreLess, AHiHatNeverLandsOnAHiHatOrPedalPosition)
{
    // Pedal on the off-beats, hi-hat on the beats: the pedal positions stay out.
    auto b = block(joined(every(1.0, kHat), joined(every(1.0, kKick), {{0.5, kPedal}, {1.5, kPedal}, {2.5, kPedal},
                                                                        {3.5, kPedal}})));
    change(*b, kHat, 0.52);
    const std::vector<int> hats = positionsOf(*b->moreLessLoop, kHat);
    for (int pedal : {4, 12, 20, 28})
        EXPECT_EQ(std::count(hats.begin(), hats.end(), pedal), 0) << pedal;
    EXPECT_GT(hats.size(), 4u);
}

TEST_F(MoreLess, TheLeadingQuarterNoteHiHatFillsTheEighthsBetween)
{
    auto b = block(joined(every(1.0, kHat), {{0.0, kKick}, {1.0, kSnare}, {2.0, kKick}, {3.0, kSnare}}));
    KitPieceTransform lead;
    lead.grooveNote = lead.replacementNote = kNotes[kHat];
    b->transforms = {lead};
    change(*b, kHat, 0.504);
    EXPECT_EQ(positionsOf(*b->moreLessLoop, kHat), (std::vector<int> {0, 4, 8, 12, 16, 20, 24, 28}));
}

TEST_F(MoreLess, WithTripletFeelAHitAtPosition3MovesToAThirdOfABeat)
{
    // A tom at 0, hi-hats on sixths: triplet feel; the selection ends at half a beat.
    auto b = block({{0.0, kTom}, {0.0, kHat}, {1.0 / 6.0, kHat}, {1.0 / 3.0, kHat}, {0.5, kHat}});
    b->EndTime = 0.5;
    change(*b, kTom, 0.501);
    const std::vector<MidiMessage> toms = addedHits(*b, kTom);
    ASSERT_EQ(toms.size(), 2u);   // the one of the groove and the added one
    EXPECT_NEAR(toms[1].time, 1.0 / 3.0, 1e-9);
}

TEST_F(MoreLess, VelocitiesOfAddedPedalAndGhostSnareHits)
{
    auto pedal = block(joined(every(1.0, kKick), {{0.0, kPedal, 60}}));
    change(*pedal, kPedal, 0.501);
    for (const MidiMessage& e : addedHits(*pedal, kPedal))
        if (e.time != 0.0) {
            EXPECT_EQ(e.data2, 127);
        }

    // One loud snare, no quiet ones: an added snare takes the ghost-note table.
    const double factors[16] = {0.38, 0.39, 0.40, 0.41, 0.38, 0.41, 0.42, 0.43,
                                0.41, 0.40, 0.40, 0.42, 0.39, 0.41, 0.42, 0.42};
    auto snare = block(joined(every(1.0, kKick), {{1.0, kSnare, 100}}));
    engine.setRandomSeed(7);
    change(*snare, kSnare, 0.501);
    bool added = false;
    for (const MidiMessage& e : addedHits(*snare, kSnare)) {
        if (e.time == 1.0)
            continue;
        const int q = gridPosition(e.time, 0.0);
        ASSERT_LT(q, 31);
        const int even = q % 2 == 1 ? q + 1 : q;
        EXPECT_EQ(e.data2, int(factors[even / 2] * 127.0)) << "position " << q;
        added = true;
    }
    EXPECT_TRUE(added);
}

TEST_F(MoreLess, AddedNotesAreSortedWithTheirNoteOffsAndASecondCallStartsAgain)
{
    auto b = block(joined(every(0.5, kHat, 8.0), joined(every(1.0, kKick, 8.0), every(2.0, kSnare, 8.0))), 8.0);
    engine.setRandomSeed(3);
    change(*b, kSnare, 0.503);
    const std::vector<MidiMessage> first = b->moreLessLoop->events;
    engine.setRandomSeed(3);
    change(*b, kSnare, 0.503);
    ASSERT_EQ(b->moreLessLoop->events.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(b->moreLessLoop->events[i].time, first[i].time) << i;
        EXPECT_EQ(b->moreLessLoop->events[i].data2, first[i].data2) << i;
    }
    const auto& events = b->moreLessLoop->events;
    EXPECT_TRUE(std::is_sorted(events.begin(), events.end(),
                               [](const MidiMessage& x, const MidiMessage& y) { return x.time < y.time; }));
    for (size_t i = 0; i < events.size(); ++i) {
        if (!events[i].isNoteOn() || events[i].data1 != kNotes[kSnare])
            continue;
        const auto off = std::find_if(events.begin() + long(i) + 1, events.end(), [&](const MidiMessage& e) {
            return e.data1 == events[i].data1 && !e.isNoteOn();
        });
        ASSERT_NE(off, events.end());
        const bool own = std::fmod(events[i].time, 2.0) == 0.0;   // the groove's snares lie on 0, 2, 4, 6
        EXPECT_NEAR(off->time - events[i].time, own ? 0.1 : 0.0625, 1e-9) << events[i].time;
        EXPECT_GE(events[i].data2, 1);
        EXPECT_LE(events[i].data2, 127);
    }
}

TEST_F(MoreLess, AStopRequestKeepsTheBarsDoneSoFar)
{
    auto b = block(joined(every(1.0, kKick, 8.0), every(1.0, kHat, 8.0)), 8.0);
    kit.stopAfter = 3;   // asked at the bar and before each of its two hits; the second bar is refused
    change(*b, kHat, 0.502);
    kit.stopAfter = -1;
    EXPECT_EQ(positionsOf(*b->moreLessLoop, kHat, 0.0, 4.0).size(), 6u);
    EXPECT_EQ(positionsOf(*b->moreLessLoop, kHat, 4.0, 8.0).size(), 4u);   // as the edited loop plays it
}

TEST_F(MoreLess, WithoutALoadedNetworkNothingChanges)
{
    MidiNow fresh;
    fresh.kitListener = &kit;
    auto b = block(every(1.0, kHat));
    const size_t before = b->moreLessLoop->events.size();
    fresh.changeAmount(*b, *layout, kit, kHat, -1, 0.52);
    EXPECT_EQ(b->moreLessLoop->events.size(), before);
}

// adjustCymbalTarget: each branch once; the results worked out by hand.
TEST(CymbalTargets, EachBranchOfTheRule)
{
    struct Case
    {
        const char* branch;
        std::vector<int> counts;
        int target, bar, result;
    };
    const Case cases[] = {
        // Removing, not the sparse case (n < 4): T itself.
        {"remove, few bars", {2, 1}, 0, 0, 0},
        // Removing, n = 4, mn 0 < 2, mx 1; half 2, c[2] = 1 so k = 1; bar 1 hit: busy, k = 2.
        // x = 0 with c[0] = 1: k 2 < |-3 - 1| = 4: T + k = -1.
        {"remove, bar 0 with a hit", {1, 1, 1, 0}, -3, 0, -1},
        // The same with |T - item| = 2: k 2 is not below it: 1.
        {"remove, bar 0 keeps one", {1, 1, 1, 0}, -1, 0, 1},
        // x = 2 (a multiple of half) with a hit, bars busy: T - item = -4 < -1: r = 0 (T > -21).
        {"remove, half bar, busy", {1, 1, 1, 0}, -3, 2, 0},
        // x = 2, no busy bar (only bars 0 and 2 play): r = 0.
        {"remove, half bar, quiet", {1, 0, 1, 0}, 0, 2, 0},
        // x = 1, not a multiple of half: T.
        {"remove, other bar", {1, 1, 1, 0}, 0, 1, 0},
        // Adding where the cymbal plays nowhere (mx 0), n = 4: half 2, quarter 1, sub 2, lim 3.
        // x = 0: m = 1; T - item = 2 lies in 1..3: item + 1 = 1.
        {"add to silence, first bar", {0, 0, 0, 0}, 2, 0, 1},
        // x = 2: m = 2; T - item = 4 is above lim: T - sub = 2.
        {"add to silence, too many", {0, 0, 0, 0}, 4, 2, 2},
        // Adding, mx != 0 but not the sparse case (mx 2): T.
        {"add, busy cymbal", {2, 0, 1, 0}, 3, 1, 3},
        // Sparse (n 4, mn 0, mx 1): c = {0, 1, 0, 1}; f = (c0 = 0) + (c2 = 0) = 2; quarter 1 < 2.
        // x = 0: c0 = 0 and T - item = 2 <= f: 1.
        {"add, sparse, first bar", {0, 1, 0, 1}, 2, 0, 1},
        // x = 2 (half), item 0: c0 = 0 and T < 2 -> 0.
        {"add, sparse, half bar, small", {0, 1, 0, 1}, 1, 2, 0},
        // x = 2, T = 3: f 2 < 3: T - f = 1 (not above item 0).
        {"add, sparse, half bar", {0, 1, 0, 1}, 3, 2, 1},
        // x = 2 with c0 = 1 (c = {1, 0, 0, 1}): f = 1 (c2 = 0); T = 1, f not below T: 1 as it is.
        {"add, sparse, half bar, one", {1, 0, 0, 1}, 1, 2, 1},
        // n = 8: half 4, quarter 2; c = {1, 0, 1, 0, 0, 1, 0, 1}: f = (c4 = 0) + (bar 2, 6: c6 = 0) = 2.
        // x = 6 (a multiple of quarter), item 0, f 2 >= T 2: c4 = 0: T - 1 = 1.
        {"add, sparse, quarter bar", {1, 0, 1, 0, 0, 1, 0, 1}, 2, 6, 1},
        // x = 1 (other), item 0: T - f = 3.
        {"add, sparse, other bar", {1, 0, 1, 0, 0, 1, 0, 1}, 5, 1, 3},
        // x = 5, item 1: T - f = 4 is above item 1 and f != 0: + item = 5.
        {"add, sparse, other bar with a hit", {1, 0, 1, 0, 0, 1, 0, 1}, 6, 5, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MidiNow::adjustCymbalTarget(c.counts, c.target, c.bar), c.result) << c.branch;
}

TEST_F(MoreLess, RoomForAnotherHit)
{
    // A kick on all 32 positions of one bar is full; with one gap it is not.
    std::vector<Hit> kicks = every(0.125, kKick);
    EXPECT_TRUE(engine.isInstrumentFull(*block(kicks), *layout, kit, kKick));
    kicks.erase(kicks.begin() + 5);
    EXPECT_FALSE(engine.isInstrumentFull(*block(kicks), *layout, kit, kKick));
    EXPECT_FALSE(engine.isInstrumentFull(*block(kicks), *layout, kit, -1));

    // A crash that does not lead (the kick does), kick on the beats: the even
    // positions are its room. (The busiest instrument would lead by itself.)
    std::vector<Hit> crash = every(1.0, kKick);
    for (int p = 0; p < 32; p += 2)
        crash.push_back({p * 0.125, kCrash});
    auto ledByKick = [&](std::unique_ptr<MidiDrumContainer> b) {
        KitPieceTransform lead;
        lead.grooveNote = lead.replacementNote = kNotes[kKick];
        b->transforms = {lead};
        return b;
    };
    EXPECT_TRUE(engine.isInstrumentFull(*ledByKick(block(crash)), *layout, kit, kCrash));
    crash.pop_back();
    EXPECT_FALSE(engine.isInstrumentFull(*ledByKick(block(crash)), *layout, kit, kCrash));

    // A hi-hat everywhere but position 8, where snare and ride strike together: no room.
    std::vector<Hit> hats;
    for (int p = 0; p < 32; ++p)
        if (p != 8)
            hats.push_back({p * 0.125, kHat});
    std::vector<Hit> chord = joined(hats, {{1.0, kSnare}, {1.0, kRide}});
    EXPECT_TRUE(engine.isInstrumentFull(*block(chord), *layout, kit, kHat));
    std::vector<Hit> alone = joined(hats, {{1.0, kSnare}});
    EXPECT_FALSE(engine.isInstrumentFull(*block(alone), *layout, kit, kHat));
}

}  // namespace
