// The Knockseek tap panel in the main editor of an instrument in the test
// host, on the real groove database provider: the song takes the recorder's
// tempo (times the panel's factor) and meter while the panel is open and gets
// its own back, a wait that timed out switches nothing, the bridge's tempo and
// meter rules, the browser area's collapse, the Songwright button, and host
// notes played while tapping becoming the rhythm search's pattern.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "tests/Common/gui/editor/GeneratedGrooveLibrary.h"
#include "tests/Common/gui/widgets/fileselector/GrooveLibrary.h"
#include "tests/Common/gui/editor/StateDatabase.h"
#include "platform/vstgui/view/Animator.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CKickButton.h"
#include "gui/widgets/CIdMenu.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/widgets/DropItems.h"
#include "plugin/Gorvik.h"
#include "tests/Common/gui/editor/main/GrooveTransferFixture.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "rhythmsearch/Knockseek.h"
#include "gui/editor/main/KnockseekPanel.h"
#include "tests/Common/gui/editor/main/MainEditorTestSupport.h"
#include "midi/MidiContainer.h"
#include "midi/MidiDrumContainer.h"
#include "gui/song/MidiDrumRect.h"
#include "midi/MidiFile.h"
#include "midi/MidiLoop.h"
#include "midi/MidiProvider.h"
#include "midi/MidiTrack.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "midi/MvMidiPlayer.h"
#include "foundation/PathUtil.h"
#include "kit/PieceVendor.h"
#include "database/SQLConnection.h"
#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"
#include "gui/editor/main/SongArea.h"
#include "midi/SongMidiTrack.h"
#include "tests/Common/gui/editor/main/TapTake.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/Zod2Idiz.h"
#include "songtrack/DrumSongTrack.h"
#include "tests/Common/songtrack/SongTestKit.h"
#include "foundation/StringList.h"
#include "gui/editor/main/EditorSongwrightLink.h"
#include "gui/songwright/SongwrightLists.h"
#include "gui/songwright/SongwrightGUI.h"
#include "gui/songwright/SongwrightRows.h"
#include "sampler/Pad.h"
#include "sampler/MidiTarget.h"

void useStateDatabase();

namespace {

using namespace VSTGUI;

// An editor whose wait for the audio thread times out.
std::atomic<bool> gAudioStuck {false};

class StuckAudioEditor : public Mrv2MainEditor
{
public:
    using Mrv2MainEditor::Mrv2MainEditor;
    bool audioThreadLeft() override { return !gAudioStuck.load() && Mrv2MainEditor::audioThreadLeft(); }
};

Mrv2Editor* makeStuckAudioEditor(Zod2Idiz* instrument)
{
    return new StuckAudioEditor(instrument);
}

constexpr auto stuckAudioEntry = &maineditortest::entryWithEditor<&makeStuckAudioEditor>;

int vendorCallsTo(const testhost::TestHost& host, int32_t code)
{
    int n = 0;
    for (const testhost::RecordedCall& call : host.recordedCalls())
        n += call.opcode == audioMasterVendorSpecific && call.index == vstFourCC("brwk") &&
             call.value == code;
    return n;
}

class EditorKnockseek : public ::testing::Test
{
protected:
    explicit EditorKnockseek(testhost::HostOptions options = {}) : host(options) {}
    void SetUp() override
    {
        gAudioStuck = false;
        editortest::usePrivateRuntimeFolder(runtime);
        Mrv2MainEditor::setDatabaseFactory(nullptr);
        ASSERT_TRUE(host.loadEntry(stuckAudioEntry)) << host.error();
        ASSERT_TRUE(host.start()) << host.error();
    }
    void TearDown() override
    {
        editortest::GrooveFolders folders;
        folders.midiLibrary = instrument() ? instrument()->getMidiLibraryPath() : std::string();
        host.unload();
        editortest::removeGeneratedCoreLibrary(folders);
        editortest::forgetInstalledKit();
        useStateDatabase();
    }
    Zod2Idiz* instrument() const { return editortest::instrumentOf(host); }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }
    SQLMidiDataProvider* provider() const { return editor()->getDatabase()->provider(); }
    Knockseek& recorder() const { return *provider()->getKnockseek(); }
    MidiProviderBase& sequencer() const { return *instrument()->songSequencer; }
    MvMidiPlayer& player() const { return *dynamic_cast<MvMidiPlayer*>(instrument()->previewPlayer()); }
    bool open() { return host.dispatch(effEditOpen, 0, 0, nullptr) != 0; }
    bool panelShown() const
    {
        KnockseekPanel* panel = editor()->getKnockseekPanel();
        return panel && panel->getPanel() && panel->getPanel()->isVisible();
    }

