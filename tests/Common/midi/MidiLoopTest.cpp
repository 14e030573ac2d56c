// Groove loops in vector form: event order, lengths, ranges, merges, sharing.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

#include "tests/Common/midi/LoopTestUtil.h"
#include "midi/MidiLoop.h"

namespace {

// Events that meet at one instant in every combination the order cares about.
std::vector<MidiMessage> instantEvents(double time)
{
    // Two notes on two channels with five events each, plus five events that belong to no note,
    // make 25 different events per instant.
    std::vector<MidiMessage> all;
    for (int note : {36, 38}) {
        for (int channel : {0, 9}) {
            all.push_back(on(time, note, 100, channel));
            all.push_back(on(time, note, 50, channel));
            all.push_back(off(time, note, channel));
            all.push_back(zeroOn(time, note, channel));
            // The channel sits in the low four bits of the status byte, so the OR gives 0xA0 or
            // 0xA9.
            all.push_back(ev(time, 0xA0 | channel, note, 80));
        }
    }
    all.push_back(cc(time, 4, 90));
    all.push_back(cc(time, 38, 10));
    all.push_back(ev(time, 0xD0, 70));
    all.push_back(ev(time, 0xE0, 0, 64));
    all.push_back(ev(time, 0xFF, 6));
    return all;
}

}  // namespace

