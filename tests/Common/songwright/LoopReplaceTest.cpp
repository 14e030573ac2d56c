// Replacing the grooves of song blocks with a Songwright suggestion.
#include <gtest/gtest.h>

#include "songtrack/MRV2SongMidiTrack.h"
#include "tests/Common/midi/ScriptedPlug.h"
#include "songwright/SongLoopReplace.h"
#include "tests/Common/songtrack/SongTestKit.h"

namespace {

using namespace songtest;

// The wait for the audio thread fails at once here, so an edit that depends on it has to give up
// and leave the blocks as they were.
struct StuckPlug : ScriptedPlug
{
    bool waitForAudioBlock() override { return false; }
};

struct ReplaceFixture : ::testing::Test
{
    TestKitListener kit;
    GmVendor gm;
    ScriptedPlug plug;
    ScriptedEditor editor;
    // The track is given the addresses of plug, kit and editor, so it is declared after them and
    // destroyed first.
    MRV2SongMidiTrack track {&plug, &kit, &editor};
    std::unique_ptr<MidiLoop> chorus {grooveOf(4.0, {{0.0, 49}, {2.0, 38}})};

    ReplaceFixture() { track.setPieceVendor(gm.get()); }
    MidiDrumContainer* addBlock(MRV2SongMidiTrack& t, double at, double beats, int type)
    {
        // Blocks start with a single note 36, so any note 38 found later must come from the chorus
        // loop.
        MidiDrumContainer* block = blockOf(kit, gm.get(), grooveOf(beats, {{0.0, 36}}));
        block->setStartPosition(at);
        block->type = type;
        t.insertBlock(block, 0);
        return block;
    }
    static std::vector<double> onsOf(const MidiLoop& loop, int note)
    {
        std::vector<double> out;
        for (const MidiMessage& e : loop.events)
            if (e.isNoteOn() && e.data1 == note)
                out.push_back(e.time);
        return out;
    }
};

TEST_F(ReplaceFixture, EightBeatBlockPlaysAFourBeatLoopTwiceAndOnlyItsTypeChanges)
{
    // Only this block has type 4, the type passed to replaceLoops; the one after it has type 1 and
    // must keep its groove and name.
    MidiDrumContainer* a = addBlock(track, 0.0, 8.0, 4);
    MidiDrumContainer* verse = addBlock(track, 8.0, 8.0, 1);
    const int undoBefore = plug.undoCount;

    ASSERT_TRUE(replaceLoops(track, 4, *chorus, StringList("C/chorus.mid", '/'), "Chorus 1", false, nullptr));

    EXPECT_DOUBLE_EQ(a->getStartPosition(), 0.0);
    EXPECT_DOUBLE_EQ(a->getEndPosition(), 8.0);
    EXPECT_EQ(a->Name, "Chorus 1");
    EXPECT_EQ(a->FileName, "chorus.mid");
    // The 4-beat loop has its note 38 at beat 2. Filling 8 beats plays it twice, at 2.0 and at 2.0
    // + 4.0 = 6.0.
    EXPECT_EQ(onsOf(*a->getPlayingLoop(), 38), (std::vector<double>{2.0, 6.0}));
    EXPECT_EQ(verse->Name, "Untitled");
    EXPECT_TRUE(track.isPlaybackEnabled());
    (void)undoBefore;
    // One undo step brings the old groove back.
    track.undo();
    ASSERT_EQ(track.containerCount(), 2);
    // The block is looked up in the track again after the undo, not through the earlier pointer a.
    EXPECT_NE(track.drumBlockAt(0)->Name, "Chorus 1");
}

TEST_F(ReplaceFixture, SelectedOnlyReplacesTheSelectionAndATimeOutReplacesNothing)
{
    MidiDrumContainer* a = addBlock(track, 0.0, 4.0, 1);
    MidiDrumContainer* b = addBlock(track, 4.0, 4.0, 1);
    b->setSelected(true);
    // With the selected-only flag set, the type is no filter: neither block has type 3, yet the
    // selected one is replaced and takes that type.
    ASSERT_TRUE(replaceLoops(track, 3, *chorus, StringList("C/c.mid", '/'), "Pre Chorus 1", true, nullptr));
    EXPECT_EQ(b->Name, "Pre Chorus 1");
    EXPECT_EQ(b->type, 3);
    EXPECT_NE(a->Name, "Pre Chorus 1");

    StuckPlug stuck;
    MRV2SongMidiTrack other {&stuck, &kit, &editor};
    other.setPieceVendor(gm.get());
    MidiDrumContainer* c = addBlock(other, 0.0, 4.0, 4);
    EXPECT_FALSE(replaceLoops(other, 4, *chorus, StringList("C/c.mid", '/'), "Chorus 1", false, nullptr));
    EXPECT_NE(c->Name, "Chorus 1");
    // Playback must be enabled after a refused replacement too, or the track would stay silent.
    EXPECT_TRUE(other.isPlaybackEnabled());
}

}  // namespace
