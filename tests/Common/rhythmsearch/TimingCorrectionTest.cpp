// Beat tracking of an onset envelope, the timing correction of played hits
// with the shipped 4/4 network, and the small note and layout helpers
// beside them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "midi/MidiLoop.h"
#include "midi/MidiNoteInfo.h"
#include "rhythmsearch/MidiNow.h"
#include "rhythmsearch/MidiNowListener.h"
#include "tests/Common/rhythmsearch/RhythmTestSupport.h"
#include "database/HitPatternMaker.h"

using namespace rhythmtest;

namespace {

// Exercises the beat tracker, two small helpers and the timing correction. The tracker tests feed
// synthetic envelopes at 100 frames a second, where the expected beats can be counted. The
// correction tests start from an even rock beat, push one or two hits off the grid with moveNote,
// call correctTiming and read the result back with notesOf. The two final arguments of that call
// are filters, and -1 leaves them open.
TempoCandidates tempos(std::initializer_list<float> values)
{
    TempoCandidates out;
    for (float v : values)
        out.push_back({1.0f, v});
    return out;
}

// The period is 60 * 100 / 120 = 50 frames. The offsets tried run from two periods back, -100, up
// to the last frame before half a period back, -26.
TEST(BeatTracking, OneCandidateOf120At100FramesUsesAPeriodOf50)
{
    std::vector<BeatCandidateTrace> trace;
    // A flat envelope has no onsets, so the trace shows the search range by itself.
    trackBeats(std::vector<float>(400, 0.1f), tempos({120.0f}), 100.0f, &trace);
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_DOUBLE_EQ(trace[0].period, 50.0);
    EXPECT_EQ(trace[0].firstOffset, -100);
    EXPECT_EQ(trace[0].lastOffset, -26);
}

TEST(BeatTracking, ClicksAt120BeatsPerMinuteGiveEveryClickFirstAndLastIncluded)
{
    // 100 frames per second: a click every 50 frames from frame 0 to frame 950.
    std::vector<float> envelope(1000, 0.0f);
    for (int f = 0; f <= 950; f += 50)
        envelope[size_t(f)] = 1.0f;
    // Periods of about 66.7, 50 and 33.3 frames compete, and the clicks fit the middle one.
    const std::vector<int32_t> beats = trackBeats(envelope, tempos({90.0f, 120.0f, 180.0f}), 100.0f);
    // Frames 0 to 950 in steps of 50 are 20 clicks; losing the first or the last would give 19.
    ASSERT_EQ(beats.size(), 20u);
    EXPECT_NEAR(beats.front(), 0, 1);
    EXPECT_NEAR(beats.back(), 950, 1);
    for (size_t i = 1; i < beats.size(); ++i)
        EXPECT_NEAR(beats[i] - beats[i - 1], 50, 1) << i;   // ascending, a period apart
}

TEST(BeatTracking, CandidatesWithoutATempoAndAFrameRateOfZeroGiveNothing)
{
    std::vector<float> envelope(600, 0.0f);
    for (int f = 0; f < 600; f += 50)
        envelope[size_t(f)] = 1.0f;
    // NaN fails each ordered comparison, so it needs its own case beside zero and a negative
    // tempo.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(trackBeats(envelope, tempos({0.0f, -60.0f, nan}), 100.0f).empty());
    EXPECT_TRUE(trackBeats(envelope, tempos({120.0f}), 0.0f).empty());
    EXPECT_TRUE(trackBeats({}, tempos({120.0f}), 100.0f).empty());
    // A bad candidate before a good one is passed over.
    EXPECT_EQ(trackBeats(envelope, tempos({nan, 120.0f}), 100.0f).size(), 12u);
}

// The piece lookup must pass over names that merely contain the word, and the shift must move
// starts and ends by one common amount.
TEST(TimingHelpers, PiecesByTheirExactNameAndNotesShiftedToAStart)
{
    auto gm = vendorFromText("Product \"A\"\nname \"Big Kick\" {\n note 35\n}\nname \"kick\" {\n note 36\n}\n"
                             "name \"Snare\" {\n note 38\n}\n");
    auto none = vendorFromText("Product \"B\"\nname \"Kick Drum\" {\n note 36\n}\n");
    auto empty = vendorFromText("Product \"C\"\n");
    struct Case
    {
        const PieceVendor* vendor;
        int kind, count, index;
    };
    // Big Kick at index 0 is passed over for kick at 1, and Kick Drum alone gives -1. Kind 2 hands
    // back the third argument, here 7, and a layout without pieces gives 0 instead of -1.
    for (const Case& c : {Case {gm.get(), 0, 0, 1}, Case {gm.get(), 1, 0, 2}, Case {gm.get(), 2, 7, 7},
                          Case {none.get(), 0, 0, -1}, Case {none.get(), 1, 0, -1}, Case {empty.get(), 0, 0, 0}})
        EXPECT_EQ(findPieceIndexByExactName(c.kind, *c.vendor, c.count), c.index) << c.kind;

    NoteInfoList notes {MidiMessageInfo(38, 100, 1.5, 1.6, 1.6, 0x90), MidiMessageInfo(36, 90, 2.0, 2.25, 2.25, 0x90)};
    EXPECT_DOUBLE_EQ(shiftNotesToStart(notes, 0.25), 0.85);
    // The first start goes from 1.5 to 0.25, so everything moves by -1.25: the second note from
    // 2.0 to 0.75, its end from 2.25 to 1.0.
    EXPECT_DOUBLE_EQ(notes[0].start, 0.25);
    EXPECT_DOUBLE_EQ(notes[0].end, 0.35);
    EXPECT_DOUBLE_EQ(notes[1].start, 0.75);
    EXPECT_DOUBLE_EQ(notes[1].end, 1.0);
}

// Note and instrument are the same number here, so a filter or lane can be read directly as 36, 38
// or 42.
class NoteInstruments : public MidiNowListener
{
public:
    bool stopRequested() override { return false; }
    void markBusy(bool) override {}
    int instrumentOfNote(int note) override { return note; }
    int mainNoteOfInstrument(int instrument) override { return instrument; }
};

// Holds the layout, listener and engine for the correction tests. The layout has to know the three
// notes that rock() plays.
class TimingCorrection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layout = vendorFromText("Product \"T\"\nname \"Kick\" {\n note 36\n}\nname \"Snare\" {\n note 38\n}\n"
                                "name \"Hi-Hat Closed\" {\n note 42\n}\n");
    }
    // Two bars of a rock beat: kick on 1 and 3, snare on 2 and 4, eighth hi-hats.
    std::unique_ptr<MidiLoop> rock() const
    {
        auto made = std::make_unique<MidiLoop>(4, 4);
        MidiLoop& loop = *made;
        for (int bar = 0; bar < 2; ++bar) {
            const double b = bar * 4.0;
            for (double k : {0.0, 2.0})
                loop.addNote(b + k, 36, 110, 0.1, 9);
            for (double s : {1.0, 3.0})
                loop.addNote(b + s, 38, 105, 0.1, 9);
            for (int e = 0; e < 8; ++e)
                loop.addNote(b + e * 0.5, 42, 80, 0.1, 9);
        }
        loop.length = 8.0;
        // The lanes were added one after the other, so the events need sorting into time order
        // before use.
        loop.sortEvents();
        return made;
    }
    // Moves a note-on and its note-off together. It relies on the length of 0.1 that rock() gives
    // each note: moving 38 from 1.0 to 1.02 takes the end from 1.1 to 1.12. A note of another
    // length would keep its old end.
    static void moveNote(MidiLoop& loop, int note, double from, double to)
    {
        for (MidiMessage& e : loop.events)
            if (e.data1 == note && std::fabs(e.time - from) < 1e-9)
                e.time = to;
            else if (e.data1 == note && !e.isNoteOn() && std::fabs(e.time - (from + 0.1)) < 1e-9)
                e.time = to + 0.1;
        // A moved event may have passed its neighbours, and notesOf depends on each end coming
        // after its start in the list.
        loop.sortEvents();
    }
    // Pairs each start with the next end of the same note as (on, off). A start without an end is
    // left out, so a check of the size also finds lost note-offs.
    static std::vector<std::pair<double, double>> notesOf(const MidiLoop& loop, int note)
    {
        std::vector<std::pair<double, double>> out;
        for (size_t i = 0; i < loop.events.size(); ++i)
            if (loop.events[i].isNoteOn() && loop.events[i].data1 == note)
                for (size_t k = i + 1; k < loop.events.size(); ++k)
                    if (loop.events[k].data1 == note && !loop.events[k].isNoteOn()) {
                        out.push_back({loop.events[i].time, loop.events[k].time});
                        break;
                    }
        return out;
    }

    VendorPtr layout;
    NoteInstruments listener;
    MidiNow engine;
    const HitPatternMaker hitPatterns {nullptr};
};