// Events are ranked only where the order can be heard or matters for pairing; for an unranked pair
// eventBefore has to be false in both directions, as the controller and note-on cases show.
TEST(EventOrder, RanksNotesAndNoteOffsAtOneInstant)
{
    struct Case
    {
        MidiMessage a, b;
        bool before;
    };
    const Case cases[] = {
        {on(1.0, 40), on(2.0, 30), true},          // earlier time first
        {on(1.0, 36), on(1.0, 38), true},          // lower note first
        {off(1.0, 38), on(1.0, 36), false},
        {off(1.0, 36), on(1.0, 36), true},         // a note ends before it restarts
        {zeroOn(1.0, 36), on(1.0, 36), true},      // velocity 0 is a note-off
        {on(1.0, 36), off(1.0, 36), false},
        {off(1.0, 36, 1), on(1.0, 36, 2), false},  // other channel: unranked
        {cc(1.0, 4, 0), on(1.0, 36), false},       // controllers are unranked
        {on(1.0, 36), cc(1.0, 4, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eventBefore(c.a, c.b), c.before) << ::testing::PrintToString(c.a) << " vs "
                                                   << ::testing::PrintToString(c.b);
}

TEST(EventOrder, SortOrderIsStrictTotalAndExtendsTheEventOrder)
{
    std::vector<MidiMessage> all = instantEvents(1.0);
    // A second instant brings in pairs that differ in time, so time and the ranking within an
    // instant are checked together.
    const std::vector<MidiMessage> later = instantEvents(1.5);
    all.insert(all.end(), later.begin(), later.end());
    const EventOrder less;
    for (const MidiMessage& a : all) {
        EXPECT_FALSE(less(a, a));
        for (const MidiMessage& b : all) {
            // Wherever eventBefore gives a ranking, the sort order has to agree with it. The
            // reverse need not hold, since the sort order also has to decide pairs that
            // eventBefore leaves open.
            if (eventBefore(a, b)) {
                EXPECT_TRUE(less(a, b)) << ::testing::PrintToString(a) << ::testing::PrintToString(b);
            }
            // Exactly one direction may be true for two different events. Without that, their
            // order after a sort would depend on their order before it.
            if (!(a == b)) {
                EXPECT_NE(less(a, b), less(b, a)) << ::testing::PrintToString(a)
                                                   << ::testing::PrintToString(b);
            }
            for (const MidiMessage& c : all) {
                // Transitivity is checked over all triples because the standard sorts have
                // undefined behaviour with a comparator that lacks it. Two instants of 25 events
                // give 125000 triples.
                if (less(a, b) && less(b, c)) {
                    EXPECT_TRUE(less(a, c));
                }
            }
        }
    }
}

TEST(MidiLoop, SortedEventsNeverBreakTheEventOrder)
{
    std::vector<MidiMessage> all;
    for (double t : {0.0, 0.5, 1.0}) {
        const std::vector<MidiMessage> at = instantEvents(t);
        all.insert(all.end(), at.begin(), at.end());
    }
    // A fixed seed repeats the same shuffles from run to run, so a failing round can be
    // reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::shuffle(all.begin(), all.end(), random);
        MidiLoop loop;
        loop.events = all;
        loop.sortEvents();
        for (size_t i = 0; i < loop.events.size(); ++i) {
            // Each pair is checked, not just neighbours, because eventBefore leaves gaps. In the
            // sequence note-on 36, controller, note-off 36 at one time, no two neighbours are
            // ranked, yet the note-off belongs before the note-on.
            for (size_t j = i + 1; j < loop.events.size(); ++j)
                ASSERT_FALSE(eventBefore(loop.events[j], loop.events[i])) << i << " " << j;
        }
    }
}

TEST(MidiLoop, RoundedLengthEndsOnTheNextGridBeat)
{
    struct Case
    {
        int numerator, denominator;
        double length;
        int lengthFinal;
        double rounded;
    };
    // With lengthFinal 0 a length already on the grid moves one beat further: 4.0 becomes 5.0 and
    // 0.0 becomes 1.0. With lengthFinal 1 it stays. A length between grid points goes up in both
    // cases, and in 6/8 the grid is 0.5, so 2.9 becomes 3.0.
    const Case cases[] = {
        {4, 4, 4.0, 0, 5.0}, {4, 4, 4.0, 1, 4.0}, {4, 4, 3.5, 0, 4.0}, {4, 4, 3.5, 1, 4.0},
        {6, 8, 2.9, 0, 3.0}, {6, 8, 3.0, 1, 3.0}, {3, 4, 0.0, 0, 1.0}, {4, 4, 0.0, 1, 0.0},
    };
    for (const Case& c : cases) {
        // The loop has no events, so the result rests on the meter, the length and lengthFinal
        // alone.
        auto loop = makeLoop({}, c.length, c.lengthFinal, c.numerator, c.denominator);
        EXPECT_DOUBLE_EQ(loop->getRoundedLength(), c.rounded)
            << c.numerator << "/" << c.denominator << " length " << c.length;
    }
}

TEST(MidiLoop, LengthFinalIsSetByNoteOffsAndControllersAtTheEnd)
{
    struct Case
    {
        const char* name;
        std::vector<MidiMessage> events;
        int expected;
    };
    // The last event decides. A real note-on at the length gives 0 even when a note-off shares the
    // instant; a note-off, a controller or an earlier last event gives 1. A loop without events
    // gives 0.
    const Case cases[] = {
        {"note-on at the length", {on(0.0, 36), on(4.0, 36)}, 0},
        {"note-off at the length", {on(0.0, 36), off(4.0, 36)}, 1},
        {"velocity-0 note-on at the length", {on(3.0, 36), zeroOn(4.0, 36)}, 1},
        {"controller at the length", {on(0.0, 36), cc(4.0, 4, 10)}, 1},
        {"note-off and note-on at the length", {off(4.0, 36), on(4.0, 38)}, 0},
        {"last event before the length", {on(3.5, 36)}, 1},
        {"empty", {}, 0},
    };
    for (const Case& c : cases) {
        MidiLoop loop;
        loop.events = c.events;
        loop.length = 4.0;
        loop.updateLengthFinal();
        EXPECT_EQ(loop.lengthFinal, c.expected) << c.name;
    }
}

TEST(MidiLoop, CopyRangeKeepsClosingNoteOffsAndDropsOpeningOnes)
{
    auto loop = makeLoop({on(0.5, 40), off(1.0, 40), on(1.0, 36), cc(1.5, 4, 30),
                          off(2.0, 36), on(2.0, 38), off(2.5, 38)},
                         4.0, 0, 3, 4);
    loop->midiClocksPerClick = 12;
    // Times are counted from the start of the range, so 1.0 is subtracted. The note-off at 1.0
    // would close a note that began before the range and is dropped; the note-off at 2.0 closes
    // note 36 and is kept at 1.0. The note-on at 2.0 belongs to the next range.
    auto range = loop->copyRange(1.0, 2.0);
    EXPECT_EQ(range->events, eventsOf({on(0.0, 36), cc(0.5, 4, 30), off(1.0, 36)}));
    EXPECT_EQ(range->length, 1.0);
    EXPECT_EQ(range->lengthFinal, 1);
    EXPECT_EQ(range->numerator, 3);
    EXPECT_EQ(range->midiClocksPerClick, 12);
    EXPECT_EQ(range->playStart, -1.0);

    // to <= 0 takes the rounded length (3/4, length 4.0 not final: 5.0).
    EXPECT_EQ(loop->copyRange(2.0, 0.0)->length, 3.0);

    // A cursor starts the scan and is left on the event that ended it.
    MidiLoop::Cursor cursor = 3;
    // Index 3 is the controller at 1.5. The scan begins there although the range starts at 0.0, so
    // the three earlier events are skipped. It stops at index 5, the note-on at 2.0, and a
    // following range can go on from that position.
    auto fromCursor = loop->copyRange(0.0, 2.0, &cursor);
    EXPECT_EQ(fromCursor->events, eventsOf({cc(1.5, 4, 30), off(2.0, 36)}));
    EXPECT_EQ(cursor, 5u);
    cursor = 0;
    // With no event at or after 10.0 to stop the scan, the cursor ends one past the last event and
    // must not be used as an index.
    loop->copyRange(0.0, 10.0, &cursor);
    EXPECT_EQ(cursor, loop->events.size());
}

TEST(MidiLoop, CopyFromTakesContentButKeepsClockFields)
{
    auto source = makeLoop({on(0.0, 36)}, 3.0, 1, 3, 8);
    source->midiClocksPerClick = 36;
    source->playStart = 12.0;
    // Starts with a meter and a clock value that differ from the source, to tell copied fields
    // from kept ones: the meter is taken over, midiClocksPerClick stays 24. copyRange, in
    // contrast, hands the clock value on.
    MidiLoop copy(4, 4, 24, 8);
    copy.copyFrom(*source);
    EXPECT_EQ(copy.events, source->events);
    EXPECT_EQ(copy.length, 3.0);
    EXPECT_EQ(copy.lengthFinal, 1);
    EXPECT_EQ(copy.playStart, 12.0);
    EXPECT_EQ(copy.numerator, 3);
    EXPECT_EQ(copy.denominator, 8);
    EXPECT_EQ(copy.midiClocksPerClick, 24);
}

TEST(MidiLoop, MergeSortsAndKeepsTheLargerLength)
{
    auto a = makeLoop({on(0.0, 38), off(0.5, 38)}, 2.0);
    auto b = makeLoop({on(0.0, 36), off(0.5, 36), off(3.0, 36)}, 3.0);
    // Notes at one instant end up in ascending order, so 36 from the other loop goes before 38.
    a->mergeFrom(*b);
    EXPECT_EQ(a->events, eventsOf({on(0.0, 36), on(0.0, 38), off(0.5, 36), off(0.5, 38),
                                   off(3.0, 36)}));
    EXPECT_EQ(a->length, 3.0);
    EXPECT_EQ(a->lengthFinal, 1);   // only a note-off at the end

    // Here the vector being read is the one that grows, and growing can invalidate iterators and
    // references into it. The merge has to cope with that to turn 5 events into 10.
    a->mergeFrom(*a);   // merging a loop into itself doubles its events
    EXPECT_EQ(a->events.size(), 10u);
}

TEST(MidiLoop, AppendLoopPlacesTheOtherLoopAfterTheRoundedLength)
{
    auto a = makeLoop({on(0.0, 36)}, 3.5);
    auto b = makeLoop({on(0.0, 38), off(0.5, 38)}, 2.0);
    // The length 3.5 rounds up to 4.0, which is added to the other loop's times. The new length is
    // 4.0 + 2.0 = 6.0. The shift is done in the argument itself, so a caller that still needs the
    // old times has to pass a copy.
    a->appendLoop(*b);
    EXPECT_EQ(a->events, eventsOf({on(0.0, 36), on(4.0, 38), off(4.5, 38)}));
    EXPECT_EQ(b->events, eventsOf({on(4.0, 38), off(4.5, 38)}));   // the other loop moved too
    EXPECT_EQ(a->length, 6.0);
}

TEST(MidiLoop, LastControllerValueIsStrictlyBeforeTheTime)
{
    auto loop = makeLoop({cc(0.0, 4, 10), cc(0.5, 1, 99), cc(1.0, 4, 20), cc(2.0, 4, 30)}, 4.0);
    // The value 30 is set exactly at 2.0 and does not count yet, so the result is 20 from 1.0.
    // Other controller numbers are passed over, and -1 means that no value was found.
    EXPECT_EQ(loop->lastControllerValueBefore(2.0, 4), 20);
    EXPECT_EQ(loop->lastControllerValueBefore(2.5, 4), 30);
    EXPECT_EQ(loop->lastControllerValueBefore(0.0, 4), -1);
    EXPECT_EQ(loop->lastControllerValueBefore(4.0, 7), -1);
}

TEST(MidiLoop, SortByTimeOrdersByTimeAloneAndKeepsTies)
{
    // Allocated with new because sortByTime takes ownership when its second argument is true. The
    // pointer must not be used after that call.
    auto* loop = new MidiLoop(3, 4, 24, 8);
    loop->events = {on(1.0, 40), off(0.5, 36), on(1.0, 36), cc(0.5, 4, 1), on(0.0, 50)};
    loop->length = 3.0;
    MidiLoop* sorted = MidiLoop::sortByTime(loop, true);   // deletes the input (ASan checks)
    EXPECT_EQ(sorted->events, eventsOf({on(0.0, 50), off(0.5, 36), cc(0.5, 4, 1), on(1.0, 40),
                                        on(1.0, 36)}));
    // The result keeps neither the meter nor the length of its input: 3/4 and 3.0 went in, 4/4 and
    // 0.0 come out. A caller that needs them has to set them again.
    EXPECT_EQ(sorted->numerator, 4);
    EXPECT_EQ(sorted->length, 0.0);
    delete sorted;

    MidiLoop single;
    single.events = {on(1.0, 36)};
    // With a single event the input itself comes back, not a new loop. A caller that deletes both
    // pointers would delete the same object twice.
    EXPECT_EQ(MidiLoop::sortByTime(&single, false), &single);

    // Many events at one instant: no deep recursion, no reordering.
    MidiLoop crowd;
    for (int i = 0; i < 200000; ++i)
        crowd.events.push_back(on(0.0, i % 128));
    // With false the input stays with the caller, which a loop on the stack requires. The result
    // is a separate object here, so the unique_ptr deletes it.
    std::unique_ptr<MidiLoop> crowdSorted(MidiLoop::sortByTime(&crowd, false));
    EXPECT_EQ(crowdSorted->events, crowd.events);
}

// The counter is a plain int that nothing but the guard protects. If two threads could hold the
// flag together, increments could be lost and the sum would fall short of 40000.
TEST(MidiLoop, BusyFlagExcludesOtherThreads)
{
    MidiLoop loop;
    int counter = 0;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            // The guard is created anew in each round, so the flag is taken and given back 20000
            // times per thread and the threads have many chances to collide.
            LoopBusyGuard guard(loop);
            ++counter;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 40000);
    EXPECT_TRUE(loop.tryAcquireBusy());
    // The flag is not recursive: a second attempt fails even on the thread that holds it. Code
    // that already holds it must not wait for it again.
    EXPECT_FALSE(loop.tryAcquireBusy());
    loop.releaseBusy();
    EXPECT_EQ(loop.busy.load(), 0);
}

TEST(MidiLoop, LastHolderDeletesTheLoop)
{
    // Records its own destruction through a reference, so the bool has to outlive the loop. The
    // overridden destructor also shows that deletion through the base class reaches the derived
    // one.
    struct Watched : MidiLoop
    {
        explicit Watched(bool& gone) : gone_(gone) {}
        ~Watched() override { gone_ = true; }
        bool& gone_;
    };
    bool gone = false;
    auto* loop = new Watched(gone);
    // A new loop has no holder; creating it does not count as one. Two addHolder calls therefore
    // need exactly two releases, and the pointer is dead after the second.
    EXPECT_EQ(loop->refCount.load(), 0);
    loop->addHolder();
    loop->addHolder();
    MidiLoopBase::releaseHolder(loop);
    EXPECT_FALSE(gone);
    MidiLoopBase::releaseHolder(loop);
    EXPECT_TRUE(gone);
}
