/*
 * Checks how clipboard blocks land in a track: repeated up to a limit, filtered by piece, cut at a
 * neighbour or fitted to a time signature. Tests fill the clipboard with clip, paste, and compare
 * the start and end of each block through spans. The last two tests move blocks between two tracks
 * and hold a paste back while the editor's changer is busy.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <thread>

#include "songtrack/MRV2SongMidiTrack.h"
#include "tests/Common/midi/ScriptedPlug.h"
#include "tests/Common/songtrack/SongTestKit.h"

using namespace songtest;

namespace {

struct PasteTest : ::testing::Test
{
    TestKitListener kit;
    GmVendor gm;
    ScriptedPlug plug;
    ScriptedEditor editor;
    MRV2SongMidiTrack track{&plug, &kit, &editor};

    void SetUp() override { track.setPieceVendor(gm.get()); }

    // Closed hi-hats fall on the beats, open ones between them, and one snare on beat 1. The snare
    // is added last, so the events must be sorted before use.
    MidiDrumContainer* blockOfBeats(double beats, int numerator = 4, int denominator = 4)
    {
        auto* groove = new MidiLoop(numerator, denominator);
        for (int i = 0; i < static_cast<int>(beats); ++i) {
            addNote(*groove, i, 42, 90);
            addNote(*groove, i + 0.5, 46, 80);
        }
        addNote(*groove, 1.0, 38, 100);
        groove->sortEvents();
        groove->length = beats;
        groove->lengthFinal = 1;
        return blockOf(kit, gm.get(), groove);
    }
    // The block is deleted on return, so later pastes work from what the clipboard itself keeps.
    void clip(double at, double beats, int numerator = 4, int denominator = 4)
    {
        std::unique_ptr<MidiDrumContainer> block(blockOfBeats(beats, numerator, denominator));
        block->setStartPosition(at);
        track.appendToClipboard(*block, false);
    }
    std::vector<std::pair<double, double>> spans()
    {
        std::vector<std::pair<double, double>> out;
        for (int i = 0; i < track.containerCount(); ++i)
            out.emplace_back(track.blockAt(i)->getStartPosition(), track.blockAt(i)->getEndPosition());
        return out;
    }
};

}  // namespace

TEST_F(PasteTest, OneBlockIntoAnEmptyTrackTakesItsTimeSignature)
{
    clip(0.0, 6.0, 6, 8);
    track.pasteClipboard(0.0, 1, -1, -1.0);
    EXPECT_EQ(track.containerCount(), 1);
    EXPECT_EQ(track.numerator, 6);
    EXPECT_EQ(track.denominator, 8);
}

TEST_F(PasteTest, MergeModeRepeatsTheClipboardUpToTheLimit)
{
    clip(0.0, 4.0);
    // Copies of 4 beats start at 0, 4, 8 and 12, and the last is cut to 2 beats at the limit of
    // 14. With a limit of 16 the fourth fits exactly and no empty fifth one follows.
    track.pasteClipboard(0.0, 2, -1, 14.0);
    EXPECT_EQ(spans(), (std::vector<std::pair<double, double>>{{0, 4}, {4, 8}, {8, 12}, {12, 14}}));
    track.clearAll();
    track.pasteClipboard(0.0, 2, -1, 16.0);
    EXPECT_EQ(track.containerCount(), 4);
}

TEST_F(PasteTest, PieceFilterKeepsTheWholeHiHat)
{
    clip(0.0, 4.0);
    // Filtering by the open hi-hat also keeps the closed one, note 42, as both belong to one
    // instrument; the snare, 38, is dropped.
    track.pasteClipboard(0.0, 1, gm.get()->indexOfPieceByName("Hi-Hat Open"), -1.0);
    ASSERT_EQ(track.containerCount(), 1);
    std::set<int> notes;
    for (const Ev& e : noteOns(*track.blockAt(0)->getPlayingLoop()))
        notes.insert(e.note);
    EXPECT_EQ(notes, (std::set<int>{42, 46}));
}

TEST_F(PasteTest, PasteIntoAShortGapIsCutAtTheNextBlock)
{
    MidiDrumContainer* later = blockOfBeats(4.0);
    later->setStartPosition(6.0);
    track.insertBlock(later, 0);
    later->setSelected(true);
    clip(0.0, 4.0);
    track.pasteClipboard(3.0, 1, -1, -1.0);
    // The 4 beats pasted at 3 are cut to the 3 before the block at 6. The new block takes index 0
    // and moves the old one to 1, and the selection must stay with the old block.
    EXPECT_EQ(spans(), (std::vector<std::pair<double, double>>{{3, 6}, {6, 10}}));
    EXPECT_FALSE(track.blockAt(0)->isSelected());
    EXPECT_TRUE(track.blockAt(1)->isSelected());
}

TEST_F(PasteTest, FittingA3Over4BlockTo4Over4KeepsItsBars)
{
    std::unique_ptr<MidiDrumContainer> block(blockOfBeats(9.0, 3, 4));
    // 9 beats of 3/4 are 3 bars, and 3 bars of 4/4 are 12 beats: the number of bars is kept, not
    // the length.
    track.fitToTrackTimeSignature(*block, 3, 4);
    EXPECT_DOUBLE_EQ(block->getLength(), 12.0);
    EXPECT_DOUBLE_EQ(block->getGrooveLoop()->length, 12.0);
    EXPECT_EQ(block->getGrooveLoop()->numerator, 4);
    // The first bar's hits fill the fourth beat of each new bar.
    bool hitAt3 = false;
    for (const Ev& e : noteOns(*block->getGrooveLoop()))
        hitAt3 |= e.time == 9.0;
    EXPECT_TRUE(hitAt3);
}

TEST_F(PasteTest, ScratchTrackMoves)
{
    ScriptedPlug scratchPlug;
    MRV2SongMidiTrack scratch(&scratchPlug, &kit, &editor);
    scratch.setPieceVendor(gm.get());
    for (double at : {0.0, 4.0}) {
        MidiDrumContainer* block = blockOfBeats(4.0);
        block->setStartPosition(at);
        scratch.insertBlock(block, 0);
    }
    EXPECT_EQ(track.copyBlocksToClipboard(scratch, true), 2);
    EXPECT_EQ(track.clipboard.size(), 2u);
    // Copies leave the scratch track as it was, so its two blocks are still there for
    // addBlocksFrom, which moves them out and leaves it empty.
    track.insertCopiesFrom(scratch, 8.0);
    EXPECT_EQ(spans(), (std::vector<std::pair<double, double>>{{8, 12}, {12, 16}}));
    track.addBlocksFrom(scratch, 0.0);
    EXPECT_EQ(scratch.containerCount(), 0);
    EXPECT_EQ(track.containerCount(), 4);
    EXPECT_EQ(track.undoHistory().lastEntryName(), "Add Loops");
    EXPECT_TRUE(track.blockAt(0)->isSelected());
}

TEST_F(PasteTest, PasteWaitsForTheChangerToFinish)
{
    clip(0.0, 4.0);
    // Marks the changer as busy from this thread, so the paste on the other thread has to wait.
    editor.changer.begin();
    std::atomic<bool> pasted{false};
    std::thread gui([&] {
        track.pasteClipboard(0.0, 1, -1, -1.0);
        pasted = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Not an ASSERT: that would return while the thread is still joinable, and its destructor
    // would end the program.
    EXPECT_FALSE(pasted.load());
    editor.changer.end();
    // The join comes before the track is read, so the two threads do not touch it at once.
    gui.join();
    EXPECT_TRUE(pasted.load());
    EXPECT_EQ(track.containerCount(), 1);
}
