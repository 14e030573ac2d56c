// Non-real-time blocks, accents and the block events' order and carry.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "midi/Accent.h"
#include "midi/BlockEvent.h"
#include "foundation/ConfigFile.h"
#include "tests/Common/midi/LoopTestUtil.h"
#include "midi/NonRealTimeMidiContainer.h"
#include "foundation/ReaderContext.h"
#include "foundation/TextStream.h"

namespace {

// Works for any type with a readBlock(ReaderContext&) method, so the same helper serves loop
// blocks and accents. The text passed in must not include the closing brace, because it is added
// here and marks where the block ends.
template <class Reader>
void readBlockText(Reader& reader, const std::string& text)
{
    ConfigFile file(text + "}\n", "Read Preset");
    ReaderContext ctx(file);
    reader.readBlock(ctx);
}

std::string loopText(NonRealTimeMidiContainer& block)
{
    TextStream out;
    block.writeLoopText(out);
    return out.text();
}

// The block text without its header line, as a reader of the block sees it.
std::string body(const std::string& text)
{
    // Drops everything up to the first line break and the last closing brace, which readBlockText
    // adds again. For "H {\nA\n}\n" the break is at 3 and the brace at 6, so substr(4, 2) gives
    // "A\n".
    const size_t first = text.find('\n');
    const size_t last = text.rfind("}\n");
    return text.substr(first + 1, last - first - 1);
}

// The block works on two loops: the one that plays and the untouched original it is rebuilt from.
// Both start out equal here. release() gives up the unique_ptr's hold, so the caller must not use
// or free the original itself, only the returned block.
NonRealTimeMidiContainer* newBlock(std::unique_ptr<MidiLoop> original)
{
    auto* playing = new MidiLoop();
    playing->copyFrom(*original);
    return new NonRealTimeMidiContainer(playing, original.release(), nullptr, nullptr);
}

// Leaves the loop as it is and only counts, which lets a test see how many times a block was
// rebuilt.
class CountingProcessor : public LoopPostProcessor
{
public:
    void process(MidiLoop&) override { ++calls; }
    int calls = 0;
};

}  // namespace

// Round trip: write a block, read its body into an empty block and compare events, Id and Swing.
// The event comparison is exact, including times, so the text must carry enough digits to give
// back 1/3 unchanged.
TEST(NonRealTimeMidiContainer, TheTextKeepsChannelsPressureAndBendsAndReadsBackIdentically)
{
    std::unique_ptr<NonRealTimeMidiContainer> block(newBlock(makeLoop(
        {on(0.0, 38, 100, 9), cc(0.0, 4, 90, 9), ev(0.5, 0xA9, 49, 127), zeroOn(0.5, 38, 9), ev(0.75, 0xD9, 64),
         ev(1.0, 0xE9, 0, 64), ev(1.25, 0xC9, 5), on(1.0 / 3.0, 42, 80, 2)},
        4.0, 1)));
    block->Name = "Fill \"2\"";
    block->Swing = 0.3f;
    block->Velocity = -5;
    // Larger than a signed 32-bit integer can hold (2147483647), so the Id must be written and
    // read as unsigned.
    block->Id = 4000000000u;
    const std::string first = loopText(*block);
    // A quote inside a quoted name is written twice, so "2" becomes ""2"" within the outer quotes.
    EXPECT_NE(first.find("MidiLoop \"Fill \"\"2\"\"\" {"), std::string::npos);
    // The field order differs by kind: a controller line is number, value, time, channel, while
    // the aftertouch line below is key, channel, value, time.
    EXPECT_NE(first.find("Control 4 90 0 9"), std::string::npos);
    EXPECT_NE(first.find("Aftertouch 49 9 127 0.5"), std::string::npos);
    EXPECT_EQ(first.find("Program"), std::string::npos);   // program changes are not kept

    std::unique_ptr<NonRealTimeMidiContainer> copy(newBlock(std::make_unique<MidiLoop>()));
    readBlockText(*copy, body(first));
    std::vector<MidiMessage> expected = block->getOriginalLoop()->events;
    // Removed from the expected list because the writer leaves program changes out, so the copy
    // can't have them.
    std::erase_if(expected, [](const MidiMessage& e) { return e.kind() == 0xC0; });
    std::vector<MidiMessage> got = copy->getOriginalLoop()->events;
    // A note-on of velocity 0 is written and read as a plain note-off.
    for (MidiMessage& e : expected) {
        // Turns 0x99 with velocity 0 into 0x89, the form in which the copy holds it. The channel
        // in the low four bits has to stay.
        if (e.isNoteOff())
            e.status = static_cast<uint8_t>(0x80 | e.channel());
    }
    // Both lists need the same order before they are compared: the source was given with its 1/3
    // event last, while reading may place it by time.
    std::sort(expected.begin(), expected.end(), EventOrder());
    std::sort(got.begin(), got.end(), EventOrder());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(copy->Id, 4000000000u);
    EXPECT_FLOAT_EQ(copy->Swing, 0.3f);
    EXPECT_EQ(loopText(*copy), loopText(*copy));
    // The name stands in the header line, which body() cut off, so reading could not restore it
    // and it is set by hand.
    copy->Name = block->Name;
    EXPECT_EQ(loopText(*copy).substr(0, 40), first.substr(0, 40));
}

