// The periodic update towards the groove panels: the preview's play state
// and play position shown by the panel that has the preview (the user file
// list, the Songwright's source block), the Songwright button following the
// groove database's availability, and the user MIDI tree's
// "New Folder" made, selected and opened for naming.
#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/Common/gui/editor/StateDatabase.h"
#include "gui/editor/main/SongArea.h"
#include "gui/widgets/CHoverOnOffButton.h"
#include "gui/widgets/ControlWithDisable.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "gui/widgets/CPosView.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "gui/editor/main/EditorGrooveServices.h"
#include "gui/editor/main/EditorProviderBridge.h"
#include "gui/editor/main/EditorSongwrightLink.h"
#include "gui/widgets/browser/FadrelDataBrowser.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "foundation/FileSystem.h"
#include "gui/widgets/tree/FileSystemProvider.h"
#include "tests/Common/gui/editor/main/GrooveTransferFixture.h"
#include "gui/widgets/fileselector/MRV2FileSelector.h"
#include "midi/MvMidiPlayer.h"
#include "tests/Common/gui/editor/main/ReadyProvider.h"
#include "gui/browser/SQLiteMidiBrowserView.h"
#include "gui/songwright/SongwrightGUI.h"
#include "gui/editor/main/TransferState.h"
#include "gui/widgets/tree/TreeCtrl.h"

namespace {

using namespace VSTGUI;
using namespace transfertest;

std::string withoutEndSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// With the kit installed the host runs audio blocks, so the preview moves on.
class PeriodicPanels : public TransferEditor
{
protected:
    PeriodicPanels() : TransferEditor({}, true) {}
    void SetUp() override
    {
        TransferEditor::SetUp();
        if (HasFatalFailure())
            return;
        while (editor()->getModalPage())
            editor()->closeModalPage();   // a notice of the kit's first opening
        base = editor()->getUserMidiFolder() + "/panels-" + std::to_string(::getpid());
        ASSERT_EQ(makeDirectories(base, 0, 1), 0);
        editor()->showPage(Mrv2MainEditor::kBrowserPage);
        ASSERT_NE(tree(), nullptr);
    }
    void TearDown() override
    {
        if (auto* player = instrument() ? dynamic_cast<MvMidiPlayer*>(instrument()->previewPlayer()) : nullptr) {
            player->setPlaying(MvMidiPlayer::kStopped);
            player->SetMidiLoop(nullptr);
        }
        if (StateDatabase* database = editor() ? stateDatabaseOf(editor()) : nullptr)
            database->grooveProvider = nullptr;
        deleteTree(base);
        TransferEditor::TearDown();
    }
    // The groove panel of the search page over a provider with a result row.
    void giveProvider()
    {
        bridge = std::make_unique<EditorProviderBridge>(editortest::bridgePartsOf(instrument()),
                                                        "MaroviaPeriodicPanelsTest", false);
        provider = std::make_unique<editortest::ReadyProvider>(bridge.get());
        stateDatabaseOf(editor())->grooveProvider = provider.get();
        idle();
    }
    TreeCtrl* tree() const { return editor()->transferState().browserViews.userFolderTree; }
    // The tree's path of this test's folder: the root's row, then the folder.
    StringList testFolderPath() const
    {
        tree()->selectFirst();
        StringList path = tree()->getSelectedPath();
        path.insertBack(fileNameOf(base));
        return path;
    }
    void idle() { host.dispatch(effEditIdle); }
    void advance(uint32_t ms) { backend.advance(ms); }
    // One second of blocks with the transport stopped: the preview plays on its own tempo.
    void renderOneSecond() { renderFrames(44100); }
    void renderFrames(int frames)
    {
        testhost::RenderPlan plan;
        plan.frames = frames;
        plan.blockSizes = {256};
        testhost::RenderResult result;
        ASSERT_TRUE(host.render(plan, result)) << host.error();
    }
    MVKfsLabel* shownRow() const
    {
        MRV2FileSelector* list = editor()->getUserFileList();
        auto* entry = list ? dynamic_cast<MRV2lsEntry*>(list->currentEntry()) : nullptr;
        return entry ? entry->rowLabel() : nullptr;
    }

    std::string base;
    std::unique_ptr<EditorProviderBridge> bridge;
    std::unique_ptr<editortest::ReadyProvider> provider;
};

TEST_F(PeriodicPanels, ThePreviewsPlayStateAndPositionReachTheUserFileListAtTheNextUpdate)
{
    testsupport::writeFile(base + "/a.mid", "x");
    ASSERT_TRUE(tree()->openPath(testFolderPath(), true, false, true));
    editor()->rebuildUserFileList(tree()->getSelectedPath().items());
    ASSERT_NE(editor()->getUserFileList(), nullptr);
    ASSERT_TRUE(editor()->getUserFileList()->selectFileByName("a.mid"));
    MVKfsLabel* row = shownRow();
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->playButton, nullptr);
    ASSERT_NE(row->positionView, nullptr);
    EXPECT_FALSE(row->playButton->isOn());

