// Groove loop note and controller edits, repairs and measures.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/Common/midi/LoopTestUtil.h"
#include "midi/MidiLoop.h"

// Like most edits here, transposing works in place, and the whole event list is compared, so
// order, times and velocities count. With the range 36 to 48, note 40 would become 52 and is
// dropped with its note-off, so no orphan remains. Note 30 lies outside the range and stays, and
// the controller numbered 40 is not taken for a note.
TEST(Transpose, MovesNotesAndDropsThoseLeavingTheRange)
{
    auto loop = makeLoop({on(0.0, 40), off(0.5, 40), on(0.0, 30), cc(0.0, 40, 1)}, 4.0);
    loop->transpose(12, 36, 48);
    EXPECT_EQ(loop->events, eventsOf({on(0.0, 30), cc(0.0, 40, 1)}));

    auto open = makeLoop({on(0.0, 40), off(0.5, 40), on(0.0, 120), off(0.5, 120)}, 4.0);
    // A low bound of -1 turns the range off; the keyboard limit of 127 still holds, and 120 + 12
    // is 132.
    open->transpose(12, -1, 0);
    // Without a range 40 becomes 52; 120 would leave the keyboard and goes.
    EXPECT_EQ(open->events, eventsOf({on(0.0, 52), off(0.5, 52)}));
}

TEST(OffsetVelocities, ClampsToOneAndOneTwentySeven)
{
    auto loop = makeLoop({on(0.0, 36, 100), zeroOn(0.5, 36), ev(0.5, 0x80, 36, 64),
                          on(1.0, 50, 100)},
                         4.0);
    // Only notes 30 to 40 change, so 50 keeps its 100. Note-offs with status 0x80 are offset too,
    // from 64 down to 1, unlike in the track version of this edit, which leaves them alone. A
    // note-on with velocity 0 must stay 0, as any other value would make it sound.
    loop->offsetVelocities(-200, 30, 40);
    EXPECT_EQ(loop->events, eventsOf({on(0.0, 36, 1), zeroOn(0.5, 36), ev(0.5, 0x80, 36, 1),
                                      on(1.0, 50, 100)}));
    loop->offsetVelocities(200, 0, 127);
    EXPECT_EQ(loop->events, eventsOf({on(0.0, 36, 127), zeroOn(0.5, 36), ev(0.5, 0x80, 36, 127),
                                      on(1.0, 50, 127)}));
}

TEST(InsertEvent, GoesAfterEventsAtItsTimeAndExtendsTheLength)
{
    auto loop = makeLoop({on(0.0, 36), on(1.0, 38), on(2.0, 40)}, 3.0);
    // The new event goes behind the note already at 1.0, hence index 2. Being inside the loop, it
    // leaves the length alone.
    EXPECT_EQ(loop->insertEvent(1.0, 0xB0, 4, 90), 1);
    EXPECT_EQ(loop->events[2], cc(1.0, 4, 90));
    EXPECT_EQ(loop->length, 3.0);
    loop->insertEvent(3.5, 0x80, 36, 0);
    EXPECT_EQ(loop->events.back(), off(3.5, 36));
    // An event past the end moves the length to its own time, 3.5, not to the next whole beat.
    EXPECT_EQ(loop->length, 3.5);
}

// The arguments are time, note, velocity, duration and channel. The note must be silent at its
// start, and its end is a note-on with velocity 0, shortened if the same note has an event sooner.
TEST(AddNote, AddsANotePairUnlessTheNoteSounds)
{
    auto loop = makeLoop({on(0.0, 36), off(1.0, 36), on(2.0, 38), off(2.5, 38)}, 4.0);
    EXPECT_EQ(loop->addNote(0.5, 36, 90, 0.25, 0), 0);   // 36 still sounds at 0.5
    // A refused note leaves the list as it was.
    EXPECT_EQ(loop->events.size(), 4u);

    // The old note ends at exactly 1.0, which counts as silent; the new note-on has to be placed
    // behind that note-off.
    EXPECT_EQ(loop->addNote(1.0, 36, 90, 0.25, 0), 1);
    EXPECT_EQ(loop->events, eventsOf({on(0.0, 36), off(1.0, 36), on(1.0, 36, 90),
                                      zeroOn(1.25, 36), on(2.0, 38), off(2.5, 38)}));

    // The next event of the note comes first: the new note ends there.
    EXPECT_EQ(loop->addNote(1.75, 38, 80, 1.0, 0), 1);
    // A full beat would run to 2.75, but note 38 starts again at 2.0. The closing event is placed
    // before that note-on, since the other order would cut the following note off at once.
    EXPECT_EQ(loop->events[4], on(1.75, 38, 80));
    EXPECT_EQ(loop->events[5], zeroOn(2.0, 38));
    EXPECT_EQ(loop->events[6], on(2.0, 38));

    EXPECT_EQ(loop->addNote(3.5, 42, 80, 1.0, 9), 1);
    EXPECT_EQ(loop->events.back(), zeroOn(4.5, 42, 9));
    // The end of the new note, 3.5 + 1.0, lies past the loop and extends it.
    EXPECT_EQ(loop->length, 4.5);
}