TEST_F(TimingCorrection, ALateBackBeatMovesExactlyOntoItsPositionAndKeepsItsLength)
{
    std::unique_ptr<MidiLoop> made = rock();
    MidiLoop& loop = *made;
    // 0.02 beats is well under one grid position of 0.125, so beat 1.0 remains the nearest
    // position.
    moveNote(loop, 38, 1.0, 1.02);
    engine.correctTiming(hitPatterns, loop, *layout, listener, 1.0f, -1, -1);
    const auto snares = notesOf(loop, 38);
    ASSERT_EQ(snares.size(), 4u);
    EXPECT_DOUBLE_EQ(snares[0].first, 1.0);
    // The end must move along with the start; left at 1.12 it would make the note 0.12 long.
    EXPECT_NEAR(snares[0].second - snares[0].first, 0.1, 1e-9);
}

TEST_F(TimingCorrection, HalfTheStrengthMovesHalfWay)
{
    std::unique_ptr<MidiLoop> made = rock();
    MidiLoop& loop = *made;
    moveNote(loop, 38, 1.0, 1.04);
    engine.correctTiming(hitPatterns, loop, *layout, listener, 0.5f, -1, -1);
    // The hit is 0.04 late and half of that is taken away: 1.04 - 0.5 * 0.04 = 1.02.
    EXPECT_NEAR(notesOf(loop, 38)[0].first, 1.02, 1e-9);
}

