// The Songwright panel: the source block and its buttons, the periodic
// update that shows a load's lists, the suggestion and structure menus, the
// rename and delete of structures, the editor's questions, and the whole
// panel drawn on the colour-coded skin.
#include "tests/Common/gui/songwright/PanelFixture.h"

#include <cstdlib>
#include <filesystem>

#include "gui/widgets/CDelKickButton.h"
#include "gui/widgets/CDialog.h"
#include "gui/widgets/CIdMenu.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/CVuMeter.h"
#include "platform/vstgui/draw/FontRegistry.h"
#include "midi/MidiDrumContainer.h"
#include "gui/song/MidiDrumRect.h"
#include "gui/widgets/CPict.h"
#include "foundation/Resources.h"
#include "tests/Common/gui/widgets/SkinColours.h"

namespace {

using namespace swpanel;
using swtest::match;

// Fixture over PanelFrame for the panel tests. Its helpers work on the headless backend, which
// takes the answer to a pop-up before the pop-up opens: queue the choice or the cancel first, then
// do the click that shows the menu.
class PanelTest : public PanelFrame
{
protected:
    PanelTest()
    {
        auto& g = bridge.grooves;
        // This groove in the Endings folder becomes the fallback, and it is the one behind the
        // "Ending 1" row that a finished load shows.
        g.fallback = g.add("end", "CORE/90@Endings/", "Variation_01.mid", 40);
        g.add("src", "S/", "source.mid", 20);
        g.add("v1", "S/VERSE/", "a.mid", 10);
        g.add("c1", "S/CHORUS/", "b.mid", 30);
        // The source groove has two similar grooves, one from a VERSE folder and one from a CHORUS
        // folder. The rhythm search below is answered with the source groove itself at 0.0.
        g.similar[{"src", 0}] = {"v1", "c1"};
        g.rhythmAnswers = {{match(0.0f, "src")}};
    }
    // Chooses the entry with that id in the next pop-up.
    void answerWithId(CIdMenu* menu, int32_t id)
    {
        // The backend is answered with an entry's position, not its id, so the id is translated
        // here. If no entry has the id, nothing is queued and the menu opens without an answer.
        for (int32_t i = 0; i < menu->getNbEntries(); ++i)
            if (menu->getId(i) == id)
                backend.answerPopup(i);
    }
    // Gives null when no entry has the id. The tests dereference the result directly, so a removed
    // or renumbered menu entry crashes the test instead of failing an expectation.
    CMenuItem* entryOf(CIdMenu* menu, int32_t id)
    {
        for (int32_t i = 0; i < menu->getNbEntries(); ++i)
            if (menu->getId(i) == id)
                return menu->getEntry(i);
        return nullptr;
    }
    void rightClickRow(SongwrightListView* list, size_t index)
    {
        // The window takes clicks in frame coordinates, so the row's rectangle is converted first.
        // The point lies 30 right of and 5 below the row's top left corner.
        const CRect r = frameRect(rowOf(list, index));
        window->click(CPoint(r.left + 30, r.top + 5), kRButton);
    }
    void userAndFactoryStructures()
    {
        bridge.user = {{"Mine", "/user/Mine.mvs", "User"}};
        bridge.factory = {{"Pop", {{"Pop 1", "/factory/Pop/Pop 1.mvs", "MIDI"}}}};
        // The bridge's lists must be filled before this call, and the update after it does the
        // rebuild. Later tests count on the resulting rows: row 1 is "Mine" and row 3 is "Pop 1",
        // so another structure here would shift them.
        panel->structuresChanged();
        panel->update();
    }
};

TEST_F(PanelTest, WithoutASourceOnlyTheDropHintShows)
{
    EXPECT_TRUE(panel->dropHint()->isVisible());
    EXPECT_FALSE(panel->sourcePlayButton()->isVisible());
    EXPECT_FALSE(panel->sourceClearButton()->isVisible());
    EXPECT_EQ(panel->sourceBlockView(), nullptr);

    ASSERT_TRUE(setSource());
    EXPECT_FALSE(panel->dropHint()->isVisible());
    EXPECT_TRUE(panel->sourcePlayButton()->isVisible());
    EXPECT_TRUE(panel->sourceClearButton()->isVisible());
    EXPECT_FALSE(panel->emptyBlockLabel()->isVisible());
    ASSERT_NE(panel->sourceBlockView(), nullptr);
    EXPECT_EQ(panel->sourceBlockView()->getViewSize(),
              CRect(0, 0, SongwrightGUI::kSourceWidth, SongwrightGUI::kSourceHeight));
    // Four beats fill the view: 145 / 4.0 = 36.25 pixels a beat. Dividing by the integer 4 would
    // cut this to 36.
    EXPECT_DOUBLE_EQ(panel->sourceBlockView()->getPixelsPerBeat(), SongwrightGUI::kSourceWidth / 4.0);

    // The clear button takes the source away again.
    window->click(centre(frameRect(panel->sourceClearButton())));
    EXPECT_EQ(model.getSourceBlock(), nullptr);
    EXPECT_EQ(panel->sourceBlockView(), nullptr);
    EXPECT_TRUE(panel->dropHint()->isVisible());
    EXPECT_FALSE(panel->sourcePlayButton()->isVisible());
}

TEST_F(PanelTest, AnEmptySourceGrooveShowsTheEmptyLabelAndItsPlayButtonStaysOff)
{
    // A loop with a length but no events: it counts as a source, yet there is nothing to play.
    auto silent = std::make_unique<MidiLoop>(4, 4);
    silent->length = 4;
    ASSERT_TRUE(setSource(std::move(silent)));
    EXPECT_TRUE(panel->emptyBlockLabel()->isVisible());
    window->click(centre(frameRect(panel->sourcePlayButton())));
    // The click must not leave the button switched on, and no preview may reach the bridge.
    EXPECT_EQ(panel->sourcePlayButton()->getValue(), 0.f);
    EXPECT_TRUE(bridge.sourcePreviews.empty());

    // A groove with hits plays and stops.
    ASSERT_TRUE(setSource());
    EXPECT_FALSE(panel->emptyBlockLabel()->isVisible());
    window->click(centre(frameRect(panel->sourcePlayButton())));
    window->click(centre(frameRect(panel->sourcePlayButton())));
    // One entry for each click, true to start and false to stop. The exact comparison also catches
    // a doubled or missing call.
    EXPECT_EQ(bridge.sourcePreviews, (std::vector<bool>{true, false}));
}

TEST_F(PanelTest, TheUpdateShowsAFinishedLoadAndTheStructures)
{
    bridge.user = {{"Mine", "/user/Mine.mvs", "User"}};
    // The path is chosen before any structure is listed, so the later update has to find its row
    // and select it.
    model.setSelectedStructurePath("/user/Mine.mvs");
    bridge.ready = false;
    panel->update();
    EXPECT_EQ(bridge.factoryScans, 0) << "the structures wait for the database";
    bridge.ready = true;
    ASSERT_TRUE(setSource());   // runs the update
    EXPECT_EQ(bridge.factoryScans, 1);
    EXPECT_EQ(bridge.userRefreshes, 1);
    EXPECT_EQ(panel->structureList()->selectedPath(), "/user/Mine.mvs");
    EXPECT_TRUE(panel->structureList()->allEnabled());
    EXPECT_FALSE(panel->progressBar()->isVisible());
    // For each kind the rows must equal the model's labels in the same order, and the "missing"
    // picture must show exactly when there are none.
    for (int k = 0; k < SongwrightModel::kKindCount; ++k) {
        std::vector<std::string> shown;
        SongPartView* list = panel->partList(k);
        for (size_t i = 0; i < list->list().entryCount(); ++i)
            shown.push_back(list->list().entryAt(i)->getText());
        EXPECT_EQ(shown, model.getLabels(k)) << k;
        EXPECT_EQ(list->missingPicture()->isVisible(), shown.empty()) << k;
    }
    EXPECT_EQ(model.getLabels(SongwrightModel::kEnding), std::vector<std::string>{"Ending 1"});
    // The selected structure is loaded once more with the new lists.
    ASSERT_FALSE(bridge.selected.empty());
    // Group -1 stands for the user's structures and 0 is the first of them, the same pair that
    // selectStructure takes.
    EXPECT_EQ(bridge.selected.back(), (std::pair<int, int>{-1, 0}));
    panel->update();
    EXPECT_EQ(bridge.factoryScans, 1) << "only when the structures changed";
}

TEST_F(PanelTest, TheSuggestionMenuNamesItsListAndActsOnTheSelectedEntry)
{
    ASSERT_TRUE(setSource());
    for (int k = 0; k < SongwrightModel::kKindCount; ++k) {
        fillList(k, {"One", "Two"});
        rightClickRow(panel->partList(k), 1);
        // The expected title is built with the panel's own plural function, so the loop proves
        // that the menu follows the clicked list, not that the wording is right.
        const std::string expected = std::string("Replace All ") + SongwrightGUI::pluralOf(k) + " on Track";
        EXPECT_STREQ(entryOf(panel->suggestionMenu(), 5)->getTitle(), expected.c_str()) << k;
    }
    // Spelled out in full to pin the wording. The title is still that of the last list in the
    // loop, the endings.
    EXPECT_STREQ(entryOf(panel->suggestionMenu(), 5)->getTitle(), "Replace All Endings on Track");

    // On the Pre Chorus list, with blocks on the track but none selected.
    bridge.blocks = 3;
    SongPartView* pre = panel->partList(SongwrightModel::kPreChorus);
    window->click(CPoint(frameRect(rowOf(pre, 0)).left + 30, frameRect(rowOf(pre, 0)).top + 5));
    // Dismisses the next pop-up without a choice, so the entries can be read afterwards and no
    // action runs.
    backend.cancelPopup();
    rightClickRow(pre, 0);
    EXPECT_STREQ(entryOf(panel->suggestionMenu(), 5)->getTitle(), "Replace All Pre Choruses on Track");
    // Entry 5 needs just blocks on the track, entry 6 needs selected ones. With three blocks and
    // no selection they must differ.
    EXPECT_TRUE(entryOf(panel->suggestionMenu(), 5)->isEnabled());
    EXPECT_FALSE(entryOf(panel->suggestionMenu(), 6)->isEnabled());
    EXPECT_TRUE(entryOf(panel->suggestionMenu(), 2)->isEnabled());   // the entry has a file

    answerWithId(panel->suggestionMenu(), 5);
    rightClickRow(pre, 0);
    ASSERT_EQ(bridge.replaced.size(), 1u);
    // 3 is the block type of a pre chorus, the number getSelectedKindType also gives for a held
    // entry of this list.
    EXPECT_EQ(bridge.replaced[0].type, 3);
    // Replacing passes the path relative to the library, while the tag search below passes the
    // full path under /lib.
    EXPECT_EQ(bridge.replaced[0].parts, "S/One.mid");
    EXPECT_EQ(bridge.replaced[0].name, "One");
    EXPECT_FALSE(bridge.replaced[0].selectedOnly);

    // "Search with Tags": the preview loop's intensity, 0.8 to 1.3 of it.
    answerWithId(panel->suggestionMenu(), 0);
    rightClickRow(pre, 0);
    ASSERT_EQ(bridge.tagSearches.size(), 1u);
    // The intensity is cut to a whole number before it is scaled, and each bound is cut again. An
    // intensity of 57.9 becomes 57, giving 45 (from 45.6) and 74 (from 74.1); scaling 57.9
    // directly would give 46 and 75.
    const int intensity = static_cast<int>(model.getPreviewLoop()->computeIntensity());
    EXPECT_EQ(bridge.tagSearches[0].path, "/lib/S/One.mid");
    EXPECT_EQ(bridge.tagSearches[0].low, static_cast<int>(intensity * 0.8));
    EXPECT_EQ(bridge.tagSearches[0].high, static_cast<int>(intensity * 1.3));
    EXPECT_EQ(bridge.searchPages, 1);

    // While recording nothing is replaced from the menu.
    bridge.recording = true;
    backend.cancelPopup();
    rightClickRow(pre, 0);
    EXPECT_FALSE(entryOf(panel->suggestionMenu(), 5)->isEnabled());
}

TEST_F(PanelTest, RenameAndDeleteActOnlyOnUserStructures)
{
    ASSERT_TRUE(setSource());
    userAndFactoryStructures();
    SongWizardView* list = panel->structureList();

    // A factory structure: both choices do nothing.
    list->selectStructure(0, 0);
    // Rename is entry 1 and delete is entry 2. The answer is queued for each even though the row
    // is a factory structure, so the handlers themselves must ignore it.
    for (int32_t id : {1, 2}) {
        answerWithId(panel->structureEntryMenu(), id);
        rightClickRow(list, 3);
    }
    EXPECT_FALSE(entryOf(panel->structureEntryMenu(), 1)->isEnabled());
    // The rename dialog is made during an update, not in the click. Without this call the null
    // check below would pass even if a rename had been requested.
    panel->update();
    EXPECT_EQ(panel->renameDialog(), nullptr);
    EXPECT_EQ(panel->deleteDialog(), nullptr);

    // The user structure: the rename field opens on the next update with its name.
    list->selectStructure(-1, 0);
    answerWithId(panel->structureEntryMenu(), 1);
    rightClickRow(list, 1);
    EXPECT_EQ(panel->renameDialog(), nullptr);
    panel->update();
    ASSERT_NE(panel->renameDialog(), nullptr);
    EXPECT_TRUE(panel->renameDialog()->isVisible());
    EXPECT_EQ(panel->renameDialog()->getName(), "Mine");
    // Called directly in place of typing into the dialog. The file path follows the name, from
    // /user/Mine.mvs to /user/Yours.mvs, and the selection has to move with it.
    panel->renameStructure("Yours");
    EXPECT_EQ(bridge.renames, (std::vector<std::pair<int, std::string>>{{0, "Yours"}}));
    EXPECT_EQ(model.getSelectedStructurePath(), "/user/Yours.mvs");
    EXPECT_EQ(list->selectedStructure()->getText(), "Yours");

    // Delete asks first; keeping does nothing, removing marks the list for a rebuild.
    answerWithId(panel->structureEntryMenu(), 2);
    rightClickRow(list, 1);
    // Unlike the rename dialog, this one is there right after the click, with no update in
    // between.
    ASSERT_NE(panel->deleteDialog(), nullptr);
    EXPECT_TRUE(panel->deleteDialog()->isVisible());
    window->click(centre(frameRect(panel->deleteDialog()->getCancelButton())));
    EXPECT_TRUE(bridge.removals.empty());
    EXPECT_FALSE(panel->deleteDialog()->isVisible());
    answerWithId(panel->structureEntryMenu(), 2);
    rightClickRow(list, 1);
    window->click(centre(frameRect(panel->deleteDialog()->getConfirmButton())));
    EXPECT_EQ(bridge.removals, std::vector<int>{0});
    EXPECT_EQ(model.getSelectedStructurePath(), "");
    // Counted after the removal, so the difference of one belongs to the update that follows and
    // shows that the removal marked the list as changed.
    const int refreshes = bridge.userRefreshes;
    panel->update();
    EXPECT_EQ(bridge.userRefreshes, refreshes + 1);
}

TEST_F(PanelTest, TheEditorsQuestionsAnswerDefaultsUnlessASuggestionIsHeld)
{
    ASSERT_TRUE(setSource());
    fillList(SongwrightModel::kPreChorus, {"Lift"});
    SongPartView* pre = panel->partList(SongwrightModel::kPreChorus);
    backend.cancelPopup();
    rightClickRow(pre, 0);
    // The right click has selected the row, but until a suggestion is held the answers stay at the
    // defaults: type 1 and empty strings.
    EXPECT_EQ(panel->getSelectedKindType(), 1);
    EXPECT_EQ(panel->getSelectedEntryName(), "");
    EXPECT_EQ(panel->getSelectedEntryPath(), "");
    panel->setSuggestionHeld(true);
    EXPECT_EQ(panel->getSelectedKindType(), 3);
    EXPECT_EQ(panel->getSelectedEntryName(), "Lift");
    EXPECT_EQ(panel->getSelectedEntryPath(), "/lib/S/Lift.mid");
}

TEST_F(PanelTest, DropFeedbackFollowsThePointerOverTheDropArea)
{
    ASSERT_TRUE(setSource());
    const CPoint inside = centre(frameRect(panel->dropArea()));
    // 60 pixels below the centre is far enough to leave the drop area while the drag goes on.
    const CPoint outside(inside.x, inside.y + 60);
    EXPECT_FALSE(panel->dragOver(outside));
    // The two pictures exclude each other: one invites a drop while the pointer is elsewhere, the
    // other replaces it over the area.
    EXPECT_TRUE(panel->dropShown()->isVisible());
    EXPECT_TRUE(panel->dragOver(inside));
    EXPECT_TRUE(panel->dropHovered()->isVisible());
    EXPECT_FALSE(panel->dropShown()->isVisible());
    EXPECT_TRUE(panel->isOverDropArea(inside));
    panel->endDropFeedback();
    EXPECT_FALSE(panel->dropHovered()->isVisible());
    panel->setExpanded(false);
    // The same point counted as inside before the panel was collapsed.
    EXPECT_FALSE(panel->isOverDropArea(inside));
}

// --- the rendering check ------------------------------------------------------------------------

void installFonts()
{
    for (int id = 1; id <= 4; ++id) {
        const auto bytes = findResource("TTFont", std::to_string(id));
        if (!bytes.empty())
            VSTGUI::installFontFromMemory(bytes.data(), bytes.size());
    }
}

// Pixels within 16 of that colour in every channel inside r (text is drawn
// with antialiasing; its cores keep the ink).
int pixelsOf(const CBitmap& picture, const CRect& r, const CColor& colour)
{
    // The right and bottom edges are left out, so rectangles that touch share no pixel. Each
    // comparison adds 1 or 0 to the count.
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const CColor c = picture.getPixel(x, y);
            n += std::abs(c.red - colour.red) <= 16 && std::abs(c.green - colour.green) <= 16 &&
                 std::abs(c.blue - colour.blue) <= 16;
        }
    return n;
}