TEST(AddHitAt, SnapsToEighthBeatsAndWrapsIntoTheLoop)
{
    auto loop = makeLoop({}, 4.0, 1);
    // 4.3 is 0.3 into the next pass of the 4 beat loop; the nearest eighth of a beat is 0.25, and
    // the hit lasts a sixteenth of a beat, to 0.3125.
    loop->addHitAt(4.3, 38, 100);
    EXPECT_EQ(loop->events, eventsOf({on(0.25, 38), zeroOn(0.3125, 38)}));
}

TEST(RemoveNote, NeedsBothTimesWithinAThousandthBeat)
{
    auto loop = makeLoop({on(1.0, 36), off(1.5, 36), on(2.0, 36), off(2.5, 36)}, 4.0);
    EXPECT_EQ(loop->removeNote(1.0005, 1.4995, 36, 0), 1);
    EXPECT_EQ(loop->events, eventsOf({on(2.0, 36), off(2.5, 36)}));
    // The note-off is 0.002 away and is not matched, but the note-on has already been removed. A
    // result of 0 therefore does not mean the loop is unchanged.
    EXPECT_EQ(loop->removeNote(2.0, 2.502, 36, 0), 0);   // note-on gone, note-off stays
    EXPECT_EQ(loop->events, eventsOf({off(2.5, 36)}));
    // The times and note fit, but the event is on channel 0.
    EXPECT_EQ(loop->removeNote(2.0, 2.5, 36, 1), 0);
}

TEST(CutNoteRange, EndsTheSoundingNoteAndEmptiesTheRange)
{
    auto loop = makeLoop({on(0.0, 36), on(0.5, 42), off(1.5, 36), on(1.8, 36), off(1.9, 36),
                          off(2.5, 42), on(3.0, 36)},
                         4.0);
    loop->cursor = 5;   // on the note-off of 42 at 2.5
    // Note 36 has been sounding since 0.0, so a note-off is put at 1.0 and its events at 1.5, 1.8
    // and 1.9 go. Note 42 also sounds across the range but is not touched.
    const MidiLoop::Cursor stop = loop->cutNoteRange(1.0, 2.0, 36);
    EXPECT_EQ(loop->events, eventsOf({on(0.0, 36), on(0.5, 42), off(1.0, 36), off(2.5, 42),
                                      on(3.0, 36)}));
    // Index of the first event behind the range, here the note-off of 42 at 2.5.
    EXPECT_EQ(stop, 3u);
    // Three events before the cursor were removed and one was inserted: 5 - 3 + 1 = 3. Without
    // this correction, playback would go on from the wrong event.
    EXPECT_EQ(loop->cursor, 3u);   // still on the same event
}

