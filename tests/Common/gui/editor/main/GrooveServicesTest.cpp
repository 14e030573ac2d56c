// What the main editor window answers the groove browser panel and the song
// track view's block menu: the Songwright takes a result groove or a block as
// its source, the song's block clipboard is the panel's, the search result
// previews as a copy at the preview tempo and stretch (the tempo menu, its
// description and the panel's tempo picture), seeking moves the preview
// player, and "Find" from a block opens the page of its search. The panel's
// database questions are the window's; "Show in Browser", drags of result
// rows, "Add to User MIDI" and the Knockseek pattern's preview go through the
// window's own paths.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/Common/gui/editor/StateDatabase.h"
#include "foundation/StringList.h"
#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/CIdMenu.h"
#include "gui/widgets/CPict.h"
#include "gui/editor/dialogs/EditorDialogs.h"
#include "gui/editor/main/EditorGrooveServices.h"
#include "gui/editor/main/EditorProviderBridge.h"
#include "foundation/FileSystem.h"
#include "gui/editor/main/EditorSongwrightLink.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "songtrack/DrumSongTrack.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "midi/MidiDrumContainer.h"
#include "gui/editor/main/GrooveTransfer.h"
#include "midi/MidiContainer.h"
#include "midi/MidiLoop.h"
#include "gui/widgets/Label.h"
#include "tests/Common/gui/editor/main/MainEditorTestSupport.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/SongArea.h"
#include "foundation/PathUtil.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "tests/Common/gui/editor/main/ReadyProvider.h"
#include "midi/MvMidiPlayer.h"
#include "provider/SQLMidiDataProvider.h"
#include "gui/browser/SQLiteMidiBrowserView.h"
#include "tests/Common/songtrack/SongTestKit.h"
#include "gui/song/SongViewContainer.h"
#include "gui/songwright/SongwrightGUI.h"
#include "gui/songwright/SongwrightLists.h"
#include "songwright/SongwrightModel.h"
#include "gui/songwright/SongwrightRows.h"
#include "tests/Common/gui/widgets/fileselector/GrooveLibrary.h"
#include "gui/editor/main/TransferState.h"
#include "tools/testhost/TestHost.h"
#include "tests/support/TestSupport.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/Zod2Idiz.h"

namespace {

using namespace VSTGUI;

using ResultProvider = editortest::ReadyProvider;

class GrooveServicesInWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.loadEntry(&editortest::instrumentEntryWith<&createMrv2Editor>)) << host.error();
        host.dispatch(effOpen);
        ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
        bridge = std::make_unique<EditorProviderBridge>(editortest::bridgePartsOf(instrument()),
                                                        "MaroviaGrooveServicesTest", false);
        provider = std::make_unique<ResultProvider>(bridge.get());
        stateDatabaseOf(editor())->grooveProvider = provider.get();
        stateDatabaseOf(editor())->bridge = bridge.get();
        host.dispatch(effEditIdle);   // the window makes its groove panel and services with them
        services = editor()->getGrooveServices();
        ASSERT_NE(services, nullptr);
    }
    void TearDown() override
    {
        host.dispatch(effEditClose);
        host.unload();
    }

    Zod2Idiz* instrument() const { return editortest::instrumentOf(host); }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }
    MvMidiPlayer* player() const { return dynamic_cast<MvMidiPlayer*>(instrument()->previewPlayer()); }
    Headless::Backend* screen() { return &backend; }
    MRV2SongMidiTrackView* view() const
    {
        const SongArea& area = editor()->getSongArea();
        return area.songView ? area.songView->songView() : nullptr;
    }
    SongwrightModel& songwright() const { return editor()->getSongwright()->getModel(); }
    MidiDrumContainer* addBlock(const std::string& name, const std::string& browserPath)
    {
        MidiLoop* groove = songtest::grooveOf(4.0, {{0.0, 36}, {1.0, 38}, {2.0, 36}, {3.0, 38}});
        auto* playing = new MidiLoop(4, 4);
        playing->copyFrom(*groove);
        auto* block = new MidiDrumContainer(&editor()->songBlockListener(), playing, groove,
                                            view()->drumTrack()->getPieceVendor());
        block->setName(name);
        block->setBrowserPathParts(StringList(browserPath, '/'));
        auto* track = dynamic_cast<MRV2SongMidiTrack*>(editor()->songTrack);
        track->insertBlock(block, 0);
        block->rebuildLoop();
        view()->createBlockViews(-1, false);
        return block;
    }
    double playedLength() const { return player()->currentLoop() ? player()->currentLoop()->length : -1.0; }
    bool playing() const { return player()->getPlayState() != MvMidiPlayer::kStopped; }

    Headless::Backend backend;
    testhost::TestHost host;
    std::unique_ptr<EditorProviderBridge> bridge;
    std::unique_ptr<ResultProvider> provider;
    EditorGrooveServices* services = nullptr;   // the window's
};

