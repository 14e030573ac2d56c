/*
 * Builds blocks from small grooves, changes one setting at a time and compares the hits of the
 * playing loop with a list worked out by hand. Most tests follow the same path: block() takes over
 * the groove, the test sets fields or calls setters, rebuildLoop renders, and getPlayingLoop gives
 * the result. Fields such as StartTime, EndTime, accentsOn and the More/Less loop are written
 * directly, so the rebuild has to come after them. Events pushed into a groove by hand go to its
 * end, which is why sortEvents follows before the groove is used.
 */
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "tests/Common/songtrack/SongTestKit.h"

using namespace songtest;

using RebuildTest = BlockFixture;

TEST_F(RebuildTest, UntouchedBlockPlaysItsGrooveWithoutForeignEvents)
{
    auto* groove = grooveOf(4.0, {{0.0, 36}, {0.0, 42}, {0.5, 42}, {1.0, 38}, {1.5, 42}});
    // The initialiser order is time, first data byte, status, second data byte; the status comes
    // third, not first.
    groove->events.push_back(MidiMessage{0.25, 5, 0xC0, 0});     // program change
    groove->events.push_back(MidiMessage{0.25, 0, 0xE0, 64});    // pitch bend
    groove->events.push_back(MidiMessage{0.3, 120, 0xB0, 0});    // controller 120
    groove->events.push_back(MidiMessage{0.3, 7, 0xB0, 90});     // controller 7 stays
    groove->events.push_back(MidiMessage{0.4, 42, 0xA0, 30});    // poly aftertouch stays
    groove->events.push_back(MidiMessage{0.6, 0x51, 0xFF, 0});   // meta
    // instrumentOfNote gives -1 for 77, so both its note-on and its note-off must be missing from
    // the played loop.
    addNote(*groove, 2.0, 77, 90);                               // no instrument plays 77
    groove->sortEvents();
    // Taken before block() receives the groove, because building a block can rewrite groove
    // events, as it does with an opening crash.
    std::vector<Ev> expected = noteEvents(*groove);
    std::erase_if(expected, [](const Ev& e) { return e.note == 77; });

    auto b = block(groove);
    // No rebuildLoop call here: the loop must already be filtered once the block is built and
    // asked for it.
    const MidiLoop& played = *b->getPlayingLoop();
    std::vector<Ev> got = noteEvents(played);
    // Kick and hi-hat share time 0.0, and their order among themselves does not matter. Sorting
    // both lists by time, note and status removes that difference; velocity is still compared by
    // the equality check.
    auto byTimeNote = [](const Ev& x, const Ev& y) {
        return std::tie(x.time, x.note, x.status) < std::tie(y.time, y.note, y.status);
    };
    std::sort(expected.begin(), expected.end(), byTimeNote);
    std::sort(got.begin(), got.end(), byTimeNote);
    EXPECT_EQ(got, expected);
    int controllers = 0, pressure = 0, others = 0;
    for (const MidiMessage& e : played.events) {
        controllers += e.isController() ? 1 : 0;
        pressure += e.kind() == 0xA0 ? 1 : 0;
        others += (e.kind() == 0xC0 || e.kind() == 0xE0 || e.status == 0xFF) ? 1 : 0;
        EXPECT_FALSE(e.isController() && e.data1 == 120);
    }
    // Controller 7 alone; controller 120 was dropped.
    EXPECT_EQ(controllers, 1);
    EXPECT_EQ(pressure, 1);
    EXPECT_EQ(others, 0);
}

// The More/Less loop always plays (it only ever holds hits of instruments
// whose amount is not neutral); the groove's own hits play only in the
// neutral band.
TEST_F(RebuildTest, AmountOutsideTheNeutralBandTakesHitsFromTheMoreLessLoop)
{
    // The band's lower edge falls between 0.4994 and 0.4995: at 0.4995 the groove's snares at 1.0
    // and 3.0 still play, at 0.4994 they are gone.
    const struct
    {
        double amount;
        std::vector<double> snareHits;
    } cases[] = {{0.6, {1.75}}, {0.5003, {1.0, 1.75, 3.0}}, {0.4995, {1.0, 1.75, 3.0}}, {0.4994, {1.75}}};
    for (const auto& c : cases) {
        auto b = block(grooveOf(4.0, {{0.0, 36}, {1.0, 38}, {3.0, 38}}));
        // 1.75 is a time at which the groove has no hit, so each time in the result tells which
        // loop it came from.
        addNote(*b->moreLessLoop, 1.75, 38, 60);
        b->setIntensity(c.amount, TestKitListener::kSnare);
        b->rebuildLoop();
        std::vector<double> snare;
        for (const Ev& e : noteOns(*b->getPlayingLoop()))
            if (e.note == 38)
                snare.push_back(e.time);
        EXPECT_EQ(snare, c.snareHits) << c.amount;
    }
}

