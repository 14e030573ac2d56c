// Groove blocks: playback of one audio block, edits, copies and chunk text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "midi/BlockEvent.h"
#include "foundation/ConfigFile.h"
#include "tests/Common/midi/LoopTestUtil.h"
#include "midi/MidiContainer.h"
#include "midi/MidiFile.h"
#include "foundation/ReaderContext.h"
#include "tests/support/TestSupport.h"
#include "foundation/TextStream.h"

namespace {

// 120 beats per minute at 48 kHz: 24000 frames per beat.
constexpr double kRenderTempo = 120.0;
constexpr float kRenderRate = 48000.0f;
constexpr int32_t kRenderFramesPerBeat = 24000;

// The loop passes to the container through release(), and the caller owns the returned container.
MidiContainer* blockOver(std::initializer_list<MidiMessage> events, double length)
{
    return new MidiContainer(makeLoop(events, length, 1).release());
}

// Renders one audio block into a new buffer, so nothing is carried from one call to the next. The
// block's cursor does persist: a second call goes on after the events already passed unless
// rewind() comes first. The result is a copy, because the buffer ends with this function.
std::vector<BlockEvent> render(MidiContainer& block, double position, int32_t frames, int channel = -1,
                               bool emit = true, int32_t frameOffset = 0)
{
    BlockEventBuffer buffer;
    buffer.beginBlock();
    block.renderEvents(position, frames, kRenderTempo, channel, 0, kRenderRate, buffer, frameOffset, emit);
    return {buffer.events, buffer.events + buffer.count};
}

std::string writeEvents(MidiContainer& block)
{
    TextStream out;
    block.writeEventsText(out, -1);
    return out.text();
}

// Appends the closing brace that ends the block, so the text passed in must not have one.
void readInto(MidiContainer& block, const std::string& text)
{
    ConfigFile file(text + "}\n", "Read Preset");
    ReaderContext ctx(file);
    block.readBlock(ctx);
}

}  // namespace

// A note-on exactly at the end belongs to the next audio block, while a note-off or controller
// there is still sent, one frame early at 23999. For the rounding row, 0.5 + 0.4 / 24000 beats is
// frame 12000.4 and becomes 12000.
TEST(MidiContainerRender, EventsAtTheBlockEdgesFollowTheirKind)
{
    struct Case
    {
        const char* name;
        MidiMessage event;
        int expectedFrame;   // -1: not played in this block
    };
    // The block covers beats [0, 1): frame 24000 is the first of the next block.
    const Case cases[] = {
        {"note-on at the block end plays next block", on(1.0, 36), -1},
        {"note-off at the block end goes on the last frame", off(1.0, 36), kRenderFramesPerBeat - 1},
        {"controller at the block end goes on the last frame", cc(1.0, 4, 90), kRenderFramesPerBeat - 1},
        {"note-on inside rounds to the nearest frame", on(0.5 + 0.4 / kRenderFramesPerBeat, 36), kRenderFramesPerBeat / 2},
        {"note-on past the block waits", on(1.5, 36), -1},
    };
    for (const Case& c : cases) {
        std::unique_ptr<MidiContainer> block(blockOver({c.event}, 4.0));
        const auto events = render(*block, 0.0, kRenderFramesPerBeat);
        if (c.expectedFrame < 0) {
            EXPECT_TRUE(events.empty()) << c.name;
            // The waiting event must not be passed, or the next audio block would skip it.
            EXPECT_EQ(block->cursor, 0u) << c.name;
        } else {
            ASSERT_EQ(events.size(), 1u) << c.name;
            EXPECT_EQ(events[0].frame, c.expectedFrame) << c.name;
        }
    }
}