TEST_F(GrooveServicesInWindow, TheSongwrightTakesAResultGrooveOrABlockAsItsSource)
{
    auto loop = std::unique_ptr<MidiLoop>(songtest::grooveOf(4.0, {{0.0, 36}, {2.0, 38}}));
    services->useWithSongwright(loop.get(), 95.0, {"_MRV2MIDI_01_@GROOVES", "Rock", "beat.mid"}, "Beat", true);
    ASSERT_NE(songwright().getSourceBlock(), nullptr);
    EXPECT_EQ(songwright().getSourceBlock()->Name, "Beat");
    EXPECT_EQ(songwright().getSourcePath(), "_MRV2MIDI_01_@GROOVES/Rock/beat.mid");
    EXPECT_EQ(songwright().getSourceBlock()->getPlayingLoop()->events.size(), loop->events.size());
    // What the drag to the host and the song's preview read of the source.
    EXPECT_EQ(songwright().getSourceBlockLoop(), songwright().getSourceBlock()->getPlayingLoop());
    EXPECT_EQ(songwright().getSourceBlockPathParts(),
              (std::vector<std::string> {"_MRV2MIDI_01_@GROOVES", "Rock", "beat.mid"}));
    EXPECT_TRUE(editor()->isSongwrightOpen()) << "shown";
    songwright().abortSuggestionsLoader();

    // The block menu's "Use with Songwright": the block's own loop and name.
    MidiDrumContainer* block = addBlock("Verse", "_MRV2MIDI_01_@GROOVES/Rock/verse.mid");
    editor()->useWithSongwright(*block);
    ASSERT_NE(songwright().getSourceBlock(), nullptr);
    EXPECT_NE(songwright().getSourceBlock(), block) << "a copy";
    EXPECT_EQ(songwright().getSourceBlock()->Name, "Verse");
    EXPECT_EQ(songwright().getSourcePath(), "_MRV2MIDI_01_@GROOVES/Rock/verse.mid");
    songwright().abortSuggestionsLoader();

    // A database that is not usable takes nothing.
    provider->setStatus(5);
    services->useWithSongwright(loop.get(), 95.0, {"other.mid"}, "Other", true);
    EXPECT_EQ(songwright().getSourceBlock()->Name, "Verse");
}

// The Songwright's source block dragged over the song: the song previews the
// source's own loop where it would land.
TEST_F(GrooveServicesInWindow, TheSongwrightsSourceDraggedOverTheSongIsPreviewedThere)
{
    auto loop = std::unique_ptr<MidiLoop>(songtest::grooveOf(4.0, {{0.0, 36}, {2.0, 38}}));
    services->useWithSongwright(loop.get(), 95.0, {"_MRV2MIDI_01_@GROOVES", "Rock", "beat.mid"}, "Beat", true);
    songwright().abortSuggestionsLoader();
    const MidiDrumContainer* source = songwright().getSourceBlock();
    ASSERT_NE(source, nullptr);
    auto* track = dynamic_cast<MRV2SongMidiTrackView*>(editor()->getSongArea().songTrackView);
    ASSERT_NE(track, nullptr);
    CPoint over(63, 20);
    track->localToFrame(over);
    editor()->getSongwright()->dragRectMouseMoved(over, CButtonState(kLButton), 0);
    EXPECT_EQ(editor()->transferState().dragPreviewSource, source->getPlayingLoop());
    EXPECT_TRUE(track->dropMarkersShown());
}

TEST_F(GrooveServicesInWindow, ThePanelAndTheSongShareTheBlockClipboard)
{
    EXPECT_EQ(services->getClipboardBlock(), nullptr);
    MidiDrumContainer* block = addBlock("Chorus", "Rock/chorus.mid");
    services->copyToClipboard(*block);
    MidiDrumContainer* held = services->getClipboardBlock();
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held, block);
    EXPECT_EQ(held->Name, "Chorus");
    EXPECT_EQ(held->getPlayingLoop()->events.size(), block->getPlayingLoop()->events.size());
    // The song's paste menu lists it at once.
    CIdMenu* paste = view()->menu(MRV2SongMidiTrackView::kTagPaste);
    ASSERT_NE(paste, nullptr);
    ASSERT_GT(paste->getNbEntries(), 0);
    EXPECT_STRNE(paste->getEntry(0)->getTitle(), "Clipboard is empty");

    // The song's "Copy" fills what the panel pastes.
    MidiDrumContainer* other = addBlock("Bridge", "Rock/bridge.mid");
    view()->selectBlock(0, false);
    ASSERT_EQ(view()->selectedBlocks(), std::vector<MidiDrumContainer*> {other});
    view()->copySelectedBlocks();
    ASSERT_NE(services->getClipboardBlock(), nullptr);
    EXPECT_EQ(services->getClipboardBlock()->Name, "Bridge");
}