TEST(RemoveByKind, RemovesOnlyThatKindInsideTheRange)
{
    // Seven events with three kinds mixed, two of them on different channels. Each edit gets a
    // fresh loop because it changes the loop in place.
    auto make = [] {
        return makeLoop({cc(0.5, 1, 1), ev(1.0, 0xA0, 36, 5), ev(1.0, 0xD1, 5), cc(1.5, 1, 2),
                         ev(2.0, 0xD2, 6), on(2.0, 36), cc(3.5, 1, 3)},
                        4.0);
    };
    auto controllers = make();
    controllers->removeControllers(1.0, 3.0);
    // Only the controller at 1.5 lies in the range; the pressure events in it survive.
    EXPECT_EQ(controllers->events.size(), 6u);
    EXPECT_EQ(controllers->events.back(), cc(3.5, 1, 3));
    EXPECT_EQ(controllers->events.front(), cc(0.5, 1, 1));

    auto all = make();
    all->removeControllers(0.0, 0.0);   // to 0: to the end
    EXPECT_FALSE(all->hasControllers());

    auto pressure = make();
    pressure->removeChannelPressure(0.0, 0.0, 2);
    // Channel 2 loses its one pressure event at 2.0, while the one on channel 1 and the key
    // pressure remain.
    EXPECT_EQ(pressure->events.size(), 6u);
    EXPECT_TRUE(pressure->hasAftertouch());
    // A channel of -1 matches all channels.
    pressure->removeChannelPressure(0.0, 0.0, -1);
    pressure->removePolyAftertouch(0.0, 0.0);
    EXPECT_FALSE(pressure->hasAftertouch());
}

TEST(RemoveControllerRange, RestoresTheLastValueWhereTheRangeEnds)
{
    auto loop = makeLoop({cc(0.5, 4, 10), cc(1.0, 4, 50), cc(1.5, 4, 90), cc(1.5, 7, 1),
                          on(2.0, 42), cc(2.5, 4, 20)},
                         4.0);
    // The controller events at 1.0 and 1.5 go, and the last value removed, 90, is set again at
    // 2.0. Otherwise the value 10 from beat 0.5 would hold until 2.5. The restored event goes
    // behind the note already at 2.0, and controller 7 is left alone.
    EXPECT_EQ(loop->removeControllerRange(1.0, 2.0, 4, true), 1);
    EXPECT_EQ(loop->events, eventsOf({cc(0.5, 4, 10), cc(1.5, 7, 1), on(2.0, 42), cc(2.0, 4, 90),
                                      cc(2.5, 4, 20)}));

    auto noRestore = makeLoop({cc(1.0, 4, 50)}, 4.0);
    noRestore->removeControllerRange(1.0, 2.0, 4, false);
    EXPECT_TRUE(noRestore->events.empty());
}

TEST(BinarizeAftertouch, TurnsPressureIntoChokeSwitches)
{
    auto channel = makeLoop({ev(0.0, 0xD0, 100), ev(1.0, 0xD0, 90), ev(2.0, 0xD0, 30),
                             ev(3.0, 0xD0, 20), ev(4.0, 0xD0, 100)},
                            8.0);
    // Values become 0 or 127, and repeats of a state are dropped: 30 releases at 2.0, so 20 at 3.0
    // adds nothing. A choke still held is released by a final 0 at 4.0, the time of the last
    // event, not at the loop length of 8.0. The high value that opens the channel curve writes no
    // switch.
    channel->binarizeAftertouch();
    EXPECT_EQ(channel->events, eventsOf({ev(2.0, 0xD0, 0), ev(4.0, 0xD0, 127), ev(4.0, 0xD0, 0)}));

    auto poly = makeLoop({ev(0.0, 0xA0, 49, 100), ev(1.0, 0xA0, 49, 10), ev(1.5, 0xA0, 57, 100),
                          ev(2.0, 0xA0, 57, 120), on(3.0, 36)},
                         4.0);
    // Key pressure is tracked per note, and here the first high value does write 127. Note 57 is
    // still held, so its release goes at 3.0, behind the last event of the loop.
    poly->binarizeAftertouch();
    EXPECT_EQ(poly->events, eventsOf({ev(0.0, 0xA0, 49, 127), ev(1.0, 0xA0, 49, 0),
                                      ev(1.5, 0xA0, 57, 127), on(3.0, 36), ev(3.0, 0xA0, 57, 0)}));
}