// Unlike the audio block's edge, the container's end here lies in the middle of the rendered span
// of two beats. Note-offs past that end still go out, so that a note begun before the trim is
// released.
TEST(MidiContainerRender, TheVisibleEndReleasesNotesButStartsNone)
{
    std::unique_ptr<MidiContainer> block(blockOver({on(0.0, 36), on(1.0, 38), off(1.0, 36), off(1.5, 38)}, 4.0));
    ASSERT_TRUE(block->resizeEnd(1.0));
    // The note-on at the end comes before the note-off in the array: it must
    // not hold the note-off back.
    const auto events = render(*block, 0.0, 2 * kRenderFramesPerBeat);
    ASSERT_EQ(events.size(), 3u);   // note 38 never starts; its note-off is harmless
    EXPECT_EQ(events[0].message.status, 0x90);
    EXPECT_EQ(events[0].message.data1, 36);
    EXPECT_EQ(events[1].message.status, 0x80);
    EXPECT_EQ(events[1].message.data1, 36);
    // Beat 1 is well inside the two rendered beats, so the note-off keeps its true frame and is
    // not pulled back.
    EXPECT_EQ(events[1].frame, kRenderFramesPerBeat);
    EXPECT_EQ(events[2].message.status, 0x80);
}

// The container spans beats 4 to 6 of the track, and event times count from its offset.
TEST(MidiContainerRender, BlocksOutsideTheContainerLeaveTheCursor)
{
    std::unique_ptr<MidiContainer> block(blockOver({on(0.0, 36), off(0.5, 36)}, 2.0));
    block->setOffset(4.0);
    EXPECT_TRUE(render(*block, 0.0, kRenderFramesPerBeat).empty());   // ends before the block starts
    EXPECT_TRUE(render(*block, 6.5, kRenderFramesPerBeat).empty());   // starts after the block ends
    // The cursor must still be 0 here: had the two missed blocks moved it, the note-off below
    // could not be found.
    EXPECT_EQ(block->cursor, 0u);
    // A block that starts behind an event skips it for good.
    const auto late = render(*block, 4.25, kRenderFramesPerBeat);
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].message.status, 0x80);
    // The note-off is at loop time 0.5, which is track position 4.5 and 0.25 beats after the block
    // start: 6000 frames.
    EXPECT_EQ(late[0].frame, kRenderFramesPerBeat / 4);
}

// The settings are applied while rendering: a channel of 0 or more replaces the event's own,
// Velocity is added to note-ons and Transpose to keys.
TEST(MidiContainerRender, ChannelVelocityAndTranspositionAsPlayed)
{
    std::unique_ptr<MidiContainer> block(
        blockOver({on(0.0, 36, 120), zeroOn(0.25, 36), ev(0.3, 0xFF, 6), cc(0.4, 4, 10)}, 4.0));
    block->Velocity = 20;
    block->Transpose = 2;
    auto events = render(*block, 0.0, kRenderFramesPerBeat, 3);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].message.status, 0x93);
    EXPECT_EQ(events[0].message.data1, 38);
    EXPECT_EQ(events[0].message.data2, 127);   // 120 + 20, kept to 127
    EXPECT_EQ(events[1].message.data2, 0);     // a note-on of velocity 0 stays a note-off
    EXPECT_EQ(events[2].message.status, 0xFF); // a meta event keeps its status
    EXPECT_EQ(events[3].message.status, 0xB3);
    EXPECT_EQ(events[3].message.data1, 4);     // a controller number is no key: not transposed

    // The first render passed all four events, so without this the second would return nothing.
    block->rewind();
    block->Velocity = -130;
    events = render(*block, 0.0, kRenderFramesPerBeat, -1);
    // 120 - 130 is held at 1 and not at 0, because a note-on with velocity 0 would act as a
    // note-off.
    EXPECT_EQ(events[0].message.data2, 1);
    // With channel -1 the event keeps the channel it was stored with.
    EXPECT_EQ(events[0].message.status, 0x90);
}