TEST_F(GrooveServicesInWindow, TheSearchPreviewPlaysACopyAtTheChosenStretchAndTempo)
{
    services->setOriginalTempoPreview(false);   // whatever an earlier test left in the settings
    provider->addResult();
    provider->selectResult(true);
    services->startPreview(1);
    ASSERT_TRUE(playing());
    EXPECT_EQ(editor()->getActiveGrooveSource(), 0);
    EXPECT_NE(player()->currentLoop(), provider->getPreviewLoop()) << "the player plays a copy of its own";
    EXPECT_DOUBLE_EQ(playedLength(), 4.0);
    EXPECT_EQ(services->getPreviewInfoText(), "Play default");

    // The editor's tempo menu, opened on the current factor; the browser
    // page's preview text says the same as the panel's.
    std::vector<std::string> titles;
    std::vector<int32_t> current;   // the menu's current entry at each opening
    screen()->setPopupObserver([&](COptionMenu* menu) {
        titles.clear();
        for (int32_t i = 0; i < menu->getNbEntries(); ++i)
            if (!menu->getEntry(i)->isSeparator())
                titles.emplace_back(menu->getEntry(i)->getTitle());
        current.push_back(menu->getCurrentIndex());
    });
    struct Step
    {
        int32_t entry;
        double factor;
        double length;   // of the loop the player plays
        const char* text;
    };
    const Step steps[] = {{0, 2.0, 8.0, "* Play at 1/2x"}, {2, 0.5, 2.0, "* Play at 2x"}, {1, 1.0, 4.0, "Play default"}};
    const Label* pageText = editor()->transferState().browserViews.browserInfoLabel;
    ASSERT_NE(pageText, nullptr);
    for (const Step& step : steps) {
        screen()->answerPopup(step.entry);
        services->openTempoFactorMenu();
        EXPECT_EQ(services->getTempoFactor(), step.factor);
        EXPECT_EQ(bridge->getPreviewTempoFactor(), step.factor) << "the provider stretches by it";
        EXPECT_TRUE(playing());
        EXPECT_DOUBLE_EQ(playedLength(), step.length) << step.entry;
        EXPECT_EQ(services->getPreviewInfoText(), step.text);
        EXPECT_STREQ(pageText->getText(), step.text);
        EXPECT_EQ(services->isPreviewModified(), step.factor != 1.0);
    }
    EXPECT_EQ(titles, (std::vector<std::string> {"1/2x (Half Tempo)", "1x (Default Tempo)", "2x (Double Tempo)",
                                                 "2/3x (4/4 -> 6/8)", "3/2x (6/8 -> 4/4)"}));
    EXPECT_EQ(current, (std::vector<int32_t> {1, 0, 2}));

    // Original tempo: the result's stored tempo; the reset leaves it on.
    screen()->answerPopup(0);
    services->openTempoFactorMenu();
    services->setOriginalTempoPreview(true);
    EXPECT_DOUBLE_EQ(player()->getFixedTempo(), 90.0);
    EXPECT_EQ(services->getPreviewInfoText(), "* Play at original tempo and 1/2x");
    services->resetTempoFactor();
    EXPECT_DOUBLE_EQ(playedLength(), 4.0);
    EXPECT_EQ(services->getPreviewInfoText(), "* Play at original tempo");
    services->setOriginalTempoPreview(false);
    EXPECT_DOUBLE_EQ(player()->getFixedTempo(), 0.0);

    // Seeking: the player continues from the beat asked for.
    player()->setFixedTempo(120.0);
    services->setPreviewPlayPosition(2.0);
    player()->processBlock(false, 16);
    EXPECT_GE(player()->getNextEventTime(), 2.0);
    EXPECT_LT(player()->getNextEventTime(), 2.5);

    services->stopPreview();
    EXPECT_FALSE(playing());
    EXPECT_EQ(editor()->getActiveGrooveSource(), 7);
}

