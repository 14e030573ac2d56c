// The groove browser panel: its vertical layout and info view, the controls'
// commands, the result context menu, the Knockseek drop zone, the import and
// online status with the spinners' pace, and the paging of results.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "gui/widgets/TextButtons.h"
#include "platform/vstgui/view/CAnimKnob.h"
#include "gui/widgets/CIdMenu.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CScrollbar.h"
#include "platform/vstgui/view/CSlider.h"
#include "gui/browser/DatabaseProgressTexts.h"
#include "tests/Common/gui/browser/GroovePanelFixture.h"
#include "rhythmsearch/Knockseek.h"
#include "gui/song/MidiDrumRect.h"
#include "tests/Common/gui/widgets/SkinColours.h"
#include "gui/widgets/TextViews.h"

using namespace VSTGUI;
using namespace paneltest;

namespace {

using GroovePanelTest = PanelTest;

// Returns the velocity of the first note-on at that time, or -1, which no MIDI velocity can be.
// The small tolerance absorbs rounding in the event times.
int velocityOf(const MidiLoop& loop, double time)
{
    for (const MidiMessage& event : loop.events)
        if (event.isNoteOn() && std::abs(event.time - time) < 1e-9)
            return event.data2;
    return -1;
}

// The note-ons of a loop as (time, note), in order.
std::vector<std::pair<double, int>> hitsOf(const MidiLoop& loop)
{
    std::vector<std::pair<double, int>> hits;
    for (const MidiMessage& event : loop.events)
        if (event.isNoteOn())
            hits.emplace_back(event.time, event.data1);
    return hits;
}

}  // namespace

// --- layout and the info view ---------------------------------------------------------------------------

TEST_F(GroovePanelTest, TheFilterAreaEndsAtTheStoredHeightClampedToThePanel)
{
    struct Case
    {
        int panelHeight;
        int storedHeight;
        int filterEnd;
    };
    // The lower bound wins over the panel's room on a small panel.
    const Case cases[] = {{150, 166, 166}, {700, 1000, 416}, {700, 300, 300}, {300, 400, 260}, {700, 100, 166}};
    // The expected ends follow max(166, min(stored, 416, panel height - 40)). A panel of 300 with
    // 400 stored gives min(400, 416, 260) = 260. A panel of 150 has room for 110, but the lower
    // bound lifts that to 166.
    for (const Case& c : cases)
    {
        // The panel takes the stored height when it is built, so the value has to be there first.
        provider.setStoredBrowserHeight(c.storedHeight);
        makePanel(c.panelHeight);
        const int end = c.filterEnd;
        EXPECT_EQ(panel->getFilterHolder()->getViewSize().bottom, end) << c.panelHeight << " " << c.storedHeight;
        EXPECT_EQ(panel->getFilterBar()->getViewSize().bottom, end);
        EXPECT_EQ(panel->getFilterHolder()->getViewSize().top, SQLiteMidiBrowserView::kTopBarHeight);
        EXPECT_EQ(panel->getDivider()->getViewSize(), CRect(0, end, 900, end + 6));
        // The info view is closed here and has no height, which is why it starts and ends below
        // the 6 pixels of the divider.
        EXPECT_EQ(panel->getInfoView()->getViewSize(), CRect(0, end + 6, 900, end + 6));
        const CRect results = panel->getResultHolder()->getViewSize();
        EXPECT_EQ(results.top, end + 6);
        EXPECT_EQ(results.left, 1);
        EXPECT_EQ(results.right, 899);
        // On the panel of 150 the results would start at 172 and end at 148. The larger value is
        // taken, which leaves an empty rectangle and not a negative height.
        EXPECT_EQ(results.bottom, std::max<int>(end + 6, c.panelHeight - 2));
        frame->removeView(panel);
        // Cleared so that neither the next case nor the fixture's destructor touches the removed
        // panel.
        panel = nullptr;
    }

    // A size change lays the panel out again; so does a height the provider stores.
    provider.setStoredBrowserHeight(400);
    makePanel(700);
    EXPECT_EQ(panel->getFilterHolder()->getViewSize().bottom, 400);
    panel->setViewSize(CRect(0, 0, 900, 350));
    // The stored 400 no longer fits: 350 - 40 leaves 310, and the results end two pixels above the
    // panel's bottom.
    EXPECT_EQ(panel->getFilterHolder()->getViewSize().bottom, 310);
    EXPECT_EQ(panel->getResultHolder()->getViewSize().bottom, 348);
    // Goes through the provider's real setter, which reaches the open panel; the divider moves
    // without a poll.
    provider.setBrowserHeight(200);
    EXPECT_EQ(panel->getDivider()->getViewSize().top, 200);
}

// Runs the animation on the backend's clock, so nothing here depends on real time. The poll
// decides whether an animation starts, and backend.advance() moves it on.
TEST_F(GroovePanelTest, TheInfoViewSlidesOpenWhileThePreviewIsModifiedOneAnimationAtATime)
{
    makePanel();
    // Read afresh at each call, since the height changes with each step of the animation.
    const auto infoHeight = [&] { return panel->getInfoView()->getViewSize().getHeight(); };
    poll(0);
    EXPECT_EQ(infoHeight(), 0);

    bridge.modified = true;
    poll(0);
    EXPECT_TRUE(panel->isInfoViewAnimating());
    // 175 ms is half of the way. The open view is 21 pixels high, so about 10 are expected, and
    // the limits of 5 and 16 leave room for the size of the timer steps.
    backend.advance(175);
    EXPECT_GT(infoHeight(), 5);
    EXPECT_LT(infoHeight(), 16);
    // Linear: half the time, half the height; the result list follows.
    EXPECT_EQ(panel->getResultHolder()->getViewSize().top, panel->getInfoView()->getViewSize().bottom);
    // No second animation while one runs.
    bridge.modified = false;
    // The preview is unmodified again, yet the opening animation runs on to its full 21 pixels.
    // The change is picked up by the next poll after it has ended.
    poll(0);
    backend.advance(200);
    EXPECT_EQ(infoHeight(), 21);
    EXPECT_FALSE(panel->isInfoViewAnimating());
    EXPECT_EQ(panel->getResultHolder()->getViewSize().top, panel->getInfoView()->getViewSize().bottom);

    // Now that nothing is running, this poll sees an open view with an unmodified preview and
    // starts to close it.
    poll(0);
    EXPECT_TRUE(panel->isInfoViewAnimating());
    backend.advance(400);
    EXPECT_EQ(infoHeight(), 0);
    EXPECT_FALSE(panel->isInfoViewAnimating());
}

