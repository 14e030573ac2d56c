// Song track playback: the loop area, relocation, stop, carried events, and
// the recording of takes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "midi/BlockEvent.h"
#include "tests/Common/midi/LoopTestUtil.h"
#include "midi/MidiContainer.h"
#include "tests/Common/midi/ScriptedPlug.h"
#include "midi/SongMidiTrack.h"

namespace {

// 120 beats per minute at 48 kHz: 24000 frames per beat, 512-frame blocks.
constexpr double kSongTempo = 120.0;
constexpr int32_t kSongFramesPerBeat = 24000;

// Each test builds its own fixture, so play head, held notes and recording state start fresh. The
// plug is declared before the track because the track takes its address on construction, and so it
// is also destroyed after the track.
struct Fixture
{
    Fixture()
    {
        plug.sampleRate = 48000.0f;
        plug.host = ScriptedPlug::hostAt(0.0, kSongTempo);
    }
    // Plays one block from a host position; answers its events.
    std::vector<BlockEvent> play(double ppq, int32_t frames, int32_t offset = 0)
    {
        // A copy of the host's time info gets the new position, so the tempo stays at 120 and
        // plug.host keeps its own position between calls.
        VstTimeInfo info = *plug.host;
        info.ppqPos = ppq;
        buffer.beginBlock();
        track.playBlock(info, frames, buffer, offset);
        buffer.sort();
        // The events are copied out because the next play() reuses the same buffer; a test can
        // hold the results of two blocks side by side.
        return {buffer.events, buffer.events + buffer.count};
    }
    void addBeatBlock(double position, double length, int note = 36)
    {
        auto loop = std::make_unique<MidiLoop>();
        // The whole-number beat is compared with a fractional length: 8.0 gives kicks on beats 0
        // to 7, each held for half a beat.
        for (int beat = 0; beat < length; ++beat) {
            loop->events.push_back(on(beat, note));
            loop->events.push_back(off(beat + 0.5, note));
        }
        loop->length = length;
        loop->lengthFinal = 1;
        // release() ends the unique_ptr's ownership before the raw pointer goes into the
        // container. The offset is set before the insertion, since the track places a block by its
        // start.
        auto* block = new MidiContainer(loop.release());
        block->setOffset(position);
        track.addContainer(block, 0);
    }

    ScriptedPlug plug;
    SongMidiTrack track{&plug};
    BlockEventBuffer buffer;
};

// Controller 123 is MIDI's All Notes Off. The status must be exactly 0xB0, so one sent on another
// channel than the first is not counted.
int countController123(const std::vector<BlockEvent>& events)
{
    int n = 0;
    for (const BlockEvent& e : events)
        n += e.message.status == 0xB0 && e.message.data1 == 123;
    return n;
}

// Stands in for the song view with a grid of one beat. Mode 1 snaps down, mode 2 up, and other
// modes to the nearest line: 2.7 gives 2, 3 and 3. The count of added rectangles shows how many
// blocks the track announced.
class GridView : public SongTrackViewInterface
{
public:
    void clearRects() override {}
    void addRect(MidiContainer*, int, const std::string&) override { ++added; }
    void removeRect(MidiContainer*) override {}
    void renameRects() override {}
    double snapToGrid(double time, int mode) override
    {
        const double grid = 1.0;   // beats
        if (mode == 1)
            return std::floor(time / grid) * grid;
        if (mode == 2)
            return std::ceil(time / grid) * grid;
        return std::round(time / grid) * grid;
    }
    int added = 0;
};

}  // namespace

TEST(SongPlayback, TheLoopAreaFoldsTheHostPosition)
{
    Fixture f;
    f.addBeatBlock(0.0, 16.0);
    f.track.setLoopArea(8.0, 16.0);
    f.track.setPlaying(true);
    // The loop is 8 beats long. 17.5 lies 1.5 beats past its end and folds to 9.5; 40 lies exactly
    // three lengths past the end and folds to the start, 8, not to the end, 16. The play head
    // reported is the start of the block just played.
    f.play(17.5, 64);
    EXPECT_DOUBLE_EQ(f.track.getPlayHeadPosition(), 9.5);
    EXPECT_TRUE(f.track.wasWrapped());
    f.track.setPlaying(true);
    f.play(40.0, 64);
    EXPECT_DOUBLE_EQ(f.track.getPlayHeadPosition(), 8.0);
}