    testsupport::TempDir runtime;
    Headless::Backend backend;
    testhost::TestHost host;
};

class StandaloneKnockseek : public EditorKnockseek
{
protected:
    StandaloneKnockseek() : EditorKnockseek(editortest::hostNamed("Marovia")) {}
};

}  // namespace

TEST_F(EditorKnockseek, TheSongTakesTheRecordersTempoTimesTheFactorAndGetsItsOwnBack)
{
    ASSERT_TRUE(open());
    struct Case
    {
        double songTempo;   // 0: the song follows the host
        float factor;
        double whileOpen;   // the sequencer's own tempo while tapping
        double after;
    };
    for (const Case& c : {Case {0.0, 1.0f, 0.0, 0.0}, Case {100.0, 1.5f, 150.0, 100.0},
                          Case {800.0, 1.5f, 800.0, 800.0}, Case {0.0, 1.5f, 180.0, 0.0}}) {
        sequencer().setFixedTempo(c.songTempo);
        editor()->songTrack->numerator = 7;
        editor()->songTrack->denominator = 8;
        editor()->getKnockseekPanel()->setTempoFactor(c.factor);
        recorder().startTapping();   // the provider hands the tap loop to the editor
        EXPECT_TRUE(panelShown());
        EXPECT_EQ(sequencer().getFixedTempo(), c.whileOpen) << c.songTempo << " x " << c.factor;
        EXPECT_EQ(editor()->songTrack->numerator, 4);   // the recorder's meter
        EXPECT_EQ(editor()->songTrack->denominator, 4);
        EXPECT_EQ(player().getLoop(), recorder().getPlayLoop());
        EXPECT_EQ(player().getPlayState(), MvMidiPlayer::kPlaying);
        EXPECT_EQ(editor()->getActiveGrooveSource(), 5);
        EXPECT_TRUE(editor()->isTapCaptureOn());
        recorder().stopTapping();
        EXPECT_FALSE(panelShown());
        EXPECT_EQ(sequencer().getFixedTempo(), c.after);
        EXPECT_EQ(editor()->songTrack->numerator, 7);
        EXPECT_EQ(editor()->songTrack->denominator, 8);
        EXPECT_EQ(player().getLoop(), nullptr);
        EXPECT_EQ(player().getPlayState(), MvMidiPlayer::kStopped);
        EXPECT_FALSE(editor()->isTapCaptureOn());
    }
    host.dispatch(effEditClose);
}

// The tap panel takes the preview over from the browser: the pattern plays
// as tapped, not with the browser's preview velocity, and the browser's
// groove no longer shows that it plays.
TEST_F(EditorKnockseek, TappingTakesThePreviewOverFromTheBrowsersSettings)
{
    ASSERT_TRUE(open());
    player().setVelocityOffset(30);   // the browser's preview velocity, +30
    editor()->setActiveGrooveSource(Mrv2MainEditor::kBrowserSource);   // as the browser's play leaves it
    ASSERT_EQ(player().playedVelocity(64), 94);
    recorder().startTapping();
    ASSERT_TRUE(panelShown());
    EXPECT_EQ(editor()->getActiveGrooveSource(), 5);
    EXPECT_EQ(player().playedVelocity(64), 64);
    recorder().stopTapping();
    EXPECT_EQ(editor()->getActiveGrooveSource(), 7);
    host.dispatch(effEditClose);
}