TEST_F(TimingCorrection, AHitAtPosition1IsNeverTriedAtPosition0)
{
    std::unique_ptr<MidiLoop> made = rock();
    MidiLoop& loop = *made;
    moveNote(loop, 36, 0.0, 0.125);   // the first kick one position late, nothing at 0
    engine.correctTiming(hitPatterns, loop, *layout, listener, 1.0f, -1, -1);
    // Looks at the kick lane alone, since the hi-hat on beat 0 rightly stays there.
    for (const auto& [on, off] : notesOf(loop, 36))
        EXPECT_GT(on, 0.0) << "a kick moved onto position 0";
}

TEST_F(TimingCorrection, ANoteFilterLeavesTheOtherLanesOffTheGrid)
{
    std::unique_ptr<MidiLoop> made = rock();
    MidiLoop& loop = *made;
    moveNote(loop, 38, 1.0, 1.02);
    // A second hit off the grid in another lane, which a run without the filter would be free to
    // move.
    moveNote(loop, 42, 2.5, 2.52);
    engine.correctTiming(hitPatterns, loop, *layout, listener, 1.0f, -1, 38);
    EXPECT_DOUBLE_EQ(notesOf(loop, 38)[0].first, 1.0);
    bool hatStays = false;
    // Searches all hi-hats for the time 2.52, so the check needs no index into the lane.
    for (const auto& [on, off] : notesOf(loop, 42))
        hatStays = hatStays || std::fabs(on - 2.52) < 1e-9;
    EXPECT_TRUE(hatStays);
}

TEST_F(TimingCorrection, AMeterWithoutANetworkChangesNothing)
{
    WeightResources resources;   // a table without the 4/4 set
    // Taking out this one item is enough to leave 4/4 without a usable network. It must happen
    // before the engine below looks for its weights.
    resources.remove("W44");
    std::unique_ptr<MidiLoop> made = rock();
    MidiLoop& loop = *made;
    moveNote(loop, 38, 1.0, 1.02);
    MidiNow fresh;
    fresh.correctTiming(hitPatterns, loop, *layout, listener, 1.0f, -1, -1);
    // The late snare stays at 1.02 even at full strength, so a missing network means no change and
    // not a plain snap to the grid.
    EXPECT_DOUBLE_EQ(notesOf(loop, 38)[0].first, 1.02);
}

}  // namespace
