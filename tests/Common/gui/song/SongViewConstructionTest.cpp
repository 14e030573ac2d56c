// What the editor's song view builds: its menus with every entry and id, the
// block image table, the time bar and overlays, the zoom buttons, and the
// whole song area drawn on the colour-coded skin.
#include "tests/Common/gui/song/SongViewFixture.h"

#include <filesystem>

#include "tests/Common/gui/widgets/SkinColours.h"

using namespace songviewtest;

namespace {

std::vector<std::pair<int32_t, std::string>> entries(CIdMenu* menu)
{
    std::vector<std::pair<int32_t, std::string>> out;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        out.emplace_back(menu->getId(i), menu->getEntry(i)->isSeparator() ? "-" : menu->getEntry(i)->getTitle());
    return out;
}

using Construction = SongViewFrame;
using E = std::vector<std::pair<int32_t, std::string>>;

TEST_F(Construction, MenusHoldTheirEntriesInOrderWithTheirIds)
{
    using T = MRV2SongMidiTrackView;
    EXPECT_EQ(entries(view->menu(T::kTagSongPart)),
              (E{{0, "Intro"}, {1, "Verse"}, {4, "Chorus"}, {2, "Bridge"}, {3, "Pre Chorus"}, {5, "Outro"},
                 {6, "Fill"}, {7, "Ending"}}));
    EXPECT_EQ(entries(view->menu(T::kTagQuantize)),
              (E{{0, "1/4"}, {1, "1/8"}, {2, "1/16"}, {6, "1/32"}, {CIdMenu::kNoId, "-"}, {3, "1/4 Triplet"},
                 {4, "1/8 Triplet"}, {5, "1/16 Triplet"}}));
    EXPECT_EQ(entries(view->menu(T::kTagTrackMenu)),
              (E{{0, "Show Straight"}, {1, "Show Triplets"}, {CIdMenu::kNoId, "-"}, {2, "Start at Bar 0"},
                 {CIdMenu::kNoId, "-"}, {3, "Set Track Length..."}}));
    EXPECT_EQ(entries(view->menu(T::kTagTempo)),
              (E{{0, "1/2x (Half Tempo)"}, {1, "2x (Double Tempo)"}, {CIdMenu::kNoId, "-"}, {2, "2/3x (4/4 -> 6/8)"},
                 {3, "3/2x (6/8 -> 4/4)"}}));
    const E block = entries(view->menu(T::kTagBlockMenu));
    ASSERT_EQ(block.size(), 18u);
    EXPECT_EQ(block[0], (std::pair<int32_t, std::string>{1, "Copy"}));
    EXPECT_EQ(block[5], (std::pair<int32_t, std::string>{11, "Mute Block"}));
    EXPECT_EQ(block[11], (std::pair<int32_t, std::string>{6, "Song Part"}));
    EXPECT_EQ(block[17], (std::pair<int32_t, std::string>{9, "Edit Play Style..."}));
    EXPECT_EQ(block[2], (std::pair<int32_t, std::string>{3, "Merge"}));
    EXPECT_EQ(entries(view->menu(T::kTagEmptyAreaMenu)), (E{{-99, "Paste"}, {1, "Select All"}}));
    // An empty clipboard: one disabled entry in both paste menus.
    EXPECT_EQ(entries(view->menu(T::kTagPaste)), (E{{-1, "Clipboard is empty"}}));
    EXPECT_FALSE(view->menu(T::kTagPaste)->getEntry(0)->isEnabled());
    EXPECT_EQ(entries(view->menu(T::kTagEmptyAreaPaste)), (E{{-1, "Clipboard is empty"}}));
}

TEST_F(Construction, ThePasteMenuNamesTheClipboardsPiecesOnce)
{
    // Closed and open hi-hat, ride and ride bell, and a kick.
    auto* groove = new MidiLoop(4, 4);
    for (auto [t, note] : {std::pair{0.0, 42}, {1.0, 46}, {2.0, 51}, {2.5, 53}, {3.0, 36}})
        songtest::addNote(*groove, t, note, 100);
    groove->sortEvents();
    groove->length = 4;
    groove->lengthFinal = 1;
    MidiDrumContainer* b = songtest::blockOf(kit, gm.get(), groove);
    track.insertBlock(b, 0);
    b->rebuildLoop();
    view->createBlockViews(-1, false);
    rectAt(0)->setSelected(true);
    view->copySelectedBlocks();
    const E paste = entries(view->menu(MRV2SongMidiTrackView::kTagPaste));
    ASSERT_GE(paste.size(), 3u);
    EXPECT_EQ(paste[0].second, "All");
    int hiHats = 0;
    int rides = 0;
    for (const auto& [id, title] : paste)
    {
        hiHats += title == "Hi-Hat";
        rides += title == "Ride";
    }
    EXPECT_EQ(hiHats, 1);
    EXPECT_EQ(rides, 1);
}

TEST_F(Construction, AttachingATrackOpensMergeOnlyForTwoBlocksOrMore)
{
    const CMenuItem* merge = view->menu(MRV2SongMidiTrackView::kTagBlockMenu)->entryById(3);
    ASSERT_NE(merge, nullptr);
    for (int blocks = 0; blocks <= 3; ++blocks)
    {
        if (blocks > 0)
            addBlock(4.0 * (blocks - 1), 4);
        view->attachTrack(&track);
        EXPECT_EQ(merge->isEnabled(), blocks >= 2) << blocks << " blocks";
    }
}

TEST_F(Construction, SelectionEditsKeepTheirUndoNames)
{
    for (double start : {0.0, 4.0, 8.0})
        addBlock(start, 4);
    rectAt(0)->setSelected(true);
    rectAt(2)->setSelected(true);
    // Copying takes the blocks between the selected ones too.
    view->copySelectedBlocks();
    EXPECT_EQ(track.clipboard.size(), 3u);
    // The kick leaves all three blocks; one undo step brings it back.
    const int kick = gm.get()->indexOfPieceByNote(36);
    view->removeKitPieceFromSelection(kick);
    EXPECT_EQ(track.undoHistory().lastEntryName(), "Remove kit piece");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(songtest::noteOns(*track.drumBlockAt(i)->getPlayingLoop()).empty()) << i;
    track.undo();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(songtest::noteOns(*track.drumBlockAt(i)->getPlayingLoop()).size(), 4u) << i;
    // Half tempo keeps a 4-beat block 4 beats long, its content played once over 8.
    view->createBlockViews(-1, false);
    rectAt(1)->setSelected(true);
    view->changeTempoOfSelection(2.0);
    EXPECT_DOUBLE_EQ(track.drumBlockAt(1)->getLength(), 4.0);
    MidiDrumContainer* slower = track.drumBlockAt(1);
    int heard = 0;
    for (const auto& e : songtest::noteOns(*slower->getPlayingLoop()))
        heard += e.time >= slower->StartTime && e.time < slower->EndTime;
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(track.undoHistory().lastEntryName(), "Change Tempo on MIDI");
}

TEST_F(Construction, ATypeSevenBlockUsesTheEighthImageOfEachLook)
{
    for (int look = 0; look < DrumSongTrackView::kLookCount; ++look)
        EXPECT_EQ(view->blockImage(7, look), skin.getById(600 + 7 + 8 * look)) << look;
    addBlock(0, 4, 7);
    EXPECT_EQ(rectAt(0)->getBarImage(), skin.getById(607));
    rectAt(0)->setSelected(true);
    view->updateBlockImages();
    EXPECT_EQ(rectAt(0)->getBarImage(), skin.getById(615));
    // In MIDI edit mode unselected blocks are dimmed; leaving it restores them.
    addBlock(8, 4, 7);
    view->setMidiEditMode(true);
    EXPECT_EQ(rectAt(1)->getBarImage(), skin.getById(623));
    view->setMidiEditMode(false);
    EXPECT_EQ(rectAt(1)->getBarImage(), skin.getById(607));
}

TEST_F(Construction, TheViewsStandWhereTheEditorExpectsThem)
{
    EXPECT_EQ(view->getViewSize(), CRect(5, 0, box->getWidth() - 23, 81));
    EXPECT_EQ(bar->getViewSize(), CRect(0, 78, view->getWidth() + 9, 105));
    EXPECT_EQ(view->getTimeBar()->getViewSize().top, 0);
    EXPECT_EQ(view->getTimeBar()->getViewSize().bottom, 24);
    EXPECT_EQ(view->getTimeBar()->getTag(), 1018);
    EXPECT_EQ(view->getBlockOffset(), 25);
    addBlock(0, 4);
    EXPECT_EQ(rectAt(0)->getViewSize().top, 23);
    // The rectangle keeps its own copy of the name: a rename leaves it
    // intact until the track asks for the new names.
    const std::string name = track.drumBlockAt(0)->Name;
    EXPECT_EQ(rectAt(0)->getTooltipText(), name);
    track.drumBlockAt(0)->Name = std::string(300, 'x');
    EXPECT_EQ(rectAt(0)->getTooltipText(), name);
    view->renameRects();
    EXPECT_EQ(rectAt(0)->getTooltipText(), std::string(300, 'x'));
}

class WideEditor : public SongViewFrame
{
protected:
    WideEditor() : SongViewFrame(860, 1000) {}
};

TEST_F(WideEditor, ZoomButtonsKeepTheirPlaceToTheBottomRightCorner)
{
    CControl* in = box->zoomButton(0);
    CControl* out = box->zoomButton(1);
    EXPECT_EQ(in->getViewSize().left, 858);
    EXPECT_EQ(in->getViewSize().top, 538 - kTop);
    EXPECT_EQ(out->getViewSize().top, 538 - kTop + 26);
    EXPECT_EQ(in->getTooltipText(), "Zoom In");
    EXPECT_EQ(out->getTooltipText(), "Zoom Out");
    const int right = box->getWidth() - in->getViewSize().right;
    const int bottom = box->getHeight() - in->getViewSize().bottom;
    const double zoom = view->getPixelsPerBeat();
    const CRect wider(0, kTop, box->getWidth() + 40, kTop + box->getHeight() + 30);
    box->setViewSize(wider);
    box->setMouseableArea(wider);
    // The view keeps its zoom and shows more beats.
    EXPECT_DOUBLE_EQ(view->getPixelsPerBeat(), zoom);
    EXPECT_EQ(box->getWidth() - in->getViewSize().right, right);
    EXPECT_EQ(box->getHeight() - in->getViewSize().bottom, bottom);
    // Zoom in around the play head by a fifth of half the visible length.
    const double span = view->visibleEnd() - view->visibleStart();
    window->click(CPoint(in->getViewSize().left + 3, kTop + in->getViewSize().top + 3));
    EXPECT_NEAR(view->visibleEnd() - view->visibleStart(), span * 0.8, 0.2);
}

TEST_F(Construction, TheSongAreaDrawsBlocksLoopAndMiniature)
{
    track.visibleStart = 0;
    track.visibleEnd = 32.5;   // 20 pixels per beat
    view->attachTrack(&track);
    addBlock(0, 4, 0);
    addBlock(4, 4, 4);
    MidiDrumContainer* muted = addBlock(8, 4, 6);
    addBlock(12, 4, 7);
    addBlock(400, 16, 4);   // far right: its miniature lies under the right shade
    muted->mute = true;
    view->createBlockViews(-1, false);
    view->selectBlock(1, false);
    view->updateBlockImages();
    track.setLoopArea(2, 6);
    view->setLoopOn(true);
    view->idle();
    bar->rebuild();
    const std::string png = std::filesystem::temp_directory_path() / "song-area.png";
    ASSERT_TRUE(window->renderToPNG(png));
    auto picture = window->render();
    const double p = view->getPixelsPerBeat();
    const int x0 = view->getViewSize().left;
    const int midY = kTop + 25 + 30;
    auto middle = [&](int index) {
        return picture->getPixel(x0 + static_cast<int>((index * 4 + 2.5) * p), midY);
    };
    // Normal intro, selected chorus, muted fill (half alpha over the frame's paper), normal ending.
    EXPECT_EQ(middle(0), skinColour("600", 0));
    EXPECT_EQ(middle(1), skinColour(std::to_string(600 + 4 + 8 * 1), 0));
    const CColor fill = skinColour(std::to_string(600 + 6 + 8 * 5), 0);
    const CColor paper = MakeCColor(250, 250, 240);
    const CColor seen = middle(2);
    EXPECT_NEAR(seen.red, (fill.red + paper.red) / 2.0, 2);
    EXPECT_NEAR(seen.green, (fill.green + paper.green) / 2.0, 2);
    EXPECT_NEAR(seen.blue, (fill.blue + paper.blue) / 2.0, 2);
    EXPECT_EQ(middle(3), skinColour("607", 0));
    // Hit dots at the block's left + beat x pixels per beat (kicks on every beat).
    const CColor dot = skinColour("note_dot.png", 0);
    const MidiDrumRect* first = rectAt(0);
    ASSERT_FALSE(first->lastDots().empty());
    const int dotY = kTop + first->getViewSize().top + MidiDrumRect::kTopMargin + first->lastDots()[0].y + 2;
    for (int beat = 1; beat < 4; ++beat)   // beat 0 lies under the play-head marker
        EXPECT_EQ(picture->getPixel(x0 + static_cast<int>(beat * p) + 2, dotY), dot) << beat;
    // The loop's middle colour on the time bar from 2 to 6 beats only.
    const CColor loop = skinColour("207", 0);
    EXPECT_EQ(picture->getPixel(x0 + static_cast<int>(3.5 * p), kTop + 3), loop);
    EXPECT_NE(picture->getPixel(x0 + static_cast<int>(1 * p), kTop + 3), loop);
    EXPECT_NE(picture->getPixel(x0 + static_cast<int>(7 * p), kTop + 3), loop);
    // The miniature: one bar per block at its scaled place.
    ASSERT_EQ(bar->miniBars().size(), 5u);
    const double q = bar->scale();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bar->miniBars()[static_cast<size_t>(i)]->getViewSize().left, static_cast<int>(i * 4 * q + 5));
    // The far chorus's miniature under the right shade (grey at a quarter alpha).
    const CColor mini = skinColour("mini_midi_chorus.png", 0);
    const CRect chorusBar = bar->miniBars()[4]->getViewSize();
    EXPECT_EQ(chorusBar.left, static_cast<int>(400 * q + 5));
    const CColor shaded = picture->getPixel(bar->getViewSize().left + chorusBar.left + 2,
                                            kTop + bar->getViewSize().top + chorusBar.top + 4);
    const double a = 0x40 / 255.0;
    EXPECT_NEAR(shaded.red, mini.red * (1 - a) + 0x80 * a, 2);
    EXPECT_NEAR(shaded.green, mini.green * (1 - a) + 0x80 * a, 2);
    EXPECT_NEAR(shaded.blue, mini.blue * (1 - a) + 0x80 * a, 2);
}

}  // namespace
