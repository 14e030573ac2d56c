// Groove loops in list form: conversions, merges, pre-slice and note length.
#include <gtest/gtest.h>

#include "tests/Common/midi/LoopTestUtil.h"
#include "midi/MidiLoop.h"
#include "midi/MidiLoopL.h"

namespace {

// Goes through a vector loop first, so the tests that build lists here also run the vector-to-list
// conversion. The 0 passed on is lengthFinal: each list starts with an end that is not final, and
// a test that later reads 1 knows that the tested call set it.
std::unique_ptr<MidiLoopL> makeList(std::initializer_list<MidiMessage> events, double length,
                                    int numerator = 4, int denominator = 4)
{
    auto loop = makeLoop(events, length, 0, numerator, denominator);
    return std::make_unique<MidiLoopL>(*loop);
}

}  // namespace

TEST(MidiLoopL, ConvertsBothWaysAndDropsMetaRecords)
{
    MidiLoopL list(3, 8, 12, 8);
    list.length = 3.0;
    list.lengthFinal = 1;
    // The initializer order is time, data1, status, data2, so 6 is the data byte and 0xFF the
    // status. It compares equal to ev(0.0, 0xFF, 6) below, where the status comes before the data.
    MidiMessageL marker(MidiMessage{0.0, 6, 0xFF, 0});
    marker.setMeta(std::make_unique<MidiMetaEvent>(6, "Verse", -1));
    // A null position puts the node at the front of the still empty list. The returned node is the
    // anchor for the next insertion, which keeps the marker ahead of the note.
    auto* tail = list.insertAfter(nullptr, std::move(marker));
    list.insertAfter(tail, MidiMessageL(on(0.5, 36)));

    MidiLoop loop(list);
    EXPECT_EQ(loop.events, eventsOf({ev(0.0, 0xFF, 6), on(0.5, 36)}));
    EXPECT_EQ(loop.numerator, 3);
    EXPECT_EQ(loop.denominator, 8);
    EXPECT_EQ(loop.midiClocksPerClick, 12);
    EXPECT_EQ(loop.length, 3.0);
    EXPECT_EQ(loop.lengthFinal, 1);
    EXPECT_EQ(loop.playStart, -1.0);

    MidiLoopL back(loop);
    EXPECT_EQ(listEvents(back), loop.events);
    EXPECT_EQ(back.head()->value.meta, nullptr);   // the marker's text is gone
    EXPECT_EQ(back.lengthFinal, 1);
}

TEST(MidiLoopL, MetaRecordsCopyWithTheirNodeAndCutTheirText)
{
    // The last argument limits the text: 3 keeps "Cue" out of "Cue point".
    MidiMetaEvent cut(7, "Cue point", 3);
    EXPECT_EQ(cut.text, "Cue");
    EXPECT_EQ(cut.value, 0.0);
    MidiMessageL a;
    a.setMeta(std::make_unique<MidiMetaEvent>(cut));
    // The copy must own a record of its own. If both messages shared one, freeMeta on b would
    // leave a with a dangling pointer.
    MidiMessageL b = a;
    ASSERT_NE(b.meta, nullptr);
    EXPECT_NE(b.meta.get(), a.meta.get());
    EXPECT_EQ(b.meta->text, "Cue");
    b.freeMeta();
    EXPECT_EQ(b.meta, nullptr);
    EXPECT_NE(a.meta, nullptr);
}