TEST(FixOverlappingNotes, RepairsBrokenNotePairs)
{
    struct Case
    {
        const char* name;
        std::vector<MidiMessage> before;
        std::vector<MidiMessage> after;
        // Expected length after the repair. Each loop starts at 4.0, and the first case ends at
        // 3.5, the time of its last event.
        double length;
    };
    // Two notes less than a thousandth of a beat apart count as one hit and the earlier goes.
    // Notes further apart are both kept, the first ending 0.001 before the second starts.
    // Inserting that note-off leaves one too many, which is why the one at 1.5 disappears and the
    // one at 2.0 closes the second note.
    const Case cases[] = {
        {"a zero-length note gets a 32nd", {on(1.0, 36), off(1.0, 36), on(3.0, 38), off(3.5, 38)},
         {on(1.0, 36), off(1.125, 36), on(3.0, 38), off(3.5, 38)}, 3.5},
        {"an orphaned note-off and its restart go", {off(1.0, 36), on(1.0, 36), on(2.0, 38),
                                                     off(2.5, 38)},
         {on(2.0, 38), off(2.5, 38)}, 4.0},
        {"an overlapped note ends just before the next",
         {on(0.0, 36), on(1.0, 36), cc(1.2, 4, 1), off(1.5, 36), off(2.0, 36)},
         {on(0.0, 36), off(0.999, 36), on(1.0, 36), cc(1.2, 4, 1), off(2.0, 36)}, 4.0},
        {"a doubled note becomes one", {on(0.0, 36), on(0.0005, 36), off(0.5, 36), off(0.5005, 36)},
         {on(0.0005, 36), off(0.5005, 36)}, 4.0},
        {"a second note-off is orphaned", {on(0.0, 36), off(0.5, 36), off(0.6, 36)},
         {on(0.0, 36), off(0.5, 36)}, 4.0},
    };
    for (const Case& c : cases) {
        MidiLoop loop;
        loop.events = c.before;
        loop.length = 4.0;
        loop.fixOverlappingNotes();
        // Fatal on a mismatch, since the loop below indexes both lists by the same position.
        ASSERT_EQ(loop.events.size(), c.after.size()) << c.name;
        for (size_t i = 0; i < c.after.size(); ++i) {
            // An end computed as a start minus 0.001 may differ from the literal 0.999 in its last
            // bits, so times are not compared exactly. Velocities are not compared at all.
            EXPECT_NEAR(loop.events[i].time, c.after[i].time, 1e-12) << c.name << " #" << i;
            EXPECT_EQ(loop.events[i].status, c.after[i].status) << c.name << " #" << i;
            EXPECT_EQ(loop.events[i].data1, c.after[i].data1) << c.name << " #" << i;
        }
        EXPECT_EQ(loop.length, c.length) << c.name;
    }
}

TEST(BalanceNoteOffs, DropsOrphansAndClosesOpenNotes)
{
    auto loop = makeLoop({off(0.0, 38), on(0.5, 36), on(1.0, 42, 90, 9), off(1.5, 42, 9),
                          on(2.0, 36)},
                         4.0);
    loop->balanceNoteOffs();
    // The note-off of 38 has no note-on before it and goes. Note 36 is started twice and never
    // ended, so it gets two note-offs at the loop length, one for each start.
    EXPECT_EQ(loop->events, eventsOf({on(0.5, 36), on(1.0, 42, 90, 9), off(1.5, 42, 9),
                                      on(2.0, 36), off(4.0, 36), off(4.0, 36)}));
}

TEST(RemoveDuplicateEvents, KeepsTheFirstOfEqualEventsAndDropsEventsAtTheEnd)
{
    auto loop = makeLoop({on(0.0, 36, 100), on(0.0, 36, 50), on(0.0, 38), off(0.5, 36),
                          off(0.5, 36), on(4.0, 36)},
                         4.0);
    loop->removeDuplicateEvents();
    // Velocity is not part of the comparison: the hits with 100 and 50 count as the same event and
    // the first wins. The note at 4.0 sits exactly on the length and is outside the loop.
    EXPECT_EQ(loop->events, eventsOf({on(0.0, 36, 100), on(0.0, 38), off(0.5, 36)}));
}

TEST(TidyRecordedEvents, LeavesChokeSwitchesAndClosedNotesInsideTheLoop)
{
    // A recorded take: a pressure curve on a cymbal, a doubled kick, an
    // orphaned note-off, a hi-hat still held at the end, a hit past the end.
    auto loop = makeLoop({ev(0.0, 0xD0, 100), on(0.0, 36), on(0.0, 36), off(0.25, 38), ev(0.5, 0xD0, 120),
                          ev(1.0, 0xD0, 20), off(1.0, 36), on(2.0, 42), ev(2.5, 0xD0, 90), on(4.0, 49)},
                         4.0);
    loop->tidyRecordedEvents();
    // The kick is left once, the orphan of 38 and the hit at 4.0 are gone, and the pressure curve
    // is reduced to switches. The held hi-hat ends at 3.999, not at 4.0, so that its note-off lies
    // inside the loop.
    EXPECT_EQ(loop->events, eventsOf({on(0.0, 36), ev(1.0, 0xD0, 0), off(1.0, 36), on(2.0, 42),
                                      ev(2.5, 0xD0, 127), ev(2.5, 0xD0, 0), off(3.999, 42)}));
    // The loop's range keeps every note-off: nothing is left sounding.
    auto copy = loop->copyRange(0.0, loop->length);
    int open = 0;
    // Note-ons count up and note-offs down, so 0 means that as many notes end as begin in the
    // copied range.
    for (const MidiMessage& e : copy->events)
        open += e.isNoteOn() ? 1 : e.isNoteOff() ? -1 : 0;
    EXPECT_EQ(open, 0);
}

