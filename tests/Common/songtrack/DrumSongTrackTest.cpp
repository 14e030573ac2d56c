/*
 * Drives a whole song track through its public calls: text reading and writing, recording,
 * stretching, splitting, merging, undo and playback. The fixture wires one track to a scripted
 * plug, kit and editor, and the tests steer the track by changing the fields of those doubles.
 * Blocks are mostly made by addBlock, with a kick on each beat, so that a moved or cut note can be
 * told from its time alone. The playback tests call process by hand, one audio block per call, and
 * read the pending stop and the changed-state flag between calls.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>

#include "midi/BlockEvent.h"
#include "foundation/ConfigFile.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "tests/Common/midi/ScriptedPlug.h"
#include "midi/SongLimits.h"
#include "tests/Common/midi/SongLogCapture.h"
#include "tests/Common/songtrack/SongTestKit.h"
#include "foundation/TextStream.h"

using namespace songtest;

namespace {

struct TrackTest : ::testing::Test
{
    TestKitListener kit;
    GmVendor gm;
    ScriptedPlug plug;
    ScriptedEditor editor;
    // Declared last because it holds the addresses of the members above: members are destroyed in
    // reverse order, so the track goes first.
    MRV2SongMidiTrack track{&plug, &kit, &editor};

    void SetUp() override { track.setPieceVendor(gm.get()); }

    // A block of `beats` with a kick on every beat, at a track position.
    MidiDrumContainer* addBlock(double at, double beats)
    {
        auto* groove = new MidiLoop(4, 4);
        for (int i = 0; i < static_cast<int>(beats); ++i)
            addNote(*groove, i, 36, 100);
        groove->length = beats;
        groove->lengthFinal = 1;
        MidiDrumContainer* block = blockOf(kit, gm.get(), groove);
        block->setStartPosition(at);
        track.insertBlock(block, 0);
        return block;
    }
    // An index and part of -1 write the whole track; other values pick one block slot and one
    // group of its rows.
    std::string text(int index = -1, int part = -1)
    {
        TextStream out;
        track.writeText(out, index, part);
        return out.text();
    }
    // A line without a space, such as the closing brace, is returned whole, since find then gives
    // npos.
    static std::vector<std::string> keys(const std::string& text)
    {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            out.push_back(line.substr(0, line.find(' ')));
        return out;
    }
};

// A plug whose wait for the audio thread always times out.
struct StalledPlug : ScriptedPlug
{
    bool waitForAudioBlock() override { return false; }
};

}  // namespace

TEST_F(TrackTest, FreshTrack)
{
    EXPECT_EQ(track.dropMode, 1);
    EXPECT_EQ(track.visibleStart, 0.0);
    EXPECT_EQ(track.visibleEnd, 65.0);
    EXPECT_EQ(track.trackLength.load(), 800.0);
    EXPECT_EQ(track.gridResolution, 32);
    EXPECT_TRUE(track.trackName.empty());
    EXPECT_TRUE(track.clipboard.empty());
    EXPECT_TRUE(track.isPlaybackEnabled());
}

TEST_F(TrackTest, WriterOrderAndEscapedName)
{
    addBlock(0.0, 4.0);
    // The writer doubles the quotes and turns the line break into a space, as a row must stay on
    // one line. The name read back below therefore has a space where the break was, and a second
    // writing gives the same text.
    track.trackName = "My \"best\"\nsong";
    const std::string all = text();
    const auto order = keys(all);
    const std::vector<std::string> head{"VisibleArea", "TrackName", "TrackLength", "ClearTrackFirst", "TimeSig",
                                        "GridRes",     "LoopArea",  "LoopActive",  "StartNumber",     "MidiLoop"};
    ASSERT_GE(order.size(), head.size() + 2);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + static_cast<long>(head.size())), head);
    EXPECT_EQ(order.back(), "}");
    EXPECT_NE(all.find("TrackName \"My \"\"best\"\" song\"\n"), std::string::npos);
    EXPECT_NE(all.find("MidiLoop 0 {\nName \"Untitled\"\n"), std::string::npos);
    // A slot without a block still has a text of its own.
    EXPECT_EQ(text(3, 3), "MidiLoop 3 LoopEmpty\n");

    // And back: the same track from its text.
    ScriptedPlug otherPlug;
    MRV2SongMidiTrack other(&otherPlug, &kit, &editor);
    other.setPieceVendor(gm.get());
    ASSERT_TRUE(other.readFromText(all));
    EXPECT_EQ(other.trackName, "My \"best\" song");
    ASSERT_EQ(other.containerCount(), 1);
    TextStream again;
    other.writeText(again, -1, -1);
    EXPECT_EQ(again.text(), all);
}

TEST_F(TrackTest, ReaderKeys)
{
    // Rows take effect in order. ResetTrack puts the length back to 800 and clears the loop area
    // set before it, but leaves the visible area and the grid; TrackName comes after it and stays.
    ASSERT_TRUE(track.readFromText("VisibleArea 0.1 64.3\nTempo 140\nGridRes 16\nLoopArea 4 8\nLoopActive 1\n"
                                   "TrackLength 900\nResetTrack\nTrackName \"Song\"\n"));
    // The reader parses these as float and widens them, so the expected values take the same
    // route; a plain 0.1 would not compare equal.
    EXPECT_EQ(track.visibleStart, static_cast<double>(0.1f));
    EXPECT_EQ(track.visibleEnd, static_cast<double>(64.3f));
    EXPECT_EQ(track.gridResolution, 16);
    EXPECT_EQ(track.trackLength.load(), 800.0);
    EXPECT_EQ(track.getLoopEnd(), 0.0);
    EXPECT_FALSE(track.isLoopActive());
    EXPECT_EQ(track.trackName, "Song");
}

TEST_F(TrackTest, HostileBlockIndexesAreRefused)
{
    SongLogCapture log;
    ASSERT_TRUE(track.readFromText("MidiLoop 2000000000 {\nEvents 6562960 0\n}\nMidiLoop 5000 {\n}\nMidiLoop 2 {\n}\n"));
    // The accepted block number 2 gives a count of 3, because the empty slots 0 and 1 are counted
    // too. Had block 5000 been accepted, the count would be at least 5001.
    EXPECT_EQ(track.containerCount(), 3);
    EXPECT_NE(log.errors().find("block number 2000000000 refused"), std::string::npos);
}

// A song text from a project or a song structure file whose times reach
// beyond the song: each is kept within the song's 40000 beats, and the
// block's loop, repeated to its length, stays small and quick to build.
TEST_F(TrackTest, TimesBeyondTheSongAreKeptWithinIt)
{
    SongLogCapture log;
    const auto start = std::chrono::steady_clock::now();
    // The first Events row holds four kicks with their note-offs, half a beat apart, in a loop of
    // 4 beats. The second row has a note at 1e20 and its end at 1e21.
    ASSERT_TRUE(track.readFromText(
        "VisibleArea 0 1e30\nTrackLength 1e12\nLoopArea -1e20 1e20\nPlayHeadPos 1e300\nTimeSig 1000000 4\n"
        "MidiLoop 0 {\nEvents 6562960 0 9344 0.5 6562960 1 9344 1.5 6562960 2 9344 2.5 6562960 3 9344 3.5\n"
        "Events 6562960 1e20 9344 1e21\nRealEndTime 4\nStartTime 0\nEndTime 99999999\nOffset 0\nResizeEnd 4\n"
        "Stretch 1e9\n}\n"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_EQ(track.containerCount(), 1);
    MidiDrumContainer* block = track.blockAt(0);
    EXPECT_EQ(block->EndTime, songlimits::kMaxSongBeats);
    // A refused stretch leaves the neutral factor rather than the nearest allowed one.
    EXPECT_EQ(block->Stretch, 1.0);
    EXPECT_EQ(block->getGrooveLoop()->events.size(), 8u);   // the two events beyond the song are dropped
    // Four beats of eight events repeated over the longest song.
    EXPECT_LE(block->getPlayingLoop()->events.size(), 8u * 10001u);
    EXPECT_LE(track.trackLength.load(), songlimits::kMaxSongBeats);
    EXPECT_LE(track.visibleEnd, songlimits::kMaxSongBeats);
    EXPECT_LE(track.getLoopEnd(), songlimits::kMaxSongBeats);
    EXPECT_LE(track.getPlayHeadPosition(), songlimits::kMaxSongBeats);
    EXPECT_NE(track.numerator, 1000000);
    EXPECT_NE(log.errors().find("lies beyond the song"), std::string::npos) << log.errors();

    // A piece's velocity factor far beyond the editor's 0 to 2 (the fuzzer's
    // finding: the rebuild made an integer of 1e20 times 127).
    ASSERT_TRUE(track.readFromText("MidiLoop 0 {\nEvents 6562960 0 32912 0.5 6563472 1 33424 1.5\nRealEndTime 4\n"
                                   "EndTime 4\nInstrumentVelocity \"Snare\" 1e20\nInstrumentVelocity \"Kick\" -1e20\n}\n"));
    ASSERT_GE(track.containerCount(), 1);
    for (const MidiMessage& e : track.blockAt(0)->getPlayingLoop()->events)
        if (e.isNoteOn()) {
            // The piece factors must not push a velocity out of the MIDI range. A value of 0 would
            // turn the note-on into a note-off.
            EXPECT_TRUE(e.data2 >= 1 && e.data2 <= 127);
        }
    EXPECT_NE(log.errors().find("InstrumentVelocity 1e+20 outside 0..2"), std::string::npos) << log.errors();
}

TEST_F(TrackTest, RecordingStartsTheBlockAtItsBar)
{
    MidiLoop take(4, 4);
    addNote(take, 0.0, 38, 100);
    addNote(take, 1.0, 36, 100);
    take.length = 2.0;
    // The take starts at 5.5, inside the bar that begins at 4. The block is placed at 4 and the
    // notes move by the difference of 1.5, so 0 becomes 1.5 and 1 becomes 2.5, and each still
    // sounds where it was played.
    track.recordLoop(take, 5.5);
    ASSERT_EQ(track.containerCount(), 1);
    MidiDrumContainer* block = track.blockAt(0);
    EXPECT_EQ(block->Offset, 4.0);
    EXPECT_EQ(block->Name, "Recording");
    const auto ons = noteOns(*block->getGrooveLoop());
    ASSERT_EQ(ons.size(), 2u);
    EXPECT_EQ(ons[0].time, 1.5);
    EXPECT_EQ(ons[1].time, 2.5);
    EXPECT_EQ(track.undoHistory().lastEntryName(), "Record MIDI");

    MidiLoop empty(4, 4);
    // An empty take adds neither a block nor an undo step, so the count stays at the one from the
    // first recording.
    track.recordLoop(empty, 0.0);
    EXPECT_EQ(track.undoHistory().undoCount(), 1u);
}

TEST_F(TrackTest, ANoteStillHeldWhenRecordingStopsEndsInsideTheBlock)
{
    MidiLoop take(4, 4);
    addNote(take, 0.0, 38, 100);
    take.events.push_back(MidiMessage{1.0, 42, 0x90, 80});   // no note-off yet
    take.length = 2.0;
    track.recordLoop(take, 0.0);
    ASSERT_EQ(track.containerCount(), 1);
    const auto notes = songtest::noteEvents(*track.blockAt(0)->getGrooveLoop());
    // Two notes with an on and an off each: the missing note-off was added.
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes.back().note, 42);
    EXPECT_EQ(notes.back().status & 0xF0, 0x80);
    // The added note-off lies 0.001 beats before the take's length of 2.0, so it still falls
    // inside the block and the note cannot hang.
    EXPECT_NEAR(notes.back().time, 1.999, 1e-12);
}

TEST_F(TrackTest, StretchKeepsTouchingBlocksAndGaps)
{
    addBlock(0.0, 4.0);
    addBlock(4.0, 4.0);
    addBlock(10.0, 4.0);
    // Lengths are halved but the gap is not. The first two blocks become 0 to 2 and 2 to 4 and
    // still touch; the third keeps its 2 beats of distance and so starts at 4 + 2 = 6.
    track.stretchAllBlocks(0.5, 0);
    const std::vector<std::pair<double, double>> expected{{0.0, 2.0}, {2.0, 4.0}, {6.0, 8.0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(track.blockAt(i)->getStartPosition(), expected[static_cast<size_t>(i)].first) << i;
        EXPECT_DOUBLE_EQ(track.blockAt(i)->getEndPosition(), expected[static_cast<size_t>(i)].second) << i;
    }
    // The notes shrink with the block: the kick of beat 1 now plays at 0.5.
    EXPECT_EQ(noteOns(*track.blockAt(0)->getPlayingLoop())[1].time, 0.5);
}

TEST_F(TrackTest, SplitInsideTheBlockOnly)
{
    addBlock(0.0, 8.0);
    // A cut at either edge would leave an empty block, so both calls change nothing.
    track.splitBlock(0, 0.0, 0);
    track.splitBlock(0, 8.0, 0);
    ASSERT_EQ(track.containerCount(), 1);
    track.splitBlock(0, 3.0, 0);
    ASSERT_EQ(track.containerCount(), 2);
    EXPECT_EQ(track.blockAt(0)->getEndPosition(), 3.0);
    EXPECT_EQ(track.blockAt(1)->getStartPosition(), 3.0);
    EXPECT_EQ(track.blockAt(1)->getEndPosition(), 8.0);
    std::vector<double> second;
    // The playing loop may hold notes outside the block's window, so only those from StartTime up
    // to but not including EndTime count. Adding Offset turns a loop time into a track position.
    for (const Ev& e : noteOns(*track.blockAt(1)->getPlayingLoop()))
        if (e.time >= track.blockAt(1)->StartTime && e.time < track.blockAt(1)->EndTime)
            second.push_back(e.time + track.blockAt(1)->Offset);
    EXPECT_EQ(second, (std::vector<double>{3.0, 4.0, 5.0, 6.0, 7.0}));
}

// Each muted block gets its own undo entry, and the second is marked as continuing the first, so a
// single undo call restores both.
TEST_F(TrackTest, MuteOfSelectedBlocksIsOneUndoStep)
{
    for (int i = 0; i < 3; ++i)
        addBlock(i * 4.0, 4.0)->setSelected(i != 1);
    track.toggleMuteOfSelectedBlocks(0);
    EXPECT_TRUE(track.blockAt(0)->mute);
    EXPECT_FALSE(track.blockAt(1)->mute);
    EXPECT_TRUE(track.blockAt(2)->mute);
    const auto& entries = track.undoHistory().undoEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].description, "Mute Loops");
    EXPECT_EQ(entries[1].continues, 1);
    // The kind packs three numbers: 1 in the low bits for a step of one block, the block index
    // from bit 11 and the part from bit 18.
    EXPECT_EQ(entries[0].kind, 1u | 0u << 11 | 3u << 18);
    track.undo();
    EXPECT_FALSE(track.blockAt(0)->mute);
    EXPECT_FALSE(track.blockAt(2)->mute);
    track.toggleMuteOfSelectedBlocks(1);   // block 1 is not muted: mute
    EXPECT_EQ(track.undoHistory().lastEntryName(), "Mute Loops");
}

TEST_F(TrackTest, UndoOfAFarBlockRestoresThatBlockOnly)
{
    for (int i = 0; i < 300; ++i)
        addBlock(i * 2.0, 2.0)->Name = "Block " + std::to_string(i);
    // The index has the 7 bits from 11 to 17, so it ends at 127. Index 200 would spill into the
    // part's bits and read back as 200 - 128 = 72, so such a step saves the whole track instead,
    // with 0 in the low bits.
    track.addBlockUndoStep(200, 3, false, "Mute Loops");
    track.blockAt(200)->mute = true;
    EXPECT_EQ(track.undoHistory().undoEntries().back().kind & 0x7FF, 0u);   // whole track
    track.undo();
    ASSERT_EQ(track.containerCount(), 300);
    // All 300 blocks are checked, as a step applied to the wrong index would show on a block other
    // than 200.
    for (int i = 0; i < 300; ++i) {
        EXPECT_FALSE(track.blockAt(i)->mute) << i;
        EXPECT_EQ(track.blockAt(i)->Name, "Block " + std::to_string(i));
    }
    // A near block keeps its own step.
    track.addBlockUndoStep(5, 9, false, "Move Accent");
    EXPECT_EQ(track.undoHistory().undoEntries().back().kind, 1u | 5u << 11 | 9u << 18);
}

// A rewrite must first know that the audio thread is out of the track. When that wait fails, the
// read is given up before anything changes, and playback is enabled again so the song goes on. The
// test builds its own track because the fixture's plug does not stall.
TEST(TrackGuard, RewriteRefusedWhenTheAudioThreadCannotBeSeen)
{
    TestKitListener kit;
    StalledPlug plug;
    MRV2SongMidiTrack track(&plug, &kit, nullptr);
    SongLogCapture log;
    EXPECT_FALSE(track.readFromText("TrackName \"New\"\n"));
    EXPECT_TRUE(track.trackName.empty());
    EXPECT_TRUE(track.isPlaybackEnabled());
    EXPECT_NE(log.errors().find("was not read"), std::string::npos);
}

TEST_F(TrackTest, MergeDuplicateAndClipboardPlacement)
{
    addBlock(0.0, 4.0);
    addBlock(4.0, 4.0);
    std::unique_ptr<MidiDrumContainer> target(track.makeBlock());
    target->EndTime = 0.0;
    // The second block's kicks move behind the first block's, so 0 to 3 become 4 to 7 in the
    // merged loop.
    MidiDrumContainer* merged = track.mergeBlocks(0, 1, target.get());
    EXPECT_EQ(merged->Name, "Merged Loop");
    EXPECT_DOUBLE_EQ(merged->getStartPosition(), 0.0);
    EXPECT_DOUBLE_EQ(merged->getEndPosition(), 8.0);
    std::vector<double> kicks;
    for (const Ev& e : noteOns(*merged->getGrooveLoop()))
        kicks.push_back(e.time);
    EXPECT_EQ(kicks, (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7}));

    track.appendToClipboard(*merged, true);
    track.appendToClipboard(*merged, true);
    ASSERT_EQ(track.clipboard.size(), 2u);
    // The second copy is laid behind the first, which is 8 beats long.
    EXPECT_DOUBLE_EQ(track.clipboard[1]->getStartPosition(), 8.0);
    EXPECT_EQ(track.clearClipboard(), 2);

    // A duplicate into a 3-beat gap is fitted to it.
    addBlock(11.0, 4.0);
    // The count is taken afresh, so the check does not depend on how many blocks the merge left
    // behind.
    const int count = track.containerCount();
    track.duplicateBlockAt(0, 8.0, 1, true);
    ASSERT_EQ(track.containerCount(), count + 1);
    // Looked up by a position inside the gap, as the insert may shift the indexes.
    MidiDrumContainer* copy = track.drumBlockAt(track.findContainerIndexAt(8.5));
    ASSERT_NE(copy, nullptr);
    EXPECT_DOUBLE_EQ(copy->getEndPosition(), 11.0);
}

TEST_F(TrackTest, PlaybackPastTheTrackEnd)
{
    addBlock(0.0, 4.0);
    track.trackLength = 4.0;
    track.setPlaying(true);
    BlockEventBuffer events;
    VstTimeInfo info = ScriptedPlug::hostAt(10.0, 120.0);
    plug.host = info;
    // A song that keeps its own transport grows when the play position, here 10, lies past its end
    // at 4.
    editor.followsHost = false;
    events.beginBlock();
    track.process(&info, 256, events, 0);
    EXPECT_GT(track.trackLength.load(), 200.0);
    EXPECT_EQ(editor.relayouts, 1);

    // A song that follows the host stops at its end instead. The length is set back to 4 because
    // the first call extended it.
    editor.followsHost = true;
    track.trackLength = 4.0;
    events.beginBlock();
    track.process(&info, 256, events, 0);
    // The audio thread stops the track itself; the editor's idle pass shows it.
    EXPECT_TRUE(track.isStopPending());
    EXPECT_EQ(editor.stops, 0);
    // The exchange also clears the flag, so the later check can tell whether the disabled call set
    // it again.
    EXPECT_TRUE(track.playStateChanged.exchange(false));

    // Disabled playback: the call does nothing and is not counted.
    track.setPlaying(true);
    track.setPlaybackEnabled(false);
    track.process(&info, 256, events, 0);
    EXPECT_FALSE(track.isStopPending());
    EXPECT_FALSE(track.playStateChanged.load());
    // The count must return to 0 even on the early way out, or a wait for running calls to finish
    // would not end.
    EXPECT_EQ(track.activeProcessCount.load(), 0);
}

TEST_F(TrackTest, ASongThatFollowsTheHostStartsAndStopsWithTheHostsTransport)
{
    addBlock(0.0, 16.0);
    BlockEventBuffer events;
    // One audio block of 256 frames at the given beat. The plug's host state and the time passed
    // to process are kept the same.
    const auto playAt = [&](double ppq, bool hostPlaying) {
        VstTimeInfo info = ScriptedPlug::hostAt(ppq, 120.0, hostPlaying);
        plug.host = info;
        events.beginBlock();
        track.process(&info, 256, events, 0);
    };
    // The host starts at bar 3: the song plays its beat 8 at the block's first frame.
    track.transportChanged(true);
    EXPECT_TRUE(track.isPlaying());
    EXPECT_TRUE(track.playStateChanged.exchange(false));
    playAt(8.0, true);
    ASSERT_GE(events.count, 1);
    EXPECT_EQ(events.events[0].frame, 0);
    EXPECT_EQ(events.events[0].message.data1, 36);

    // Stopped by the user while the host rolls: a change the host reports
    // without stopping (a jump) does not start it again.
    track.setPlaying(false);
    playAt(9.0, true);
    // The last report was already "playing", so this one is no start. Only a change from stopped
    // to playing starts the song.
    track.transportChanged(true);
    EXPECT_FALSE(track.isPlaying());

    // The host stops and starts: so does the song.
    track.transportChanged(false);
    track.transportChanged(true);
    EXPECT_TRUE(track.isPlaying());
    // A host stop is only marked as pending here; the next process call carries it out, which is
    // why isPlaying is checked after playAt.
    track.transportChanged(false);
    EXPECT_TRUE(track.isStopPending());
    EXPECT_TRUE(track.playStateChanged.exchange(false));
    playAt(10.0, false);
    EXPECT_FALSE(track.isPlaying());

    // A song with a tempo of its own keeps its own transport.
    editor.followsHost = false;
    // The host was last reported as stopped, so this is a real start, and only the editor's
    // setting keeps the song still.
    track.transportChanged(true);
    EXPECT_FALSE(track.isPlaying());
    EXPECT_FALSE(track.playStateChanged.load());
}