TEST_F(PanelTest, ThePanelDrawsItsSourceListsPlayingRowAndStructurePreview)
{
    installFonts();
    bridge.user = {{"Mine", "/user/Mine.mvs", "User"}};
    MidiDrumContainer* intro = songtest::blockOf(bridge.kit, bridge.gm.get(), songtest::grooveOf(8, {{0.0, 36}}));
    intro->type = 0;
    bridge.structures().insertBlock(intro, 0);
    MidiDrumContainer* chorus = songtest::blockOf(bridge.kit, bridge.gm.get(), songtest::grooveOf(8, {{0.0, 36}}));
    // The intro is 8 long and starts at 0, so the chorus begins exactly where it ends. The preview
    // check at the end of this test relies on the two touching and being equally long.
    chorus->setStartPosition(8);
    chorus->type = 4;
    bridge.structures().insertBlock(chorus, 0);
    ASSERT_TRUE(setSource());
    // Filled after setSource, because the update it runs puts the load's own rows into the lists.
    fillList(SongwrightModel::kIntro, {"Soft", "Softer"});
    fillList(SongwrightModel::kChorus, {"Loud", "Louder"});
    panel->partList(SongwrightModel::kFill)->fill({}, {}, {});
    SongPartView* choruses = panel->partList(SongwrightModel::kChorus);
    window->click(CPoint(frameRect(rowOf(choruses, 0)).left + 30, frameRect(rowOf(choruses, 0)).top + 5));
    SongPartLabel* playing = rowOf(choruses, 0);
    window->click(centre(frameRect(playing->playButton)));
    ASSERT_TRUE(playing->playButton->isOn());
    // The structure row shows selected beside the playing suggestion (a
    // click would deselect the other lists).
    panel->structureList()->list().selectByIndex(1);
    panel->refreshSelectedStructure();
    // Takes the pointer off the play button just clicked before the picture is drawn.
    window->mouseMove(CPoint(2, 2));

    // This file is for looking at; the checks below read a separate render. Each run overwrites
    // it.
    const std::string png = std::filesystem::temp_directory_path() / "songwright-panel.png";
    ASSERT_TRUE(window->renderToPNG(png));
    auto picture = window->render();

    // The source block's bar over its 145 x 22 pixels right of the play button
    // (probed along its top row, where no hit dot lies), and not beyond.
    const CRect source = frameRect(panel->sourceBlockView());
    EXPECT_EQ(source.left, frameRect(panel->sourcePlayButton()).right);
    EXPECT_EQ(source.width(), 145);
    EXPECT_EQ(source.height(), 22);
    const CColor bar = skinColour("midi_block_drag_area.png", 0);
    // Seven probes, at 12, 31, 50 and so on up to 126 pixels from the left edge; the next, 145,
    // would be outside.
    for (int x = source.left + 12; x < source.right; x += 19)
        EXPECT_EQ(picture->getPixel(x, source.top + 1), bar) << x;
    EXPECT_EQ(picture->getPixel(source.right - 1, source.bottom - 1), bar);
    EXPECT_NE(picture->getPixel(source.right + 1, source.top + 11), bar);

    // Rows in the label colour, each inside its own row.
    const CColor ink = MakeCColor(195, 195, 195, 255);
    // More than 4 matching pixels show that some text was drawn in the row without depending on
    // the exact glyph shapes.
    for (int kind : {SongwrightModel::kIntro, SongwrightModel::kChorus})
        for (size_t i = 0; i < 2; ++i)
            EXPECT_GT(pixelsOf(*picture, frameRect(rowOf(panel->partList(kind), i)), ink), 4) << kind << " " << i;
    // The empty Fill list shows its picture.
    const CRect missing = frameRect(panel->partList(SongwrightModel::kFill)->missingPicture());
    EXPECT_EQ(picture->getPixel(missing.left + missing.width() / 2, missing.top + missing.height() / 2),
              skinColour("lbl_missing_fills.png", 0));
    // The playing row's play button in its "on" look (frame 3 of six).
    EXPECT_EQ(picture->getPixel(centre(frameRect(playing->playButton)).x, centre(frameRect(playing->playButton)).y),
              skinColour("suggestion_play.png", 3));
    // The selected row of the other list keeps the selection picture's centre.
    EXPECT_EQ(picture->getPixel(frameRect(rowOf(choruses, 0)).right - 30, frameRect(rowOf(choruses, 0)).top + 10),
              skinColour("338", 4));

    // The structure preview: grey then purple, equally wide, side by side.
    SongPresetEntry* entry = panel->structureList()->selectedStructure();
    ASSERT_NE(entry, nullptr);
    // One rectangle for each block in the structure. It has to be an assertion that stops the
    // test, since the first rectangle is indexed next.
    ASSERT_EQ(entry->previewRects().size(), 2u);
    const CRect first = frameRect(entry->previewRects()[0]);
    const int y = first.top + 2;
    const CColor grey = MakeCColor(0x80, 0x80, 0x80, 255);
    const CColor purple = MakeCColor(0x80, 0x20, 0x80, 255);
    const CRect rowRect = frameRect(entry->partLabel());
    // Both positions start at -1, so if neither colour is found the last check compares -1 with 0
    // and fails.
    int greyRun = 0, purpleRun = 0, firstPurple = -1, lastGrey = -1;
    for (int x = rowRect.left; x < rowRect.right; ++x) {
        const CColor c = picture->getPixel(x, y);
        if (c == grey) {
            ++greyRun;
            lastGrey = x;
        } else if (c == purple) {
            ++purpleRun;
            if (firstPurple < 0)
                firstPurple = x;
        }
    }
    // The lower bound keeps the equality below from passing with 0 on both sides.
    EXPECT_GT(greyRun, 20);
    EXPECT_EQ(greyRun, purpleRun);
    // No gap and no overlap: if the last grey pixel is at 139, purple must start at 140.
    EXPECT_EQ(firstPurple, lastGrey + 1);
}