TEST(MidiLoopL, MergePutsTheOtherListFirstAtEqualTimes)
{
    auto mine = makeList({on(0.0, 36), on(1.0, 36), off(2.0, 36)}, 3.0);
    auto other = makeList({on(1.0, 42), on(1.5, 42), off(4.0, 42)}, 4.0);
    // Taken before the merge, because the other list is empty afterwards and the node can then be
    // found only by its address.
    const auto* movedNode = other->head()->next;
    // At 1.0 both lists have a note-on. The other list's 42 goes before 36, although 36 is the
    // lower note, so the list merge does not rank notes at one instant as the vector merge does.
    mine->mergeFrom(*other);
    EXPECT_EQ(listEvents(*mine), eventsOf({on(0.0, 36), on(1.0, 42), on(1.0, 36), on(1.5, 42),
                                           off(2.0, 36), off(4.0, 42)}));
    EXPECT_TRUE(other->empty());
    // The longer of 3.0 and 4.0 wins.
    EXPECT_EQ(mine->length, 4.0);
    EXPECT_EQ(mine->lengthFinal, 1);   // the merged end is a note-off
    bool relinked = false;   // nodes move between lists; no event is copied
    for (auto* n = mine->head(); n != nullptr; n = n->next)
        relinked = relinked || n == movedNode;
    EXPECT_TRUE(relinked);

    // A note-on at the end leaves lengthFinal alone.
    auto a = makeList({on(0.0, 36)}, 2.0);
    // This note-on lies exactly at the length 2.0, so the merged loop has a note starting at its
    // end and the end cannot count as final.
    auto b = makeList({on(2.0, 38)}, 2.0);
    a->mergeFrom(*b);
    EXPECT_EQ(a->lengthFinal, 0);

    // From a vector loop.
    auto c = makeList({on(0.5, 36)}, 1.0);
    auto vector = makeLoop({on(0.25, 40), on(0.5, 38)}, 1.0);
    c->mergeFrom(*vector);
    EXPECT_EQ(listEvents(*c), eventsOf({on(0.25, 40), on(0.5, 38), on(0.5, 36)}));
}

TEST(MidiLoopL, PresliceEndsNotesBeforeTheNextGridBeat)
{
    // The cut of the note at 3.2 (3.99) lies at or after the length: it and
    // every later note stay.
    auto list = makeList({on(0.0, 36), on(0.5, 42), off(1.5, 36), off(1.6, 42), on(3.2, 38),
                          off(4.5, 38)},
                         3.5);
    // The notes at 0.0 and 0.5 share the next grid beat 1.0, so both are cut at 1.0 - 0.01 = 0.99.
    // At that equal time the note-off of the later note, 42, comes first.
    list->presliceNotes(0.01);
    EXPECT_EQ(listEvents(*list), eventsOf({on(0.0, 36), on(0.5, 42), off(0.99, 42), off(0.99, 36),
                                           on(3.2, 38), off(4.5, 38)}));

    // A note-off already before the cut stays; a following note-on is never moved.
    auto early = makeList({on(0.0, 36), off(0.25, 36), on(0.5, 38), on(2.0, 38), off(2.2, 38)}, 4.0);
    // The first 38 has no note-off before 38 sounds again at 2.0, so nothing is moved for it. The
    // second could last until 2.99 and already ends at 2.2.
    early->presliceNotes(0.01);
    EXPECT_EQ(listEvents(*early), eventsOf({on(0.0, 36), off(0.25, 36), on(0.5, 38), on(2.0, 38),
                                            off(2.2, 38)}));

    // 6/8: the grid beat is an eighth.
    auto sixEight = makeList({on(0.0, 36), off(0.4, 36)}, 3.0, 6, 8);
    // An eighth is 0.5 beat, so the cut lies at 0.5 - 0.125 = 0.375 and the note-off at 0.4 moves
    // back to it.
    sixEight->presliceNotes(0.125);
    EXPECT_EQ(listEvents(*sixEight), eventsOf({on(0.0, 36), off(0.375, 36)}));
}

TEST(MidiLoopL, SetNoteLengthLengthensShortNotesAndClosesOpenOnes)
{
    auto list = makeList({on(0.0, 36), off(0.1, 36), cc(0.2, 4, 1), on(1.0, 42), off(2.0, 42),
                          on(3.0, 38), on(3.2, 38), off(3.4, 38), on(3.9, 50)},
                         4.0);
    // Note 36 grows from 0.1 to 0.5, and its note-off moves behind the controller at 0.2 to keep
    // time order. Note 42 is already longer and stays. The first 38 would end at 3.5 but sounds
    // again at 3.2, so it is closed there; the second ends at 3.2 + 0.5 = 3.7. Note 50 would reach
    // 4.4 and is closed at the length 4.0. Closings that are added, not moved, are note-ons with
    // velocity 0.
    list->setNoteLength(0.5);
    EXPECT_EQ(listEvents(*list),
              eventsOf({on(0.0, 36), cc(0.2, 4, 1), off(0.5, 36), on(1.0, 42), off(2.0, 42),
                        on(3.0, 38), zeroOn(3.2, 38), on(3.2, 38), off(3.7, 38), on(3.9, 50),
                        zeroOn(4.0, 50)}));
}