// 120 + 10 = 130 is no valid key, so both the note-on and its note-off are left out; holding it at
// 127 would sound a different key. 100 + 10 = 110 plays as usual.
TEST(MidiContainerRender, KeysTransposedOffTheKeyboardAreNeverPlayed)
{
    std::unique_ptr<MidiContainer> block(blockOver({on(0.0, 120), off(0.5, 120), on(0.6, 100), off(0.7, 100)}, 4.0));
    block->setTranspose(10);
    const auto events = render(*block, 0.0, kRenderFramesPerBeat);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].message.data1, 110);
    EXPECT_EQ(events[1].message.data1, 110);
    EXPECT_EQ(block->cursor, 4u);   // the dropped ones were passed
}

// Events that are held back still move the cursor, so when output resumes it goes on at the
// current position and does not replay old events.
TEST(MidiContainerRender, EmitFalseAndRecordedControllersAdvanceWithoutWriting)
{
    std::unique_ptr<MidiContainer> block(blockOver({cc(0.0, 4, 10), on(0.1, 36), off(0.2, 36)}, 4.0));
    EXPECT_TRUE(render(*block, 0.0, kRenderFramesPerBeat, -1, false).empty());
    EXPECT_EQ(block->cursor, 3u);
    block->rewind();
    // While a controller is being recorded, the stored controller events stay silent and the two
    // notes still play.
    block->controllerRecorded = true;
    const auto events = render(*block, 0.0, kRenderFramesPerBeat);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].message.status, 0x90);
}

// A skipped block returns nothing and leaves the cursor where it was. That is why the note at beat
// 0 is still there for the last render.
TEST(MidiContainerRender, ABusyLoopOrLockOrMuteSkipsTheBlock)
{
    std::unique_ptr<MidiContainer> block(blockOver({on(0.0, 36)}, 4.0));
    block->getLoop()->acquireBusy();
    EXPECT_TRUE(render(*block, 0.0, kRenderFramesPerBeat).empty());
    block->getLoop()->releaseBusy();
    block->mute = true;
    EXPECT_TRUE(render(*block, 0.0, kRenderFramesPerBeat).empty());
    block->mute = false;
    EXPECT_EQ(render(*block, 0.0, kRenderFramesPerBeat).size(), 1u);
}

// 150 note pairs make 300 events, all within the first 0.15 beats. The first 100 fill the block
// and the other 200 wait in the carry, to come out over the next two blocks.
TEST(MidiContainerRender, AFullBlockCarriesTheRestIntoTheNextBlock)
{
    auto loop = std::make_unique<MidiLoop>();
    for (int i = 0; i < 150; ++i) {
        loop->events.push_back(on(i / 1000.0, 36 + i % 40));
        loop->events.push_back(off(i / 1000.0 + 0.0005, 36 + i % 40));
    }
    loop->length = 4.0;
    MidiContainer block(loop.release());
    BlockEventBuffer buffer;
    buffer.beginBlock();
    block.renderEvents(0.0, kRenderFramesPerBeat, kRenderTempo, -1, 0, kRenderRate, buffer, 0, true);
    EXPECT_EQ(buffer.count, BlockEventBuffer::kCapacity);
    EXPECT_EQ(buffer.carriedCount(), 200);
    int offs = 0;
    int total = buffer.count;
    for (int b = 0; b < 3; ++b) {
        // Counted before beginBlock(), which replaces the current events with carried ones. The
        // passes count the note-offs of the first, second and third hundred, and the last
        // beginBlock() finds nothing more.
        for (int i = 0; i < buffer.count; ++i)
            offs += buffer.events[i].message.isNoteOff();
        buffer.beginBlock();
        total += buffer.count;
        if (buffer.count == 0)
            break;
    }
    EXPECT_EQ(total, 300);
    EXPECT_EQ(offs, 150);   // every note-off arrived
}