TEST(SongPlayback, OnlyRealJumpsRelocate)
{
    struct Case
    {
        const char* name;
        double next;
        bool jump;
    };
    // At 24000 frames per beat, 0.6 beat is 14400 frames and 0.7 beat is 16800, on either side of
    // 16384. Backwards the limit lies between 0.04 and 0.06 beat, so small jitter of the host
    // position does not cut held notes.
    const Case cases[] = {
        {"back 0.04 beat plays on", 4.5 - 0.04, false},
        {"back 0.06 beat relocates", 4.5 - 0.06, true},
        {"ahead by less than 16384 frames plays on", 4.5 + 0.6, false},
        {"ahead by more than 16384 frames relocates", 4.5 + 0.7, true},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.addBeatBlock(0.0, 8.0);
        f.track.setPlaying(true);
        f.play(4.5, 256);
        // The offset of 10 leaves room for the all-notes-off on frame 9. None of the four
        // positions has a note event within its 256 frames, so a relocation shows as that one
        // message.
        const auto events = f.play(c.next, 256, 10);
        EXPECT_EQ(countController123(events), c.jump ? 1 : 0) << c.name;
        if (c.jump) {
            EXPECT_EQ(events[0].frame, 9) << c.name;   // one frame before the offset
        }
    }
}

TEST(SongPlayback, ALoopEndInsideTheBlockRestartsAtTheLoopStart)
{
    Fixture f;
    f.addBeatBlock(0.0, 8.0);
    f.track.setLoopArea(0.0, 4.0);
    f.track.setPlaying(true);
    // 100 frames are about 0.0042 beat, so the block starts near 3.9958. The remaining 412 frames
    // play from beat 0; its note-off, half a beat or 12000 frames later, falls outside, which
    // leaves exactly two events.
    const double start = 4.0 - 100.0 / kSongFramesPerBeat;   // the loop end lies 100 frames in
    const auto events = f.play(start, 512);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].frame, 99);   // controller 123: a block was sounding
    EXPECT_EQ(events[0].message.data1, 123);
    EXPECT_EQ(events[1].frame, 100);  // beat 0 again
    EXPECT_EQ(events[1].message.status, 0x90);
}

TEST(SongPlayback, ATinyLoopAreaStillEnds)
{
    Fixture f;
    f.addBeatBlock(0.0, 8.0);
    // A billionth of a beat is far less than one frame, so 512 frames would hold some 21 million
    // passes. The test holds if playBlock() returns at all and the event count stays within the
    // buffer's capacity.
    f.track.setLoopArea(1.0, 1.0 + 1e-9);
    f.track.setPlaying(true);
    const auto events = f.play(1.0, 512);
    EXPECT_LE(events.size(), static_cast<size_t>(BlockEventBuffer::kCapacity));
}

TEST(SongPlayback, StoppingSendsOneAllNotesOffAndClearsPlaying)
{
    Fixture f;
    f.addBeatBlock(0.0, 8.0);
    f.track.setPlaying(true);
    f.play(0.0, 512);
    f.track.setPlaying(false);
    EXPECT_TRUE(f.track.isPlaying());   // until the audio thread has played the stop out
    // No note starts or ends between beat 0.1 and about 0.121, so the single event is the
    // all-notes-off itself. The stop is carried out by this call, and the block after it stays
    // empty.
    const auto events = f.play(0.1, 512);
    EXPECT_EQ(countController123(events), 1);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_FALSE(f.track.isPlaying());
    EXPECT_TRUE(f.play(0.2, 512).empty());
}

TEST(SongPlayback, AStopPositionEndsPlayback)
{
    Fixture f;
    f.addBeatBlock(0.0, 8.0);
    f.track.setStopPosition(2.0);
    // 12000 frames are half a beat. The first block holds the kick of beat 1; the second runs from
    // 1.9 to 2.4 across the stop position and must not play the kick of beat 2. Playback starts
    // here without a call of setPlaying(true).
    EXPECT_FALSE(f.play(1.0, kSongFramesPerBeat / 2).empty());
    EXPECT_TRUE(f.play(1.9, kSongFramesPerBeat / 2).empty());
    EXPECT_FALSE(f.track.isPlaying());
}

TEST(SongPlayback, ChangingTheRowUnderThePlayHeadSilencesIt)
{
    Fixture f;
    f.addBeatBlock(0.0, 8.0);
    f.track.setPlaying(true);
    f.play(0.0, 512);
    // The kick of beat 0 is still held, as its note-off lies at 0.5. With its block gone the row
    // can no longer supply that note-off, so the next block has to silence it.
    f.track.removeContainer(0);
    EXPECT_EQ(countController123(f.play(0.05, 512)), 1);
}