// The provider listens exactly while the panel is open, and its export skip
// is cleared when the panel closes; the search page's menu shows 0 while a
// Knockseek search runs and 2 once it ended; the browser page, shown while
// the provider still listens, captures taps again.
TEST_F(EditorKnockseek, TheProviderListensWhileThePanelIsOpenAndTheSearchMenuFollowsTheSearch)
{
    ASSERT_TRUE(open());
    auto* menu = new CIdMenu(CRect(0, 0, 80, 16), nullptr, 0);   // the frame owns it
    for (const auto& [id, title] : {std::pair {0, "Knockseek"}, std::pair {1, "Tags"}, std::pair {2, "Search"}})
        menu->addEntry(id, title);
    editor()->getFrame()->addView(menu);
    editor()->setSearchMenu(menu);
    editor()->selectSearchMenuEntry(1);
    EXPECT_EQ(menu->getCurrentId(), 1);

    sequencer().setFixedTempo(120.0);
    recorder().startTapping();
    EXPECT_TRUE(provider()->isKnockseekListening());
    provider()->setKnockseekSuspended(true);
    recorder().stopTapping();
    EXPECT_FALSE(provider()->isKnockseekListening());
    EXPECT_FALSE(provider()->isKnockseekSuspended());

    auto* groove = new MidiLoop(4, 4, 24, 8);
    groove->events.push_back(MidiMessage {0.0, 36, 0x90, 100});
    groove->setLength(4.0);
    MidiContainer block(groove);
    block.EndTime = 4.0;
    provider()->startKnockseekSearch(&block, false, false);
    ASSERT_NE(provider()->getKnockseekPattern(), nullptr);
    EXPECT_EQ(menu->getCurrentId(), 0);
    provider()->patternRecorded(nullptr, nullptr, true);   // the search ends
    EXPECT_EQ(provider()->getKnockseekPattern(), nullptr);
    EXPECT_EQ(menu->getCurrentId(), 2);

    editor()->showPage(Mrv2MainEditor::kDrumsPage);
    provider()->setKnockseekListening(true);
    ASSERT_FALSE(editor()->isTapCaptureOn());
    editor()->showPage(Mrv2MainEditor::kBrowserPage);
    EXPECT_TRUE(editor()->isTapCaptureOn());
    editor()->setKnockseekListening(false);

    // The menu went with the window; the next one takes the last entry asked for.
    host.dispatch(effEditClose);
    EXPECT_EQ(editor()->getSearchMenu(), nullptr);
    editor()->selectSearchMenuEntry(0);
    ASSERT_TRUE(open());
    auto* next = new CIdMenu(CRect(0, 0, 80, 16), nullptr, 0);
    for (int id = 0; id < 3; ++id)
        next->addEntry(id, "entry");
    next->setCurrentById(2);
    editor()->getFrame()->addView(next);
    editor()->setSearchMenu(next);
    EXPECT_EQ(next->getCurrentId(), 0);
    host.dispatch(effEditClose);
}

TEST_F(EditorKnockseek, AnEmptyFourFourRecorderShowsEightBeatsAcrossTheStrip)
{
    ASSERT_TRUE(open());
    recorder().startTapping();
    KnockseekPanel* panel = editor()->getKnockseekPanel();
    EXPECT_EQ(recorder().getPlayLoop()->length, 4.0);   // one bar until the first tap
    EXPECT_EQ(panel->getPattern()->getLength(), 8.0);
    EXPECT_DOUBLE_EQ(panel->getTapDisplay()->getPixelsPerBeat(), 22.75);
    // Closing the window ends the take (the groove browser stops it as it
    // goes); after reopening a new take shows one new pattern container.
    host.dispatch(effEditClose);
    EXPECT_FALSE(recorder().isTapping());
    ASSERT_TRUE(open());
    EXPECT_FALSE(panelShown());
    recorder().startTapping();
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(panel->getTapDisplay()->block(), panel->getPattern());
    recorder().stopTapping();
    host.dispatch(effEditClose);
}

TEST_F(EditorKnockseek, SetSongTempoAndMeterFollowTheirRules)
{
    sequencer().setFixedTempo(110.0);
    for (double refused : {0.5, 1000.0, std::nan("")}) {
        editor()->setSongTempo(refused);
        EXPECT_EQ(sequencer().getFixedTempo(), 110.0) << refused;
    }
    editor()->setSongTempo(999.0);
    EXPECT_EQ(sequencer().getFixedTempo(), 999.0);
    // Following the host, the song goes on following it.
    sequencer().setFixedTempo(0.0);
    editor()->setSongTempo(90.0);
    EXPECT_EQ(sequencer().getFixedTempo(), 0.0);

    struct Meter
    {
        int numerator, denominator;
        bool taken;
    };
    for (const Meter& m : {Meter {10, 8, false}, Meter {8, 4, false}, Meter {12, 8, true}, Meter {2, 4, true},
                           Meter {5, 8, true}, Meter {4, 2, false}, Meter {7, 4, true}, Meter {13, 8, false}}) {
        editor()->songTrack->numerator = 3;
        editor()->songTrack->denominator = 4;
        editor()->setSongTimeSignature(m.denominator, m.numerator);
        EXPECT_EQ(editor()->songTrack->numerator == m.numerator && editor()->songTrack->denominator == m.denominator,
                  m.taken)
            << m.numerator << "/" << m.denominator;
    }
}