// --- controls ------------------------------------------------------------------------------------------

TEST_F(GroovePanelTest, VelocitySnapsToWholeStepsAndTheTempoPictureFollowsTheFactor)
{
    makePanel();
    auto* slider = control<CSlider>(SQLiteMidiBrowserView::kVelocityTag);
    struct VelocityCase
    {
        float position;
        int velocity;
        float snapped;
    };
    // The range 0 to 1 covers the offsets -127 to 127. For 0.252 the offset is 0.252 * 254 - 127 =
    // -62.99, cut to -62, and the slider moves to (-62 + 127) / 254 = 65 / 254.
    for (const VelocityCase& c : {VelocityCase {1.f, 127, 1.f}, VelocityCase {0.5f, 0, 0.5f},
                                  VelocityCase {0.f, -127, 0.f}, VelocityCase {0.252f, -62, 65.f / 254.f}})
    {
        // Setting the value does not notify the panel, so valueChanged() is called by hand.
        slider->setValue(c.position);
        panel->valueChanged(slider);
        EXPECT_EQ(bridge.velocity, c.velocity) << c.position;
        EXPECT_FLOAT_EQ(slider->getValue(), c.snapped) << c.position;
    }

    struct FactorCase
    {
        double factor;
        const char* picture;
    };
    // The pictures name the inverse of the factor: 2.0 shows 1-2x, 1.5 shows 2-3x and 0.5 shows
    // 2x. The factor 1.25 has no picture of its own and also ends at tempo_2x.png.
    for (const FactorCase& c : {FactorCase {2.0, "tempo_1-2x.png"}, FactorCase {1.5, "tempo_2-3x.png"},
                                FactorCase {1.0, "tempo_1x.png"}, FactorCase {2.0 / 3.0, "tempo_3-2x.png"},
                                FactorCase {1.25, "tempo_2x.png"}, FactorCase {0.5, "tempo_2x.png"}})
    {
        bridge.tempoFactor = c.factor;
        panel->updateTempoFactorImage();
        EXPECT_EQ(panel->getTempoPictureName(), c.picture) << c.factor;
        EXPECT_EQ(panel->getTempoPicture()->getBackground(), panel->getTempoPicture()->getBackground());
    }
}