TEST(SongRecording, APassBecomesATakeAndStoppingAddsItAsABlock)
{
    Fixture f;
    GridView view;
    f.track.setView(&view);
    f.track.setLoopArea(4.0, 8.0);
    f.track.setPlaying(true);
    f.track.setRecording(true);
    // One pass over the loop with two hits recorded live at their play heads.
    double ppq = 4.0;
    // One block is 512 / 24000, about 0.0213 beat, so four beats take 188 blocks and end near
    // 8.0107; the limit of 200 merely bounds the loop. The hits fall at about 4.427 and 6.133.
    // Each is recorded after play(), so that the play head already stands at the start of its
    // block.
    for (int block = 0; block < 200 && ppq < 8.0; ++block) {
        f.play(ppq, 512);
        if (block == 20)
            f.track.recordMidiInput(0x99, 38, 100, 0, true, true);
        if (block == 100)
            f.track.recordMidiInput(0x99, 42, 80, 0, true, true);
        f.track.recordingIdle();
        ppq += 512.0 / kSongFramesPerBeat;
    }
    f.play(4.0 + (ppq - 8.0), 512);   // wrapped: the pass is committed
    f.track.recordingIdle();
    MidiContainer* take = f.track.getTakeBlock(1);
    // Two note-ons were sent and no note-off, yet the take holds four events: the recording
    // supplies the note-offs itself.
    ASSERT_EQ(take->getLoop()->events.size(), 4u);
    EXPECT_GT(take->EndTime, 0.0);
    const double firstHit = take->getLoop()->events[0].time;
    EXPECT_NEAR(firstHit, 4.0 + 20 * 512.0 / kSongFramesPerBeat, 1e-9);

    f.track.setRecording(false);
    ASSERT_EQ(f.track.containerCount(), 1);
    MidiContainer* block = f.track.containerAt(0);
    // 4.427 less the lead of 0.01 snaps down to 4. The events of the take carry song positions,
    // those of the finished block count from the block's start, so the first hit moves from 4.427
    // to 0.427 and still sounds at the same place.
    EXPECT_DOUBLE_EQ(block->getStartPosition(), std::floor(firstHit - 0.01));   // the grid line before the hit
    EXPECT_EQ(block->getLoop()->events.size(), 4u);
    EXPECT_NEAR(block->getStartPosition() + block->getLoop()->events[0].time, firstHit, 1e-9);
    EXPECT_TRUE(f.track.getTakeBlock(1)->getLoop()->events.empty());
    EXPECT_EQ(view.added, 1);
}

TEST(SongRecording, AHeldPedalAtTheEndStretchesTheTakeToThePlayHead)
{
    Fixture f;
    f.track.setPlaying(true);
    f.track.setRecording(true);
    f.play(2.0, 512);
    f.track.recordEvent(2.5, 0x90, 36, 100, false);
    f.track.recordEvent(2.75, 0x80, 36, 0, false);
    f.track.recordEvent(3.0, 0xB0, 64, 127, false);
    // This moves the play head to 6 while the pedal, controller 64 at 127, is still down. The last
    // event lies at 3.0, so without the stretch the block would end well before the play head.
    f.play(6.0, 512);
    f.track.setRecording(false);
    ASSERT_EQ(f.track.containerCount(), 1);
    MidiContainer* block = f.track.containerAt(0);
    EXPECT_NEAR(block->getStartPosition(), 2.49, 1e-9);   // no view: the unsnapped start
    EXPECT_DOUBLE_EQ(block->getLoop()->length, 6.0 - 2.0);   // play head - recording start
}

TEST(SongRecording, NothingRecordedLeavesNoBlock)
{
    Fixture f;
    f.track.setPlaying(true);
    f.track.setRecording(true);
    f.track.setRecording(false);
    EXPECT_EQ(f.track.containerCount(), 0);
    // Live events beyond the buffer are dropped, never written past it.
    f.track.setRecording(true);
    f.play(0.0, 512);
    // 300 note-ons are offered and exactly kRecordCapacity must arrive, which requires a capacity
    // of no more than 300. Only note-ons are counted below, because a recording may add note-offs
    // of its own.
    for (int i = 0; i < 300; ++i)
        f.track.recordEvent(0.001 * i, 0x90, 36, 100, true);
    f.track.recordingIdle();
    f.track.recordingIdle();
    f.track.setRecording(false);
    ASSERT_EQ(f.track.containerCount(), 1);
    int noteOns = 0;
    for (const MidiMessage& e : f.track.containerAt(0)->getLoop()->events)
        noteOns += e.isNoteOn();
    EXPECT_EQ(noteOns, SongMidiTrack::kRecordCapacity);
}
