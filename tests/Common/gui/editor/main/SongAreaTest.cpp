// The main window's song area in an instrument hosted by the test host on
// the headless backend: its views at their places, the block, track and
// MIDI edit menus with their ids, the track submenu's checks from the song
// track, the closed Songwright panel, and the views probed on the
// colour-coded skin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vst2/AudioEffect.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/CIdMenu.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "songtrack/MVSongMidiTrack.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "tools/skingen/SkinPainter.h"
#include "tools/skingen/SkinTable.h"
#include "gui/editor/main/KitPieces.h"
#include "gui/editor/main/KitPieceViews.h"
#include "gui/editor/main/SongArea.h"
#include "gui/song/SongTrackView.h"
#include "gui/song/SongViewContainer.h"
#include "tools/testhost/TestHost.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/Zod2Idiz.h"

namespace {

using namespace VSTGUI;

using editortest::skinColour;

// A menu's ids in entry order (separators are CIdMenu::kNoId).
std::vector<int32_t> idsOf(const CIdMenu& menu)
{
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < menu.getNbEntries(); ++i)
        ids.push_back(menu.getId(i));
    return ids;
}

std::vector<std::string> titlesOf(const CIdMenu& menu)
{
    std::vector<std::string> titles;
    for (int32_t i = 0; i < menu.getNbEntries(); ++i)
        titles.push_back(menu.getEntry(i)->getTitle());
    return titles;
}

bool checked(const CIdMenu& menu, int32_t id)
{
    for (int32_t i = 0; i < menu.getNbEntries(); ++i)
        if (menu.getId(i) == id)
            return menu.getEntry(i)->isChecked();
    return false;
}

// The editor's song track is an editor track, as the window's initialisation makes it.
class SongAreaInHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.loadEntry(&editortest::instrumentEntryWith<&createMrv2Editor>)) << host.error();
        host.dispatch(effOpen);   // the initialisation hands over the editor's own track first
        track = std::make_unique<MVSongMidiTrack>(&instrument()->sequencerPlug);
        editor()->songTrack = track.get();
    }
    void TearDown() override
    {
        host.dispatch(effEditClose);
        host.unload();
    }

    Zod2Idiz* instrument() const { return editortest::instrumentOf(host); }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }
    const SongArea& area() const { return editor()->getSongArea(); }
    void open() { ASSERT_TRUE(host.dispatch(effEditOpen, 0, 0, nullptr) != 0); }
    void reopen()
    {
        host.dispatch(effEditClose);
        open();
    }

    Headless::Backend backend;
    testhost::TestHost host;
    std::unique_ptr<MVSongMidiTrack> track;
    std::unique_ptr<SongMidiTrack> plain;
};