TEST_F(RebuildTest, ModulationBeforeTheWindowIsCarriedToItsStart)
{
    // The snare at 1.25 is the first hit after the window's start at 1.0.
    auto* groove = grooveOf(4.0, {{0.0, 36}, {1.25, 38}});
    groove->events.push_back(MidiMessage{0.5, 1, 0xB0, 90});
    groove->sortEvents();
    auto b = block(groove);
    b->StartTime = 1.0;
    b->rebuildLoop();
    std::vector<std::pair<double, int>> modulation;
    for (const MidiMessage& e : b->getPlayingLoop()->events)
        if (e.isController() && e.data1 == 1)
            modulation.emplace_back(e.time, e.data2);
    // The controller's own time 0.5 no longer appears. Its value 90 is written at 0.0 and again at
    // 1.25, together with the snare.
    EXPECT_EQ(modulation, (std::vector<std::pair<double, int>>{{0.0, 90}, {1.25, 90}}));
}

TEST_F(RebuildTest, AccentReplacesTheFirstPowerhandHitInItsWindow)
{
    // Two hi-hats could carry the accent, the one at -0.1 and the one exactly at its time 0.0. The
    // earlier wins although the other is closer.
    auto b = block(grooveOf(4.0, {{-0.1, 42}, {0.0, 42}, {0.5, 42}, {1.0, 36}}));
    // A precondition: the accent takes over powerhand hits, so the hi-hat has to be the detected
    // powerhand.
    ASSERT_EQ(b->transforms[0].grooveNote, 42);
    b->addAccent(Accent(0.0, 0, 49, 120));
    b->setAccentsOn(true);
    b->rebuildLoop();
    // The replaced hit keeps its own time -0.1 and takes note and velocity from the accent.
    const auto events = noteEvents(*b->getPlayingLoop());
    // The hit at -0.1 lies in the window but comes first: it is replaced.
    EXPECT_EQ(events[0], (Ev{-0.1, 0x90, 49, 120}));
    int crashOffs = 0;
    for (const Ev& e : events)
        crashOffs += (e.note == 49 && e.status == 0x80) ? 1 : 0;
    // One crash hit needs exactly one note-off: none would leave it hanging, two would mean that
    // the accent was also added as a hit of its own.
    EXPECT_EQ(crashOffs, 1);
}

TEST_F(RebuildTest, AccentIsAddedWhenNothingInItsWindowCanCarryIt)
{
    auto b = block(grooveOf(4.0, {{0.0, 36}, {1.0, 38}}));
    // Without transforms there is no powerhand whose hit could be replaced, so the accent has to
    // bring its own hit.
    b->transforms.clear();
    b->addAccent(Accent(0.0, 0, 49, 100));
    b->accentsOn = true;
    b->rebuildLoop();
    const auto crash = [&] {
        std::vector<Ev> out;
        for (const Ev& e : noteEvents(*b->getPlayingLoop()))
            if (e.note == 49)
                out.push_back(e);
        return out;
    }();
    // The added hit plays at the accent's time with its velocity 100 and is released 0.24 beats
    // later.
    EXPECT_EQ(crash, (std::vector<Ev>{{0.0, 0x90, 49, 100}, {0.24, 0x80, 49, 0}}));

    // An empty groove: one hit of 110 times the crash's factor.
    auto empty = block(grooveOf(4.0, {}));
    empty->addAccent(Accent(0.0, 0, 49, 100));
    empty->accentsOn = true;
    empty->rebuildLoop();
    // The velocity is 110, not the accent's 100; the crash's factor is still at its neutral 1.0.
    EXPECT_EQ(noteEvents(*empty->getPlayingLoop()), (std::vector<Ev>{{0.0, 0x90, 49, 110}, {0.24, 0x80, 49, 0}}));
}