TEST_F(GrooveServicesInWindow, ThePanelAndTheBrowserPageShowTheTempoPictureOfTheChosenFactor)
{
    SQLiteMidiBrowserView* panel = editor()->getGroovePanel();
    ASSERT_NE(panel, nullptr);
    auto* button = dynamic_cast<CControl*>(panel->getControl(SQLiteMidiBrowserView::kTempoFactorTag));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(panel->getTempoPictureName(), "tempo_1x.png");
    CView* pagePicture = editor()->transferState().browserViews.tempoFactorPicture;
    ASSERT_NE(pagePicture, nullptr);
    auto centreOf = [](CView* view) {
        const CRect r = view->getFrameRect();
        return std::pair<int, int> {int(r.left + r.right) / 2, int(r.top + r.bottom) / 2};
    };
    const struct
    {
        int32_t entry;   // of the editor's tempo menu
        const char* picture;
    } cases[] = {{4, "tempo_2-3x.png"}, {5, "tempo_3-2x.png"}, {0, "tempo_1-2x.png"}, {2, "tempo_2x.png"},
                 {1, "tempo_1x.png"}};
    for (const auto& c : cases) {
        editor()->showPage(Mrv2MainEditor::kSearchPage);
        screen()->answerPopup(c.entry);
        button->setValue(1.f);
        panel->valueChanged(button);
        EXPECT_EQ(panel->getTempoPictureName(), c.picture) << c.entry;
        // Both pictures as drawn: the panel's on the search page, the editor's on the browser page.
        const CColor colour = editortest::skinColour(c.picture);
        SharedPointer<CBitmap> search = Headless::Backend::of(editor()->getFrame())->render();
        const auto [sx, sy] = centreOf(panel->getTempoPicture());
        editor()->showPage(Mrv2MainEditor::kBrowserPage);
        SharedPointer<CBitmap> browser = Headless::Backend::of(editor()->getFrame())->render();
        const auto [bx, by] = centreOf(pagePicture);
        ASSERT_TRUE(search && browser);
        const Headless::ProbeReport onSearch =
            Headless::checkPixels(*search, {{sx, sy, colour, 1, "the panel's tempo picture"}}, "tempo-search");
        const Headless::ProbeReport onBrowser =
            Headless::checkPixels(*browser, {{bx, by, colour, 1, "the browser page's tempo picture"}}, "tempo-browser");
        EXPECT_TRUE(onSearch.passed) << c.picture << onSearch.failures << onSearch.keptPicture;
        EXPECT_TRUE(onBrowser.passed) << c.picture << onBrowser.failures << onBrowser.keptPicture;
        if (c.entry == 0) {
            Headless::keepIfAsked(*search, "tempo-search");
            Headless::keepIfAsked(*browser, "tempo-browser");
        }
    }
}

TEST_F(GrooveServicesInWindow, FindFromABlockOpensTheSearchPageOrTheBrowserPage)
{
    // A library groove this instrument's library lacks, and one of the user's favourites.
    MidiDrumContainer* block = addBlock("Verse", "_MRV2MIDI_01_@GROOVES/Rock/verse.mid");
    MidiDrumContainer* favourite = addBlock("Mine", "MRV2_FAVORITES/Mine.mid");
    const struct
    {
        int32_t entry;
        MidiDrumContainer* block;
        int32_t page;
    } cases[] = {{0, block, Mrv2MainEditor::kSearchPage},
                 {2, favourite, Mrv2MainEditor::kBrowserPage},
                 {0, block, Mrv2MainEditor::kSearchPage},
                 {2, block, Mrv2MainEditor::kSearchPage}};   // the browser cannot show it: nothing changes
    for (const auto& c : cases) {
        editor()->searchFromBlock(c.entry, *c.block);
        EXPECT_EQ(editor()->getCurrentPage(), c.page) << c.entry << (c.block == favourite ? " favourite" : " library");
    }
}

// The user groove database's ids, read with SQLite itself.
std::vector<std::string> grooveIds(const std::string& file)
{
    std::vector<std::string> ids;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT ID FROM MIDIENTITY ORDER BY ID", -1, &statement, nullptr);
        while (statement && sqlite3_step(statement) == SQLITE_ROW)
            ids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return ids;
}

// The user MIDI folders take whatever is added.
class OpenUserRows : public UserMidiRows
{
public:
    bool canAddUserMidi() override { return true; }
};

TEST_F(GrooveServicesInWindow, TheRebuildQuestionOpensOnlyWhileTheDatabaseAllowsIt)
{
    StateDatabase* database = stateDatabaseOf(editor());
    using State = StateDatabase::State;
    const struct
    {
        State state;
        int32_t error;
        bool asked;
    } cases[] = {{State::kUsable, 0, true}, {State::kLoading, 0, false}, {State::kLoading, 1, true},
                 {State::kFailed, 2, true}, {State::kFailed, 0, false}};
    for (const auto& c : cases) {
        database->setState(c.state);
        database->setErrorState(c.error);
        services->askRebuildDatabase();
        EXPECT_EQ(dynamic_cast<RebuildDatabaseDialog*>(editor()->getModalPage()) != nullptr, c.asked)
            << int(c.state) << " " << c.error;
        if (editor()->getModalPage())
            editor()->closeModalPage();
    }
    database->setState(State::kUsable);
    database->setErrorState(0);
}