// A list shows its scroll bar only while some of its rows are out of sight.
TEST_F(PanelTest, AListShowsItsScrollBarOnlyWithRowsOutOfSight)
{
    ASSERT_TRUE(setSource());
    fillList(SongwrightModel::kIntro, {"Soft", "Softer"});
    std::vector<std::string> verses;
    // Twelve rows are more than the list can show at once, while the intro's two fit.
    for (int i = 1; i <= 12; ++i)
        verses.push_back("Verse " + std::to_string(i));
    fillList(SongwrightModel::kVerse, verses);
    auto picture = window->render();
    const CColor thumb = skinColour("suggestions_scroller.png", 0);
    const CColor track = skinColour("suggestions_scroller_bg.png", 0);
    for (const auto& [kind, scrolls] : {std::pair{SongwrightModel::kIntro, false}, {SongwrightModel::kVerse, true}}) {
        const CRect list = frameRect(panel->partList(kind));
        // The whole list area is searched, so the two scroll bar colours must not occur in the
        // rows themselves, or the intro list would count as scrolling.
        EXPECT_EQ(pixelsOf(*picture, list, thumb) > 0, scrolls) << "list " << kind;
        EXPECT_EQ(pixelsOf(*picture, list, track) > 0, scrolls) << "list " << kind;
    }
}

}  // namespace