TEST_F(SongAreaInHost, ViewsStandAtTheirPlacesAndTheSongwrightPanelStartsClosed)
{
    open();
    ASSERT_NE(area().songView, nullptr);
    EXPECT_EQ(area().songView->getViewSize(), CRect(65, 506, 900 - 17, 610));
    EXPECT_EQ(area().songTrackView, static_cast<CView*>(area().songView->getTrackView()));
    EXPECT_EQ(area().arrangerBackground->getViewSize(), CRect(6, 469, 898, 693));
    // Undo at (21, 507) over its placeholder, redo 19 px to the right, the
    // tools under redo moved by (-14, 34) and 27 px apart.
    EXPECT_EQ(area().undoPlaceholder->getViewSize(), CRect(21, 507, 41, 528));
    EXPECT_EQ(area().undoPlaceholder->getTooltipText(), "Nothing to undo");
    EXPECT_EQ(area().undoButton->getViewSize(), CRect(21, 507, 41, 528));
    EXPECT_EQ(area().redoButton->getViewSize(), CRect(40, 507, 60, 528));
    EXPECT_EQ(area().arrowToolButton->getViewSize(), CRect(26, 541, 53, 563));
    EXPECT_EQ(area().splitToolButton->getViewSize(), CRect(26, 568, 53, 590));
    EXPECT_EQ(area().arrowToolButton->getValue(), 1.f);   // tool 0
    EXPECT_EQ(area().splitToolButton->getValue(), 0.f);
    EXPECT_EQ(area().trackLengthDialog->getViewSize(), CRect(0, 423, 167, 527));
    EXPECT_FALSE(area().trackLengthDialog->isVisible());
    EXPECT_EQ(area().trackLengthEdit->getTooltipText(), "Number of bars in the song track. Valid range: 50-10000.");
    EXPECT_EQ(area().trackMenuButton->getViewSize(), CRect(858, 507, 879, 527));
    EXPECT_EQ(area().blockMenu->getViewSize(), CRect(858, 527, 879, 527));

    // Closed: the panel lies in the closed rectangle, of no height; the button is off.
    EXPECT_EQ(editor()->getArrangerRect(), CRect(6, 382, 882, 496));
    EXPECT_EQ(area().songwrightPanel->getViewSize(), editor()->getArrangerRectClosed());
    EXPECT_EQ(area().songwrightPanel->getViewSize().getHeight(), 0);
    EXPECT_EQ(area().songwrightButton->getValue(), 0.f);
    EXPECT_EQ(area().songwrightButton->getTooltipText(), "Show/hide the Songwright");

    // The undo and redo update ran at the end of the build.
    EXPECT_FALSE(area().undoButton->getMouseEnabled());
    EXPECT_EQ(area().undoButton->getTooltipText(), "Nothing to undo ");
    track->addUndoStep(SongTrack::kUndoAll, false, "Paste");
    editor()->onInstrumentNotify(0);
    EXPECT_TRUE(area().undoButton->getMouseEnabled());
    EXPECT_EQ(area().undoButton->getTooltipText(), "Undo Paste");
}

TEST_F(SongAreaInHost, TheTrackSubmenuChecksFollowTheSongTrack)
{
    struct Case
    {
        int32_t grid;
        bool loopSelected;
        bool triplets;
    };
    const Case cases[] = {{24, false, true}, {32, true, false}, {16, false, false}, {12, true, true}};
    for (const Case& c : cases) {
        track->gridResolution = c.grid;
        track->loopSelectedBlocks = c.loopSelected;
        reopen();
        const CIdMenu& menu = *area().trackSubmenu;
        EXPECT_EQ(checked(menu, SongArea::kShowTriplets), c.triplets) << c.grid;
        EXPECT_EQ(checked(menu, SongArea::kShowStraight), !c.triplets) << c.grid;
        EXPECT_EQ(checked(menu, SongArea::kAlwaysLoopSelected), c.loopSelected) << c.grid;
    }
    const std::vector<int32_t> ids = {0, 1, 2, CIdMenu::kNoId, 3, 4, CIdMenu::kNoId, 6, 7, 5};
    EXPECT_EQ(idsOf(*area().trackSubmenu), ids);
    EXPECT_EQ(area().trackSubmenu->getTag(), 92);
    EXPECT_EQ(area().trackSubmenu->getStyle(), 3073);
}

