// The main editor window in an instrument hosted by the test host on the
// headless backend: its size before the first opening, pages kept across
// openings, the changer threads, the MIDI lamp fed from another thread, and
// the top bar and transport probed on the colour-coded skin.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/vst2/AudioEffect.h"
#include "platform/vst2/VstKeyCodes.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "gui/widgets/CIdMenu.h"
#include "platform/vstgui/view/CSlider.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "gui/widgets/Label.h"
#include "tests/Common/gui/editor/main/MainEditorTestSupport.h"
#include "midi/MidiProvider.h"
#include "plugin/MLParameterBase.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "midi/SongMidiTrack.h"
#include "tools/testhost/TestHost.h"
#include "tests/support/TestSupport.h"
#include "platform/vst2/AEffect.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/Zod2Idiz.h"

namespace {

using namespace VSTGUI;

// The amount body waits for the test (or a stop request): a thread that is
// demonstrably running when the editor is asked to start another or to stop.
std::atomic<bool> gReleaseAmount {false};
std::atomic<bool> gAmountSawStop {false};

class GatedEditor : public Mrv2MainEditor
{
public:
    using Mrv2MainEditor::Mrv2MainEditor;
    int32_t computeAmountSteps(const Thread& thread, double amount, int32_t, bool) override
    {
        while (!gReleaseAmount.load() && !thread.stopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (thread.stopRequested())
            gAmountSawStop.store(true);
        return int32_t(amount);
    }
};

Mrv2Editor* makeGatedEditor(Zod2Idiz* instrument)
{
    return new GatedEditor(instrument);
}

constexpr auto gatedEditorEntry = &maineditortest::entryWithEditor<&makeGatedEditor>;
using maineditortest::skinColour;
using editortest::hostNamed;

class MainEditorInHost : public ::testing::Test
{
protected:
    explicit MainEditorInHost(testhost::HostOptions options = {}) : host(options) {}
    void SetUp() override
    {
        gReleaseAmount = false;
        gAmountSawStop = false;
        ASSERT_TRUE(host.loadEntry(gatedEditorEntry)) << host.error();
    }
    void TearDown() override { host.unload(); }