    // The preview starts on its own tempo (not through the list's button):
    // only the request flag tells the list.
    auto* player = dynamic_cast<MvMidiPlayer*>(instrument()->previewPlayer());
    std::unique_ptr<MidiLoop> groove = beatGroove(4.0);
    groove->lengthFinal = 1;   // exactly four beats long
    player->SetMidiLoop(groove.get());
    player->setFixedTempo(120.0);
    editor()->setActiveGrooveSource(Mrv2MainEditor::kUserFilesSource);
    player->setPlaying(MvMidiPlayer::kPlaying);
    editor()->onFileSelectionChanged();
    idle();
    EXPECT_TRUE(row->playButton->isOn());
    EXPECT_TRUE(row->positionView->isVisible());
    EXPECT_FALSE(editor()->isFileSelectionChanged());

    // A second of blocks at 120 beats per minute: the row's bar stands where
    // the player is in the four-beat groove, past its start and short of its end.
    renderOneSecond();
    advance(40);
    idle();
    const double played = player->publishedPassPosition() / 4.0;
    EXPECT_GT(played, 0.25);
    EXPECT_LT(played, 0.75);
    EXPECT_NEAR(row->positionView->getValue(), played, 1e-4);
    // A second and a half on, the groove is in its second pass: the bar
    // starts over (the clock's five beats would hold it at the end).
    renderFrames(44100 * 3 / 2);
    advance(40);
    idle();
    ASSERT_GT(player->getPosition(), 4.0);
    const double again = player->publishedPassPosition() / 4.0;
    EXPECT_GT(again, 0.1);
    EXPECT_LT(again, 0.4);
    EXPECT_NEAR(row->positionView->getValue(), again, 1e-4);

    player->setPlaying(MvMidiPlayer::kStopped);
    editor()->onFileSelectionChanged();
    idle();
    EXPECT_FALSE(row->playButton->isOn());
    EXPECT_FALSE(row->positionView->isVisible());
    player->SetMidiLoop(nullptr);
}

TEST_F(PeriodicPanels, TheDropZonesPlayheadAndTheSelectedResultRowFollowThePreview)
{
    giveProvider();
    SQLiteMidiBrowserView* panel = editor()->getGroovePanel();
    ASSERT_NE(panel, nullptr);
    EditorGrooveServices* services = editor()->getGrooveServices();
    ASSERT_NE(services, nullptr);
    editor()->showPage(Mrv2MainEditor::kSearchPage);
    auto* player = dynamic_cast<MvMidiPlayer*>(instrument()->previewPlayer());

    // The drop zone's four-beat pattern, played into its second pass: the
    // playhead stands where the pass is.
    provider->setKnockseekPattern(paneltest::patternOf(4.0, {{0.0, 36}, {2.0, 38}}));
    panel->updateKnockseekDropZone(true);
    services->startPatternPreview();
    ASSERT_EQ(editor()->getActiveGrooveSource(), Mrv2MainEditor::kSearchPatternSource);
    player->setFixedTempo(120.0);
    auto* playhead = dynamic_cast<CControl*>(panel->getPlayhead());
    ASSERT_NE(playhead, nullptr);
    EXPECT_EQ(playhead->getValue(), 0.f);
    renderFrames(44100 * 5 / 2);
    advance(40);
    idle();
    ASSERT_GT(player->getPosition(), 4.0);
    const double pass = player->publishedPassPosition() / 4.0;
    EXPECT_GT(pass, 0.1);
    EXPECT_LT(pass, 0.4);
    EXPECT_TRUE(playhead->isVisible());
    EXPECT_NEAR(playhead->getValue(), pass, 1e-4);
    services->stopPatternPreview();

    // A result row's preview: its row is drawn again at the update (its
    // marker follows the position).
    provider->addResult();
    provider->selectResult(true);
    services->startPreview(1);
    ASSERT_EQ(editor()->getActiveGrooveSource(), Mrv2MainEditor::kSearchResultsSource);
    player->setFixedTempo(120.0);
    FadrelDataBrowser* results = panel->getResultBrowser();
    ASSERT_NE(results, nullptr);
    results->layout();
    panel->selectResultRow(0, false);
    ASSERT_EQ(results->getSelectedRow(), 0);
    advance(40);
    renderFrames(22050);
    Headless::HeadlessFrame* screen = Headless::Backend::of(editor()->getFrame());
    screen->clearPaintedRects();
    advance(40);
    CRect row = results->getGridView()->getFrameRect();
    row.bottom = row.top + results->rowPitch();
    bool drawn = false;
    for (CRect painted : screen->paintedRects())
        drawn = drawn || painted.bound(row).getWidth() > 0;
    EXPECT_TRUE(drawn) << "the selected row was not drawn again";
    EXPECT_NEAR(editor()->getSongPositionFraction(), player->publishedPassPosition() / 4.0, 0.05);
}