TEST_F(EditorKnockseek, TheTimeSignatureMenusMeterReachesTheRecorderAlsoWhileItRecords)
{
    ASSERT_TRUE(open());
    sequencer().setFixedTempo(100.0);
    editor()->changeTimeSignature(8);   // "7/8"
    EXPECT_EQ(recorder().getNumerator(), 7);
    EXPECT_EQ(recorder().getDenominator(), 8);
    // While it records, taps go on being caught in the new meter.
    recorder().startTapping();
    ASSERT_TRUE(editor()->isTapCaptureOn());
    editor()->changeTimeSignature(1);   // "3/4"
    EXPECT_EQ(editor()->songTrack->numerator, 3);
    EXPECT_EQ(recorder().getNumerator(), 3);
    EXPECT_EQ(recorder().getDenominator(), 4);
    EXPECT_TRUE(editor()->isKnockseekListening());
    EXPECT_TRUE(editor()->isTapCaptureOn());
    recorder().stopTapping();
    host.dispatch(effEditClose);
}

TEST_F(EditorKnockseek, TheMeterADroppedGrooveGivesTheSongReachesTheRecorder)
{
    ASSERT_TRUE(open());
    sequencer().setFixedTempo(100.0);   // the song's own tempo: a drop next to its only block gives the meter
    editor()->changeTimeSignature(2);   // "4/4"
    ASSERT_EQ(recorder().getNumerator(), 4);
    auto* song = dynamic_cast<MRV2SongMidiTrack*>(editor()->songTrack);
    ASSERT_NE(song, nullptr);
    std::unique_ptr<MidiLoop> verse = transfertest::beatGroove(4.0);
    auto* playing = new MidiLoop(4, 4);
    playing->copyFrom(*verse);
    auto* block = new MidiDrumContainer(song->getListener(), playing, verse.release(), song->getPieceVendor());
    block->setOffset(16.0);
    block->RealEndTime = block->EndTime = block->resizeEnd = 4.0;
    song->insertBlock(block, 0);

    const std::string path = runtime.path() + "/Seven.mid";
    MidiFile file;
    MidiTrack& track = *file[0];
    track.tempo = 100.0;
    track.numerator = 7;
    track.denominator = 8;
    track.setFromMidiLoop(*transfertest::beatGroove(7.0, 36, 7, 8), file.division);
    ASSERT_EQ(file.Write(path.c_str()), 1);
    CPoint at(20, 20);
    editor()->getSongArea().songTrackView->localToFrame(at);
    DropItemList items;
    items.append(DropItem {path, 0, 0, DropItem::kPlainFile});
    EXPECT_TRUE(editor()->dropItems(at, items));
    ASSERT_EQ(song->numerator, 7);
    EXPECT_EQ(recorder().getNumerator(), 7);
    EXPECT_EQ(recorder().getDenominator(), 8);
    host.dispatch(effEditClose);
}

TEST_F(EditorKnockseek, ReloadingTheLibraryEndsARecordingUnderWay)
{
    ASSERT_TRUE(open());
    sequencer().setFixedTempo(100.0);
    recorder().startTapping();
    ASSERT_TRUE(panelShown());
    auto* reload = new CKickButton(CRect(0, 0, 4, 4), nullptr, 144, nullptr);
    editor()->getFrame()->addView(reload);
    reload->setValue(1.f);
    editor()->valueChanged(reload, 144, 0, 0, 0);   // the press does nothing
    EXPECT_TRUE(recorder().isTapping());
    reload->setValue(0.f);
    editor()->valueChanged(reload, 144, 0, 0, 0);
    EXPECT_FALSE(recorder().isTapping());
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(player().getLoop(), nullptr);
    host.dispatch(effEditClose);
}

TEST_F(StandaloneKnockseek, ARefusedTempoIsStillSentToTheLinkedHost)
{
    sequencer().setFixedTempo(140.0);
    const int before = vendorCallsTo(host, vstFourCC("temp"));
    editor()->setSongTempo(0.5);
    editor()->setSongTempo(1000.0);
    EXPECT_EQ(sequencer().getFixedTempo(), 140.0);
    EXPECT_EQ(vendorCallsTo(host, vstFourCC("temp")), before + 2);
    EXPECT_EQ(host.recordedCalls().back().opt, 140.0f);
}