// Resizing changes only the visible range, while the loop keeps all its events. Start and end are
// given as track positions.
TEST(MidiContainer, ResizingSlidingAndCopies)
{
    std::unique_ptr<MidiContainer> block(blockOver({on(0.0, 36), off(0.5, 36), on(2.0, 38), off(2.5, 38)}, 4.0));
    EXPECT_DOUBLE_EQ(block->EndTime, 4.0);
    EXPECT_TRUE(block->resizeStart(4.0));    // zero length is accepted
    EXPECT_FALSE(block->resizeStart(5.0));   // beyond the end is refused
    EXPECT_DOUBLE_EQ(block->StartTime, 4.0);
    EXPECT_TRUE(block->resizeStart(1.0));
    block->slide(0.0);
    // Refused or held at 0: the offset can't become negative.
    block->slide(-1.0);
    EXPECT_DOUBLE_EQ(block->Offset, 0.0);
    block->slide(2.0);
    // The offset of 2 plus the trimmed start of 1.
    EXPECT_DOUBLE_EQ(block->getStartPosition(), 3.0);

    block->Transpose = 1;
    block->Velocity = 10;
    // The section is counted from the visible start. The note at 2.0 lands at 1.0, and the
    // transposition and velocity are worked into the events: key 38 + 1 = 39, velocity 100 + 10 =
    // 110.
    std::unique_ptr<MidiLoop> section = block->copySection(0.0, 2.0);   // loop time [1, 3)
    ASSERT_EQ(section->events.size(), 2u);
    EXPECT_EQ(section->events[0], on(1.0, 39, 110));
    EXPECT_EQ(section->events[1], off(1.5, 39));

    block->Name = "Verse \"A\"";
    std::unique_ptr<MidiContainer> copy(block->clone());
    EXPECT_EQ(copy->Name, block->Name);
    EXPECT_DOUBLE_EQ(copy->Offset, 2.0);
    EXPECT_DOUBLE_EQ(copy->StartTime, 1.0);
    EXPECT_NE(copy->getLoop(), block->getLoop());
    // The trimmed part is copied as well, so the clone's start can be pulled back out later.
    EXPECT_EQ(copy->getLoop()->events.size(), 4u);
    // Starts at position 0 with the full length restored, while settings such as Transpose are
    // kept.
    std::unique_ptr<MidiContainer> whole(block->cloneUntrimmed());
    EXPECT_DOUBLE_EQ(whole->getStartPosition(), 0.0);
    EXPECT_DOUBLE_EQ(whole->EndTime, 4.0);
    EXPECT_EQ(whole->Transpose, 1);
}

TEST(MidiContainer, MergingAContainerLandsAtItsTrackPosition)
{
    std::unique_ptr<MidiContainer> target(blockOver({on(0.0, 36), off(0.5, 36)}, 4.0));
    target->setOffset(10.0);
    target->resizeStart(11.0);   // a trimmed start must not shift the merge
    std::unique_ptr<MidiContainer> other(blockOver({on(0.0, 38), off(0.5, 38)}, 2.0));
    other->setOffset(12.0);
    target->mergeContainer(*other);
    ASSERT_EQ(target->getLoop()->events.size(), 4u);
    // Measured between the two offsets, 12 - 10 = 2. Taking the trimmed start of 11 would have put
    // the note at 1.0.
    EXPECT_EQ(target->getLoop()->events[2], on(2.0, 38));
}