TEST(NonRealTimeMidiContainer, ReadingNotesOlderControlLinesAndLength)
{
    std::unique_ptr<NonRealTimeMidiContainer> block(newBlock(std::make_unique<MidiLoop>()));
    // The Note fields are key, channel, velocity, time, and velocity 0 means note-off. The Control
    // line has no channel and is read as channel 0. The lines are out of order on purpose: 1.5,
    // 1.0, 0.25 must end up as 0.25, 1.0, 1.5.
    readBlockText(*block, "Note 38 9 0 1.5\nNote 38 9 100 1.0\nControl 4 64 0.25\nLength 3.3\n");
    const auto& events = block->getOriginalLoop()->events;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], cc(0.25, 4, 64));
    EXPECT_EQ(events[1], on(1.0, 38, 100, 9));
    EXPECT_EQ(events[2], off(1.5, 38, 9));
    // Rounded to float precision: 3.299999952316284, not the double nearest 3.3.
    EXPECT_EQ(block->getOriginalLoop()->length, double(3.3f));   // 3.299999952316284
    EXPECT_NE(block->getOriginalLoop()->length, 3.3);
    EXPECT_DOUBLE_EQ(block->getLength(), 3.299999952316284);

    std::unique_ptr<NonRealTimeMidiContainer> named(newBlock(makeLoop({on(0, 36)}, 4.0)));
    // With a file name set, the text has no Note lines, even though the loop holds one note.
    named->FileName = "groove.mid";
    EXPECT_EQ(loopText(*named).find("Note"), std::string::npos);
}

TEST(NonRealTimeMidiContainer, RebuildSwingsACopyOfTheOriginal)
{
    auto original = makeLoop({on(0.0, 42), off(0.25, 42), on(0.5, 42), off(0.75, 42), on(1.0, 42), off(1.25, 42),
                              on(1.5, 42), off(1.75, 42)},
                             2.0, 1);
    CountingProcessor processor;
    // This pointer is read again after each setSwing, so a rebuild has to refill the same loop
    // object instead of replacing it.
    auto* playing = new MidiLoop();
    NonRealTimeMidiContainer block(playing, original.release(), nullptr, &processor);
    block.setSwing(0.0f, true);   // the same amount: nothing happens
    EXPECT_EQ(processor.calls, 0);
    block.setSwing(1.0f, true);
    EXPECT_EQ(processor.calls, 1);
    // Off-beat eighths move a third of an eighth later: a full triplet swing.
    EXPECT_DOUBLE_EQ(playing->events[2].time, 0.5 + 1.0 / 6.0);
    // The note-off moves by the same 1/6 as its note-on, so the note keeps its length of 0.25.
    EXPECT_DOUBLE_EQ(playing->events[3].time, 0.75 + 1.0 / 6.0);
    EXPECT_DOUBLE_EQ(playing->events[4].time, 1.0);
    EXPECT_DOUBLE_EQ(block.getOriginalLoop()->events[2].time, 0.5);   // the original is untouched
    // Going back to 0 gives exactly 0.5 again because each rebuild starts from the original.
    // Swinging the already swung loop would add up the shifts.
    block.setSwing(0.0f, true);
    EXPECT_DOUBLE_EQ(playing->events[2].time, 0.5);
}