TEST_F(StandaloneKnockseek, ClosingThePanelWhileTheWindowIsClosedRestoresWithoutMessages)
{
    ASSERT_TRUE(open());
    sequencer().setFixedTempo(96.0);
    editor()->songTrack->numerator = 6;
    editor()->songTrack->denominator = 8;
    editor()->getKnockseekPanel()->setTempoFactor(1.5f);
    recorder().startTapping();
    EXPECT_EQ(sequencer().getFixedTempo(), 144.0);
    host.dispatch(effEditClose);
    const size_t calls = host.recordedCalls().size();
    recorder().stopTapping();
    EXPECT_EQ(sequencer().getFixedTempo(), 96.0);
    EXPECT_EQ(editor()->songTrack->numerator, 6);
    EXPECT_EQ(editor()->songTrack->denominator, 8);
    for (size_t i = calls; i < host.recordedCalls().size(); ++i)
        EXPECT_NE(host.recordedCalls()[i].opcode, audioMasterVendorSpecific) << i;
    EXPECT_EQ(player().getLoop(), nullptr);
    EXPECT_FALSE(editor()->isKnockseekTapPanelOpen());

    // The provider's flags too: it stops listening and skips no export.
    editor()->showKnockseekTapPanel(const_cast<MidiLoop*>(recorder().getPlayLoop()));   // as the provider hands it
    ASSERT_TRUE(editor()->isKnockseekTapPanelOpen());
    EXPECT_TRUE(provider()->isKnockseekListening());
    provider()->setKnockseekSuspended(true);   // as a take stopped from the panel leaves it
    const size_t closingCalls = host.recordedCalls().size();
    editor()->showKnockseekTapPanel(nullptr);
    EXPECT_FALSE(provider()->isKnockseekListening());
    EXPECT_FALSE(provider()->isKnockseekSuspended());
    for (size_t i = closingCalls; i < host.recordedCalls().size(); ++i)
        EXPECT_NE(host.recordedCalls()[i].opcode, audioMasterVendorSpecific) << i;
}

TEST_F(StandaloneKnockseek, AWaitThatTimedOutSwitchesNothingAndSaysSo)
{
    ASSERT_TRUE(open());
    editor()->setSongPlaying(true, false);
    ASSERT_TRUE(editor()->isSongPlaying());
    sequencer().setFixedTempo(100.0);
    ASSERT_EQ(sequencer().getFixedTempo(), 100.0);
    gAudioStuck = true;
    recorder().startTapping();
    EXPECT_FALSE(recorder().isTapping());   // cancelled
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(editor()->isKnockseekTapPanelOpen());
    EXPECT_EQ(sequencer().getFixedTempo(), 100.0);
    EXPECT_EQ(player().getLoop(), nullptr);
    EXPECT_EQ(provider()->getKnockseekPattern(), nullptr);   // no search pattern from the cancelled take
    EXPECT_NE(editor()->getLastAlert().find("Knockseek"), std::string::npos);
    host.dispatch(effEditClose);
}

TEST_F(EditorKnockseek, CollapsingTwiceAnimatesOnceAndTheSongwrightButtonFollows)
{
    // A usable groove database: the periodic update leaves the Songwright
    // button to the calls below (without one it keeps the button disabled).
    host.unload();
    useStateDatabase();
    ASSERT_TRUE(host.loadEntry(stuckAudioEntry)) << host.error();
    ASSERT_TRUE(host.start()) << host.error();
    ASSERT_TRUE(open());
    editor()->setBrowserCollapsed(false, false);
    Animation::Animator* animator = editor()->getFrame()->getAnimator();
    CView* browser = editor()->getPageView(Mrv2MainEditor::kBrowserPage);
    CView* search = editor()->getPageView(Mrv2MainEditor::kSearchPage);
    CControl* button = editor()->getSongArea().songwrightButton;
    ASSERT_NE(button, nullptr);

    editor()->setBrowserCollapsed(true, true);
    EXPECT_TRUE(animator->hasAnimation(browser, "Collapse Browser Area"));
    EXPECT_TRUE(animator->hasAnimation(search, "Collapse search browser"));
    EXPECT_EQ(button->getValue(), 1.f);
    backend.advance(400);
    EXPECT_FALSE(animator->hasAnimation(browser, "Collapse Browser Area"));
    EXPECT_EQ(browser->getViewSize(), editor()->getBrowserRectShort());
    editor()->setBrowserCollapsed(true, true);   // already collapsed: nothing moves
    EXPECT_FALSE(animator->hasAnimation(browser, "Collapse Browser Area"));
    EXPECT_FALSE(animator->hasAnimation(search, "Collapse search browser"));
    EXPECT_TRUE(editor()->isBrowserCollapsed());

    // The Songwright button: disabled, its open panel closes; enabled, it opens again.
    editor()->setSongwrightButtonDisabled(true);
    EXPECT_FALSE(editor()->isBrowserCollapsed());
    EXPECT_EQ(button->getValue(), 1.f);
    EXPECT_FALSE(button->getMouseEnabled());
    editor()->setSongwrightButtonDisabled(false);
    EXPECT_TRUE(editor()->isBrowserCollapsed());
    EXPECT_EQ(button->getValue(), 1.f);
    EXPECT_TRUE(button->getMouseEnabled());

    editor()->setBrowserCollapsed(false, true);
    EXPECT_TRUE(animator->hasAnimation(browser, "Expand Browser Area"));
    backend.advance(400);
    EXPECT_EQ(browser->getViewSize(), editor()->getBrowserRectFull());
    EXPECT_EQ(button->getValue(), 0.f);
    host.dispatch(effEditClose);
}

