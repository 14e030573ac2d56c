// The editor's play-style edits on the selected blocks: the powerhand moved
// to another note (exactly or keeping the block's own articulation), the solo
// of chosen instruments and its end, renamed kit pieces, and the MIDI edit
// popup taking the editor's target again on a press.
#include "tests/Common/gui/song/SongViewFixture.h"

#include <algorithm>

using namespace songviewtest;

namespace {

class PlayStyleEdits : public SongViewFrame
{
protected:
    // A bar of closed hi-hat eighths over a kick on every beat: the hi-hat
    // is the powerhand.
    MidiDrumContainer* addGroove(double at)
    {
        auto* groove = new MidiLoop(4, 4);
        for (int i = 0; i < 8; ++i)
            songtest::addNote(*groove, i * 0.5, 42, 90);
        for (int i = 0; i < 4; ++i)
            songtest::addNote(*groove, i, 36, 110);
        groove->sortEvents();
        groove->length = 4;
        groove->lengthFinal = 1;
        MidiDrumContainer* block = songtest::blockOf(kit, gm.get(), groove);
        block->setStartPosition(at);
        track.insertBlock(block, 0);
        block->rebuildLoop();
        view->createBlockViews(-1, false);
        return block;
    }
    static int hitsOf(const MidiDrumContainer& block, int note)
    {
        const auto ons = songtest::noteOns(*block.getPlayingLoop());
        return static_cast<int>(std::count_if(ons.begin(), ons.end(), [&](const auto& e) { return e.note == note; }));
    }
};

TEST_F(PlayStyleEdits, ThePowerhandOfTheSelectedBlocksMovesToTheNote)
{
    MidiDrumContainer* blocks[3] = {addGroove(0), addGroove(4), addGroove(8)};
    ASSERT_EQ(blocks[0]->transforms.front().grooveNote, 42);
    rectAt(0)->setSelected(true);
    blocks[2]->setSelected(true);   // selected by the block's own flag

    struct Step
    {
        const char* what;
        int note, articulation;
        bool throughMapping;
        int expected;           // the powerhand's note in the selected blocks
        bool byArticulation;
    };
    const Step steps[] = {
        {"an exact articulation of another piece", 51, 1, false, 51, false},
        {"the whole hi-hat returns to the groove's own closed hi-hat", 46, 0, true, 42, true},
        {"without the mapping the note itself", 46, 2, false, 46, false},
        {"the whole hi-hat keeps the open hi-hat the block now plays", 44, 0, true, 46, true},
    };
    for (const Step& s : steps)
    {
        view->replaceNoteInSelection(s.note, s.articulation, s.throughMapping, "");
        for (int i : {0, 2})
        {
            const KitPieceTransform& t = blocks[i]->transforms.front();
            EXPECT_EQ(t.replacementNote, s.expected) << s.what << ", block " << i;
            EXPECT_EQ(t.byArticulation, s.byArticulation) << s.what << ", block " << i;
            EXPECT_EQ(hitsOf(*blocks[i], s.expected), 8) << s.what << ", block " << i;
        }
        EXPECT_EQ(blocks[1]->transforms.front().replacementNote, 42) << s.what;
        EXPECT_EQ(hitsOf(*blocks[1], 42), 8) << s.what;
    }
    EXPECT_EQ(blocks[0]->transforms.front().replacementLabel, "Hi-Hat Open");
    // No undo step of its own: the editor records "Change Powerhand" first.
    EXPECT_EQ(track.undoHistory().undoCount(), 0u);
}

TEST_F(PlayStyleEdits, SoloPlaysOnlyTheChosenPiecesUntilAllBlocksAreRefreshed)
{
    MidiDrumContainer* other = addGroove(0);
    MidiDrumContainer* soloed = addGroove(4);
    rectAt(1)->setSelected(true);
    view->applyPieceSettingToSelection({songtest::TestKitListener::kKick});
    EXPECT_EQ(hitsOf(*soloed, 36), 4);
    EXPECT_EQ(hitsOf(*soloed, 42), 0);
    EXPECT_EQ(hitsOf(*other, 42), 8);
    EXPECT_EQ(other->enabledInstrumentCount(), 0);

    // Solo off: every instrument of every block plays again.
    view->refreshAllBlocks();
    EXPECT_EQ(soloed->enabledInstrumentCount(), 0);
    EXPECT_EQ(hitsOf(*soloed, 42), 8);
    EXPECT_EQ(hitsOf(*soloed, 36), 4);
}

TEST_F(PlayStyleEdits, BlocksShowRenamedKitPieces)
{
    MidiDrumContainer* block = addGroove(0);
    window->render();
    EXPECT_EQ(rectAt(0)->lastLabel(), "Hi-Hat Closed");
    kit.instruments[songtest::TestKitListener::kHiHat].name = "Hats";
    view->refreshBlockPieceNames();
    EXPECT_EQ(block->transforms.front().grooveLabel, "Hats Closed");
    window->render();
    EXPECT_EQ(rectAt(0)->lastLabel(), "Hats Closed");
}

TEST_F(PlayStyleEdits, TheSnapshotBringsBackTheSelectedBlocksExceptTheEditedPiece)
{
    using K = songtest::TestKitListener;
    MidiDrumContainer* selected = addGroove(0);
    MidiDrumContainer* other = addGroove(4);
    rectAt(0)->setSelected(true);
    selected->setIntensity(0.7, K::kHiHat);
    selected->setIntensityTarget(0.1, K::kHiHat);   // pending: taken as 0.6
    selected->setIntensity(0.8, K::kSnare);         // set, but no snare in the More/Less loop
    selected->MoreLess = 0.3f;
    view->snapshotSelection();
    EXPECT_DOUBLE_EQ(selected->getIntensity(K::kHiHat), 0.6);
    EXPECT_EQ(selected->amountOffset, 0.0);

    for (MidiDrumContainer* b : {selected, other})
    {
        b->setIntensity(0.9, K::kKick);
        b->setIntensity(0.9, K::kHiHat);
        b->setInstrumentVelocity(1.5, K::kKick);
        b->MoreLess = 0.9f;
        b->transforms.clear();
    }
    view->restoreSnapshot(K::kHiHat);
    EXPECT_DOUBLE_EQ(selected->getIntensity(K::kKick), 0.5);
    EXPECT_DOUBLE_EQ(selected->getInstrumentVelocity(K::kKick), 1.0);
    EXPECT_DOUBLE_EQ(selected->getIntensity(K::kHiHat), 0.9);   // the piece being edited keeps its change
    EXPECT_EQ(selected->MoreLess, 0.3f);
    ASSERT_EQ(selected->transforms.size(), 1u);
    EXPECT_DOUBLE_EQ(other->getIntensity(K::kKick), 0.9);       // not selected: untouched
    EXPECT_TRUE(other->transforms.empty());

    // Whether a piece's stored amount has no hits to play, by block start.
    EXPECT_TRUE(view->pieceSettingUnused(K::kSnare, 0.0));
    EXPECT_FALSE(view->pieceSettingUnused(K::kKick, 0.0));     // neutral
    EXPECT_FALSE(view->pieceSettingUnused(K::kSnare, 4.5));    // no block starts there
    EXPECT_FALSE(view->pieceSettingUnused(99, 0.0));
}

TEST_F(PlayStyleEdits, APressInMidiEditModeRetargetsThePopupWhenAsked)
{
    addGroove(0);
    struct Case
    {
        bool editMode, targetOnPress, database;
        int retargets;
    };
    for (const Case& c : {Case{true, true, true, 1}, Case{false, true, true, 0}, Case{true, false, true, 0},
                          Case{true, true, false, 0}})
    {
        editor.popupRetargets = 0;
        editor.database = c.database;
        view->setMidiEditMode(c.editMode);
        view->setPopupTargetOnPress(c.targetOnPress);
        window->mouseDown(rowPoint(1.5));
        window->mouseUp(rowPoint(1.5));
        // A press beside the blocks counts as well.
        window->mouseDown(rowPoint(30));
        window->mouseUp(rowPoint(30));
        EXPECT_EQ(editor.popupRetargets, 2 * c.retargets)
            << c.editMode << c.targetOnPress << c.database;
    }
}

}  // namespace