TEST(MidiContainer, ControllerLanes)
{
    std::unique_ptr<MidiContainer> block(blockOver({cc(0.0, 4, 0), cc(1.0, 4, 100), cc(1.5, 7, 64)}, 4.0));
    // The arguments are start time and value, end time and value, controller and step. Four steps
    // of 0.25 rise by 25 each, and the end point at 3.0 is not written.
    block->drawControllerLine(2.0, 0, 3.0, 100, 4, 0.25);
    std::vector<int> values;
    for (const MidiMessage& e : block->getLoop()->events) {
        if (e.data1 == 4 && e.time >= 2.0)
            values.push_back(e.data2);
    }
    EXPECT_EQ(values, (std::vector<int>{0, 25, 50, 75}));
    block->offsetControllerRange(0.0, 2.0, 4, 50);
    // 100 + 50 is held at 127.
    EXPECT_EQ(block->getLoop()->events[1].data2, 127);
    block->removeControllerRange(0.0, 2.0, 4);
    // Three events at first plus four drawn makes seven; the two of controller 4 before beat 2 are
    // removed.
    EXPECT_EQ(block->getLoop()->events.size(), 5u);   // controller 7 stays

    std::unique_ptr<MidiContainer> source(blockOver({cc(0.0, 4, 10), cc(1.0, 4, 20)}, 4.0));
    std::unique_ptr<MidiContainer> lane(blockOver({cc(0.5, 4, 99)}, 4.0));
    // Replaces the target's lane in the range, so the 99 at 0.5 is gone. With a step of 0.5, the
    // value 10 is repeated at 0.5 until the 20 at 1.0 takes over.
    lane->copyControllerLane(source.get(), 4, 0.0, 2.0, 0.5);
    std::vector<MidiMessage> got = lane->getLoop()->events;
    ASSERT_EQ(got.size(), 3u);   // 10 at 0, the gap filled at 0.5, 20 at 1
    EXPECT_EQ(got[1], cc(0.5, 4, 10));
    // Empty ranges and steps are refused instead of running without end.
    lane->drawControllerLine(3.0, 0, 3.0, 10, 4, 0.1);
    lane->drawControllerLine(2.0, 0, 3.0, 10, 4, 0.0);
    EXPECT_EQ(lane->getLoop()->events.size(), 3u);
}

// The first event line holds 29 events and later ones 30. The sizes 31 and 89 test both a partly
// filled last line and an exactly filled one, which must not be followed by an empty line.
TEST(MidiContainerChunk, EventLinesHold29ThenThirtyEvents)
{
    auto loop = std::make_unique<MidiLoop>();
    for (int i = 0; i < 31; ++i)
        loop->events.push_back(on(i * 0.125, 36));
    loop->length = 4.0;
    MidiContainer block(loop.release());
    const std::string text = writeEvents(block);
    std::vector<int> perLine;
    size_t at = 0;
    while ((at = text.find("Events ", at)) != std::string::npos) {
        const size_t end = text.find('\n', at);
        // Skips the seven characters of "Events ", so only the event data is counted.
        const std::string line = text.substr(at + 7, end - at - 7);
        int tokens = 0;
        // A token starts at a character that isn't a space and is either first in the line or
        // follows a space. Each event takes two tokens, its packed message and its time.
        for (size_t i = 0; i < line.size(); ++i)
            tokens += line[i] != ' ' && (i == 0 || line[i - 1] == ' ');
        perLine.push_back(tokens / 2);
        at = end;
    }
    EXPECT_EQ(perLine, (std::vector<int>{29, 2}));

    auto many = std::make_unique<MidiLoop>();
    for (int i = 0; i < 89; ++i)
        many->events.push_back(on(i * 0.125, 36));
    MidiContainer big(many.release());
    const std::string bigText = writeEvents(big);
    // Seven lines of this text are not event lines and are taken off the count.
    EXPECT_EQ(std::count(bigText.begin(), bigText.end(), '\n') - 7, 3);   // 29 + 30 + 30
}

