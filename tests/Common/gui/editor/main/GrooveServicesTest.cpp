// What the main editor window answers the groove browser panel and the song
// track view's block menu: the Songwright takes a result groove or a block as
// its source, the song's block clipboard is the panel's, the search result
// previews as a copy at the preview tempo and stretch (the tempo menu, its
// description and the panel's tempo picture), seeking moves the preview
// player, and "Find" from a block opens the page of its search.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../StateDatabase.h"
#include "CControl.h"
#include "CFrame.h"
#include "CIdMenu.h"
#include "EditorGrooveServices.h"
#include "EditorProviderBridge.h"
#include "EditorSongwrightLink.h"
#include "HeadlessBackend.h"
#include "MRV2SongMidiTrack.h"
#include "MRV2SongMidiTrackView.h"
#include "MidiDrumContainer.h"
#include "MidiLoop.h"
#include "Label.h"
#include "MainEditorTestSupport.h"
#include "Mrv2MainEditor.h"
#include "PixelProbe.h"
#include "ReadyProvider.h"
#include "MvMidiPlayer.h"
#include "SQLMidiDataProvider.h"
#include "SQLiteMidiBrowserView.h"
#include "SongTestKit.h"
#include "SongViewContainer.h"
#include "SongwrightModel.h"
#include "TransferState.h"
#include "TestHost.h"
#include "VstOpcodes.h"
#include "Zod2Idiz.h"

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
        bridge = std::make_unique<EditorProviderBridge>(instrument(), "MaroviaGrooveServicesTest", false);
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
    MvMidiPlayer* player() const { return instrument()->previewPlayer(); }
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
    const Label* pageText = editor()->transferState().browserViews.infoLabel;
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
    CView* pagePicture = editor()->transferState().browserViews.factorPicture;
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