TEST_F(RebuildTest, VelocityFactorsAndDuplicateHits)
{
    auto* groove = grooveOf(4.0, {{1.0, 36}, {2.0, 38}});
    // The same note twice at the same time: one hit must remain, with the louder velocity 90.
    addNote(*groove, 0.0, 42, 60);
    addNote(*groove, 0.0, 42, 90);
    groove->sortEvents();
    auto b = block(groove);
    std::vector<Ev> hats;
    for (const Ev& e : noteOns(*b->getPlayingLoop()))
        if (e.note == 42)
            hats.push_back(e);
    EXPECT_EQ(hats, (std::vector<Ev>{{0.0, 0x90, 42, 90}}));

    auto loud = block(grooveOf(4.0, {{0.0, 36}}, 100));
    // Added to the groove after the block was built, so it is first heard after the rebuild in the
    // loop below.
    addNote(*loud->getGrooveLoop(), 1.0, 36, 60);
    loud->getGrooveLoop()->sortEvents();
    // A factor moves the kick's hits together and stops where the loudest
    // reaches 127 or the softest 1: the 40 between them stay 40.
    for (const auto& [factor, first, second] : {std::tuple {1.5, 127, 87}, std::tuple {1.1, 112, 72},
                                                std::tuple {0.2, 41, 1}}) {
        // Each factor replaces the one before and starts from the groove's velocities 100 and 60.
        // 1.5 is stopped at +27 (127 and 87), 1.1 gives +12 to both, and 0.2 is stopped at -59 (41
        // and 1).
        loud->setInstrumentVelocity(factor, TestKitListener::kKick);
        loud->rebuildLoop();
        const auto kicks = noteOns(*loud->getPlayingLoop());
        ASSERT_EQ(kicks.size(), 2u);
        EXPECT_EQ(kicks[0].velocity, first) << factor;
        EXPECT_EQ(kicks[1].velocity, second) << factor;
    }
}

TEST_F(RebuildTest, LongerBlockRepeatsItsGroove)
{
    auto b = block(grooveOf(8.0, {{0.0, 36}, {4.0, 38}}));
    // The groove stays 8 beats long while the block now lasts 16, so the second pass plays the
    // same hits 8 beats later.
    b->EndTime = 16.0;
    b->rebuildLoop();
    std::vector<double> times;
    for (const Ev& e : noteOns(*b->getPlayingLoop()))
        times.push_back(e.time);
    EXPECT_EQ(times, (std::vector<double>{0.0, 4.0, 8.0, 12.0}));
}

TEST_F(RebuildTest, NotesAcrossTheEdgesAreTidied)
{
    // The groove is longer than the window 1 to 4, so notes really cross both edges instead of
    // ending with the loop.
    auto* groove = grooveOf(8.0, {{0.0, 36}});
    addNote(*groove, 3.95, 38, 100, 0.55);   // 3.95 .. 4.5 over the end at 4
    addNote(*groove, 0.9, 42, 100, 0.5);     // 0.9 .. 1.4 over the start at 1: moved to 1
    addNote(*groove, 0.5, 46, 100, 0.8);     // 0.5 .. 1.3 over the start: cut at 1
    groove->sortEvents();
    auto b = block(groove);
    b->StartTime = 1.0;
    b->EndTime = 4.0;
    b->rebuildLoop();
    const auto events = noteEvents(*b->getPlayingLoop());
    // Gives the first match, or -1.0 when there is none, a time that no expectation below uses.
    auto find = [&](int note, int status) {
        for (const Ev& e : events)
            if (e.note == note && e.status == status)
                return e.time;
        return -1.0;
    };
    // The note-on is moved to the end itself, not dropped and not left at 3.95.
    EXPECT_EQ(find(38, 0x90), 4.0);
    EXPECT_EQ(find(42, 0x90), 1.0);
    // At 0.5 before the start this hit is too early to be moved, unlike the one at 0.9. It keeps
    // its time and only its note-off comes forward from 1.3 to 1.0.
    EXPECT_EQ(find(46, 0x90), 0.5);
    EXPECT_EQ(find(46, 0x80), 1.0);
}

TEST_F(RebuildTest, DisabledInstrumentsAndPercussionLoops)
{
    auto b = block(grooveOf(8.0, {{0.0, 36}, {1.0, 38}}));
    // The snare is left out, so its hit at 1.0 must not play. The shaker has to be listed for its
    // loop to be heard.
    b->setEnabledInstruments({TestKitListener::kKick, TestKitListener::kShaker});
    MidiLoop shaker(4, 4);
    addNote(shaker, 0.0, 2, 30, 0.2);
    shaker.length = 2.0;
    // Slot 1 is the shaker, instrument 7, since the pads start at instrument 6. The block must not
    // take over the loop it is given, which lives on this test's stack.
    b->setPercussionLoop(1, &shaker, "Shaker");
    b->rebuildLoop();
    std::vector<int> notes;
    for (const Ev& e : noteOns(*b->getPlayingLoop()))
        notes.push_back(e.note);
    // The two-beat loop repeats four times in 8 beats, which gives four shaker hits after the
    // kick.
    EXPECT_EQ(notes, (std::vector<int>{36, 2, 2, 2, 2}));
    // A negative amount switches the pad's loop off.
    b->setIntensity(-1.0, TestKitListener::kShaker);
    b->rebuildLoop();
    // Just the kick is left.
    EXPECT_EQ(noteOns(*b->getPlayingLoop()).size(), 1u);
}
