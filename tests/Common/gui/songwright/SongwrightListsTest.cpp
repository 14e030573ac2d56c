// The Songwright's list rows and lists: header rows, enabled and disabled
// structure rows, the structure preview bars, structure positions and
// loading, a right click, a seek on the loop marker, empty part lists.
#include "tests/Common/gui/songwright/PanelFixture.h"
#include "gui/widgets/CDelHoverKickButton.h"

#include "gui/widgets/CPosView.h"
#include "midi/MidiDrumContainer.h"
#include "gui/widgets/CPict.h"
#include "gui/widgets/StretchableRect.h"

namespace {

using namespace swpanel;

// Adds builders for the two things the structure tests vary: the rows of the structure list and
// the blocks on the structure track. Both are placed in the fake bridge, and the panel picks them
// up from there.
class ListsFixture : public PanelFrame
{
protected:
    void structuresOf(int users, std::vector<int> groupSizes)
    {
        // Emptying both vectors first lets one test call this repeatedly. structuresOf(1, {2})
        // gives "/user/Mine 0.mvs", "/factory/0/0.mvs" and "/factory/0/1.mvs".
        bridge.user.clear();
        for (int i = 0; i < users; ++i)
            bridge.user.push_back({"Mine " + std::to_string(i), "/user/Mine " + std::to_string(i) + ".mvs", "User"});
        bridge.factory.clear();
        for (size_t g = 0; g < groupSizes.size(); ++g) {
            SongStructureGroup group;
            group.name = "Group " + std::to_string(g);
            for (int j = 0; j < groupSizes[g]; ++j)
                group.items.push_back({"Song " + std::to_string(g) + "." + std::to_string(j),
                                       "/factory/" + std::to_string(g) + "/" + std::to_string(j) + ".mvs", "MIDI"});
            bridge.factory.push_back(group);
        }
        // Comes after both vectors are filled, since the rebuild is what makes the list read them.
        panel->structureList()->rebuildList();
    }
    SongWizardView* wizard() { return panel->structureList(); }
    // A block of the structure track: part type over [from, to) beats.
    void structureBlock(double from, double to, int type)
    {
        // The groove is made as long as the block, so moving the start also fixes the end:
        // structureBlock(8, 16, 4) takes an 8-beat groove, starts at 8 and ends at 16.
        MidiDrumContainer* block =
            songtest::blockOf(bridge.kit, bridge.gm.get(), songtest::grooveOf(to - from, {{0.0, 36}}));
        block->setStartPosition(from);
        block->type = type;
        bridge.structures().insertBlock(block, 0);
    }
    // A point near the row's top left in frame coordinates, as window->click() takes them. The
    // index counts header rows too and must name an existing row, because the label is used
    // without a null check.
    CPoint rowPoint(SongwrightListView* list, size_t index, int dx = 30)
    {
        const CRect r = frameRect(rowOf(list, index));
        return CPoint(r.left + dx, r.top + 5);
    }
};

TEST_F(ListsFixture, HeaderRowsIgnoreClicksAndDisabledStructureRowsShowNoButtons)
{
    structuresOf(2, {2});
    ASSERT_EQ(wizard()->list().entryCount(), 6u);   // header, 2 user rows, header, 2 factory rows
    EXPECT_EQ(wizard()->list().entryAt(0)->getText(), SongWizardView::kUserHeader);
    EXPECT_EQ(wizard()->list().entryAt(3)->getText(), SongWizardView::kFactoryHeader);
    SongPartLabel* header = rowOf(wizard(), 0);
    ASSERT_TRUE(header->isHeader());
    EXPECT_EQ(header->playButton, nullptr);
    // The handler is called directly on the row here, so the point stays in the coordinates of the
    // row's view size and is not converted to the frame's.
    CPoint at(header->getViewSize().left + 5, header->getViewSize().top + 5);
    // The header reports the click as handled, yet nothing becomes selected and the bridge hears
    // nothing.
    EXPECT_EQ(header->onMouseDown(at, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(wizard()->selectedEntry(), nullptr);
    EXPECT_TRUE(bridge.selected.empty());

    // Structure rows start disabled: selected, they still show no buttons.
    window->click(rowPoint(wizard(), 1));
    SongPartLabel* row = rowOf(wizard(), 1);
    ASSERT_TRUE(row->isSelectedRow());
    // Row 1 is user structure 0, because the header takes row 0.
    EXPECT_EQ(bridge.selected, (std::vector<std::pair<int, int>>{{-1, 0}}));
    EXPECT_FALSE(row->playButton->isVisible());
    EXPECT_FALSE(row->menuButton->isVisible());
    // Enabling reaches the row that is already selected, without another click, and disabling
    // takes its buttons away again.
    wizard()->setAllEnabled(true);
    EXPECT_TRUE(row->playButton->isVisible());
    EXPECT_TRUE(row->menuButton->isVisible());
    wizard()->setAllEnabled(false);
    EXPECT_FALSE(row->playButton->isVisible());
    EXPECT_FALSE(row->menuButton->isVisible());
}

TEST_F(ListsFixture, StructuresAreFoundByGroupAndIndexAfterTheUserRows)
{
    struct Case
    {
        int users;
        std::vector<int> groups;
        int group;
        int index;
        size_t position;
    };
    // Headers count as positions. In the last case the user header is 0, the user row 1, the
    // factory header 2 and group 0 has 3 and 4; one further row comes ahead of group 1, whose
    // songs then stand at 6, 7 and 8.
    for (const Case& c : {Case {0, {2}, 0, 0, 1}, Case {2, {1}, 0, 0, 4}, Case {2, {1}, -1, 1, 2},
                          Case {1, {2, 3}, 1, 2, 8}}) {
        structuresOf(c.users, c.groups);
        // Without user structures their header is left out as well, so the factory header moves up
        // to row 0.
        if (c.users == 0) {
            EXPECT_EQ(wizard()->list().entryAt(0)->getText(), SongWizardView::kFactoryHeader);
        }
        // Earlier cases have left their selections in the record, and the check below expects
        // exactly one pair.
        bridge.selected.clear();
        wizard()->selectStructure(c.group, c.index);
        SongPresetEntry* entry = wizard()->selectedStructure();
        ASSERT_NE(entry, nullptr) << c.position;
        EXPECT_EQ(static_cast<size_t>(entry->getIndex()), c.position);
        EXPECT_EQ(entry->group, c.group);
        EXPECT_EQ(entry->index, c.index);
        EXPECT_EQ(bridge.selected, (std::vector<std::pair<int, int>>{{c.group, c.index}}));
    }
}

TEST_F(ListsFixture, AStructureClickedTwiceLoadsOnceAndIsFoundByItsPath)
{
    structuresOf(1, {2});
    // Row 3 is the first factory structure: user header, one user row and factory header come
    // before it.
    window->click(rowPoint(wizard(), 3));
    // Time moves on so that the two clicks are well apart. The second one hits a row already
    // selected and must not ask the bridge to load it again.
    backend.advance(1000);
    window->click(rowPoint(wizard(), 3));
    EXPECT_EQ(bridge.selected, (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(wizard()->selectedPath(), "/factory/0/0.mvs");

    // By path, separators of either kind: the row is selected and loaded.
    bridge.selected.clear();
    wizard()->selectByPath("\\user\\Mine 0.mvs");
    EXPECT_EQ(wizard()->selectedPath(), "/user/Mine 0.mvs");
    EXPECT_EQ(bridge.selected, (std::vector<std::pair<int, int>>{{-1, 0}}));
    // An empty path selects nothing: the record still holds just the one entry from the call
    // before.
    wizard()->selectByPath("");
    EXPECT_EQ(bridge.selected.size(), 1u);
}

TEST_F(ListsFixture, TheStructurePreviewDrawsOneBarPerBlockInItsPartColour)
{
    structuresOf(1, {});
    structureBlock(0, 8, 0);    // Intro
    structureBlock(8, 16, 4);   // Chorus
    // The track already holds its blocks at this point; the refresh that follows turns them into
    // bars for the selected row.
    wizard()->selectStructure(-1, 0);
    panel->refreshSelectedStructure();
    auto* entry = wizard()->selectedStructure();
    const std::vector<StretchableRect*>& bars = entry->previewRects();
    ASSERT_EQ(bars.size(), 2u);
    // Both blocks last 8 beats, so they share the width equally, and the second bar starts exactly
    // where the first ends.
    EXPECT_EQ(bars[0]->getViewSize().width(), bars[1]->getViewSize().width());
    EXPECT_EQ(bars[0]->getViewSize().right, bars[1]->getViewSize().left);
    const CRect row = entry->partLabel()->getViewSize();
    const int x0 = row.left + static_cast<int>(skin.get("suggestion_play.png")->getWidth()) + 2;
    EXPECT_EQ(bars[0]->getViewSize().left, x0);
    EXPECT_EQ(bars[0]->getViewSize().top, row.top + 14);
    EXPECT_TRUE(bars[0]->isVisible());
    // Built once; a deselected row hides them.
    panel->refreshSelectedStructure();
    EXPECT_EQ(entry->previewRects().size(), 2u);
    entry->deselect();
    EXPECT_FALSE(bars[1]->isVisible());
}

TEST_F(ListsFixture, AFirstBarTooThinToSeeShiftsThePreviewRightByOne)
{
    structuresOf(1, {});
    structureBlock(0, 1, 6);   // a one-beat Fill first: 144 / 64 pixels
    structureBlock(1, 64, 1);
    // These two checks pin the scale the bars are drawn to. With 64 beats in all, the first
    // block's share is only 2.25 pixels.
    ASSERT_EQ(bridge.structures().containerCount(), 2);
    ASSERT_DOUBLE_EQ(bridge.structures().containerAt(1)->getEndPosition(), 64.0);
    wizard()->selectStructure(-1, 0);
    panel->refreshSelectedStructure();
    auto* entry = wizard()->selectedStructure();
    ASSERT_EQ(entry->previewRects().size(), 2u);
    const CRect row = entry->partLabel()->getViewSize();
    const int x0 = row.left + static_cast<int>(skin.get("suggestion_play.png")->getWidth()) + 2;
    EXPECT_EQ(entry->previewRects()[0]->getViewSize().left, x0 + 1);
    // Narrowed by the same pixel: the last bar still ends where it would.
    const int width = row.width() - static_cast<int>(skin.get("suggestion_play.png")->getWidth()) - 4;
    EXPECT_EQ(entry->previewRects()[1]->getViewSize().right, x0 + width);
}

TEST_F(ListsFixture, ARightClickOnAnUnselectedRowSelectsItAndWantsNoMoves)
{
    fillList(SongwrightModel::kVerse, {"A", "B"});
    SongPartView* verses = panel->partList(SongwrightModel::kVerse);
    SongPartLabel* row = rowOf(verses, 1);
    // Must be set before the click, because the menu opens inside onMouseDown(). It is then
    // dismissed without a command being chosen.
    backend.cancelPopup();
    CPoint at(row->getViewSize().left + 20, row->getViewSize().top + 5);
    EXPECT_EQ(row->onMouseDown(at, kRButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(row->isSelectedRow());
    EXPECT_EQ(verses->selectedEntry()->getText(), "B");
    ASSERT_FALSE(backend.popups().empty());
    EXPECT_EQ(backend.popups().back().titles.front(), "Copy");
    // The panel follows the selection too: the list that was right-clicked becomes its selected
    // one.
    EXPECT_EQ(panel->selectedListIndex(), SongwrightModel::kVerse);
}

TEST_F(ListsFixture, AClickOnAPlayingRowsLoopMarkerSeeksThePreview)
{
    fillList(SongwrightModel::kChorus, {"A"});
    SongPartView* choruses = panel->partList(SongwrightModel::kChorus);
    // The row has to be selected and its loop available before the play button can start a
    // preview, so both are asserted first.
    window->click(rowPoint(choruses, 0));
    SongPartLabel* row = rowOf(choruses, 0);
    ASSERT_TRUE(row->isSelectedRow());
    ASSERT_NE(choruses->currentLoop(), nullptr);
    window->click(centre(frameRect(row->playButton)));
    EXPECT_EQ(bridge.partPreviews, std::vector<bool>{true});
    ASSERT_TRUE(row->loopMarker->isVisible());
    EXPECT_EQ(model.getPreviewedKind(), SongwrightModel::kChorus);

    const CRect marker = frameRect(row->loopMarker);
    // Adding 2 before the division rounds to the nearest pixel: a marker 102 wide gives 26, one
    // 101 wide gives 25.
    const int dx = (marker.width() + 2) / 4;   // a quarter of the marker, in whole pixels
    backend.advance(1000);
    window->click(CPoint(marker.left + dx, marker.top + 1));
    ASSERT_EQ(bridge.pendingPositions.size(), 1u);
    // The first check allows one pixel's worth of beats, since dx was rounded. The second expects
    // the exact value for that pixel, compared as floats: with a width of 100, dx is 25 and the
    // position 25 / 100 * 8 = 2.0.
    EXPECT_NEAR(bridge.pendingPositions[0], bridge.loopLength / 4, bridge.loopLength / marker.width());
    EXPECT_FLOAT_EQ(static_cast<float>(bridge.pendingPositions[0]),
                    static_cast<float>(dx) / marker.width() * static_cast<float>(bridge.loopLength));
    // The click includes the release, after which no seek may be left waiting.
    EXPECT_FALSE(row->hasPendingSeek());

    // The play button again stops the preview.
    window->click(centre(frameRect(row->playButton)));
    EXPECT_EQ(bridge.partPreviews, (std::vector<bool>{true, false}));
    EXPECT_FALSE(row->loopMarker->isVisible());
}

TEST_F(ListsFixture, AnEmptyPartListShowsItsOwnMissingPicture)
{
    for (int kind = 0; kind < SongwrightModel::kKindCount; ++kind) {
        SongPartView* list = panel->partList(kind);
        list->fill({}, {}, {});
        ASSERT_NE(list->missingPicture(), nullptr);
        EXPECT_TRUE(list->missingPicture()->isVisible()) << kind;
        // Bitmaps are compared by pointer, which relies on the cache returning the same object
        // each time a name is asked for.
        EXPECT_EQ(list->missingPicture()->getBackground(), skin.get(SongPartView::missingPictureOf(kind))) << kind;
        // A single row is enough to hide the picture again.
        fillList(kind, {"A"});
        EXPECT_FALSE(list->missingPicture()->isVisible()) << kind;
    }
    EXPECT_STREQ(SongPartView::missingPictureOf(SongwrightModel::kPreChorus), "lbl_missing_pre-chorueses.png");
    // Without a kit-piece mapping no row is made.
    bridge.withVendor = false;
    fillList(SongwrightModel::kFill, {"A", "B"});
    EXPECT_EQ(panel->partList(SongwrightModel::kFill)->list().entryCount(), 0u);
}

}  // namespace