TEST_F(PeriodicPanels, TheSongwrightsSourceBlockShowsThePlayStateAndOtherSourcesLeaveItAlone)
{
    auto* panel = editor()->getSongwright() ? editor()->getSongwright()->getPanel() : nullptr;
    ASSERT_NE(panel, nullptr);
    auto* player = dynamic_cast<MvMidiPlayer*>(instrument()->previewPlayer());
    std::unique_ptr<MidiLoop> groove = beatGroove(4.0);
    player->SetMidiLoop(groove.get());
    struct Case {
        int32_t source;
        bool playing;
        bool sourceShown;
    };
    for (const Case& c : {Case {Mrv2Songwright::kSourceSongwrightGroove, true, true},
                          Case {Mrv2Songwright::kSourceSongwrightGroove, false, false},
                          // The Songwright's other source shows its rows, not the source block.
                          Case {Mrv2Songwright::kSourceSongParts, true, false},
                          Case {Mrv2MainEditor::kDefaultGrooveSource, true, false}}) {
        panel->showPlayState(false, true);
        editor()->setActiveGrooveSource(c.source);
        player->setPlaying(c.playing ? MvMidiPlayer::kPlaying : MvMidiPlayer::kStopped);
        editor()->onFileSelectionChanged();
        idle();
        EXPECT_EQ(panel->sourcePlayButton()->getValue(), c.sourceShown ? 1.f : 0.f) << c.source << c.playing;
        EXPECT_EQ(panel->playMarker()->isVisible(), c.sourceShown) << c.source << c.playing;
    }
    player->setPlaying(MvMidiPlayer::kStopped);
    player->SetMidiLoop(nullptr);
}

TEST_F(PeriodicPanels, TheSongwrightIsDisabledWhileTheDatabaseCannotBeUsedAndAnOpenPanelComesBack)
{
    StateDatabase* database = stateDatabaseOf(editor());
    ASSERT_NE(database, nullptr);
    auto* button = dynamic_cast<ControlWithDisable<CHoverOnOffButton>*>(editor()->getSongArea().songwrightButton);
    ASSERT_NE(button, nullptr);
    idle();
    EXPECT_TRUE(button->isEnabled());

    // Open when the database goes: closed, the button pressed and disabled; open again after.
    editor()->setBrowserCollapsed(true, false);
    ASSERT_TRUE(editor()->isSongwrightOpen());
    for (StateDatabase::State gone : {StateDatabase::State::kLoading, StateDatabase::State::kFailed}) {
        database->setState(gone);
        idle();
        EXPECT_FALSE(button->isEnabled());
        EXPECT_FALSE(editor()->isSongwrightOpen());
        EXPECT_EQ(button->getValue(), 1.f);
        database->setState(StateDatabase::State::kUsable);
        idle();
        EXPECT_TRUE(button->isEnabled());
        EXPECT_TRUE(editor()->isSongwrightOpen());
    }

    // Closed when it goes: it stays closed.
    editor()->setBrowserCollapsed(false, false);
    database->setState(StateDatabase::State::kLoading);
    idle();
    EXPECT_FALSE(button->isEnabled());
    database->setState(StateDatabase::State::kUsable);
    idle();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(editor()->isSongwrightOpen());
}

TEST_F(PeriodicPanels, NewFolderMakesAUniqueFolderInTheCurrentOneSelectsItAndOpensItsName)
{
    ASSERT_TRUE(tree()->openPath(testFolderPath(), true, false, true));
    ASSERT_EQ(withoutEndSlash(editor()->getUserTreeProvider()->getCurrentPath()), withoutEndSlash(base));
    for (const char* expected : {"New Folder", "New Folder(1)"}) {
        ASSERT_TRUE(tree()->openPath(testFolderPath(), true, false, true));
        editor()->userFolderMenuChosen(0);
        EXPECT_FALSE(isDirectory(base + "/" + expected)) << "left to the update";
        idle();
        EXPECT_TRUE(isDirectory(base + "/" + expected)) << expected;
        EXPECT_FALSE(editor()->transferState().addFolderRequested);
        const std::vector<std::string> selected = tree()->getSelectedPath().items();
        ASSERT_FALSE(selected.empty());
        EXPECT_EQ(selected.back(), expected);
        EXPECT_EQ(withoutEndSlash(editor()->getUserTreeProvider()->getCurrentPath()),
                  withoutEndSlash(base + "/" + expected));
        ASSERT_NE(tree()->getRenameEditor(), nullptr);
        EXPECT_TRUE(tree()->getRenameEditor()->isVisible());
        EXPECT_STREQ(tree()->getRenameEditor()->getText(), expected);
        tree()->endRename();
    }
    // Nothing more is made at the next updates.
    idle();
    EXPECT_FALSE(isDirectory(base + "/New Folder(2)"));
}

}  // namespace