TEST_F(SongAreaInHost, BlockAndMidiEditMenusCarryTheirIdsAndStartEmpty)
{
    open();
    constexpr int32_t sep = CIdMenu::kNoId;
    const std::vector<int32_t> blockIds = {0, sep, 1, 2, 3, 4, 5, 6, 7, sep, 8, 9, sep, 10, 11, sep, 12, 13, sep, 15, 14};
    EXPECT_EQ(idsOf(*area().blockMenu), blockIds);
    const std::vector<std::string> someTitles = {"Track", "", "Copy", "Paste", "Merge", "Remove", "Remove Notes",
                                                 "Mute Block", "Select All"};
    const std::vector<std::string> titles = titlesOf(*area().blockMenu);
    EXPECT_EQ(std::vector<std::string>(titles.begin(), titles.begin() + 9), someTitles);
    EXPECT_EQ(titles.back(), "Edit Play Style...");
    EXPECT_NE(area().blockMenu->getEntry(3)->getIcon(), nullptr);   // "Paste" got its icon after it was added

    // Until something is copied or selected.
    EXPECT_EQ(idsOf(*area().removeNotesMenu), std::vector<int32_t>{0});
    EXPECT_EQ(titlesOf(*area().removeNotesMenu), std::vector<std::string>{"No block selected"});
    EXPECT_EQ(idsOf(*area().blockPasteMenu), std::vector<int32_t>{7});
    EXPECT_EQ(titlesOf(*area().notePasteMenu), std::vector<std::string>{"All"});

    const std::vector<int32_t> songParts = {0, 1, 4, 2, 3, 5, 6, 7};
    EXPECT_EQ(idsOf(*area().songPartMenu), songParts);
    EXPECT_EQ(idsOf(*area().findMenu), (std::vector<int32_t>{0, 1, 2}));
    // Cut, Copy, Paste, Remove, Quantize, and the drums page's articulation menu last.
    const std::vector<int32_t> editIds = {3, 0, -99, 2, sep, -99, -99};
    ASSERT_EQ(idsOf(*area().midiEditMenu), editIds);
    EXPECT_EQ(area().midiEditMenu->getEntry(2)->getSubmenu(), area().notePasteMenu);
    EXPECT_STREQ(area().midiEditMenu->getEntry(6)->getTitle(), "Articulation");
    EXPECT_EQ(area().midiEditMenu->getEntry(6)->getSubmenu(), editor()->kitPieces().pieceViews().articulationMenu);

    // Every submenu is also a hidden view of the frame.
    for (CIdMenu* menu : {area().trackSubmenu, area().blockPasteMenu, area().removeNotesMenu, area().findMenu,
                          area().songPartMenu, area().notePasteMenu}) {
        EXPECT_EQ(menu->getParentView(), editor()->getFrame());
        EXPECT_FALSE(menu->isVisible());
    }
}

TEST_F(SongAreaInHost, WithoutAnEditorTrackTheAreaIsBuiltWithoutASongView)
{
    plain = std::make_unique<SongMidiTrack>(&instrument()->sequencerPlug);
    editor()->songTrack = plain.get();   // a plain track, as the instrument makes it
    open();
    EXPECT_EQ(area().songView, nullptr);
    EXPECT_NE(area().undoButton, nullptr);
    EXPECT_NE(area().blockMenu, nullptr);
}

TEST_F(SongAreaInHost, TheAreaIsDrawnFromTheSkin)
{
    open();
    auto* window = Headless::Backend::of(editor()->getFrame());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(probe::probePixels(
        *window->render(),
        {{15, 650, skinColour("arranger.png", 0), 0, "arranger picture"},
         {31, 517, skinColour("undo_butt_disabled.png", 0), 0, "undo, nothing to undo"},
         {50, 517, skinColour("redo_butt_disabled.png", 0), 0, "redo, nothing to redo"},
         {39, 552, skinColour("btn_tool_default.png", 1), 0, "arrow tool chosen"},
         {39, 579, skinColour("btn_tool_cut.png", 0), 0, "split tool"},
         {868, 517, skinColour("btn_trackMenu_up.png", 0), 0, "track options"},
         {608, 630, skinColour("songwright_butt.png", 0), 0, "Songwright button, closed"}},
        "song_area"));
}

TEST_F(SongAreaInHost, TheSongLengthDialogAtTheWindowsEdgeKeepsItsOkButtonInsideAndClearOfBars)
{
    open();
    editor()->showSongLengthField(CPoint(890, 600));   // asked for past the right edge
    auto* window = Headless::Backend::of(editor()->getFrame());
    ASSERT_NE(window, nullptr);
    const CRect d = area().trackLengthDialog->getViewSize();
    EXPECT_LE(d.right, 900);
    EXPECT_LE(d.bottom, 660);
    // The picture's "bars" label lies at (86, 46, 40 x 18), the OK button in
    // the bottom right corner, 10 px from the right edge.
    EXPECT_TRUE(probe::probePixels(
        *window->render(),
        {{int(d.left) + 106, int(d.top) + 55, skinColour("track_length_bg.png", 0), 0, "\"bars\" uncovered"},
         {int(d.left) + 120, int(d.top) + 84, skinColour("dialog_ok_butt.png", 0), 0, "OK"},
         {int(d.right) - 4, int(d.top) + 84, skinColour("track_length_bg.png", 0), 0, "right of OK, the dialog"}},
        "song_length_dialog"));
}

}  // namespace