// The whole road of a tapped rhythm: the tap recorder starts, the groove
// player plays its loop, notes the host sends become taps on the processing
// thread, and "Stop Knockseek" makes them the provider's search pattern, which
// the rhythm search ranks with the editor's kit-piece catalogue.
class TappedRhythmSearch : public EditorKnockseek
{
protected:
    void installLibrary() { editortest::installGeneratedCoreLibrary(instrument()->getMidiLibraryPath()); }
    template <class Condition>
    bool idleUntil(Condition condition)
    {
        for (int i = 0; i < 1000 && !condition(); ++i) {
            host.dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return condition();
    }
    // A kit, so that the instrument plays (and takes host notes), with its
    // pictures when asked (its pieces on the drums page); the groove
    // library goes below its folder, and a new instrument's reader opens it.
    void openOnATapKit(const testsupport::TempDir& kit, bool pictures = false)
    {
        testkit::KitSpec spec;
        spec.graphics = pictures;
        ASSERT_TRUE(testkit::installAddOnLibrary(kit.path(), spec, "MVX2_TapKit", "Tap Kit"));
        host.unload();
        ASSERT_TRUE(host.loadEntry(stuckAudioEntry)) << host.error();
        ASSERT_TRUE(host.start()) << host.error();
        installLibrary();
        host.unload();
        ASSERT_TRUE(host.loadEntry(stuckAudioEntry)) << host.error();
        ASSERT_TRUE(host.start()) << host.error();
        ASSERT_TRUE(open());
        ASSERT_TRUE(idleUntil([&] { return provider()->isDatabaseUsable(); }))
            << "status " << editor()->getDatabase()->getErrorState();
    }
};

// E-drums tapped into a host whose transport stands still (notes on the
// drum channel, as a pad kit sends them) reach the recorder as well: the
// groove player runs on its own clock while the panel is open.
TEST_F(TappedRhythmSearch, HostNotesReachTheRecorderWhileTheHostsTransportIsStopped)
{
    testsupport::TempDir kit;
    ASSERT_NO_FATAL_FAILURE(openOnATapKit(kit));
    recorder().startTapping();
    ASSERT_TRUE(panelShown());
    ASSERT_TRUE(editor()->isTapCaptureOn());
    testhost::RenderPlan plan = taptake::tappedBarPlan();
    plan.transport.front().playing = false;
    for (testhost::ScheduledEvent& e : plan.midi)
        e.bytes[0] |= 0x09;
    testhost::RenderResult result;
    ASSERT_TRUE(host.render(plan, result)) << host.error();
    host.dispatch(effEditIdle);
    size_t taps = 0;
    for (const MidiMessage& e : recorder().getRecordLoop()->events)
        taps += e.isNoteOn() ? 1 : 0;
    EXPECT_EQ(taps, 4u);
    recorder().stopTapping();
}

// Covering the Songwright panel again (its button pressed again: the browser
// area expands) while one of its suggestions is previewed leaves none of its
// rows selected.
TEST_F(TappedRhythmSearch, ExpandingTheBrowserDropsTheSongwrightsSelections)
{
    testsupport::TempDir kit;
    ASSERT_NO_FATAL_FAILURE(openOnATapKit(kit));
    Headless::HeadlessFrame* window = Headless::Backend::of(editor()->getFrame());
    auto click = [&](CView* view, CPoint offset) {
        while (editor()->getModalPage())
            editor()->closeModalPage();   // the test kit's notices
        window->click(editor()->frameRectOf(view).getTopLeft() + offset);
        backend.advance(400);
        host.dispatch(effEditIdle);
    };
    CControl* button = editor()->getSongArea().songwrightButton;
    ASSERT_NE(button, nullptr);
    if (editor()->isSongwrightOpen())
        click(button, CPoint(5, 5));
    ASSERT_FALSE(editor()->isSongwrightOpen());
    click(button, CPoint(5, 5));   // the Songwright panel uncovered
    auto* panel = dynamic_cast<SongwrightGUI*>(editor()->getSongArea().songwrightPanel);
    ASSERT_TRUE(panel && panel->isExpanded());
    ASSERT_TRUE(editor()->isSongwrightOpen());
    SongPartView* intros = panel->partList(0);
    songtest::GmVendor gm;   // the test kit has no kit-piece layout of its own
    auto* song = dynamic_cast<DrumSongTrack*>(editor()->songTrack);
    ASSERT_TRUE(song && gm.get());
    song->setPieceVendor(gm.get());
    const std::string groove = kit.file("One.mid");
    ASSERT_TRUE(groovelib::writeGroove(groove, {36, 38}, 120.0));
    intros->fill({"One", "Two"}, {groove, kit.file("Two.mid")},
                 {StringList("S/One.mid", '/'), StringList("S/Two.mid", '/')});
    auto* row = static_cast<SongPartEntry*>(intros->list().entryAt(0));
    ASSERT_NE(row, nullptr);
    click(row->partLabel(), CPoint(30, 5));   // chosen
    ASSERT_EQ(intros->selectedEntry(), row);
    ASSERT_NE(row->partLabel()->playButton, nullptr);
    const CRect play = editor()->frameRectOf(row->partLabel()->playButton);
    click(row->partLabel()->playButton, CPoint(play.getWidth() / 2, play.getHeight() / 2));   // and previewed
    ASSERT_EQ(editor()->getActiveGrooveSource(), Mrv2Songwright::kSourceSongParts);

    click(button, CPoint(5, 5));
    ASSERT_FALSE(editor()->isSongwrightOpen());
    EXPECT_EQ(intros->selectedEntry(), nullptr);
    intros->fill({}, {}, {});
    song->setPieceVendor(nullptr);
}

// A key the player mapped onto the snare taps as the snare's own note.
TEST_F(TappedRhythmSearch, AMappedKeyTapsAsThePadsOwnNote)
{
    testsupport::TempDir kit;
    ASSERT_NO_FATAL_FAILURE(openOnATapKit(kit));
    MidiTarget* snare = instrument()->pads().keyTarget(38);
    ASSERT_TRUE(snare && snare->pad() && snare->key() == 38);
    ASSERT_EQ(instrument()->pads().keyTarget(40), nullptr) << "the test kit leaves key 40 free";
    instrument()->assignKey(40, snare->pad(), snare->pad()->position);
    recorder().startTapping();
    ASSERT_TRUE(editor()->isTapCaptureOn());
    testhost::RenderPlan plan = taptake::tappedBarPlan();   // 36, 38, 36, 38
    for (testhost::ScheduledEvent& e : plan.midi)
        if (e.bytes[1] == 38)
            e.bytes[1] = 40;
    testhost::RenderResult result;
    ASSERT_TRUE(host.render(plan, result)) << host.error();
    host.dispatch(effEditIdle);
    std::vector<int> notes;
    for (const MidiMessage& e : recorder().getRecordLoop()->events)
        if (e.isNoteOn())
            notes.push_back(e.data1);
    EXPECT_EQ(notes, (std::vector<int> {36, 38, 36, 38}));
    recorder().stopTapping();
    instrument()->assignKey(40, nullptr, -1);
}

TEST_F(TappedRhythmSearch, HostNotesWhileRecordingBecomeTheSearchedPatternWhenTappingStops)
{
    testsupport::TempDir kit;
    ASSERT_NO_FATAL_FAILURE(openOnATapKit(kit));
    ASSERT_NE(provider()->getKnockseek(), nullptr);

    struct Ranked
    {
        size_t notes = 0;
        bool tapped = false;
        bool vendor = false;
        int calls = 0;
    };
    std::mutex lock;
    Ranked ranked;
    provider()->setRhythmRanker([&](GrooveRhythmLookup&, const MidiLoop* query, const PieceVendor& vendor,
                                    const LoopContainer*, bool tapped, GrooveQuery, std::vector<RhythmMatch>&) {
        std::lock_guard<std::mutex> guard(lock);
        ranked.notes = 0;
        if (query)
            for (const MidiMessage& e : query->events)
                ranked.notes += e.isNoteOn() ? 1 : 0;
        ranked.tapped = tapped;
        ranked.vendor = vendor.pieceCount() > 0;
        ++ranked.calls;
    });

    recorder().startTapping();
    ASSERT_TRUE(panelShown());
    ASSERT_TRUE(editor()->isTapCaptureOn());
    // Two seconds at 120 beats per minute: notes on beats 0.5, 1.5, 2.5 and
    // 3.25 of the bar the player plays; the player runs on its own clock.
    const testhost::RenderPlan plan = taptake::tappedBarPlan();
    testhost::RenderResult result;
    ASSERT_TRUE(host.render(plan, result)) << host.error();
    host.dispatch(effEditIdle);   // the recorder takes the queued taps
    size_t taps = 0;
    for (const MidiMessage& e : recorder().getRecordLoop()->events)
        taps += e.isNoteOn() ? 1 : 0;
    EXPECT_EQ(taps, 4u);

    // "Stop Knockseek" through the window's dispatcher.
    ASSERT_TRUE(taptake::pressStopKnockseek(*editor()));
    EXPECT_FALSE(recorder().isTapping());
    EXPECT_FALSE(panelShown());
    MidiContainer* pattern = provider()->getKnockseekPattern();
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->Name, "Knockseek MIDI");
    EXPECT_TRUE(provider()->isKnockseekFromTaps());
    ASSERT_TRUE(idleUntil([&] {
        std::lock_guard<std::mutex> guard(lock);
        return ranked.calls > 0;
    }));
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(ranked.notes, 4u);
    EXPECT_TRUE(ranked.tapped);
    EXPECT_TRUE(ranked.vendor);   // the editor's catalogue reached the provider
    host.dispatch(effEditClose);
}