// Clicks through the window, so the modifier keys reach the button the way they do for a user.
TEST_F(GroovePanelTest, TheTempoFactorButtonOpensTheMenuAndResetsWithCtrl)
{
    makePanel();
    const CRect button = panel->getControl(SQLiteMidiBrowserView::kTempoFactorTag)->getViewSize();
    const CPoint centre((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    bridge.tempoFactor = 2.0;
    window->click(centre, kLButton | kControl);
    EXPECT_EQ(bridge.tempoResets, 1);
    EXPECT_EQ(bridge.tempoMenus, 0);
    // The bridge sets the factor back to 1.0, and the panel has to read it again to change the
    // picture from that of 2.0.
    EXPECT_EQ(panel->getTempoPictureName(), "tempo_1x.png");
    // The button goes back to 0 by itself, ready for the next click.
    EXPECT_EQ(control<CControl>(SQLiteMidiBrowserView::kTempoFactorTag)->getValue(), 0.f);
    window->click(centre);
    EXPECT_EQ(bridge.tempoMenus, 1);
    EXPECT_EQ(bridge.tempoResets, 1);
}

TEST_F(GroovePanelTest, ResetClearsThePreviewSettingsAndClearAllRequeriesWithHistory)
{
    // Set before the panel is built, because its controls take their first values from the bridge.
    bridge.velocity = 40;
    bridge.tempoFactor = 1.5;
    bridge.originalTempo = true;
    makePanel();
    EXPECT_EQ(control<CControl>(SQLiteMidiBrowserView::kOriginalTempoTag)->getValue(), 1.f);
    kick(SQLiteMidiBrowserView::kResetPreviewTag);
    EXPECT_EQ(bridge.velocity, 0);
    EXPECT_EQ(bridge.tempoFactor, 1.0);
    EXPECT_FALSE(bridge.originalTempo);
    EXPECT_EQ(control<CControl>(SQLiteMidiBrowserView::kOriginalTempoTag)->getValue(), 0.f);
    // The middle of the slider stands for an offset of 0.
    EXPECT_FLOAT_EQ(control<CControl>(SQLiteMidiBrowserView::kVelocityTag)->getValue(), 0.5f);
    EXPECT_EQ(panel->getTempoPictureName(), "tempo_1x.png");

    // Clear-all acts on the press alone, and only with the database there.
    provider.addFilterColumn(kFilterTagGroup, "Type", {"Beat", "Fill"}).entries[0]->selected = true;
    kick(SQLiteMidiBrowserView::kClearAllTag);
    // kick() sends a press and a release, so a single entry shows that the release did nothing.
    EXPECT_EQ(provider.requeries, std::vector<bool> {true});
    EXPECT_FALSE(provider.getVisibleFilterColumns()[0]->entries[0]->selected);
    provider.setDatabaseReady(false);
    kick(SQLiteMidiBrowserView::kClearAllTag);
    // Still the one requery from before: without a ready database the button is ignored.
    EXPECT_EQ(provider.requeries.size(), 1u);
}

// Drives the badge by direct calls and the history buttons through the provider, which tells the
// panel about a new step without a poll.
TEST_F(GroovePanelTest, TheBadgeAndTheHistoryButtonsShowExactlyWhileThereIsSomething)
{
    makePanel();
    auto* badge = control<CHoverKickButtonWithText>(SQLiteMidiBrowserView::kClearAllTag);
    EXPECT_FALSE(badge->isVisible());
    panel->updateActiveFilterBadge(3);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_STREQ(badge->getText(), "3");
    panel->updateActiveFilterBadge(0);
    EXPECT_FALSE(badge->isVisible());

    CView* back = panel->getControl(SQLiteMidiBrowserView::kHistoryBackTag);
    CView* forward = panel->getControl(SQLiteMidiBrowserView::kHistoryForwardTag);
    EXPECT_FALSE(back->isVisible());
    EXPECT_FALSE(forward->isVisible());
    provider.pushHistory();
    EXPECT_TRUE(back->isVisible());
    EXPECT_FALSE(forward->isVisible());
    // Going back uses up the only step, so the back button disappears, and the state just left can
    // now be reached with the forward button.
    kick(SQLiteMidiBrowserView::kHistoryBackTag);
    EXPECT_FALSE(back->isVisible());
    EXPECT_TRUE(forward->isVisible());
    // The forward button stays beside the place of the back button even while that one is hidden.
    EXPECT_EQ(forward->getViewSize().left, back->getViewSize().right + 1);
}

// Tells a running recording from a restarted one by the loop it records into: the same pointer
// after the second press means the recording went on.
TEST_F(GroovePanelTest, TheKnockseekButtonStartsTheRecorderOnlyWhenItIsNotRecording)
{
    makePanel();
    Knockseek* recorder = provider.getKnockseek();
    ASSERT_NE(recorder, nullptr);
    ASSERT_FALSE(recorder->isTapping());
    kick(SQLiteMidiBrowserView::kKnockseekTag);
    EXPECT_TRUE(recorder->isTapping());
    // A second press while it records leaves the recording as it is.
    const MidiLoop* loop = recorder->getRecordLoop();
    kick(SQLiteMidiBrowserView::kKnockseekTag);
    EXPECT_TRUE(recorder->isTapping());
    EXPECT_EQ(recorder->getRecordLoop(), loop);
    // Ends the recording, so that it is not still running when the fixture is taken down.
    recorder->stopTapping();
}

// --- the result context menu ----------------------------------------------------------------------------

TEST_F(GroovePanelTest, SearchWithTagsTakesEightyToOneHundredThirtyPercentOfAReadableTempo)
{
    makePanel();
    struct Case
    {
        const char* tempo;
        int minTempo;
        int maxTempo;
    };
    // A text that reads as no positive number searches without a range
    // (it once searched 0 to 0 and found nothing).
    const Case cases[] = {{"100", 80, 130}, {"95", 76, 123}, {"", 0, 0},    {"fast", 0, 0},
                          {"0", 0, 0},      {"-90", 0, 0},   {"120.5", 96, 156}, {" 60 ", 48, 78}};
    for (const Case& c : cases)
    {
        // With the list emptied first, each new row has index 0 and the bridge names it row0.
        provider.rows().clear();
        provider.addResult("groove").tempo = c.tempo;
        provider.setSelectedRow(0);
        provider.tagSearches.clear();
        resultMenuChoice(SQLiteMidiBrowserView::kSearchWithTags);
        ASSERT_EQ(provider.tagSearches.size(), 1u) << c.tempo;
        EXPECT_EQ(provider.tagSearches[0].path, "Grooves/row0.mid");
        EXPECT_EQ(provider.tagSearches[0].minTempo, c.minTempo) << "'" << c.tempo << "'";
        EXPECT_EQ(provider.tagSearches[0].maxTempo, c.maxTempo) << "'" << c.tempo << "'";
    }
}

TEST_F(GroovePanelTest, CopyPutsTheGrooveWithThePreviewVelocityOnTheClipboard)
{
    makePanel();
    // Shared with the result row, so that the test can look at the provider's own groove after the
    // copies.
    auto groove = std::make_shared<MidiLoop>(4, 4, 24, 8);
    // Three velocities, one near each end and one in the middle, so that the same offset is
    // limited for one note and fully applied to another.
    addHit(*groove, 0.0, 36, 120);
    addHit(*groove, 1.0, 38, 5);
    addHit(*groove, 2.0, 42, 64);
    groove->length = 4.0;
    groove->lengthFinal = 1;
    MidiEntityInfo& row = provider.addResult("funk");
    row.loop = groove;
    row.tempo = "100";
    provider.setSelectedRow(0);

    struct Case
    {
        int offset;
        int first, second, third;
    };
    // Offsets stay inside 1 to 127.
    for (const Case& c : {Case {20, 127, 25, 84}, Case {-10, 110, 1, 54}, Case {0, 120, 5, 64}})
    {
        bridge.velocity = c.offset;
        resultMenuChoice(SQLiteMidiBrowserView::kCopy);
        ASSERT_NE(bridge.clipboard, nullptr);
        const MidiLoop& copied = *bridge.clipboard->getGrooveLoop();
        EXPECT_EQ(velocityOf(copied, 0.0), c.first) << c.offset;
        EXPECT_EQ(velocityOf(copied, 1.0), c.second) << c.offset;
        EXPECT_EQ(velocityOf(copied, 2.0), c.third) << c.offset;
        // The copied block carries no name, although the row is called "funk".
        EXPECT_EQ(bridge.clipboard->Name, "");
    }
    // The provider's groove itself keeps its velocities.
    EXPECT_EQ(velocityOf(*groove, 0.0), 120);
}

TEST_F(GroovePanelTest, ConveniencesAddTwoEntriesAndAFailedDatabaseDisablesThree)
{
    struct Case
    {
        bool conveniences;
        bool failed;
    };
    // Each case builds its own panel after the two flags are set, so the menu is made for exactly
    // that state.
    for (const Case& c : {Case {false, false}, Case {true, false}, Case {false, true}})
    {
        bridge.conveniences = c.conveniences;
        provider.setFailed(c.failed);
        makePanel();
        CIdMenu* menu = panel->getResultMenu();
        EXPECT_EQ(menu->entryById(SQLiteMidiBrowserView::kEditTags) != nullptr, c.conveniences);
        EXPECT_EQ(menu->entryById(SQLiteMidiBrowserView::kRemoveFromDatabase) != nullptr, c.conveniences);
        // These three commands depend on the database and are greyed out when it has failed; the
        // three ids checked next stay available.
        for (int32_t id : {0, 1, 3})
            EXPECT_EQ(menu->entryById(id)->isEnabled(), !c.failed) << id;
        for (int32_t id : {2, 4, 5})
            EXPECT_TRUE(menu->entryById(id)->isEnabled()) << id;
        EXPECT_STREQ(menu->getEntry(0)->getTitle(), "Copy");
        EXPECT_TRUE(menu->getEntry(1)->isSeparator());
        frame->removeView(panel);
        panel = nullptr;
    }
}

// Sends each command of the context menu once and checks that it arrives at the bridge, with the
// name, tempo or folder that belongs to the selected row.
TEST_F(GroovePanelTest, ResultCommandsReachTheEditor)
{
    bridge.conveniences = true;
    makePanel();
    MidiEntityInfo& row = provider.addResult("shuffle");
    auto groove = std::make_shared<MidiLoop>(4, 4, 24, 8);
    addHit(*groove, 0.0, 36, 100);
    groove->length = 4.0;
    row.loop = groove;
    row.tempo = "96";
    provider.setSelectedRow(0);

    resultMenuChoice(SQLiteMidiBrowserView::kUseWithSongwright);
    // The row's name arrives with a capital first letter, and the tempo text "96" arrives as a
    // number.
    EXPECT_EQ(bridge.songwright, std::vector<std::string> {"Shuffle@96.000000"});
    resultMenuChoice(SQLiteMidiBrowserView::kAddToUserMidi);
    resultMenuChoice(SQLiteMidiBrowserView::kEditTags);
    resultMenuChoice(SQLiteMidiBrowserView::kRemoveFromDatabase);
    EXPECT_EQ(bridge.userMidiAdds, 1);
    EXPECT_EQ(bridge.tagEdits, 1);
    EXPECT_EQ(bridge.removals, 1);
    resultMenuChoice(SQLiteMidiBrowserView::kShowInBrowser);
    ASSERT_EQ(bridge.shownFolders.size(), 1u);
    // The bridge puts "Browser/" in front of the groove's path, so the folder shown begins with
    // that part once the path is split.
    EXPECT_EQ(bridge.shownFolders[0].front(), "Browser");
}

// --- the drop zone ---------------------------------------------------------------------------------------

TEST_F(GroovePanelTest, ARightClickOnTheEmptyDropZoneOffersOnlyPaste)
{
    makePanel();
    std::vector<std::pair<std::string, bool>> shown;
    backend.setPopupObserver([&](COptionMenu* menu) {
        for (int32_t i = 0; i < menu->getNbEntries(); ++i)
            if (!menu->getEntry(i)->isSeparator())
                shown.emplace_back(menu->getEntry(i)->getTitle(), menu->getEntry(i)->isEnabled());
    });
    backend.cancelPopup();
    // In frame coordinates, which is what a click on the window needs.
    const CRect drop = panel->getDropDragHighlight()->getFrameRect();
    const CPoint inside((drop.left + drop.right) / 2, (drop.top + drop.bottom) / 2);
    window->click(inside, kRButton);
    // Paste is offered although the clipboard is empty at this point: it depends neither on the
    // pattern nor on the clipboard.
    const std::vector<std::pair<std::string, bool>> expected {
        {"Copy", false}, {"Paste", true}, {"Remove", false}, {"Use with Songwright", false}};
    EXPECT_EQ(shown, expected);

    // With a pattern every entry is there to choose.
    shown.clear();
    provider.setKnockseekPattern(patternOf(4.0, {{0.0, 36}}));
    // A new pattern shows in the drop zone after this call.
    panel->updateKnockseekDropZone(true);
    backend.cancelPopup();
    window->click(inside, kRButton);
    for (const auto& [title, enabled] : shown)
        EXPECT_TRUE(enabled) << title;
    // A left click is the base container's.
    shown.clear();
    // No dismissal is set up for this click, as no popup is expected.
    window->click(inside, kLButton);
    EXPECT_TRUE(shown.empty());
}

// Works with a kit of two pieces and checks the pattern's notes after each paste: one piece, the
// whole groove, an index outside the kit, and an empty clipboard.
TEST_F(GroovePanelTest, PastingOnePieceReplacesThatPieceOfThePatternAndKeepsTheOthers)
{
    bridge.useKickAndSnare();
    makePanel();
    // Kick at 0 and 2, snare at 1. The clipboard uses other times for both pieces, so each note in
    // a result shows where it came from.
    provider.setKnockseekPattern(patternOf(4.0, {{0.0, 36}, {1.0, 38}, {2.0, 36}}));
    // The clipboard groove: kick and snare elsewhere.
    {
        auto pattern = patternOf(4.0, {{0.5, 36}, {1.5, 38}, {3.0, 38}});
        // The block gets two separate copies, one as its playing loop and one as its groove loop.
        auto* playing = new MidiLoop(4, 4, 24, 8);
        playing->copyFrom(*pattern->getLoop());
        auto* groove = new MidiLoop(4, 4, 24, 8);
        groove->copyFrom(*pattern->getLoop());
        bridge.clipboard = new MidiDrumContainer(nullptr, playing, groove, nullptr);
        bridge.clipboard->EndTime = 4.0;
    }
    CIdMenu* paste = panel->getPasteMenu();
    // The right click fills the menu from the kit, and its popup is dismissed. The choice is then
    // made by hand: a piece's index in the kit, or -1 for the whole groove.
    const auto pasteEntry = [&](int32_t id) {
        panel->onDropZoneMouseDown(CPoint(0, 0), kRButton);   // fills the menu
        ASSERT_NE(paste->setCurrentById(id), nullptr);
        panel->valueChanged(paste);
    };
    backend.cancelPopup();
    pasteEntry(1);   // Snare
    ASSERT_NE(provider.getKnockseekPattern(), nullptr);
    // The snare at 1.0 gives way to the clipboard's snares at 1.5 and 3.0. The kicks at 0 and 2
    // stay, and the clipboard's kick at 0.5 is left out.
    EXPECT_EQ(hitsOf(*provider.getKnockseekPattern()->getLoop()),
              (std::vector<std::pair<double, int>> {{0.0, 36}, {1.5, 38}, {2.0, 36}, {3.0, 38}}));

    // The whole groove replaces the pattern.
    backend.cancelPopup();
    pasteEntry(-1);
    EXPECT_EQ(hitsOf(*provider.getKnockseekPattern()->getLoop()),
              (std::vector<std::pair<double, int>> {{0.5, 36}, {1.5, 38}, {3.0, 38}}));

    // A piece index the kit does not hold pastes the whole groove (it once
    // indexed past the list).
    provider.setKnockseekPattern(patternOf(4.0, {{0.0, 36}}));
    // The kit ends at index 1, so the entry is added by hand to stand for a choice whose piece is
    // no longer there.
    paste->addEntry(7, "Gone");
    paste->setCurrentById(7);
    panel->valueChanged(paste);
    EXPECT_EQ(hitsOf(*provider.getKnockseekPattern()->getLoop()),
              (std::vector<std::pair<double, int>> {{0.5, 36}, {1.5, 38}, {3.0, 38}}));

    // An empty clipboard changes nothing.
    delete bridge.clipboard;
    // Set to null after the delete, since the bridge's destructor deletes this pointer as well.
    bridge.clipboard = nullptr;
    const MidiContainer* before = provider.getKnockseekPattern();
    paste->setCurrentById(-1);
    panel->valueChanged(paste);
    // The same pointer as before shows that the pattern was not even replaced by an equal one.
    EXPECT_EQ(provider.getKnockseekPattern(), before);
}

// Follows the drop zone from no pattern at all, through patterns of two lengths and one without
// notes, to hiding and clearing it.
TEST_F(GroovePanelTest, ThePatternBlockScalesToItsLengthAndTheEmptyLabelShowsForAnEmptyPattern)
{
    makePanel();
    // The block does not exist until a pattern is shown for the first time.
    EXPECT_EQ(panel->getPatternBlock(), nullptr);
    CView* play = panel->getControl(SQLiteMidiBrowserView::kDropZonePlayTag);
    EXPECT_FALSE(play->isVisible());

    struct Case
    {
        double length;
        bool events;
    };
    // The last case is a pattern without notes. It still gets its block and buttons, and in
    // addition the label that says it is empty.
    for (const Case& c : {Case {4.0, true}, Case {8.0, true}, Case {4.0, false}})
    {
        provider.setKnockseekPattern(c.events ? patternOf(c.length, {{0.0, 36}, {1.0, 38}}) : patternOf(c.length, {}));
        panel->updateKnockseekDropZone(true);
        ASSERT_NE(panel->getPatternBlock(), nullptr);
        // The block keeps a width of 146 pixels, so the scale follows the length: 36.5 pixels per
        // beat for a length of 4 and 18.25 for 8.
        EXPECT_DOUBLE_EQ(panel->getPatternBlock()->getPixelsPerBeat(), 146.0 / c.length) << c.length;
        EXPECT_TRUE(panel->getPatternBlock()->isVisible());
        EXPECT_EQ(panel->getEmptyPatternLabel()->isVisible(), !c.events);
        EXPECT_TRUE(play->isVisible());
        EXPECT_TRUE(panel->getControl(SQLiteMidiBrowserView::kDropZoneClearTag)->isVisible());
        EXPECT_TRUE(panel->getControl(SQLiteMidiBrowserView::kDragRectTag)->isVisible());
    }
    // The pattern's 146 pixels and the bar's one past its end.
    EXPECT_EQ(panel->getPatternBlock()->getViewSize().getWidth(), 147);

    // Play with an empty pattern goes back to off without a preview.
    auto* button = control<CControl>(SQLiteMidiBrowserView::kDropZonePlayTag);
    button->setValue(1.f);
    panel->valueChanged(button);
    // The panel sets the button back itself; otherwise it would show playing while nothing plays.
    EXPECT_EQ(button->getValue(), 0.f);
    EXPECT_EQ(bridge.patternPreviews, 0);
    provider.setKnockseekPattern(patternOf(4.0, {{0.0, 36}}));
    panel->updateKnockseekDropZone(true);
    button->setValue(1.f);
    panel->valueChanged(button);
    EXPECT_EQ(button->getValue(), 1.f);
    EXPECT_EQ(bridge.patternPreviews, 1);

    // Hidden: no block, no buttons, no empty label.
    panel->updateKnockseekDropZone(false);
    EXPECT_FALSE(panel->getPatternBlock()->isVisible());
    EXPECT_FALSE(play->isVisible());
    EXPECT_FALSE(panel->getEmptyPatternLabel()->isVisible());
    // The clear button drops the pattern, one of the search's filters: the
    // results are searched again without it (a new history step).
    panel->updateKnockseekDropZone(true);
    const size_t requeries = provider.requeries.size();
    kick(SQLiteMidiBrowserView::kDropZoneClearTag);
    EXPECT_EQ(provider.getKnockseekPattern(), nullptr);
    EXPECT_FALSE(play->isVisible());
    // Exactly one more, although kick() sends a press and a release.
    ASSERT_EQ(provider.requeries.size(), requeries + 1) << "the results still hold the cleared pattern's search";
    EXPECT_TRUE(provider.requeries.back());
}

// Checks positions in both directions: which highlight a dragged point calls for, and which time a
// point on the pattern block stands for.
TEST_F(GroovePanelTest, TheDropHighlightsFollowADragAndTheBlockSeeksThePreview)
{
    makePanel();
    const CRect drop = panel->getDropDragHighlight()->getFrameRect();
    // A point far outside the drop zone: the drag highlight marks where to drop, and the hover
    // highlight waits until the pointer is inside.
    panel->updateDropZoneDragHighlight(CPoint(600, 600));
    EXPECT_TRUE(panel->getDropDragHighlight()->isVisible());
    EXPECT_FALSE(panel->getDropHoverHighlight()->isVisible());
    panel->updateDropZoneDragHighlight(CPoint(drop.left + 5, drop.top + 5));
    EXPECT_FALSE(panel->getDropDragHighlight()->isVisible());
    EXPECT_TRUE(panel->getDropHoverHighlight()->isVisible());
    EXPECT_TRUE(panel->isOverDropZone(CPoint(drop.left + 5, drop.top + 5)));
    // One pixel left of the edge is already outside.
    EXPECT_FALSE(panel->isOverDropZone(CPoint(drop.left - 1, drop.top + 5)));
    // Ends the drag display, so the hover highlight must not stay behind.
    panel->refreshDropZoneLabels();
    EXPECT_FALSE(panel->getDropHoverHighlight()->isVisible());

    provider.setKnockseekPattern(patternOf(8.0, {{0.0, 36}}));
    panel->updateKnockseekDropZone(true);
    const CRect block = panel->getPatternBlock()->getFrameRect();
    // The block is 146 pixels wide for a length of 8, so 73 pixels from its left edge is the
    // middle, 4.0.
    panel->seekDropZonePreview(CPoint(block.left + 73, block.top + 10));
    ASSERT_EQ(bridge.seeks.size(), 1u);
    EXPECT_DOUBLE_EQ(bridge.seeks[0], 4.0);
    panel->setDropZonePlaying(true);
    EXPECT_TRUE(panel->getPlayhead()->isVisible());
    panel->setDropZonePlayPosition(2.0);
    // The playhead's value is the share of the pattern that has been played: 2.0 of 8.0.
    EXPECT_FLOAT_EQ(dynamic_cast<CControl*>(panel->getPlayhead())->getValue(), 0.25f);
    panel->resetDropZonePlayer();
    EXPECT_FALSE(panel->getPlayhead()->isVisible());
    // The play button goes off together with the playhead.
    EXPECT_EQ(control<CControl>(SQLiteMidiBrowserView::kDropZonePlayTag)->getValue(), 0.f);
}

// --- status ---------------------------------------------------------------------------------------------

TEST(ProgressTextTest, TheImportStepTexts)
{
    struct Case
    {
        bool removing;
        int processed, total;
        const char* text;
    };
    // The percentage is cut, not rounded: 3 of 8 is 37.5 and reads 37. A total of 0 gives an empty
    // text instead of a division by zero, and removing files takes precedence over the counts.
    const Case cases[] = {{false, 0, 8, "Preparing insertion..."}, {false, 3, 8, "Adding: 37% of 8 files"},
                          {false, 50, 200, "Adding: 25% of 200 files"}, {false, 3, 0, ""},
                          {true, 3, 8, "Removing files..."}, {false, 8, 8, "Adding: 100% of 8 files"}};
    for (const Case& c : cases)
        EXPECT_EQ(progresstext::addingFiles(c.removing, c.processed, c.total), c.text);
    EXPECT_EQ(progresstext::countingFiles(12), "Counting files (12)");
}

// Goes through an import from start to end with one waiting job. The texts are checked with the
// phase and counts set by hand, the spinner with the bridge's clock.
TEST_F(GroovePanelTest, TheImportStatusFollowsThePhaseAndItsSpinnerStepsEverySixtyMilliseconds)
{
    makePanel();
    CTextDisplay* text = panel->getImportStatusText();
    // No job is in the slot yet, so the poll has nothing to show.
    poll(10);
    EXPECT_FALSE(text->isVisible());

    struct Case
    {
        int phase, counted, added;
        const char* text;
    };
    // Counts matter in the first two phases. A phase beyond the last known one, here 9, keeps the
    // text of phase 4.
    const Case cases[] = {
        {0, 12, 0, "Counting files (12)"}, {1, 8, 0, "Preparing insertion..."}, {1, 8, 3, "Adding: 37% of 8 files"},
        {1, 0, 3, ""},                     {2, 8, 8, "Creating database"},      {3, 8, 8, "Defragmenting"},
        {4, 8, 8, "Optimizing"},           {9, 8, 8, "Optimizing"},
    };
    // Started once for the whole table; the cases change just the phase and the counts.
    provider.startImport(0, 0, 0);
    for (const Case& c : cases)
    {
        provider.setImportState(c.phase, c.counted, c.added);
        poll(10);
        EXPECT_EQ(text->getText(), c.text) << c.phase << " " << c.added << "/" << c.counted;
        EXPECT_TRUE(text->isVisible());
        EXPECT_TRUE(panel->getControl(SQLiteMidiBrowserView::kCancelImportTag)->isVisible());
    }

    // The spinner's frames: a step only more than 60 ms after the last one,
    // and a clock that goes back starts the interval again there.
    CAnimKnob* spinner = panel->getImportSpinner();
    struct Tick
    {
        int32_t now;
        int frame;
    };
    provider.setImportState(2, 8, 8);
    // The expected frame is counted on from here, so the test does not depend on steps made by the
    // polls above.
    int frame = spinner->currentFrame();
    // The step at 100 starts the interval, and 160 is exactly 60 later, which is not enough, so
    // 161 is the next step. At 50 the clock has gone back and the interval starts there: 110 is
    // again exactly 60 later, and 111 steps.
    for (const Tick& t : {Tick {100, 1}, Tick {130, 0}, Tick {160, 0}, Tick {161, 1}, Tick {50, 0}, Tick {110, 0},
                          Tick {111, 1}})
    {
        poll(t.now);
        // The spinner has eight frames and starts over after the last.
        frame = (frame + t.frame) % 8;
        EXPECT_EQ(spinner->currentFrame(), frame) << t.now;
    }

    // The job still runs after the cancel, so the panel shows the rollback and takes the cancel
    // button away.
    provider.cancelImport();
    poll(500);
    EXPECT_EQ(text->getText(), "Rolling back installation...");
    EXPECT_FALSE(panel->getControl(SQLiteMidiBrowserView::kCancelImportTag)->isVisible());

    // Joins the job and empties the slot, and the next poll hides the text and the spinner.
    provider.endImport();
    poll(600);
    EXPECT_FALSE(text->isVisible());
    EXPECT_FALSE(spinner->isVisible());
}

// Alternates provider states and polls, because the panel notices a change of the catalogue when
// it polls.
TEST_F(GroovePanelTest, AnOnlineErrorIsShownOnceAndSwitchesTheOnlineToggleOff)
{
    makePanel();
    auto* online = control<CControl>(SQLiteMidiBrowserView::kOnlineTag);
    CTextDisplay* text = panel->getOnlineStatusText();
    provider.setCatalogueBusy(true, "Connecting to the web shop...");
    poll(100);
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->getText(), "Connecting to the web shop...");
    EXPECT_TRUE(panel->getOnlineSpinner()->isVisible());

    // Switched on by hand, so that the later 0 can only come from the panel's answer to the
    // failure.
    online->setValue(1.f);
    provider.onCatalogueError("The web shop cannot be reached.");
    poll(200);
    EXPECT_EQ(text->getText(), "The web shop cannot be reached.");
    EXPECT_FALSE(panel->getOnlineSpinner()->isVisible());
    EXPECT_EQ(online->getValue(), 0.f);
    // Once: the user switching it on again is not overruled by the same error.
    online->setValue(1.f);
    poll(300);
    EXPECT_EQ(online->getValue(), 1.f);
    // A new failure is shown again.
    provider.clearCatalogueFailure();
    // This poll lets the panel see a state without a failure, so the error that follows counts as
    // a new one.
    poll(400);
    provider.onCatalogueError("Again.");
    poll(500);
    EXPECT_EQ(text->getText(), "Again.");
    EXPECT_EQ(online->getValue(), 0.f);

    // Without failure and without the online search the text goes.
    provider.clearCatalogueFailure();
    poll(600);
    EXPECT_FALSE(text->isVisible());
}

// The switch shows on while the catalogue works or the online search is on:
// when the catalogue's work ends without the mode (another instance holds the
// groove database, so its refresh cannot start) the switch goes off.
TEST_F(GroovePanelTest, TheOnlineSwitchGoesOffWhenTheCatalogueEndsItsWorkWithoutTheMode)
{
    makePanel();
    auto* online = control<CControl>(SQLiteMidiBrowserView::kOnlineTag);
    // Set before the switch is pressed, so a catalogue refresh finds the database taken from the
    // start.
    provider.otherInstanceHoldsDatabase = true;
    provider.setCatalogueBusy(true, "Connecting...");
    window->click(online->getViewSize().getCenter());   // busy: the press changes nothing in the provider
    ASSERT_EQ(online->getValue(), 1.f);
    ASSERT_TRUE(provider.isCatalogueConnecting());
    // The first half of the catalogue's work ends here. idle() follows each notice so that the
    // provider acts on it, and the switch stays on because the update check is still to come.
    provider.onCatalogueReceived();
    provider.idle(0, 0);
    poll(200);
    EXPECT_EQ(panel->getOnlineStatusText()->getText(), "Checking for updates...");
    EXPECT_EQ(online->getValue(), 1.f);
    provider.onPackDatabasesUpdated();
    provider.idle(0, 0);
    // Neither of the two reasons for showing the switch on is left. Both are asserted, or the
    // check for off below would prove nothing.
    ASSERT_FALSE(provider.isOnlineCatalogueBusy());
    ASSERT_FALSE(provider.isOnlineSearchMode());
    const CPoint centre = online->getViewSize().getCenter();
    // Compares the pixel at the centre of the switch with the test colour of one frame of its
    // picture: frame 1 is on, frame 0 is off.
    auto probeSwitch = [&](int32_t frame, const char* what) {
        const auto report = window->probe(
            {{static_cast<int>(centre.x), static_cast<int>(centre.y),
              skinColour("btn_show_online_midi_disabled.png", frame), 1, what}},
            "online-switch");
        EXPECT_TRUE(report.passed) << report.failures << report.keptPicture;
    };
    // The provider has finished, but the panel has not polled since, so the switch is still drawn
    // on. The poll that follows turns it off.
    probeSwitch(1, "switch on while the catalogue works");
    poll(300);
    EXPECT_EQ(online->getValue(), 0.f);
    EXPECT_FALSE(panel->getOnlineStatusText()->isVisible());
    probeSwitch(0, "switch off after the work");
}

// Pressing the online switch without a way to the web shop: the catalogue's
// failure stands in the top bar on one line, clear of the controls there.
TEST_F(GroovePanelTest, TheOnlineFailureIsOneLineInTheTopBarClearOfItsControls)
{
    makePanel();
    auto* online = control<CControl>(SQLiteMidiBrowserView::kOnlineTag);
    // The click starts a real attempt to connect, which fails on its own; nothing in this test
    // reports the error by hand.
    window->click(online->getViewSize().getCenter());
    // Bounds the wait on a slow machine. When the time is up the loop just ends, and the
    // assertions below fail.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int32_t now = 0;
    while (!provider.isCatalogueFailed() && std::chrono::steady_clock::now() < until)
    {
        // The editor's clock moves on by 100 ms with each turn, while the turn itself sleeps 20
        // ms, so the panel keeps polling as it would in use.
        poll(now += 100);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The failure may come after the last poll in the loop; one more makes sure that the panel has
    // taken it in.
    poll(now += 100);
    CTextDisplay* text = panel->getOnlineStatusText();
    ASSERT_TRUE(text->isVisible());
    EXPECT_EQ(text->getText(), "Connection initialization failed.");
    EXPECT_EQ(online->getValue(), 0.f);
    EXPECT_EQ(text->usedRows(), 1) << "on one line";
    // One row alone could still be cut off, so the width of the text is compared with the width of
    // the field.
    EXPECT_LE(text->rowTextWidth(0), text->getViewSize().getWidth());
    const CRect shown = text->getViewSize();
    EXPECT_GE(shown.top, 0);
    EXPECT_LE(shown.bottom, SQLiteMidiBrowserView::kTopBarHeight) << "inside the top bar";
    // Tests the rectangles against each other, so a text that grows into a neighbouring control is
    // caught even though it is still on one line.
    for (int32_t tag : {SQLiteMidiBrowserView::kOnlineTag, SQLiteMidiBrowserView::kClearAllTag,
                        SQLiteMidiBrowserView::kSearchOptionsTag, SQLiteMidiBrowserView::kVelocityTag})
    {
        CRect other = panel->getControl(tag)->getViewSize();
        EXPECT_FALSE(other.rectOverlap(shown)) << "over the control " << tag;
    }
    EXPECT_LE(shown.right, 900 - 158) << "left of the active-filter badge";
}

// Scrolls a new panel once for each case and reads from the provider whether another page was
// asked for.
TEST_F(GroovePanelTest, ScrollingPastNinetyFivePercentAsksForTheNextPageWithoutAPattern)
{
    struct Case
    {
        int rows;
        bool pattern;
        float scroll;
        bool dragging;
        bool loadsMore;
    };
    // The first case meets all conditions: 200 rows, no pattern and a position beyond 0.95. Each
    // of the others breaks exactly one of them, with a pattern, with 199 rows or at 0.94.
    const Case cases[] = {
        {200, false, 0.96f, false, true}, {200, true, 0.96f, false, false}, {199, false, 0.96f, false, false},
        {200, false, 0.94f, false, false},
    };
    for (const Case& c : cases)
    {
        provider.rows().clear();
        for (int i = 0; i < c.rows; ++i)
            provider.addResult("groove " + std::to_string(i));
        provider.setKnockseekPattern(c.pattern ? patternOf(4.0, {{0.0, 36}}) : nullptr);
        makePanel();
        // A request left over from the case before would make a case pass or fail for the wrong
        // reason.
        ASSERT_FALSE(provider.isMoreResultsPending());
        CScrollbar* bar = panel->getResultBrowser()->getVerticalScrollbar();
        ASSERT_NE(bar, nullptr);
        bar->setValue(c.scroll);
        // Setting the scrollbar's value does not tell the panel, so the call is made here.
        panel->scrolled(bar, false);
        EXPECT_EQ(provider.isMoreResultsPending(), c.loadsMore) << c.rows << " " << c.pattern << " " << c.scroll;
        frame->removeView(panel);
        panel = nullptr;
        // The provider outlives the panel, so the pattern and the pending page are taken back for
        // the next case.
        provider.setKnockseekPattern(nullptr);
        provider.clearMoreResults();
    }
}

TEST_F(GroovePanelTest, AReopenRequestCoversTheDatabaseAndIsTakenOnce)
{
    makePanel();
    provider.requestDatabaseReopen();
    poll(10);
    EXPECT_EQ(bridge.covers, std::vector<int> {3});
    // The poll turns the request into a pending reopen, and with the request gone the second poll
    // does not raise the cover again.
    EXPECT_FALSE(provider.needsDatabaseReopen());
    EXPECT_TRUE(provider.isReopenPending());
    poll(20);
    EXPECT_EQ(bridge.covers.size(), 1u);
}

// Checks the layout twice: by rectangles for overlaps in the top bar, and by pixels to see that
// the parts are really drawn where the rectangles say.
TEST_F(GroovePanelTest, TheDrawnPanelShowsItsBarsControlsAndPattern)
{
    provider.addFilterColumn(kFilterLibrary, "Library", {"Alpha Grooves", "Blue Session"});
    provider.addFilterColumn(kFilterTagGroup, "Type", {"Beat", "Fill", "Straight"});
    for (const char* name : {"rock verse", "funk groove", "shuffle fill"})
        provider.addResult(name).tempo = "120";
    provider.setKnockseekPattern(patternOf(4.0, {{0.0, 36}, {1.0, 38}, {2.0, 36}, {3.0, 38}}));
    provider.setStoredBrowserHeight(260);
    // With the preview modified, the poll below starts to open the info view and the 400 ms let it
    // finish, so there is something to probe 10 pixels below its top.
    bridge.modified = true;
    makePanel(600);
    panel->updateHistoryButtons(true, false);
    panel->updateActiveFilterBadge(2);
    poll(0);
    backend.advance(400);
    // Measured after the animation has ended. Probes built on these rectangles move along when the
    // layout changes.
    const CRect bar = panel->getFilterBar()->getViewSize();
    const CRect block = panel->getPatternBlock()->getFrameRect();
    const CRect back = panel->getControl(SQLiteMidiBrowserView::kHistoryBackTag)->getViewSize();
    const CRect divider = panel->getDivider()->getViewSize();
    const CRect info = panel->getInfoView()->getViewSize();
    // The top bar's controls lie side by side.
    std::vector<CRect> topBar;
    for (int32_t tag : {7, 8, 19, 20, 21, 16, 0, 3})
        topBar.push_back(panel->getControl(tag)->getViewSize());
    topBar.push_back(panel->getTempoPicture()->getViewSize());
    // Compares each pair once; j starts after i, so no rectangle is tested against itself.
    for (size_t i = 0; i < topBar.size(); ++i)
        for (size_t j = i + 1; j < topBar.size(); ++j)
            EXPECT_FALSE(topBar[i].rectOverlap(topBar[j])) << i << " " << j << ": " << topBar[i].left << "-" << topBar[i].right << " " << topBar[j].left << "-" << topBar[j].right;
    // The filter bar is probed three pixels above its bottom edge, which shows that it is painted
    // down to the stored height of 260 and not just placed there.
    const auto report = window->probe(
        {
            {static_cast<int>(bar.left) + 3, static_cast<int>(bar.bottom) - 3, skinColour("filterBar_bg.png", 0), 1,
             "filter bar down to the browser height"},
            {static_cast<int>(back.right) - 3, static_cast<int>(back.bottom) - 3,
             skinColour("history_back_butt.png", 0), 1, "history back"},
            {block.left + 70, block.top + 3, skinColour("dropzone_block.png", 0), 1, "pattern block"},
            {450, static_cast<int>(divider.top) + 3, skinColour("BrowserResizer.png", 4), 1, "divider"},
            {600, static_cast<int>(info.top) + 10, skinColour("browser_info_bg.png", 0), 1, "info view shown"},
        },
        "groove-browser-panel");
    EXPECT_TRUE(report.passed) << report.failures << report.keptPicture;
}

// The search options open at the top left of their button wherever the panel
// lies in the frame, and the same place the second time.
TEST_F(GroovePanelTest, TheSearchOptionsOpenAtTheirButtonOffTheFrameOrigin)
{
    // Built without makePanel(), which places the panel at the origin. With an offset of 40 and
    // 100, a position given in panel coordinates would differ from the right one. The pointer is
    // kept in panel, so the fixture still removes it.
    panel = new SQLiteMidiBrowserView(&helper, &provider, &bridge, CRect(40, 100, 940, 700), frame, nullptr);
    frame->addView(panel);
    // One dismissal for each of the two times the menu opens below.
    backend.cancelPopup();
    backend.cancelPopup();
    // Read once before the loop, so both popups are held against the same place.
    const CRect button = panel->getControl(SQLiteMidiBrowserView::kSearchOptionsTag)->getFrameRect();
    for (int time = 0; time < 2; ++time)
    {
        kick(SQLiteMidiBrowserView::kSearchOptionsTag);
        // The new popup has to be there before its position is read from the end of the list.
        ASSERT_EQ(backend.popups().size(), size_t(time + 1));
        EXPECT_EQ(backend.popups().back().where, button.getTopLeft()) << time;
    }
}