// The times 0.333333333333 and 1/3 differ only in their last digits, so a writer with too few
// digits would make them equal and fail the exact comparison.
TEST(MidiContainerChunk, WriteReadWriteGivesTheSameText)
{
    std::unique_ptr<MidiContainer> block(blockOver(
        {on(0.0, 36, 101), cc(0.1, 4, 77, 9), ev(0.333333333333, 0xA9, 49, 127), off(1.0 / 3.0, 36), on(2.7, 38)},
        4.0));
    block->Name = "Groove \"Bossa\" 2";
    block->setOffset(8.0);
    block->resizeStart(8.5);
    block->RealStartTime = 0.25;
    const std::string first = writeEvents(*block);

    MidiContainer copy(new MidiLoop());
    readInto(copy, first);
    EXPECT_EQ(copy.Name, block->Name);
    EXPECT_EQ(copy.getLoop()->events, block->getLoop()->events);
    // Writing the copy again covers the fields not compared one by one, such as the offset, the
    // trimmed start and RealStartTime.
    EXPECT_EQ(writeEvents(copy), first);

    TextStream loopText;
    // Split at the slashes into three parts, each written in its own quotes with inner quotes
    // doubled.
    block->browserPathParts.split("Library/Rock \"hard\"/Verse", '/');
    block->writeLoopText(loopText);
    EXPECT_NE(loopText.text().find("BrowserPathParts \"Library\" \"Rock \"\"hard\"\"\" \"Verse\""), std::string::npos);
}

TEST(MidiContainerChunk, KeysOffsetStretchAndDamagedEvents)
{
    // Keys that act on the loop must cope with a block that has none.
    MidiContainer noLoop(nullptr);
    readInto(noLoop, "Offset 4\nEvents 144 1.0\nClearNotes\n");
    EXPECT_DOUBLE_EQ(noLoop.Offset, 0.0);   // ignored without a loop
    EXPECT_EQ(noLoop.getLoop(), nullptr);

    MidiContainer block(new MidiLoop());
    // Each event is one number with the status in the low byte, then data1, then data2: 6566032 =
    // 100 * 65536 + 48 * 256 + 144, a note-on (0x90) of key 48 with velocity 100. The number 5 has
    // status 5 and is dropped. Stretch 2 doubles the times to 1.0 and 2.0 but leaves EndTime at 4,
    // and the unknown key is passed over.
    readInto(block,
             "RealEndTime 4\nEndTime 4\nEvents 6566032 0.5 6566016 1.0 5 1.5\nStretch 2\nUnknownKey 1 2\n");
    ASSERT_EQ(block.getLoop()->events.size(), 2u);   // a status below 0x80 is dropped
    EXPECT_EQ(block.getLoop()->events[0], on(1.0, 48, 100));
    EXPECT_EQ(block.getLoop()->events[1], ev(2.0, 0x80, 48, 100));
    EXPECT_DOUBLE_EQ(block.EndTime, 4.0);
    EXPECT_DOUBLE_EQ(block.Stretch, 2.0);
}

// The two ways to load differ: reading a chunk whose file gives no loop still leaves a loop for
// the following lines to fill, while a direct loadMidiFile leaves none.
TEST(MidiContainerChunk, AFileThatYieldsNoLoopKeepsTheBlockUsable)
{
    testsupport::TempDir dir;
    const std::string empty = dir.file("empty.mid");
    {
        // A file with a header and no tracks: read, but no loop comes of it.
        MidiFile file;
        file.clear();
        file.format = 1;
        file.trackCount = 0;
        ASSERT_EQ(file.Write(empty.c_str()), 1);
    }
    MidiContainer block(new MidiLoop());
    readInto(block, "FileName \"" + empty + "\"\nClearNotes\nEvents 6566032 0.5\n");
    ASSERT_NE(block.getLoop(), nullptr);
    // The Events line after the failed file is still applied.
    EXPECT_EQ(block.getLoop()->events.size(), 1u);
    EXPECT_EQ(block.FileName, empty);

    EXPECT_FALSE(block.loadMidiFile(empty));
    EXPECT_EQ(block.getLoop(), nullptr);
    // From here the block has no loop, so rendering gives no events and copySection returns null.
    EXPECT_TRUE(render(block, 0.0, kRenderFramesPerBeat).empty());
    EXPECT_EQ(block.copySection(0.0, 1.0), nullptr);
}
