// The browser page: its rules (velocity offsets, whole columns, the stretch
// menu's entry, context presses), its menus with a failed database, the user
// folder menu's ids, the history buttons through the editor, and a rendering
// check of the page with the user MIDI panel open and a groove dragged over
// the song track.
#include <gtest/gtest.h>

#include "tests/Common/gui/editor/StateDatabase.h"
#include "gui/editor/main/GrooveBrowserActions.h"
#include "gui/editor/main/SongArea.h"
#include "gui/widgets/CIdMenu.h"
#include "tests/Common/gui/editor/main/GrooveTransferFixture.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "tests/Common/gui/editor/main/MainEditorTestSupport.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "gui/widgets/MultiStateButtons.h"
#include "gui/browser/PreviewSettings.h"
#include "gui/widgets/StretchableRect.h"
#include "gui/editor/main/TransferState.h"
#include "gui/widgets/tree/TreeCtrl.h"

namespace {

using namespace VSTGUI;
using namespace transfertest;

TEST(BrowserPageRules, SliderOffsetsWholeColumnsStretchEntriesAndContextPresses)
{
    // The 254 steps from -127 to 127 cover the slider's 0 to 1. 0.75 * 254 - 127 is 63.5 and must
    // come out as 63, so the half is not rounded up. The way back gives (63 + 127) / 254, about
    // 0.748, so a slider value between two steps does not survive the round trip.
    EXPECT_EQ(Mrv2MainEditor::velocityOffsetOf(0.75f), 63);
    EXPECT_FLOAT_EQ(Mrv2MainEditor::velocitySliderValueOf(63), 190.f / 254.f);
    EXPECT_EQ(Mrv2MainEditor::velocityOffsetOf(0.f), -127);
    EXPECT_EQ(Mrv2MainEditor::velocityOffsetOf(1.f), 127);
    // Four columns of 200 fit into 950 and the 150 left over are dropped; 600 is an exact multiple
    // and stays whole.
    EXPECT_EQ(GrooveBrowserActions::wholeColumnWidth(950, 200), 800);
    EXPECT_EQ(GrooveBrowserActions::wholeColumnWidth(600, 200), 600);
    struct Case
    {
        double factor;
        int32_t id;
    };
    // 0.8 matches none of the five menu factors and falls back to id 0, the same entry as 0.5. The
    // other direction falls back differently: an id outside the menu, such as 9, gives the neutral
    // factor 1.0.
    for (const Case& c : {Case {0.5, 0}, Case {2.0 / 3.0, 1}, Case {1.0, 2}, Case {1.5, 3}, Case {2.0, 4}, Case {0.8, 0}})
        EXPECT_EQ(Mrv2MainEditor::stretchMenuId(c.factor), c.id) << c.factor;
    EXPECT_DOUBLE_EQ(Mrv2MainEditor::stretchFactorOfId(0), 0.5);
    EXPECT_DOUBLE_EQ(Mrv2MainEditor::stretchFactorOfId(9), 1.0);
    // The 0x400 bit changes the answer in neither list. 130 is 128 | 2 and counts, while 2 alone
    // does not.
    for (int32_t buttons : {8, 8 | 0x400, 130, 130 | 0x400})
        EXPECT_TRUE(Mrv2MainEditor::isContextPress(buttons)) << buttons;
    // 0x10 added to 8 turns the press down, so it is not enough for the 8 bit to be set.
    for (int32_t buttons : {2, 2 | 0x400, 0x10 | 8})
        EXPECT_FALSE(Mrv2MainEditor::isContextPress(buttons)) << buttons;
}

using BrowserPage = TransferEditor;

// The browser page in sight with the user MIDI panel out and its tree 150 px high.
const BrowserPageViews& showUserMidiPanel(Mrv2MainEditor& editor)
{
    // The divider is moved before the panel's views are placed, so that the placing works with the
    // tree height of 150. The returned reference points into the editor's own transfer state and
    // must not outlive it.
    editor.showPage(Mrv2MainEditor::kBrowserPage);
    editor.placeUserMidiPanel(Mrv2MainEditor::kWindowWidth - 222);
    editor.onDividerMoved(Mrv2MainEditor::kTagUserFolderDivider, 150);
    editor.placeUserMidiPanelViews();
    return editor.transferState().browserViews;
}

TEST_F(BrowserPage, AFailedDatabaseDisablesTheSearchEntriesAndTheFolderMenuActsOnEveryId)
{
    // The state is forced between closing and opening, so the menus checked below belong to an
    // editor that was opened with the database already failed. The views are fetched only after
    // the reopening for the same reason.
    host.dispatch(effEditClose);
    stateDatabaseOf(editor())->setState(StateDatabase::State::kFailed);
    ASSERT_TRUE(host.dispatch(effEditOpen, 0, 0, nullptr) != 0);
    const BrowserPageViews& v = editor()->transferState().browserViews;
    ASSERT_NE(v.grooveContextMenu, nullptr);
    // Looks an entry up by id, not by position. An id the menu lacks also gives false, so the
    // checks that expect true for 0 and 7 prove that those entries exist as well.
    auto enabled = [](CIdMenu* menu, int32_t id) {
        for (int32_t i = 0; i < menu->getNbEntries(); ++i)
            if (menu->getId(i) == id)
                return menu->getEntry(i)->isEnabled();
        return false;
    };
    for (int32_t id : {1, 2, 3})
        EXPECT_FALSE(enabled(v.grooveContextMenu, id)) << id;
    EXPECT_TRUE(enabled(v.grooveContextMenu, 0));
    for (int32_t id : {4, 5, 6})
        EXPECT_FALSE(enabled(v.userFileMenu, id)) << id;
    EXPECT_TRUE(enabled(v.userFileMenu, 7));

    TransferState& state = editor()->transferState();
    // A choice here leaves a request flag in the transfer state, which the test reads directly.
    // The flag for adding a folder must be down again by the time removal has been chosen, so
    // requests do not pile up.
    editor()->userFolderMenuChosen(0);
    EXPECT_TRUE(state.addFolderRequested);
    editor()->userFolderMenuChosen(1);
    EXPECT_TRUE(state.renameRequested);
    editor()->userFolderMenuChosen(2);
    EXPECT_TRUE(state.removeFolderRequested);
    EXPECT_FALSE(state.addFolderRequested);
    editor()->userFolderMenuChosen(3);
    // Id 3 leaves its trace in the backend's record of shell opens instead of a flag.
    ASSERT_FALSE(backend.shellOpens().empty());
    editor()->userFolderMenuChosen(5);
    EXPECT_EQ(state.settingsPageRequested, 1);
}

// A changed preview setting slides the lists down below the information
// strip; a change back asked for while that slide runs waits for it and is
// served by the update afterwards.
TEST_F(BrowserPage, TheInformationStripSlidesOpenWithAChangedPreviewAndAChangeMeanwhileFollowsLater)
{
    // The loop closes modal pages until none is left, since closing one may bring up another.
    editor()->showPage(Mrv2MainEditor::kBrowserPage);
    while (editor()->getModalPage())
        editor()->closeModalPage();
    const BrowserPageViews& v = editor()->transferState().browserViews;
    CView* lists = editor()->getLibraryListArea();
    ASSERT_NE(lists, nullptr);
    ASSERT_NE(v.browserInfoBar, nullptr);
    ASSERT_NE(v.velocitySlider, nullptr);
    EXPECT_EQ(lists->getViewSize().top, PreviewSettings::kListTop);
    EXPECT_EQ(v.browserInfoBar->getViewSize().getHeight(), 0);
    // Setting a control's value does not notify its listener, so valueChanged is called by hand as
    // a moved slider would do it. An offset of 20 becomes (20 + 127) / 254, and 0 becomes 0.5, the
    // default that closes the strip.
    auto setVelocity = [&](int32_t offset) {
        v.velocitySlider->setValue(Mrv2MainEditor::velocitySliderValueOf(offset));
        editor()->valueChanged(v.velocitySlider);
    };

    setVelocity(20);
    // The slide counts as running at once, before the backend's clock has moved.
    EXPECT_TRUE(editor()->isBrowserInfoAnimating());
    backend.advance(100);
    const double midway = lists->getViewSize().top;
    EXPECT_GT(midway, PreviewSettings::kListTop);
    EXPECT_LT(midway, PreviewSettings::kListTopWithInfo);
    // The strip's height equals the distance the lists have moved, so its bottom edge stays on
    // their top edge throughout the slide.
    EXPECT_EQ(v.browserInfoBar->getViewSize().getHeight(), midway - PreviewSettings::kListTop)
        << "the strip opens with it";
    // Back to the default while it slides: it goes on down first.
    setVelocity(0);
    backend.advance(240);
    // A slide that turned round at once would be above midway by now.
    EXPECT_GT(lists->getViewSize().top, midway);
    EXPECT_TRUE(editor()->isBrowserInfoAnimating());
    // Once it has ended, an update takes the waiting change and slides back.
    backend.advance(800);
    EXPECT_EQ(lists->getViewSize().top, PreviewSettings::kListTop);
    EXPECT_EQ(v.browserInfoBar->getViewSize().getHeight(), 0);
    EXPECT_FALSE(editor()->isBrowserInfoAnimating());

    // Drawn: the strip's picture under the page's top row, the lists below it.
    setVelocity(-10);
    backend.advance(500);
    // The probes below are placed from the fully open strip, so there is no point in going on if
    // the slide has not ended.
    ASSERT_EQ(lists->getViewSize().top, PreviewSettings::kListTopWithInfo);
    EXPECT_EQ(v.browserInfoBar->getViewSize().getHeight(), 22);
    SharedPointer<CBitmap> picture = Headless::Backend::of(editor()->getFrame())->render();
    ASSERT_TRUE(picture);
    const CRect bar = v.browserInfoBar->getFrameRect();
    const CColor strip = editortest::skinColour("browser_info_bg.png");
    // With a height of 22 the first two probes hit rows 2 and 20 of the strip. A rect's bottom is
    // exclusive, so bottom + 1 lies in the second row below it. The page's colour is asked for at
    // that very point because it depends on the position.
    const std::vector<Headless::PixelExpect> probes = {
        {int(bar.left) + 400, int(bar.top) + 2, strip, 1, "information strip"},
        {int(bar.left) + 400, int(bar.bottom) - 2, strip, 1, "information strip, bottom row"},
        {int(bar.left) + 400, int(bar.bottom) + 1,
         maineditortest::browserPageColour(editor()->getPageView(Mrv2MainEditor::kBrowserPage)->getFrameRect(),
                                           int(bar.left) + 400, int(bar.bottom) + 1),
         1, "page under the strip"},
    };
    const Headless::ProbeReport report = Headless::checkPixels(*picture, probes, "browser-info-strip");
    EXPECT_TRUE(report.passed) << report.failures << report.keptPicture;
    Headless::keepIfAsked(*picture, "browser-info-strip");
    setVelocity(0);
    backend.advance(500);
}

TEST_F(BrowserPage, ThePageWithTheUserMidiPanelOpenAndAGrooveDraggedOverTheSongTrack)
{
    const BrowserPageViews& v = showUserMidiPanel(*editor());
    ASSERT_NE(v.userFolderDivider, nullptr);
    CViewContainer* page = editor()->getPageView(Mrv2MainEditor::kBrowserPage);
    const CRect pageRect = editor()->frameRectOf(page);
    const CRect divider = editor()->frameRectOf(v.userFolderDivider);
    const CRect tree = editor()->frameRectOf(v.userFolderTree);
    const CRect files = editor()->frameRectOf(v.files);
    EXPECT_EQ(divider.top - editor()->frameRectOf(editor()->getUserMidiPanel()).top, 150);
    EXPECT_EQ(files.top, divider.bottom);

    // A groove over the song track: the drop marker stands at the snapped beat.
    editor()->loop = beatGroove(4.0);
    // The flag stands for a drag in progress, as no mouse press starts one here; it is cleared
    // again at the end of the test.
    editor()->transferState().previewGrooveDragging = true;
    auto* track = dynamic_cast<MRV2SongMidiTrackView*>(editor()->getSongArea().songTrackView);
    ASSERT_NE(track, nullptr);
    CPoint over(63, 20);
    // localToFrame converts the point in place, and onInternalDragMove expects frame coordinates.
    track->localToFrame(over);
    editor()->onInternalDragMove(over);
    const CRect marker = editor()->frameRectOf(track->dropMarker(0));
    ASSERT_TRUE(track->dropMarkersShown());
    // The marker's distance from the track's left edge must be a whole number of beats. With 20 px
    // a beat, say, 60 or 80 would pass and the pointer's own 63 would not.
    EXPECT_EQ(int(marker.left - editor()->frameRectOf(track).left) % int(track->getPixelsPerBeat()), 0);

    auto* window = Headless::Backend::of(editor()->getFrame());
    // Rendered while the drag is still on, so that the drop marker is in the picture.
    const auto picture = window->render();
    using maineditortest::skinColour;
    EXPECT_TRUE(probe::probePixels(
        *picture,
        {{int(pageRect.left) + 300, int(pageRect.top) + 200,
          maineditortest::browserPageColour(pageRect, int(pageRect.left) + 300, int(pageRect.top) + 200), 2,
          "browser page"},
         {int(pageRect.left) + 875, int(pageRect.top) + 400,
          maineditortest::browserPageColour(pageRect, int(pageRect.left) + 875, int(pageRect.top) + 400), 2,
          "its right edge"},
         {int(divider.left) + 100, int(divider.top) + 8, skinColour("fav_resizer.png"), 2, "divider at 150"},
         {int(files.left) + 100, int(files.top) + 4,
          maineditortest::browserPageColour(pageRect, int(files.left) + 100, int(files.top) + 4), 2,
          "the empty file list below it: no row"},
         {int(marker.left) + 2, int(marker.top) + 1, skinColour("red_marker.png"), 2, "drop marker"}},
        "browser_page_user_midi_and_drop_marker"));
    EXPECT_LT(tree.top, divider.top);
    editor()->transferState().previewGrooveDragging = false;
}

// The divider dragged with the mouse: the tree ends at it, the file list
// starts below it, and it stays between 100 and 280 px under the panel's top.
TEST_F(BrowserPage, DraggingTheUserFolderDividerMovesTheTreeAndTheFileListWithIt)
{
    const BrowserPageViews& v = showUserMidiPanel(*editor());
    ASSERT_NE(v.userFolderDivider, nullptr);
    auto* window = Headless::Backend::of(editor()->getFrame());
    struct Case
    {
        int32_t drag;        // px down
        int32_t treeHeight;  // px after the drag
    };
    // Each drag starts where the last one ended: 150 + 60 is 210, 210 + 200 is held at 280, 280 -
    // 250 is held at 100, and 100 + 50 is 150 again. Changing the order of the cases changes the
    // expected heights.
    for (const Case& c : {Case {60, 210}, Case {200, 280}, Case {-250, 100}, Case {50, 150}}) {
        // Read anew in each round, since the previous drag has moved the divider.
        const CRect before = editor()->frameRectOf(v.userFolderDivider);
        // The divider takes presses on its bottom 8 px.
        const CPoint from(int(before.left) + 100, int(before.bottom) - 4);
        const CPoint to(from.x, from.y + c.drag);
        window->mouseDown(from);
        // The stop halfway checks that the height follows from the press point. Adding each move's
        // distance to the current height would give 150 + 30 + 60 = 240 in the first case instead
        // of 210. In the second case the pointer ends 130 px beyond the held divider, so the drag
        // has to go on outside the view.
        window->mouseMove(CPoint(from.x, from.y + c.drag / 2), kLButton);
        window->mouseMove(to, kLButton);
        window->mouseUp(to);

        EXPECT_EQ(editor()->transferState().treeHeight, c.treeHeight) << c.drag;
        const CRect panel = editor()->frameRectOf(editor()->getUserMidiPanel());
        const CRect divider = editor()->frameRectOf(v.userFolderDivider);
        EXPECT_EQ(divider.top - panel.top, c.treeHeight) << c.drag;
        // The tree runs 9 px past the divider's top edge, so the two overlap: at a height of 210
        // it ends at 219. The file list starts at the divider's bottom edge without an overlap.
        EXPECT_EQ(editor()->frameRectOf(v.userFolderTree).bottom - panel.top, c.treeHeight + 9) << c.drag;
        EXPECT_EQ(editor()->frameRectOf(v.files).top, divider.bottom) << c.drag;
    }
}

}  // namespace