TEST_F(GrooveServicesInWindow, RemovingTheSelectionAsksFirstAndTheConfirmationRemovesTheSelectedRows)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("user.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE MIDIENTITY (ID INTEGER PRIMARY KEY, Name TEXT);"
                     "INSERT INTO MIDIENTITY VALUES (1, 'A'), (2, 'B'), (3, 'C');",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_TRUE(provider->useUserDatabase(file));
    for (const char* id : {"1", "2", "3"})
        provider->addResult(id, std::string("Groove") + id);
    provider->setMultiSelection({0, 2});

    auto answer = [&](int32_t tag) {
        CControl* button = maineditortest::modalControl(editor()->getModalView(), tag);
        ASSERT_NE(button, nullptr) << tag;
        button->setValue(1.f);
        editor()->valueChanged(button);
    };
    // Cancelled: nothing leaves.
    services->removeSelectionFromDatabase();
    ASSERT_NE(dynamic_cast<OkCancelDialog*>(editor()->getModalPage()), nullptr);
    answer(Mrv2MainEditor::kTagRemoveCancelled);
    EXPECT_EQ(editor()->getModalPage(), nullptr);
    EXPECT_EQ(grooveIds(file), (std::vector<std::string> {"1", "2", "3"}));
    // Confirmed: the rows selected together, and only they.
    services->removeSelectionFromDatabase();
    answer(Mrv2MainEditor::kTagRemoveConfirmed);
    EXPECT_EQ(editor()->getModalPage(), nullptr);
    EXPECT_EQ(grooveIds(file), (std::vector<std::string> {"2"}));
    // Without rows selected together: the selected row.
    provider->setMultiSelection({});
    provider->setSelectedRow(1);
    services->removeSelectionFromDatabase();
    answer(Mrv2MainEditor::kTagRemoveConfirmed);
    EXPECT_EQ(grooveIds(file), std::vector<std::string>());
    provider->closeUserDatabase();   // before its folder goes
}

TEST_F(GrooveServicesInWindow, ShowInBrowserOpensTheUserListOrTheFileManager)
{
    testsupport::TempDir dir;
    const std::string outside = dir.file("beat.mid");
    testsupport::writeFile(outside, "MThd");
    const struct
    {
        std::vector<std::string> parts;
        int32_t page;
        size_t reveals;   // new openings of the system's file manager
    } cases[] = {{{"MRV2_FAVORITES", "Mine.mid"}, Mrv2MainEditor::kBrowserPage, 0},
                 {StringList(outside, '/').items(), Mrv2MainEditor::kSearchPage, 1}};
    for (const auto& c : cases) {
        editor()->showPage(Mrv2MainEditor::kSearchPage);
        const size_t before = backend.reveals().size();
        services->showInFileBrowser(c.parts, "", false);
        EXPECT_EQ(editor()->getCurrentPage(), c.page) << c.parts.back();
        ASSERT_EQ(backend.reveals().size(), before + c.reveals) << c.parts.back();
    }
    EXPECT_EQ(backend.reveals().back(), outside);
}

TEST_F(GrooveServicesInWindow, AResultRowDraggedOntoTheSongBecomesABlockAndOutOfTheWindowAFile)
{
    provider->addResult("1", "Groove");
    provider->selectResult(true);
    editor()->showPage(Mrv2MainEditor::kSearchPage);
    FadrelDataBrowser* list = editor()->getGroovePanel()->getResultBrowser();
    ASSERT_NE(list, nullptr);
    // Frame points in the result list's own space.
    auto inList = [&](CPoint point) { return list->frameToLocal(point); };
    const CRect song = editor()->getSongArea().songView->getFrameRect();
    const CPoint onSong((song.left + song.right) / 2, (song.top + song.bottom) / 2);
    auto* track = dynamic_cast<MRV2SongMidiTrack*>(editor()->songTrack);
    const int32_t blocks = track->containerCount();

    // A click on a row is no drop.
    services->dragDrop(inList(onSong), kLButton);
    EXPECT_EQ(track->containerCount(), blocks);

    services->dragMove(inList(onSong), kLButton);
    EXPECT_EQ(editor()->transferState().dragPreviewSource, provider->getPreviewLoop()) << "the song previews it";
    services->dragDrop(inList(onSong), kLButton);
    ASSERT_EQ(track->containerCount(), blocks + 1);
    const auto* block = dynamic_cast<const MidiDrumContainer*>(track->containerAt(0));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->Name, "Groove");
    EXPECT_EQ(block->getPlayingLoop()->events.size(), provider->getPreviewLoop()->events.size());
    EXPECT_FALSE(editor()->transferState().asks.searchResultAsked);

    // Out of the window: the groove goes to the host as a MIDI file of its name.
    const size_t drags = backend.fileDrags().size();
    const CRect whole = editor()->getFrame()->getViewSize();
    services->dragMove(inList(CPoint(whole.right + 40, whole.bottom + 40)), kLButton);
    ASSERT_EQ(backend.fileDrags().size(), drags + 1);
    EXPECT_EQ(fileNameOf(backend.fileDrags().back()), "Groove.mid");
    EXPECT_FALSE(editor()->transferState().asks.searchResultAsked);
}