    Zod2Idiz* instrument() const
    {
        return dynamic_cast<Zod2Idiz*>(static_cast<AudioEffect*>(host.effect()->object));
    }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }
    bool openThroughHost() { return host.dispatch(effEditOpen, 0, 0, nullptr) != 0; }
    // Idle passes until the condition holds (at most about two seconds).
    template <class Condition>
    bool idleUntil(Condition condition)
    {
        for (int i = 0; i < 400 && !condition(); ++i) {
            host.dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return condition();
    }
    std::vector<int32_t> visiblePages() const
    {
        std::vector<int32_t> shown;
        for (int32_t page = 0; page <= Mrv2MainEditor::kQueryPage; ++page)
            if (CViewContainer* view = editor()->getPageView(page); view && view->isVisible())
                shown.push_back(page);
        return shown;
    }

    Headless::Backend backend;
    testhost::TestHost host;
};

TEST_F(MainEditorInHost, AnnouncesItsWindowBeforeTheFirstOpening)
{
    ASSERT_NE(editor(), nullptr);
    EXPECT_NE(host.effect()->flags & effFlagsHasEditor, 0);
    ERect* rect = nullptr;
    host.dispatch(effEditGetRect, 0, 0, &rect);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 900);
    EXPECT_EQ(rect->bottom - rect->top, 660);
    EXPECT_TRUE(editor()->getNoteImages().empty());   // a host that never opens the window decodes no image
    EXPECT_EQ(editor()->getCurrentPage(), Mrv2MainEditor::kDrumsPage);
    EXPECT_EQ(editor()->getActiveGrooveSource(), 7);
    EXPECT_EQ(editor()->getPresetMenuLibrary(), -1);
    EXPECT_EQ(editor()->getSignPieceIndex(), -1);
    EXPECT_EQ(editor()->getPadTriggerTimer(2), -1.0);
    EXPECT_EQ(editor()->getOverlayGrey(), 150);
    EXPECT_EQ(editor()->getOverlayAlpha(), 180);
    EXPECT_STREQ(editor()->getVersionText(), "Version 2.2.1");
}

TEST_F(MainEditorInHost, PagesSurviveClosingAndTwentyRoundsLeaveNothingBehind)
{
    ASSERT_TRUE(openThroughHost());
    ASSERT_EQ(editor()->getNoteImages().size(), 128u);
    for (CBitmap* image : editor()->getNoteImages())
        EXPECT_EQ(image, editor()->getNoteImages()[0]);   // one image for every note
    EXPECT_EQ(visiblePages(), std::vector<int32_t>{Mrv2MainEditor::kDrumsPage});
    EXPECT_EQ(editor()->getPageTab(Mrv2MainEditor::kDrumsPage)->getValue(), 1.f);
    EXPECT_EQ(editor()->getPageTab(Mrv2MainEditor::kMixerPage)->getValue(), 0.f);

    host.dispatch(effEditClose);
    EXPECT_EQ(editor()->getPageView(Mrv2MainEditor::kDrumsPage), nullptr);   // views went with the frame
    editor()->showPage(Mrv2MainEditor::kSearchPage);                          // while closed: remembered
    ASSERT_TRUE(openThroughHost());
    EXPECT_EQ(visiblePages(), std::vector<int32_t>{Mrv2MainEditor::kSearchPage});
    EXPECT_EQ(editor()->getPageTab(Mrv2MainEditor::kSearchPage)->getValue(), 1.f);

    editor()->showPage(Mrv2MainEditor::kQueryPage);   // needs "Conveniences": refused
    EXPECT_EQ(editor()->getCurrentPage(), Mrv2MainEditor::kSearchPage);

    for (int round = 0; round < 20; ++round) {
        host.dispatch(effEditClose);
        ASSERT_EQ(editor()->getFrame(), nullptr);
        ASSERT_TRUE(openThroughHost());
        host.dispatch(effEditIdle);
        ASSERT_EQ(visiblePages(), std::vector<int32_t>{Mrv2MainEditor::kSearchPage});
    }
    host.dispatch(effEditClose);
}

TEST_F(MainEditorInHost, TheShownPagesTabIgnoresClicksAndAnotherTabSwitches)
{
    ASSERT_TRUE(openThroughHost());
    COnOffButton* drums = editor()->getPageTab(Mrv2MainEditor::kDrumsPage);
    drums->setValue(0.f);   // a click on the lit tab turns it off ...
    editor()->valueChanged(drums);
    EXPECT_EQ(drums->getValue(), 1.f);   // ... and the editor lights it again
    EXPECT_EQ(editor()->getCurrentPage(), Mrv2MainEditor::kDrumsPage);

    COnOffButton* mixer = editor()->getPageTab(Mrv2MainEditor::kMixerPage);
    mixer->setValue(1.f);
    editor()->valueChanged(mixer);
    EXPECT_EQ(visiblePages(), std::vector<int32_t>{Mrv2MainEditor::kMixerPage});
    EXPECT_EQ(drums->getValue(), 0.f);
    host.dispatch(effEditClose);
}

TEST_F(MainEditorInHost, ASecondChangeWhileOneRunsIsIgnoredAndTheNextStartsAfterwards)
{
    editor()->startAmountChange(3.0, 0, false);
    ASSERT_TRUE(editor()->amountChangeRunning());
    editor()->startAmountChange(7.0, 0, false);   // ignored: the first still runs
    gReleaseAmount = true;
    ASSERT_TRUE(idleUntil([&] { return !editor()->amountChangeRunning(); }));
    EXPECT_EQ(editor()->lastAmountSteps(), 3);

    editor()->startAmountChange(5.0, 0, false);
    ASSERT_TRUE(editor()->amountChangeRunning());
    ASSERT_TRUE(idleUntil([&] { return !editor()->amountChangeRunning(); }));
    EXPECT_EQ(editor()->lastAmountSteps(), 5);

    editor()->startVelocityChange(0.5);
    editor()->startVelocityChange(0.25);
    ASSERT_TRUE(idleUntil([&] { return !editor()->velocityChangeRunning(); }));
    EXPECT_EQ(editor()->velocityChangesCollected(), 1);
}

TEST_F(MainEditorInHost, ClosingTheWindowOrTheInstrumentStopsAndJoinsARunningChange)
{
    ASSERT_TRUE(openThroughHost());
    editor()->startAmountChange(2.0, 0, false);
    host.dispatch(effEditClose);   // outside block editing too
    EXPECT_FALSE(editor()->amountChangeRunning());
    EXPECT_TRUE(gAmountSawStop.load());
    EXPECT_EQ(editor()->lastAmountSteps(), 0);   // a stopped change delivers nothing

    gAmountSawStop = false;
    editor()->startAmountChange(4.0, 0, false);
    ASSERT_TRUE(editor()->amountChangeRunning());
    host.unload();   // would hang here if the thread were left running
    EXPECT_TRUE(gAmountSawStop.load());
}

TEST_F(MainEditorInHost, MidiFromAnAudioThreadLightsTheLampAtTheNextIdle)
{
    std::atomic<bool> running {true};
    Mrv2MainEditor* view = editor();
    std::thread audio([&] {
        while (running.load()) {
            view->midiInputLight(true);
            view->showPadHit(36, 1);
            view->setStatusText("Loading");
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    for (int round = 0; round < 10; ++round) {
        ASSERT_TRUE(openThroughHost());
        host.dispatch(effEditIdle);
        host.dispatch(effEditClose);
    }
    ASSERT_TRUE(openThroughHost());
    host.dispatch(effEditIdle);
    running = false;
    audio.join();
    host.dispatch(effEditIdle);
    // One last block of another thread while the window is open.
    std::thread([&] {
        view->midiInputLight(true);
        view->showPadHit(38, 2);
        view->setStatusText("Loaded");
    }).join();
    host.dispatch(effEditIdle);
    EXPECT_TRUE(editor()->isMidiLampLit());
    EXPECT_EQ(editor()->getStatusText(), "Loaded");
    // The hits were queued and decoded at idle; without a kit picture no
    // piece has a view to flash.
    EXPECT_TRUE(editor()->getPadHitsShown().empty());

    auto* window = Headless::Backend::of(editor()->getFrame());
    ASSERT_NE(window, nullptr);
    // The lamp's lit frame (the lower half of "midi_led.png") at (852, 615), 26 x 14.
    EXPECT_TRUE(probe::probePixels(*window->render(),
                                   {{852 + 13, 615 + 7, skinColour("midi_led.png", 1), 0, "MIDI in lamp lit"}},
                                   "main_editor_lamp"));
    host.dispatch(effEditClose);
}

TEST_F(MainEditorInHost, DrawsTheTabsAndTheFollowHostButtonInAPlugInHost)
{
    ASSERT_TRUE(openThroughHost());
    auto* window = Headless::Backend::of(editor()->getFrame());
    ASSERT_NE(window, nullptr);
    // Tabs 92 x 36 a state at (205|300|395|490, 9); the drums tab lit.
    EXPECT_TRUE(probe::probePixels(*window->render(),
                                   {{205 + 46, 9 + 18, skinColour("drums_tab.png", 1), 0, "drums tab lit"},
                                    {300 + 46, 9 + 18, skinColour("browser_tab.png", 0), 0, "browser tab"},
                                    {395 + 46, 9 + 18, skinColour("search_tab.png", 0), 0, "search tab"},
                                    {490 + 46, 9 + 18, skinColour("mixer_tab.png", 0), 0, "mixer tab"},
                                    {500 + 25, 605 + 21, skinColour("btn_follow_host.png", 1), 0,
                                     "follow host on: the song has no tempo of its own"}},
                                   "main_editor_top_bar"));
    const CFrame* frame = editor()->getFrame();
    bool metronome = false;
    bool followHost = false;
    Label* version = nullptr;
    for (int i = 0; i < frame->getNbViews(); ++i) {
        auto* control = dynamic_cast<CControl*>(frame->getView(i));
        if (!control)
            continue;
        metronome |= control->getTag() == Mrv2MainEditor::kTagMetronome;
        followHost |= control->getTag() == Mrv2MainEditor::kTagFollowHost;
        if (control->getTag() == Mrv2MainEditor::kTagVersion)
            version = dynamic_cast<Label*>(control);
    }
    EXPECT_TRUE(metronome) << "the instrument's own metronome";
    EXPECT_TRUE(followHost);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->getViewSize().right, 900 - 20);
    EXPECT_EQ(version->getViewSize().bottom, 660);
    // The whole text is drawn: its ink starts inside the label and ends by 880.
    const auto picture = window->render();
    // Beside the Songwright button, over the arranger picture that lies under the label.
    const CColor back = picture->getPixel(690, 655);
    const CRect ink = probe::inkBounds(*picture, CRect(680, 648, 897, 660), back, 40);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LE(ink.right, 880);
    EXPECT_GT(ink.left, version->getViewSize().left);
    EXPECT_GT(ink.right, 870);
    instrument()->songSequencer->setFixedTempo(96.0);
    editor()->refreshFromInstrument();
    EXPECT_TRUE(probe::probePixels(*window->render(),
                                   {{500 + 25, 605 + 21, skinColour("btn_follow_host.png", 0), 0, "follow host off"}},
                                   "main_editor_own_tempo"));
    // The master volume the instrument holds now (a restored state) moves its slider too.
    instrument()->getMixer().masterGain = 0.5f;
    editor()->refreshFromInstrument();
    const MLParameterBase* master = editor()->findParameter(Mrv2MainEditor::kTagMasterVolume);
    ASSERT_NE(master, nullptr);
    EXPECT_FLOAT_EQ(editor()->getVolumeSlider()->getValue(), master->function().toNormalized(0.5f));
    EXPECT_LT(editor()->getVolumeSlider()->getValue(), master->defaultPosition()) << "below 0 dB";
    host.dispatch(effEditClose);
}

class MainEditorInStandalone : public MainEditorInHost
{
protected:
    MainEditorInStandalone() : MainEditorInHost(hostNamed("Marovia")) {}
};

TEST(TempoText, WholeTemposShowPlainFractionsShowDots)
{
    struct Case
    {
        double tempo;
        bool whole;
        const char* text;
    };
    const Case cases[] = {
        {120.0, false, "120"}, {120.25, false, "120..."}, {120.5, false, "120..."}, {120.5, true, "121"},
        {98.0, false, "98"},   {0.0, false, "0"},         {319.999, false, "320"},  {1.004, false, "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Mrv2MainEditor::tempoText(c.tempo, c.whole), c.text) << c.tempo << (c.whole ? " whole" : "");
}

TEST_F(MainEditorInHost, TempoDragsStopAtTheLimitsAndTheSliderAtFullScale)
{
    ASSERT_TRUE(openThroughHost());
    MidiProviderBase& sequencer = *instrument()->songSequencer;
    sequencer.setFixedTempo(0.0);
    editor()->changeTempoBy(Mrv2MainEditor::kTagTempoButton, 15.0);   // follows the plug-in host: no change
    EXPECT_EQ(sequencer.getFixedTempo(), 0.0);

    struct Case
    {
        double start, delta, tempo;
        const char* text;
        float slider;
    };
    const Case cases[] = {
        {120.0, 10.7, 130.0, "130", 130.f / 320.f},
        {310.0, 50.0, 320.0, "320", 1.f},
        {5.0, -40.0, 1.0, "1", 1.f / 320.f},
        {100.0, 0.0, 100.0, "100", 100.f / 320.f},
        {90.0, 0.2, 90.0, "90", 90.f / 320.f},   // truncated to whole beats per minute
    };
    for (const Case& c : cases) {
        sequencer.setFixedTempo(c.start);
        editor()->changeTempoBy(Mrv2MainEditor::kTagTempoButton, c.delta);
        EXPECT_EQ(sequencer.getFixedTempo(), c.tempo) << c.start << " + " << c.delta;
        editor()->updateTempoDisplay(true, false);
        EXPECT_STREQ(editor()->getTempoField()->getText(), c.text);
        EXPECT_FLOAT_EQ(editor()->getTempoSlider()->getValue(), c.slider);
    }
    sequencer.setFixedTempo(500.0);   // a stored tempo beyond the scale
    editor()->updateTempoDisplay(true, false);
    EXPECT_FLOAT_EQ(editor()->getTempoSlider()->getValue(), 1.f);
    editor()->changeTempoBy(Mrv2MainEditor::kTagTempoField, 5.0);   // another tag: ignored
    EXPECT_EQ(sequencer.getFixedTempo(), 500.0);
    EXPECT_TRUE(host.recordedCalls().empty() ||
                std::none_of(host.recordedCalls().begin(), host.recordedCalls().end(),
                             [](const testhost::RecordedCall& call) { return call.opcode == audioMasterVendorSpecific; }));
    host.dispatch(effEditClose);
}

TEST_F(MainEditorInStandalone, ATempoDragWhileFollowingTheProgramSendsItTheNewTempo)
{
    ASSERT_TRUE(openThroughHost());
    instrument()->songSequencer->setFixedTempo(0.0);
    editor()->changeTempoBy(Mrv2MainEditor::kTagTempoButton, 400.0);
    EXPECT_EQ(instrument()->songSequencer->getFixedTempo(), 0.0);   // the program keeps the tempo
    const auto& calls = host.recordedCalls();
    const auto sent = std::find_if(calls.begin(), calls.end(), [](const testhost::RecordedCall& call) {
        return call.opcode == audioMasterVendorSpecific && call.value == vstFourCC("temp");
    });
    ASSERT_NE(sent, calls.end());
    EXPECT_EQ(sent->opt, 320.f);
    host.dispatch(effEditClose);
}

TEST_F(MainEditorInHost, TheTempoButtonShowsTheSliderOpensTheFieldAndTurnsTheTempo)
{
    ASSERT_TRUE(openThroughHost());
    auto* window = Headless::Backend::of(editor()->getFrame());
    MidiProviderBase& sequencer = *instrument()->songSequencer;
    CControl* slider = editor()->getTempoSlider();
    CTextEdit* field = editor()->getTempoField();
    // The button lies over the field: the field's centre is the button's.
    const CPoint button = field->getViewSize().getCenter();
    auto frameControl = [&](int32_t tag) -> CControl* {
        CFrame* frame = editor()->getFrame();
        for (int32_t i = 0; i < frame->getNbViews(); ++i)
            if (auto* control = dynamic_cast<CControl*>(frame->getView(i)); control && control->getTag() == tag)
                return control;
        return nullptr;
    };
    CControl* tap = frameControl(Mrv2MainEditor::kTagTapTempo);
    ASSERT_NE(tap, nullptr);
    ASSERT_FALSE(slider->isVisible());

    sequencer.setFixedTempo(98.5);
    window->click(button);
    EXPECT_TRUE(slider->isVisible());
    EXPECT_TRUE(tap->isVisible());
    // Both lie whole inside the window and leave the tempo field they set in sight.
    for (CView* shown : {static_cast<CView*>(slider), static_cast<CView*>(tap)}) {
        const CRect r = shown->getViewSize();
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= Mrv2MainEditor::kWindowWidth &&
                    r.bottom <= Mrv2MainEditor::kWindowHeight) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        EXPECT_FALSE(r.rectOverlap(field->getViewSize()));
    }
    window->click(button);   // the second press of a double click opens the field
    EXPECT_TRUE(field->isOpenForTyping());
    EXPECT_STREQ(field->getText(), "98.50");
    window->key(0, VKEY_ESCAPE);
    slider->setVisible(false);
    tap->setVisible(false);

    sequencer.setFixedTempo(120.0);
    EXPECT_TRUE(window->wheel(button, 3.f));
    EXPECT_EQ(sequencer.getFixedTempo(), 123.0);
    EXPECT_STREQ(field->getText(), "123");
    window->wheel(button, -1.f);
    EXPECT_EQ(sequencer.getFixedTempo(), 122.0);

    // While the plug-in host sets the tempo, a click blinks "Follow Host Timeline" and opens nothing.
    sequencer.setFixedTempo(0.0);
    editor()->updateTempoDisplay(true, false);
    CControl* follow = frameControl(Mrv2MainEditor::kTagFollowHost);
    ASSERT_NE(follow, nullptr);
    ASSERT_EQ(follow->getValue(), 1.f);
    window->click(button);
    EXPECT_FALSE(slider->isVisible());
    EXPECT_EQ(follow->getValue(), 0.f);
    backend.advance(50);   // a quarter into the 200 ms blink
    EXPECT_GT(follow->getValue(), 0.f);
    EXPECT_LT(follow->getValue(), 1.f);
    backend.advance(300);
    EXPECT_EQ(follow->getValue(), 1.f);
    EXPECT_EQ(sequencer.getFixedTempo(), 0.0);
    host.dispatch(effEditClose);
}

TEST_F(MainEditorInHost, EditorSettingsTakeOneCharacterTextsOnly)
{
    struct Case
    {
        const char* preview;
        const char* expanded;
        int32_t previewMode;
        bool browserExpanded;
    };
    const Case cases[] = {
        {"2", "0", 2, false}, {"12", "1", 2, true}, {"1", "", 1, true}, {"0", "10", 0, true}, {"x", "0", 0, false},
    };
    for (const Case& c : cases) {
        instrument()->setSetting("OrgTempoPreview", c.preview);
        instrument()->setSetting("BrowserExpanded", c.expanded);
        editor()->loadEditorSettings();
        EXPECT_EQ(editor()->getOrgTempoPreview(), c.previewMode) << c.preview;
        EXPECT_EQ(editor()->isBrowserExpanded(), c.browserExpanded) << c.expanded;
    }
    // Closing the window writes both back as one digit.
    ASSERT_TRUE(openThroughHost());
    host.dispatch(effEditClose);
    EXPECT_EQ(instrument()->getSetting("OrgTempoPreview").value_or(""), "0");
    EXPECT_EQ(instrument()->getSetting("BrowserExpanded").value_or(""), "0");
    // The settings outlive the instrument: the next tests open expanded.
    instrument()->setSetting("BrowserExpanded", "1");
}

TEST_F(MainEditorInStandalone, ShowsTheMetronomeButtonWhereTheFollowHostButtonWouldBe)
{
    ASSERT_TRUE(openThroughHost());
    auto* window = Headless::Backend::of(editor()->getFrame());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(probe::probePixels(
        *window->render(), {{500 + 25, 605 + 21, skinColour("btn_metronome.png", 0), 0, "metronome"}},
        "main_editor_standalone"));
    host.dispatch(effEditClose);
}

// The program's metronome switched from its own menu or dialog reaches the
// instrument as "metr": the editor's button follows it.
TEST_F(MainEditorInStandalone, TheProgramsMetronomeShowsOnTheButton)
{
    ASSERT_TRUE(openThroughHost());
    auto* window = Headless::Backend::of(editor()->getFrame());
    ASSERT_NE(window, nullptr);
    for (int on : {1, 0, 1}) {
        host.dispatch(effVendorSpecific, vstFourCC("brwk"), vstFourCC("metr"), nullptr, float(on));
        EXPECT_TRUE(probe::probePixels(*window->render(),
                                       {{500 + 25, 605 + 21, skinColour("btn_metronome.png", on), 0,
                                         on ? "metronome on" : "metronome off"}},
                                       "main_editor_metronome"));
    }
    host.dispatch(effEditClose);
}

TEST_F(MainEditorInHost, ANewLibraryFolderReloadsWithoutViewsWhileClosedAndRebuildsWhileOpen)
{
    ASSERT_TRUE(openThroughHost());
    host.dispatch(effEditClose);
    editor()->setSoundLibraryFolder("/nonexistent/libraries");
    EXPECT_EQ(editor()->getFrame(), nullptr);

    ASSERT_TRUE(openThroughHost());
    CViewContainer* before = editor()->getPageView(Mrv2MainEditor::kDrumsPage);
    editor()->setSoundLibraryFolder("/nonexistent/other");
    ASSERT_NE(editor()->getFrame(), nullptr);
    EXPECT_TRUE(editor()->getFrame()->isVisible());
    EXPECT_NE(editor()->getPageView(Mrv2MainEditor::kDrumsPage), nullptr);
    EXPECT_TRUE(editor()->isBuilt());
    (void)before;
    EXPECT_EQ(editor()->getUserFileTreeRect().bottom, 442);   // "Conveniences" off
    host.dispatch(effEditClose);
}

TEST_F(MainEditorInHost, UserFoldersOverlappingTheMidiLibraryOrAlreadyMountedAreRefused)
{
    namespace fs = std::filesystem;
    const std::string library = instrument()->getMidiLibraryPath();
    ASSERT_FALSE(library.empty());
    fs::create_directories(fs::path(library) / "Pack");
    testsupport::TempDir folder;
    fs::create_directories(folder.file("Grooves"));
    fs::create_symlink(folder.file("Grooves"), folder.file("Link"));
    ASSERT_TRUE(openThroughHost());

    const std::string overlap = "Cannot add path.\nBrantwick MIDI packs are located here.";
    for (const std::string& refused :
         {library, (fs::path(library) / "Pack").string(), fs::path(library).parent_path().string()}) {
        EXPECT_FALSE(editor()->addUserLibraryPath(refused)) << refused;
        EXPECT_EQ(editor()->getLastAlert(), overlap) << refused;
        EXPECT_NE(editor()->getModalPage(), nullptr);   // shown as a page while the window is open
        editor()->closeModalPage();
    }
    EXPECT_EQ(editor()->getMounts().size(), 0u);
    EXPECT_FALSE(editor()->isDatabaseChanged());

    ASSERT_TRUE(editor()->addUserLibraryPath(folder.file("Grooves")));
    EXPECT_TRUE(editor()->isDatabaseChanged());
    ASSERT_EQ(editor()->getMounts().size(), 1u);
    EXPECT_EQ(editor()->getMounts()[0].name, "Grooves");
    EXPECT_EQ(editor()->getMounts()[0].type, "Drums");
    for (const std::string& same : {folder.file("Grooves"), folder.file("Grooves/"), folder.file("Link")}) {
        EXPECT_FALSE(editor()->addUserLibraryPath(same)) << same;
        EXPECT_EQ(editor()->getLastAlert(), "The folder is already in the browser.") << same;
        editor()->closeModalPage();
    }
    EXPECT_FALSE(editor()->addUserFolder("/"));   // no name to show
    EXPECT_EQ(editor()->getLastAlert(), "The folder could not be added.");
    EXPECT_EQ(editor()->getMounts().size(), 1u);
    EXPECT_NE(editor()->folderTree.child("Grooves"), nullptr);
    // The mount is kept in the program's settings folder: it goes again, so
    // that the program's later tests start without it. Its browser node goes
    // with it, not only at the next rebuild: the node points at the entry.
    editor()->removeUserMount("Grooves");
    EXPECT_EQ(editor()->getMounts().size(), 0u);
    EXPECT_EQ(editor()->folderTree.child("Grooves"), nullptr);
    host.dispatch(effEditClose);
}

TEST_F(MainEditorInHost, TheTimeSignatureMenuShowsOfferedSignaturesAndKeepsItsEntryForOthers)
{
    ASSERT_TRUE(openThroughHost());
    CIdMenu* menu = editor()->getTimeSignatureMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getNbIds(), 12);
    EXPECT_EQ(menu->getCurrentId(), 2);   // 4/4 at the opening
    struct Case
    {
        int32_t numerator, denominator, id;
    };
    // Any denominator other than 8 counts its numerator from 2/x on.
    const Case cases[] = {{4, 4, 2},  {6, 8, 7},  {3, 8, 7},   {12, 8, 11}, {2, 4, 0},
                          {4, 2, 2}, {11, 8, 10}, {8, 4, 10}, {7, 16, 5}};
    for (const Case& c : cases) {
        editor()->songTrack->numerator = c.numerator;
        editor()->songTrack->denominator = c.denominator;
        editor()->showTimeSignature();
        EXPECT_EQ(menu->getCurrentId(), c.id) << c.numerator << "/" << c.denominator;
    }
    host.dispatch(effEditClose);
}

TEST_F(MainEditorInHost, ConveniencesDecideTheUserFolderTreeAndTheQueryPage)
{
    struct Case
    {
        const char* conveniences;
        int treeBottom;
        bool queryPage;
    };
    for (const Case& c : {Case {"0", 442, false}, Case {"1", 173, true}}) {
        host.unload();
        ASSERT_TRUE(host.loadEntry(gatedEditorEntry)) << host.error();
        instrument()->setSetting("Conveniences", c.conveniences);
        ASSERT_TRUE(openThroughHost());   // the first opening opens the instrument, which reads the setting
        EXPECT_EQ(editor()->getUserFileTreeRect().bottom, c.treeBottom) << c.conveniences;
        editor()->showPage(Mrv2MainEditor::kQueryPage);
        EXPECT_EQ(editor()->getCurrentPage() == Mrv2MainEditor::kQueryPage, c.queryPage) << c.conveniences;
        host.dispatch(effEditClose);
        EXPECT_EQ(editor()->getUserFileTreeRect().bottom, c.treeBottom) << c.conveniences;
    }
    instrument()->setSetting("Conveniences", "0");   // it outlives the instrument
}

TEST_F(MainEditorInHost, InstrumentNotificationsOnlyRaiseFlagsForTheIdlePass)
{
    ASSERT_TRUE(openThroughHost());
    editor()->onInstrumentNotify(5);
    editor()->onInstrumentNotify(42);   // unknown kinds change nothing
    EXPECT_EQ(editor()->userPresetsChangedFlag(), 1);
    EXPECT_EQ(editor()->libraryPresetChangedFlag(), 0);
    std::thread([&] { editor()->notify(3); }).join();
    EXPECT_EQ(editor()->libraryPresetChangedFlag(), 1);
    EXPECT_FALSE(editor()->isMidiOutLit());
    editor()->onInstrumentNotify(4);
    host.dispatch(effEditIdle);
    EXPECT_TRUE(editor()->isMidiOutLit());
    // The lamp goes out once no output was seen for its hold time.
    backend.advance(Mrv2MainEditor::kMidiOutLampHold - 10);
    host.dispatch(effEditIdle);
    EXPECT_TRUE(editor()->isMidiOutLit());
    backend.advance(20);
    host.dispatch(effEditIdle);
    EXPECT_FALSE(editor()->isMidiOutLit());
    host.dispatch(effEditClose);
}

// In a plug-in host the metronome button, left of the transport, switches
// the instrument's own click.
TEST_F(MainEditorInHost, TheMetronomeButtonSwitchesTheInstrumentsClick)
{
    ASSERT_TRUE(openThroughHost());
    auto* window = Headless::Backend::of(editor()->getFrame());
    ASSERT_NE(window, nullptr);
    const int left = Mrv2MainEditor::kPluginMetronomeLeft;
    ASSERT_FALSE(instrument()->isClickEnabled());
    EXPECT_TRUE(probe::probePixels(*window->render(), {{left + 25, 605 + 21, skinColour("btn_metronome.png", 0), 0,
                                                         "metronome off"}},
                                   "plugin_metronome_off"));
    for (bool on : {true, false}) {
        CPoint where(left + 25, 605 + 21);
        editor()->getFrame()->onMouseDown(where, CButtonState(kLButton));
        editor()->getFrame()->onMouseUp(where, CButtonState(kLButton));
        EXPECT_EQ(instrument()->isClickEnabled(), on);
        EXPECT_TRUE(probe::probePixels(*window->render(), {{left + 25, 605 + 21, skinColour("btn_metronome.png", on ? 1 : 0),
                                                             0, on ? "metronome on" : "metronome off again"}},
                                       on ? "plugin_metronome_on" : "plugin_metronome_off_again"));
    }
    host.dispatch(effEditClose);
}

TEST_F(MainEditorInHost, TheMidiOutputLampLightsForTheNoteOffsOfAnAllNotesOff)
{
    ASSERT_TRUE(openThroughHost());
    instrument()->setMidiOutEnabled(true);
    instrument()->queueMidiOut(144, 60, 100, 0);
    host.dispatch(effEditIdle);
    ASSERT_TRUE(editor()->isMidiOutLit());
    backend.advance(Mrv2MainEditor::kMidiOutLampHold + 10);
    host.dispatch(effEditIdle);
    ASSERT_FALSE(editor()->isMidiOutLit());
    // Controller 123 goes out as the note-off of the held note.
    instrument()->queueMidiOut(176, 123, 0, 0);
    host.dispatch(effEditIdle);
    EXPECT_TRUE(editor()->isMidiOutLit());
    host.dispatch(effEditClose);
}

}  // namespace