// The user taps on the drums page: clicks on the kick and the snare while
// the groove player runs the tap loop are taps as the host's notes are, and
// "Stop Knockseek" ranks the grooves by them.
TEST_F(TappedRhythmSearch, ClicksOnThePiecesWhileRecordingBecomeTheSearchedPatternWhenTappingStops)
{
    testsupport::TempDir kit;
    ASSERT_NO_FATAL_FAILURE(openOnATapKit(kit, true));
    while (editor()->getModalPage())
        editor()->closeModalPage();   // a notice of the kit's first opening
    ASSERT_EQ(editor()->getKitPads().size(), 2u);
    std::mutex lock;
    size_t rankedNotes = 0;
    bool rankedTaps = false;
    int rankings = 0;
    provider()->setRhythmRanker([&](GrooveRhythmLookup&, const MidiLoop* query, const PieceVendor&,
                                    const LoopContainer*, bool tapped, GrooveQuery, std::vector<RhythmMatch>&) {
        std::lock_guard<std::mutex> guard(lock);
        rankedNotes = 0;
        for (const MidiMessage& e : query ? query->events : std::vector<MidiMessage> {})
            rankedNotes += e.isNoteOn() ? 1 : 0;
        rankedTaps = tapped;
        ++rankings;
    });
    recorder().startTapping();
    ASSERT_TRUE(panelShown());
    ASSERT_TRUE(editor()->isTapCaptureOn());
    auto* window = Headless::Backend::of(editor()->getFrame());
    auto centreOf = [&](size_t piece) {
        CView* pad = editor()->getKitPads()[piece];
        CPoint at = pad->getViewSize().getCenter();
        pad->localToFrame(at);
        return at;
    };
    // Kick, snare, kick, snare, each on the beat of the loop the player runs.
    testhost::RenderPlan beat;
    beat.frames = 22050;
    beat.blockSizes = {256};
    for (size_t piece : {0u, 1u, 0u, 1u}) {
        window->click(centreOf(piece));
        testhost::RenderResult result;
        ASSERT_TRUE(host.render(beat, result)) << host.error();
        backend.advance(500);
        host.dispatch(effEditIdle);   // the recorder takes the queued taps
    }
    std::vector<int> taps;
    for (const MidiMessage& e : recorder().getRecordLoop()->events)
        if (e.isNoteOn())
            taps.push_back(e.data1);
    EXPECT_EQ(taps, (std::vector<int> {36, 38, 36, 38}));

    ASSERT_TRUE(taptake::pressStopKnockseek(*editor()));
    EXPECT_TRUE(provider()->isKnockseekFromTaps());
    ASSERT_TRUE(idleUntil([&] {
        std::lock_guard<std::mutex> guard(lock);
        return rankings > 0;
    }));
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(rankedNotes, 4u);
    EXPECT_TRUE(rankedTaps);
    host.dispatch(effEditClose);
}

TEST_F(EditorKnockseek, StoppingWhileTheBrowserSlidesAwayBringsItBack)
{
    ASSERT_TRUE(open());
    CView* browser = editor()->getPageView(Mrv2MainEditor::kBrowserPage);
    CView* search = editor()->getPageView(Mrv2MainEditor::kSearchPage);
    // The tap panel opens and the browser slides out of the window; tapping
    // ends before the slide does (a take cancelled at once), or after it.
    for (const uint32_t beforeStop : {0u, 100u, 1000u}) {
        recorder().startTapping();
        ASSERT_TRUE(panelShown());
        backend.advance(beforeStop);
        recorder().stopTapping();
        backend.advance(1000);
        EXPECT_FALSE(editor()->isSliding()) << beforeStop;
        EXPECT_EQ(browser->getViewSize().top, Mrv2MainEditor::kBrowserTop) << beforeStop;
        EXPECT_EQ(search->getViewSize().top, Mrv2MainEditor::kBrowserTop) << beforeStop;
    }
    host.dispatch(effEditClose);
}