TEST(ComputeIntensity, WeighsHitsByDrumAndLevelPerBar)
{
    struct Case
    {
        const char* name;
        std::vector<MidiMessage> events;
        double length;
        double intensity;
    };
    // A kick at 105 weighs 9, and 9 over a bar of 4 beats gives 2.25. Velocities above 105 count
    // as 105, and a loop shorter than a bar is still divided by 4. Twelve kicks would give 12 * 9
    // / 4 = 27, which is compressed to 10 times its fourth root, about 22.8. An empty loop gives
    // -1, while a loop without a counted hit gives 0.
    const Case cases[] = {
        {"empty", {}, 4.0, -1.0},
        {"one kick at 105", {on(0.0, 36, 105)}, 4.0, 2.25},
        {"one kick at 127 counts as 105", {on(0.0, 36, 127), off(0.5, 36)}, 4.0, 2.25},
        {"a short loop is divided by a bar", {on(0.0, 36, 105)}, 2.0, 2.25},
        {"a long loop by its length", {on(0.0, 38, 105), on(1.0, 99, 105)}, 8.0, 11.0 / 8.0},
        {"a soft hi-hat", {on(0.0, 42, 42)}, 4.0,
         2.0 * std::pow(42.0f / 105.0f, 1.7f) / 4.0},
        {"dense grooves are compressed", std::vector<MidiMessage>(12, on(0.0, 36, 105)), 4.0,
         10.0 * std::pow(27.0, 0.25)},
        {"velocity-0 note-ons do not count", {zeroOn(0.0, 36)}, 4.0, 0.0},
    };
    for (const Case& c : cases) {
        MidiLoop loop;
        loop.events = c.events;
        loop.length = c.length;
        EXPECT_NEAR(loop.computeIntensity(), c.intensity, 1e-6) << c.name;
    }
}

TEST(Velocities, AverageAndLoudestHits)
{
    auto loop = makeLoop({}, 4.0);
    const int velocities[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    for (int i = 0; i < 10; ++i)
        loop->events.push_back(on(i * 0.25, 36, velocities[i]));
    loop->events.push_back(zeroOn(2.5, 36));
    // Averages the four loudest of the ten hits, here 85; the quieter ones do not pull it down.
    EXPECT_EQ(loop->topVelocityAverage(), (70 + 80 + 90 + 100) / 4);
    // The end of the range is exclusive: the hit of 50 at beat 1.0 is not counted, so the result
    // is 25.
    EXPECT_EQ(loop->averageVelocity(0.0f, 1.0f), (10 + 20 + 30 + 40) / 4);
    EXPECT_EQ(loop->averageVelocity(2.25f, 3.0f), 100);   // the velocity-0 note-on is not counted
    // A range without hits gives 0 rather than a division by zero, and so does the empty loop
    // below.
    EXPECT_EQ(loop->averageVelocity(3.0f, 4.0f), 0);
    EXPECT_EQ(makeLoop({}, 4.0)->topVelocityAverage(), 0);
}

TEST(Queries, FindNotesControllersAndAftertouch)
{
    auto loop = makeLoop({on(0.0, 36, 100, 9), cc(1.0, 4, 10)}, 4.0);
    EXPECT_TRUE(loop->hasNotesInRange(30, 40, 9));
    EXPECT_FALSE(loop->hasNotesInRange(30, 40, 0));
    EXPECT_TRUE(loop->hasNotesInRange(0, 10, -1));   // any event's data1 counts
    EXPECT_TRUE(loop->hasControllers());
    EXPECT_FALSE(loop->hasAftertouch());
}