// A clone has to have loops of its own: shared ones would let an edit of one block reach the
// other. Settings such as swing and flam are carried over.
TEST(NonRealTimeMidiContainer, ClonesOwnTheirLoopsAndSwingLikeTheSource)
{
    std::unique_ptr<NonRealTimeMidiContainer> block(
        newBlock(makeLoop({on(0.0, 42), off(0.25, 42), on(0.5, 42), off(0.75, 42)}, 1.0, 1)));
    block->setSwing(1.0f, true);
    block->setFlam(0.5f, 0.0f, false);
    std::unique_ptr<NonRealTimeMidiContainer> copy(block->clone());
    EXPECT_NE(copy->getLoop(), block->getLoop());
    EXPECT_NE(copy->getOriginalLoop(), block->getOriginalLoop());
    EXPECT_FLOAT_EQ(copy->Flam, 0.5f);
    // The flam step rebuilt the copy with the copied swing.
    EXPECT_DOUBLE_EQ(copy->getLoop()->events[2].time, 0.5 + 1.0 / 6.0);
    copy->setSwing(0.0f, true);
    EXPECT_DOUBLE_EQ(block->getLoop()->events[2].time, 0.5 + 1.0 / 6.0);

    // The played loop becomes the new original, so the swung time 0.5 + 1/6 is now the base for
    // later rebuilds. Flam drops from 0.5 to 0, as its effect would otherwise be applied a second
    // time.
    block->commitEdits();
    EXPECT_DOUBLE_EQ(block->getOriginalLoop()->events[2].time, 0.5 + 1.0 / 6.0);
    EXPECT_FLOAT_EQ(block->MoreLess, 0.5f);
    EXPECT_FLOAT_EQ(block->Flam, 0.0f);
}

TEST(NonRealTimeMidiContainer, ReplacingAControllerLane)
{
    std::unique_ptr<NonRealTimeMidiContainer> block(
        newBlock(makeLoop({cc(0.0, 4, 10), on(0.5, 36), cc(1.0, 4, 20), off(1.5, 36)}, 2.0, 1)));
    std::unique_ptr<NonRealTimeMidiContainer> other(newBlock(makeLoop({cc(0.25, 4, 99), cc(3.0, 4, 0)}, 4.0, 1)));
    // Both controller events at 0.0 and 1.0 go and the two from the other block come in, while the
    // notes at 0.5 and 1.5 stay. The result is 0.25, 0.5, 1.5, 3.0.
    block->replaceControllerLane(*other, 4);
    const auto& events = block->getLoop()->events;
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0], cc(0.25, 4, 99));
    // Grown from 2.0 to reach the copied event at 3.0, but not to the other loop's length of 4.0.
    EXPECT_DOUBLE_EQ(block->getLoop()->length, 3.0);
    EXPECT_EQ(block->getOriginalLoop()->events.size(), 4u);
}

