/*
 * Checks the settings of a block apart from the full rebuild: which instrument leads, how accents,
 * factors, articulations and amounts are stored, and how loops are trimmed, quantized and turned
 * into hit grids. Building a block already detects the powerhand into transforms[0] and may turn
 * an opening crash into an accent, so many tests first assert that starting state. Setters are
 * then called and the effect is read from the block's public lists or from its playing loop.
 * Several tests read the playing loop without a rebuild, so those setters have to refresh it
 * themselves.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "tests/Common/songtrack/SongTestKit.h"

using namespace songtest;

using PowerhandTest = BlockFixture;

TEST_F(PowerhandTest, FillTakesTheTimeKeeperBeforeItsLastBeat)
{
    auto* groove = grooveOf(4.0, {{0.0, 42}, {1.0, 42}});
    // Twelve toms, all in the last beat (3.0 to about 3.92). They are 0.05 long at a spacing of
    // about 0.083, so none overlaps the next.
    for (int i = 0; i < 12; ++i)
        addNote(*groove, 3.0 + i / 12.0, 45, 100, 0.05);
    groove->sortEvents();
    auto b = block(groove);
    // Over the whole window the toms win (12 / 4 > 2).
    EXPECT_EQ(b->transforms[0].grooveNote, 45);
    b->type = 6;
    // The block was analysed when it was built, before the type changed, so detection has to run
    // again. Without the last beat only the two hi-hats remain.
    b->detectLeadingInstrument(true);
    EXPECT_EQ(b->transforms[0].grooveNote, 42);
    EXPECT_EQ(b->transforms[0].grooveLabel, "Hi-Hat Closed");
}

TEST_F(PowerhandTest, ABlockFollowsThePreviousPowerhandOnlyBetweenMainPieces)
{
    struct Case
    {
        MidiLoop* previous;
        int powerhand;
    };
    // Each groove is a raw pointer that passes to the block made from it in the loop, so a row can
    // be used only once.
    const Case cases[] = {
        // A ride groove before a hi-hat one: both main pieces.
        {grooveOf(4.0, {{0.0, 51}, {1.0, 51}, {2.0, 51}, {3.0, 51}}), 51},
        // The toms that lead the previous block are no main piece.
        {grooveOf(4.0, {{0.0, 45}, {1.0, 45}, {2.0, 45}, {3.0, 45}}), 42},
    };
    for (const Case& c : cases) {
        auto previous = block(c.previous);
        auto b = block(grooveOf(4.0, {{0.0, 42}, {1.0, 42}, {2.0, 42}, {3.0, 42}}));
        // Both cases start from a hi-hat powerhand, so a 51 below can only come from the previous
        // block.
        ASSERT_EQ(b->transforms.at(0).grooveNote, 42);
        b->followPowerhandOf(*previous);
        // The ride is taken over as replacement while the groove note stays 42. After the toms the
        // hi-hat keeps its own note.
        EXPECT_EQ(b->transforms[0].replacementNote, c.powerhand)
            << "previous led by " << previous->transforms[0].grooveNote;
    }
}

TEST_F(PowerhandTest, OpeningCrashBecomesTheAccent)
{
    // The crash falls together with the kick at 0.0, and four hi-hats make the hi-hat the
    // powerhand.
    auto b = block(grooveOf(4.0, {{0.0, 49}, {0.0, 36}, {0.5, 42}, {1.0, 42}, {1.5, 42}, {2.0, 42}}));
    ASSERT_EQ(b->transforms[0].grooveNote, 42);
    // Stops the test before accents[0] is read from an empty list.
    ASSERT_EQ(b->accents.size(), 1u);
    EXPECT_TRUE(b->accentsOn);
    EXPECT_EQ(b->accents[0].time, 0.0);
    EXPECT_EQ(b->accents[0].note, 49);
    EXPECT_EQ(b->accents[0].velocity, 100);
    // Looks at note-offs as well: the change has to rewrite both events of the crash hit, or a
    // stray note-off for 49 would stay behind.
    for (const MidiMessage& e : b->getGrooveLoop()->events)
        EXPECT_NE(e.data1, 49) << "the crash hit turned into the powerhand";

    // A crash powerhand gets no accent of its own.
    auto crashes = block(grooveOf(4.0, {{0.0, 49}, {1.0, 49}, {2.0, 49}}));
    EXPECT_TRUE(crashes->accents.empty());
}

TEST_F(PowerhandTest, MovingThePowerhandMovesItsSettings)
{
    // The groove contains a ride hit of its own, so the move goes to an instrument that already
    // plays in the block.
    auto b = block(grooveOf(4.0, {{0.0, 42}, {0.5, 42}, {1.0, 42}, {1.5, 42}, {2.0, 51}, {3.0, 36}}));
    ASSERT_EQ(b->transforms[0].grooveNote, 42);
    b->setIntensity(0.7, TestKitListener::kHiHat);
    b->setInstrumentVelocity(1.2, TestKitListener::kHiHat);
    // Amount and velocity factor go with the part to the ride, and the hi-hat falls back to the
    // neutral values 0.5 and 1.0. Leaving them in place would apply them to an instrument that no
    // longer leads.
    b->setPowerhandNote(51, 0, false, "Bow");
    EXPECT_DOUBLE_EQ(b->getIntensity(TestKitListener::kRide), 0.7);
    EXPECT_DOUBLE_EQ(b->getInstrumentVelocity(TestKitListener::kRide), 1.2);
    EXPECT_DOUBLE_EQ(b->getIntensity(TestKitListener::kHiHat), 0.5);
    EXPECT_DOUBLE_EQ(b->getInstrumentVelocity(TestKitListener::kHiHat), 1.0);
    EXPECT_EQ(b->lastAmount, -1.0);
    EXPECT_EQ(b->transforms[0].replacementNote, 51);
    EXPECT_EQ(b->transforms[0].articulation, "Bow");
    // The hi-hat part now plays on the ride.
    for (const Ev& e : noteOns(*b->getPlayingLoop()))
        EXPECT_NE(e.note, 42);
}

TEST_F(PowerhandTest, KitChangeKeepsFactorsByName)
{
    // Renamed before the block is built, so the block first meets this instrument under a name
    // that it loses again below.
    kit.instruments[TestKitListener::kHiHat].name = "Hats";
    auto b = block(grooveOf(4.0, {{0.0, 42}, {1.0, 36}}));
    b->setInstrumentVelocity(1.3, TestKitListener::kHiHat);
    b->setInstrumentVelocity(0.9, TestKitListener::kKick);
    kit.instruments[TestKitListener::kHiHat].name = "Hi-Hat";
    // Now index 0 holds the snare and index 1 the kick, while the constants keep their numbers:
    // kSnare below addresses the kick.
    std::swap(kit.instruments[TestKitListener::kKick], kit.instruments[TestKitListener::kSnare]);
    // Here the block matches its factors to the changed kit. The kick's 0.9 follows its name from
    // index 0 to 1, the snare arrives at index 0 with 1.0, and the hi-hat keeps 1.3 although its
    // name changed.
    b->setPieceVendor(gm.get(), true);
    EXPECT_DOUBLE_EQ(b->getInstrumentVelocity(TestKitListener::kHiHat), 1.3);
    EXPECT_DOUBLE_EQ(b->getInstrumentVelocity(TestKitListener::kSnare), 0.9);   // the kick moved there
    EXPECT_DOUBLE_EQ(b->getInstrumentVelocity(TestKitListener::kKick), 1.0);
}

TEST_F(PowerhandTest, ArticulationChoiceRemapsAnInstrument)
{
    auto b = block(grooveOf(4.0, {{0.0, 42}, {0.5, 42}, {1.0, 38}, {3.0, 38}}));
    // Adds a second entry behind the powerhand's transforms[0], so both snare hits play note 40
    // although the groove still has 38.
    b->setInstrumentArticulation(40, TestKitListener::kSnare);
    ASSERT_EQ(b->transforms.size(), 2u);
    EXPECT_EQ(b->transforms[1].grooveLabel, "Original");
    std::vector<int> snare;
    for (const Ev& e : noteOns(*b->getPlayingLoop()))
        if (kit.instrumentOfNote(e.note) == TestKitListener::kSnare)
            snare.push_back(e.note);
    EXPECT_EQ(snare, (std::vector<int>{40, 40}));
    b->setInstrumentArticulation(-1, TestKitListener::kSnare);   // back to the groove's own notes
    // The entry is removed, not just neutralised; the powerhand's own entry stays.
    EXPECT_EQ(b->transforms.size(), 1u);
}

TEST_F(PowerhandTest, AmountFromHitCounts)
{
    // One thousandth per hit of difference in each four beats: 8 against 12 over 8 beats is 2 more
    // per bar, so 0.502. A smaller difference still moves one full step: 8 against 9 over 16 beats
    // is a quarter hit per bar and gives 0.501.
    const struct
    {
        int groove;
        int moreLess;
        double beats;
        double amount;
    } cases[] = {{8, 12, 8.0, 0.502}, {12, 8, 8.0, 0.498}, {8, 8, 8.0, 0.5}, {8, 9, 16.0, 0.501}, {9, 8, 16.0, 0.499}};
    for (const auto& c : cases) {
        auto* groove = new MidiLoop(4, 4);
        // Spreads the hits evenly over the block, so that the counts alone differ and not the
        // place where the hits lie.
        for (int i = 0; i < c.groove; ++i)
            addNote(*groove, i * (c.beats / c.groove), 38, 100, 0.05);
        groove->length = c.beats;
        groove->lengthFinal = 1;
        auto b = block(groove);
        for (int i = 0; i < c.moreLess; ++i)
            addNote(*b->moreLessLoop, i * (c.beats / c.moreLess), 38, 80, 0.05);
        // Compares both loops as they are now, so the More/Less hits have to be in place first.
        b->setAmountFromHitCounts(TestKitListener::kSnare);
        EXPECT_NEAR(b->getIntensity(TestKitListener::kSnare), c.amount, 1e-9) << c.groove << " vs " << c.moreLess;
    }
    // A quarter of a thousandth is rounded away.
    EXPECT_NEAR(MidiDrumContainer::roundToThousandth(0.50025), 0.5, 1e-12);
}

TEST_F(PowerhandTest, AccentsStayInTimeOrderAndTakeTheirVelocityFromTheGroove)
{
    auto b = block(grooveOf(4.0, {{0.0, 36}}));
    // Added out of order on purpose; addAccent has to insert by time, not append.
    for (const double t : {4.0, 0.0, 2.0})
        b->addAccent(Accent(t, 0, 49, 100));
    EXPECT_EQ(b->accents[0].time, 0.0);
    EXPECT_EQ(b->accents[1].time, 2.0);
    EXPECT_EQ(b->accents[2].time, 4.0);

    auto placed = block(grooveOf(4.0, {{-0.5, 38}, {0.5, 38}}));
    // The groove is sorted, so event 0 is the note-on at -0.5.
    placed->getGrooveLoop()->events[0].data2 = 80;
    // Removes what the constructor may have found, so index 0 below is the accent added here.
    placed->accents.clear();
    // Time and note are -1, meaning not placed yet. setAccentNote then gives it the note, a time
    // and a velocity.
    placed->addAccent(Accent(-1.0, -1, -1, 100));
    placed->setAccentNote(0, 49);
    EXPECT_EQ(placed->accents[0].time, 0.0);
    EXPECT_EQ(placed->accents[0].velocity, 100);
    EXPECT_EQ(placed->accents[0].note, 49);

    auto loud = block(grooveOf(8.0, {{3.0, 38}}, 120));
    loud->accents.clear();
    loud->addAccent(Accent(-1.0, -1, -1, 100));
    loud->setAccentNote(0, 49);
    // The accent's initial 100 is not kept: the groove's hits at 120 raise it to 127, the highest
    // MIDI velocity.
    EXPECT_EQ(loud->accents[0].velocity, 127);
    loud->setAccentNote(5, 49);   // past the list: ignored
}

TEST_F(PowerhandTest, PercussionLoopsRepeatAndHeldTailsAreCut)
{
    auto b = block(grooveOf(8.0, {{0.0, 36}}));
    // Slots do not exist until the first loop is set; setting slot 1 then creates all three, so
    // index 2 is valid too.
    ASSERT_TRUE(b->percussionLoops.empty());
    MidiLoop pattern(4, 4);
    addNote(pattern, 0.0, 2, 30, 0.2);
    addNote(pattern, 1.0, 2, 30, 0.2);
    pattern.length = 2.0;
    b->setPercussionLoop(1, &pattern, "Shaker 2");
    EXPECT_EQ(b->getPercussionLoopName(), "");
    ASSERT_EQ(b->percussionLoops.size(), 3u);
    ASSERT_TRUE(b->percussionLoops[1]);
    // Two hits in a two-beat pattern, repeated four times to fill 8 beats. The slot holds this
    // extended loop, and the test's own pattern stays two beats long and is used again below.
    EXPECT_EQ(noteOns(*b->percussionLoops[1]).size(), 8u);
    EXPECT_EQ(b->percussionLoops[1]->length, 8.0);
    b->setPercussionLoop(2, &pattern, "Shaker 3");
    EXPECT_EQ(b->getPercussionLoopName(), "Shaker 3");

    MidiLoop held(4, 4);
    addNote(held, 6.0, 2, 60, 0.2);
    addNote(held, 7.0, 2, 60, 0.5);   // its note-off at 7.5: 7.5 + 0.5 >= 7.9999
    held.length = 8.0;
    // Edits the loop it is given, which need not belong to the block. The hit at 6.0 ends at 6.2,
    // well before the end, and stays.
    b->trimHeldTail(held);
    ASSERT_EQ(noteOns(held).size(), 1u);
    EXPECT_EQ(noteOns(held)[0].time, 6.0);
}

TEST_F(PowerhandTest, RemovingHitsAndHitPatterns)
{
    auto* groove = grooveOf(8.0, {{0.0, 36}, {1.0, 38}});
    groove->events.push_back(MidiMessage{2.0, 7, 0xB0, 90});
    groove->events.push_back(MidiMessage{6.0, 7, 0xB0, 60});
    groove->events.push_back(MidiMessage{3.0, 0, 0xD0, 60});
    groove->sortEvents();
    auto b = block(groove);
    // Negative indices address events that are not notes. Together the two calls clear the
    // controller at 2.0 and the channel pressure at 3.0; the controller at 6.0 lies outside the
    // range.
    b->removeEventsInRange(-1, 0.0, 4.0);
    b->removeEventsInRange(-2, 0.0, 4.0);
    std::vector<double> kept;
    for (const MidiMessage& e : b->getGrooveLoop()->events)
        if (!e.isNoteEvent())
            kept.push_back(e.time);
    EXPECT_EQ(kept, (std::vector<double>{6.0}));
    // The index counts the pieces of the vendor's layout, not the kit's instruments, so it is
    // looked up by name instead of using kSnare.
    b->removeEventsInRange(gm.get()->indexOfPieceByName("Snare"), 0.0, 8.0);
    for (const Ev& e : noteOns(*b->getPlayingLoop()))
        EXPECT_NE(e.note, 38);

    auto pattern = block(grooveOf(4.0, {{0.49, 38}, {2.0, 38}, {1.0, 36}}));
    // All bits start set, so a bit that the call fails to clear shows up in the result.
    std::vector<bool> bits(32, true);
    pattern->hitPattern(*pattern->getGrooveLoop(), TestKitListener::kSnare, 0.0, 4.0, bits);
    std::vector<int> set;
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i])
            set.push_back(static_cast<int>(i));
    // A slot is an eighth of a beat and hits go to the nearest one: 0.49 * 8 = 3.92 becomes 4, and
    // 2.0 gives 16. The kick at 1.0 belongs to another instrument.
    EXPECT_EQ(set, (std::vector<int>{4, 16}));
}

// On a loop out of time order the two walks differ: the hit marking stops at
// the first event at or after the window's end, where the hit pattern looks
// at every event before the first slot beyond its bits.
TEST_F(PowerhandTest, HitGridSlotsOfAnUnsortedLoop)
{
    MidiLoop loop(4, 4, 24, 8);
    // Set by hand because the loop is not made by grooveOf; the "whole loop" case passes an end of
    // -1 and needs the length instead.
    loop.length = 4.0;
    for (const auto& [time, note] : std::initializer_list<std::pair<double, int>>{
             {0.49, 38}, {2.0, 38}, {1.0, 36}, {0.25, 38}, {3.9, 38}})
        addNote(loop, time, note, 100);

    struct Case
    {
        const char* what;
        int instrument;
        double from, to;
        size_t slots;
        std::vector<int> marked, pattern;
    };
    // With the end at 1.5, marking stops at the event at 2.0 and never reaches 0.25, stored behind
    // it; the pattern skips 2.0 and goes on. With ten slots, 2.0 falls on slot 16 and ends both.
    // Slots count from the window's start: from 0.5, the hits at 2.0 and 3.9 give 12 and 27.
    const Case cases[] = {
        {"whole loop", TestKitListener::kSnare, 0.0, -1.0, 32, {2, 4, 16, 31}, {2, 4, 16, 31}},
        {"window end", TestKitListener::kSnare, 0.0, 1.5, 32, {4}, {2, 4}},
        {"short mask", TestKitListener::kSnare, 0.0, 4.0, 10, {4}, {4}},
        {"late start", TestKitListener::kSnare, 0.5, 4.0, 32, {12, 27}, {12, 27}},
        {"other instrument", TestKitListener::kKick, 0.0, 4.0, 32, {8}, {8}},
        {"no such instrument", 99, 0.0, 4.0, 32, {}, {}},
    };
    auto setSlots = [](const std::vector<bool>& bits) {
        std::vector<int> set;
        for (size_t i = 0; i < bits.size(); ++i)
            if (bits[i])
                set.push_back(static_cast<int>(i));
        return set;
    };
    for (const Case& c : cases) {
        // Starts full of marks, so the case of instrument 99 proves that old marks are cleared
        // even when nothing matches.
        std::vector<bool> mask(c.slots, true);
        loop.markHitPositions(c.instrument, c.from, c.to, kit, mask);
        // The caller sets the number of slots; marking must not resize the mask.
        EXPECT_EQ(mask.size(), c.slots) << c.what;
        EXPECT_EQ(setSlots(mask), c.marked) << c.what;
        std::vector<bool> bits(c.slots, true);
        loop.hitPattern(c.instrument, c.from, c.to, kit, bits);
        EXPECT_EQ(setSlots(bits), c.pattern) << c.what;
    }

    // A block without a listener marks nothing.
    auto lone = std::make_unique<MidiDrumContainer>(nullptr, grooveOf(4.0, {{0.0, 38}}), grooveOf(4.0, {{0.0, 38}}),
                                                    gm.get());
    // Without a kit, notes cannot be assigned to an instrument. The mask is still cleared, so the
    // caller does not keep old marks.
    std::vector<bool> mask(8, true);
    lone->markHitPositions(loop, TestKitListener::kSnare, 0.0, 4.0, mask);
    EXPECT_EQ(mask, std::vector<bool>(8, false));
}

TEST_F(PowerhandTest, InstrumentQuantizeMovesNotesTowardsTheGrid)
{
    auto b = block(grooveOf(4.0, {{0.1, 38}, {1.05, 38}, {2.0, 36}}));
    // Full strength puts a hit right on its grid line; the setting belongs to the snare alone.
    b->setInstQuantize(1.0, TestKitListener::kSnare);
    b->setInstQuantizeType(2, TestKitListener::kSnare);   // half a beat
    MidiLoop loop(4, 4);
    // Quantizing changes the loop it is given, so it works on a copy and the block's groove keeps
    // its timing.
    loop.copyFrom(*b->getGrooveLoop());
    b->applyInstrumentQuantize(loop);
    std::vector<double> snare;
    for (const Ev& e : noteOns(loop))
        if (e.note == 38)
            snare.push_back(e.time);
    // On a grid of half beats 0.1 goes to 0.0 and 1.05 to 1.0, the nearest lines in both cases.
    EXPECT_EQ(snare, (std::vector<double>{0.0, 1.0}));
}