TEST_F(GrooveServicesInWindow, ADraggedResultRowLightsTheDropTargetsUnderItAndItsDropPutsThemOut)
{
    provider->addResult("1", "Groove");
    provider->selectResult(true);
    editor()->showPage(Mrv2MainEditor::kSearchPage);
    SQLiteMidiBrowserView* panel = editor()->getGroovePanel();
    FadrelDataBrowser* list = panel->getResultBrowser();
    ASSERT_NE(list, nullptr);
    auto inList = [&](CPoint point) { return list->frameToLocal(point); };
    auto middle = [&](CView* view) {
        const CRect r = editor()->frameRectOf(view);
        return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    CView* inviting = panel->getDropDragHighlight();
    CView* hovered = panel->getDropHoverHighlight();
    const CPoint zone = middle(inviting);
    const CPoint beside = middle(list);
    ASSERT_FALSE(inviting->isVisible());

    // Anywhere in the window the drop zone invites the groove; over it, it lights up.
    services->dragMove(inList(beside), kLButton);
    EXPECT_TRUE(inviting->isVisible());
    EXPECT_FALSE(hovered->isVisible());
    services->dragMove(inList(zone), kLButton);
    EXPECT_TRUE(hovered->isVisible());
    EXPECT_FALSE(inviting->isVisible());
    services->dragMove(inList(beside), kLButton);
    EXPECT_TRUE(inviting->isVisible());
    EXPECT_FALSE(hovered->isVisible());
    // The drop, on nothing, puts the marks out.
    services->dragDrop(inList(beside), kLButton);
    EXPECT_FALSE(inviting->isVisible());
    EXPECT_FALSE(hovered->isVisible());

    // The open Songwright panel's drop area does the same.
    editor()->showSongwrightArea(true);
    SongwrightGUI* songwrightPanel = editor()->getSongwright()->getPanel();
    ASSERT_NE(songwrightPanel, nullptr);
    const CRect area = editor()->frameRectOf(songwrightPanel->dropArea());
    const CPoint onArea((area.left + area.right) / 2, (area.top + area.bottom) / 2);
    const CPoint belowArea(onArea.x, area.bottom + 20);
    ASSERT_TRUE(editor()->frameRectOf(songwrightPanel).pointInside(belowArea));
    services->dragMove(inList(belowArea), kLButton);
    EXPECT_TRUE(songwrightPanel->dropShown()->isVisible());
    EXPECT_FALSE(songwrightPanel->dropHovered()->isVisible());
    services->dragMove(inList(onArea), kLButton);
    EXPECT_TRUE(songwrightPanel->dropHovered()->isVisible());
    EXPECT_FALSE(songwrightPanel->dropShown()->isVisible());
    // Dragged out of the window, the groove goes to the host and the marks go.
    const CRect whole = editor()->getFrame()->getViewSize();
    services->dragMove(inList(CPoint(whole.right + 40, whole.bottom + 40)), kLButton);
    EXPECT_FALSE(songwrightPanel->dropHovered()->isVisible());
    EXPECT_FALSE(songwrightPanel->dropShown()->isVisible());
    EXPECT_FALSE(inviting->isVisible());
    songwright().abortSuggestionsLoader();
}

TEST_F(GrooveServicesInWindow, AddToUserMidiWritesTheSelectedResultAsItWasHeard)
{
    editor()->setUserMidiRows(std::make_unique<OpenUserRows>());
    provider->addResult("1", "Added Groove");
    provider->selectResult(true);
    const std::string written = editor()->getUserMidiFolder() + "/Added Groove.mid";
    std::remove(written.c_str());
    services->setPreviewVelocity(100);   // 80 + 100, clamped to 127
    services->addSelectionToUserMidi();
    services->setPreviewVelocity(0);
    ASSERT_TRUE(fileExists(written));
    EXPECT_EQ(editor()->transferState().fileToSelect, "Added Groove.mid");
    // Read back by mido: eight note-ons, every one at 127.
    const testsupport::CommandResult read = testsupport::runCommand(
        std::string(testsupport::kPython) + " -c " +
        testsupport::shellQuote("import mido,sys\n"
                                "v=[m.velocity for t in mido.MidiFile(sys.argv[1]).tracks for m in t "
                                "if m.type=='note_on' and m.velocity>0]\n"
                                "print(len(v), min(v), max(v))") +
        " " + testsupport::shellQuote(written));
    EXPECT_EQ(read.exitCode, 0);
    EXPECT_EQ(read.output, "8 127 127\n");
    std::remove(written.c_str());
}

TEST_F(GrooveServicesInWindow, TheKnockseekPatternPlaysAsACopyOnThePreviewPlayer)
{
    auto* loop = songtest::grooveOf(8.0, {{0.0, 36}, {1.0, 38}, {2.0, 36}});
    provider->setKnockseekPattern(std::make_unique<MidiContainer>(loop));
    const MidiLoop* pattern = provider->getKnockseekPattern()->getLoop();
    SQLiteMidiBrowserView* panel = editor()->getGroovePanel();
    auto* play = dynamic_cast<CControl*>(panel->getControl(SQLiteMidiBrowserView::kDropZonePlayTag));
    ASSERT_NE(play, nullptr);

    provider->addResult();
    provider->selectResult(true);
    services->startPreview(1);   // a result plays: the pattern takes over
    services->startPatternPreview();
    EXPECT_TRUE(playing());
    EXPECT_EQ(editor()->getActiveGrooveSource(), 4);
    EXPECT_TRUE(services->isPatternPreviewPlaying());
    ASSERT_NE(player()->currentLoop(), nullptr);
    EXPECT_NE(player()->currentLoop(), pattern) << "a copy of its own";
    EXPECT_EQ(player()->currentLoop()->events.size(), pattern->events.size());
    EXPECT_EQ(play->getValue(), 1.f);

    services->stopPatternPreview();
    EXPECT_FALSE(playing());
    EXPECT_FALSE(services->isPatternPreviewPlaying());
    EXPECT_EQ(editor()->getActiveGrooveSource(), 7);
    EXPECT_EQ(player()->currentLoop(), nullptr);
    EXPECT_EQ(play->getValue(), 0.f);
}

// The panel's velocity slider and original-tempo button shape the search
// result's preview; the Knockseek pattern played after it plays as tapped, at
// the host's tempo, and the result played again takes both back.
TEST_F(GrooveServicesInWindow, ThePreviewVelocityAndTempoStayWithTheBrowsersOwnPreviews)
{
    auto* loop = songtest::grooveOf(8.0, {{0.0, 36}, {1.0, 38}, {2.0, 36}});
    provider->setKnockseekPattern(std::make_unique<MidiContainer>(loop));
    SQLiteMidiBrowserView* panel = editor()->getGroovePanel();
    auto* velocity = dynamic_cast<CControl*>(panel->getControl(SQLiteMidiBrowserView::kVelocityTag));
    auto* original = dynamic_cast<CControl*>(panel->getControl(SQLiteMidiBrowserView::kOriginalTempoTag));
    auto* play = dynamic_cast<CControl*>(panel->getControl(SQLiteMidiBrowserView::kDropZonePlayTag));
    ASSERT_TRUE(velocity && original && play);
    auto press = [&](CControl* control, float value) {
        control->setValue(value);
        panel->valueChanged(control);
    };
    press(velocity, (30.f + 127.f) / 254.f);   // +30
    press(original, 1.f);
    provider->addResult();
    provider->selectResult(true);
    services->startPreview(1);
    ASSERT_EQ(editor()->getActiveGrooveSource(), 0);
    EXPECT_EQ(player()->playedVelocity(64), 94);
    EXPECT_DOUBLE_EQ(player()->getFixedTempo(), 90.0);

    press(play, 1.f);
    ASSERT_EQ(editor()->getActiveGrooveSource(), 4);
    EXPECT_EQ(player()->playedVelocity(64), 64) << "the pattern plays as it was tapped";
    EXPECT_DOUBLE_EQ(player()->getFixedTempo(), 0.0) << "at the host's tempo";
    press(play, 0.f);

    services->startPreview(1);
    EXPECT_EQ(player()->playedVelocity(64), 94);
    EXPECT_DOUBLE_EQ(player()->getFixedTempo(), 90.0);
    press(original, 0.f);
    press(velocity, 127.f / 254.f);
    services->stopPreview();
}

// The song track scrolls while a groove is held near its edge by one step
// every 50 ms of wall time, however often the window's idle comes round.
TEST_F(GrooveServicesInWindow, AutoScrollWhileDraggingStepsByTheWallClock)
{
    MRV2SongMidiTrackView* track = view();
    ASSERT_NE(track, nullptr);
    const double length = track->trackLength();
    ASSERT_EQ(track->setVisibleArea(length - 32.5, length), 0);
    std::unique_ptr<MidiLoop> loop(songtest::grooveOf(4.0, {{0.0, 36}}));
    track->dragMidiLoop(CPoint(int(track->getWidth()) - 10, 20), loop.get(), true);
    ASSERT_GT(track->autoScrollDirectionNow(), 0.f);
    const double step = (track->visibleEnd() - track->visibleStart()) * MVSongMidiTrackView::kAutoScrollStep;
    const double start = track->visibleStart();
    const auto began = std::chrono::steady_clock::now();
    for (int i = 0; i < 40; ++i)
        track->idle();
    const double elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    const double steps = (track->visibleStart() - start) / step;
    EXPECT_LE(steps, elapsedMs / MVSongMidiTrackView::kAutoScrollPeriodMs + 1.01)
        << "40 idles in " << elapsedMs << " ms";
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    const double before = track->visibleStart();
    track->idle();
    EXPECT_NEAR((track->visibleStart() - before) / step, 1.0, 0.25) << "one step after a pause";
    track->hideDropMarkers();
    track->stopAutoScroll();
}

// Replacing the selected blocks' groove with a Songwright suggestion (its
// row's menu, "Replace Selected Blocks on Track") while the song loops sets
// the loop to the selected blocks again.
TEST_F(GrooveServicesInWindow, ReplacingLoopsLoopsTheSelectedBlocksAgain)
{
    MidiDrumContainer* block = addBlock("Verse", "Rock/verse.mid");
    view()->selectBlock(0, false);
    auto* track = dynamic_cast<MRV2SongMidiTrack*>(editor()->songTrack);
    track->setLoopArea(8.0, 12.0);
    track->setLoopActive(true);

    Headless::HeadlessFrame* window = Headless::Backend::of(editor()->getFrame());
    auto click = [&](CView* view, CButtonState buttons = kLButton) {
        while (editor()->getModalPage())
            editor()->closeModalPage();
        ASSERT_TRUE(view->isVisible());
        const CRect r = editor()->frameRectOf(view);
        window->click(CPoint(r.left + 20, r.top + r.getHeight() / 2), buttons);
        backend.advance(400);
        host.dispatch(effEditIdle);
    };
    CControl* button = editor()->getSongArea().songwrightButton;
    if (!editor()->isSongwrightOpen())
        click(button);
    ASSERT_TRUE(editor()->isSongwrightOpen());
    auto* panel = dynamic_cast<SongwrightGUI*>(editor()->getSongArea().songwrightPanel);
    ASSERT_NE(panel, nullptr);
    testsupport::TempDir grooves;
    const std::string chorus = grooves.file("chorus.mid");
    ASSERT_TRUE(groovelib::writeGroove(chorus, {36, 38}, 120.0));
    songtest::GmVendor gm;   // the suggestions are drawn by a kit-piece layout
    auto* song = dynamic_cast<DrumSongTrack*>(editor()->songTrack);
    PieceVendor* own = song->getPieceVendor();
    if (!own)
        song->setPieceVendor(gm.get());
    SongPartView* choruses = panel->partList(3);
    choruses->fill({"Chorus 1"}, {chorus}, {StringList("C/chorus.mid", '/')});
    auto* row = static_cast<SongPartEntry*>(choruses->list().entryAt(0));
    ASSERT_NE(row, nullptr);
    click(row->partLabel());
    ASSERT_EQ(choruses->selectedEntry(), row);
    backend.setPopupObserver([this](COptionMenu* menu) {
        for (int32_t i = 0; i < menu->getNbEntries(); ++i)
            if (menu->getEntry(i)->getTitle() == std::string("Replace Selected Blocks on Track")) {
                backend.answerPopup(i);
                return;
            }
        ADD_FAILURE() << "no entry to replace the selected blocks";
        backend.cancelPopup();
    });
    click(row->partLabel(), kRButton);
    backend.setPopupObserver(nullptr);

    ASSERT_EQ(track->containerAt(0)->Name, "Chorus 1");
    EXPECT_DOUBLE_EQ(track->getLoopStart(), block->getStartPosition());
    EXPECT_DOUBLE_EQ(track->getLoopEnd(), track->containerAt(0)->getEndPosition());
    EXPECT_TRUE(track->isLoopActive());
    choruses->fill({}, {}, {});
    if (!own)
        song->setPieceVendor(nullptr);
}

TEST_F(GrooveServicesInWindow, TheBlockMenuHandsTheCurrentBlockToTheSongwrightAndToFind)
{
    MidiDrumContainer* block = addBlock("Mine", "MRV2_FAVORITES/Mine.mid");
    const SongArea& area = editor()->getSongArea();
    auto pick = [this](CIdMenu* menu, int32_t id) {
        ASSERT_NE(menu, nullptr);
        menu->setCurrentById(id);
        editor()->valueChanged(menu);
    };
    // Without a current block the entries do nothing.
    view()->selectBlock(-1, false);
    pick(area.blockMenu, 13);
    EXPECT_EQ(songwright().getSourceBlock(), nullptr);
    EXPECT_EQ(songwright().getSourceBlockLoop(), nullptr);
    EXPECT_TRUE(songwright().getSourceBlockPathParts().empty());
    const int32_t before = editor()->getCurrentPage();
    pick(area.findMenu, 0);
    EXPECT_EQ(editor()->getCurrentPage(), before);

    view()->selectBlock(0, false);
    ASSERT_EQ(view()->currentBlock(), block);
    pick(area.blockMenu, 13);   // "Use with Songwright"
    ASSERT_NE(songwright().getSourceBlock(), nullptr);
    EXPECT_EQ(songwright().getSourceBlock()->Name, "Mine");
    EXPECT_EQ(songwright().getSourcePath(), "MRV2_FAVORITES/Mine.mid");
    songwright().abortSuggestionsLoader();
    pick(area.findMenu, 0);   // "Search with Tags"
    EXPECT_EQ(editor()->getCurrentPage(), Mrv2MainEditor::kSearchPage);
    pick(area.findMenu, 2);   // "Show in Browser": a favourite the browser shows
    EXPECT_EQ(editor()->getCurrentPage(), Mrv2MainEditor::kBrowserPage);
}

}  // namespace