TEST(Accent, ClampsWritesAndReadsSingleKeys)
{
    // The arguments are time, coord, note, velocity.
    Accent accent(-1, -1, -1, 100);
    accent.note = 120;
    // 120 + 10 is held at 127, and 127 - 200 then stops at 0.
    accent.addNote(10);
    EXPECT_EQ(accent.note, 127);
    accent.addNote(-200);
    EXPECT_EQ(accent.note, 0);
    accent.addVelocity(50);
    EXPECT_EQ(accent.velocity, 127);
    // Velocity may be negative, unlike the note: 127 - 300 = -173 is held at -127, not at 0.
    accent.addVelocity(-300);
    EXPECT_EQ(accent.velocity, -127);

    Accent placed(2.5, 3, 49, 110);
    TextStream out;
    placed.write(out);
    EXPECT_EQ(out.text(), "Accent \n{\ntime 2.5\ncoord 3\nnote 49\nvelocity 110\n}\n");

    Accent partial(1.0, 2, 3, 4);
    // Only the keys present in the text are overwritten, so the other three members keep the
    // values from the constructor.
    readBlockText(partial, "note 49\n");
    EXPECT_EQ(partial.note, 49);
    EXPECT_DOUBLE_EQ(partial.time, 1.0);
    EXPECT_EQ(partial.coord, 2);
    EXPECT_EQ(partial.velocity, 4);
}

// A lost note-off would leave a note sounding, so the buffer favours note-offs both in its order
// within a frame and when room runs out.
TEST(BlockEvents, NoteOffsGoFirstAndCrowdedBlocksNeverLoseThem)
{
    BlockEventBuffer buffer;
    buffer.beginBlock();
    buffer.add(0x90, 60, 100, 5);
    buffer.add(0xB0, 4, 10, 5);
    buffer.add(0x80, 60, 0, 5);
    buffer.add(0x90, 61, 0, 5);
    buffer.add(0x90, 62, 100, 2);
    // Sorted by frame, then note-offs before the rest. The event added last has frame 2 and comes
    // first; the two note-offs of frame 5 pass the note-on and controller that were added before
    // them.
    buffer.sort();
    EXPECT_EQ(buffer.events[0].frame, 2);
    EXPECT_EQ(buffer.events[1].message.status, 0x80);
    EXPECT_EQ(buffer.events[2].message.data1, 61);   // a note-on of velocity 0 ends a note too
    EXPECT_EQ(buffer.events[3].message.status, 0x90);   // the rest keep their written order
    EXPECT_EQ(buffer.events[4].message.status, 0xB0);

    // More than block and carry hold: note-offs push other carried events out,
    // and note-offs that still find no room turn into all-notes-off.
    buffer.clear();
    buffer.beginBlock();
    // Fills the block and then the whole carry with note-ons, so the next event has no free place.
    for (int i = 0; i < BlockEventBuffer::kCapacity + BlockEventBuffer::kCarryCapacity; ++i)
        buffer.add(0x90, 60, 100, 0);
    EXPECT_FALSE(buffer.add(0x90, 61, 100, 0));
    // Accepted by evicting a carried note-on. The count of 2 below is the refused note-on plus the
    // evicted one.
    EXPECT_TRUE(buffer.add(0x83, 60, 0, 0));
    EXPECT_EQ(buffer.droppedCount(), 2u);
    // One carry place already holds the channel 3 note-off, so kCarryCapacity - 1 of these replace
    // note-ons and the last finds nothing left to evict.
    for (int i = 0; i < BlockEventBuffer::kCarryCapacity; ++i)
        buffer.add(0x85, 61, 0, 0);
    buffer.beginBlock();
    ASSERT_GE(buffer.count, 1);
    // The note-off that did not fit was on channel 5, hence controller 123, all notes off, on that
    // channel. It comes ahead of the carried events.
    EXPECT_EQ(buffer.events[0].message.status, 0xB5);
    EXPECT_EQ(buffer.events[0].message.data1, 123);
    int carriedOffs = 0;
    // The carry can be larger than one block, so blocks are drawn until one comes up empty.
    while (buffer.count > 0) {
        for (int i = 0; i < buffer.count; ++i)
            carriedOffs += buffer.events[i].message.isNoteOff();
        buffer.beginBlock();
    }
    // One note-off from channel 3 and kCarryCapacity - 1 from channel 5. The all-notes-off message
    // is a controller and is not counted.
    EXPECT_EQ(carriedOffs, BlockEventBuffer::kCarryCapacity);
}
