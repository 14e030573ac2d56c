// The main editor window's groove browser panel and settings window: the
// panel on the search page with every opening, the settings window built at
// the idle cycle after a request on the requested tab, OK applying and
// hiding it, the next idle cycle removing it, and the knob mode it stores;
// and the panels answering what the groove drags and drops ask of them.
#include <gtest/gtest.h>

#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/main/EditorProviderBridge.h"
#include "gui/editor/main/EditorSongwrightLink.h"
#include "gui/editor/main/GrooveTransfer.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "gui/settings/MRV2SettingsView.h"
#include "tests/Common/gui/editor/main/MainEditorTestSupport.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/browser/SQLiteMidiBrowserView.h"
#include "gui/settings/SettingsPages.h"
#include "gui/songwright/SongwrightGUI.h"
#include "tools/testhost/TestHost.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/Zod2Idiz.h"

void useStateDatabase();

namespace {

using namespace VSTGUI;

Mrv2Editor* makeSeamEditor(Zod2Idiz* instrument)
{
    return new Mrv2MainEditor(instrument);
}

constexpr auto seamEntry = &maineditortest::entryWithEditor<&makeSeamEditor>;

class GrooveViewsSeam : public ::testing::Test
{
protected:
    // The real groove database provider (the program's editors get a stand-in).
    void SetUp() override
    {
        Mrv2MainEditor::setDatabaseFactory(nullptr);
        ASSERT_TRUE(host.loadEntry(seamEntry)) << host.error();
    }
    void TearDown() override
    {
        host.unload();
        useStateDatabase();
    }

    Zod2Idiz* instrument() const { return dynamic_cast<Zod2Idiz*>(static_cast<AudioEffect*>(host.effect()->object)); }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }
    bool open() { return host.dispatch(effEditOpen, 0, 0, nullptr) != 0; }
    void idle() { host.dispatch(effEditIdle); }
    // A press and its release, as the window's kick buttons report them.
    void kick(CControl* control)
    {
        for (const float value : {1.f, 0.f}) {
            control->setValue(value);
            static_cast<CControlListener*>(editor())->valueChanged(control);
        }
    }

    Headless::Backend backend;
    testhost::TestHost host;
};

}  // namespace

TEST_F(GrooveViewsSeam, EveryOpeningPutsTheGroovePanelOnTheSearchPage)
{
    ASSERT_TRUE(open());
    idle();   // the first opening initialises the editor after its views
    SQLiteMidiBrowserView* panel = editor()->getGroovePanel();
    ASSERT_NE(panel, nullptr);
    CViewContainer* search = editor()->getPageView(Mrv2MainEditor::kSearchPage);
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->isChild(panel));
    EXPECT_EQ(panel->getViewSize().getWidth(), search->getViewSize().getWidth());
    // The idle tick polls it (no database yet: nothing to show, nothing breaks).
    idle();
    idle();
    host.dispatch(effEditClose);
    EXPECT_EQ(editor()->getGroovePanel(), nullptr);
    ASSERT_TRUE(open());
    EXPECT_NE(editor()->getGroovePanel(), nullptr) << "later openings make it with the views";
    host.dispatch(effEditClose);
}

TEST_F(GrooveViewsSeam, TheSettingsWindowOpensOnItsTabAndOkAppliesAndRemovesIt)
{
    ASSERT_TRUE(open());
    editor()->requestSettings(MRV2SettingsView::kEdrumsTab);
    EXPECT_EQ(editor()->getSettingsWindow(), nullptr) << "built at the next idle cycle";
    idle();
    MRV2SettingsView* window = editor()->getSettingsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getCurrentTab(), MRV2SettingsView::kEdrumsTab);
    EXPECT_TRUE(editor()->getFrame()->isChild(window));

    // Knob modes as the window stores them: "0" to "2", removed for -1
    // (the setting is the process's: it starts from -1 and ends there).
    ASSERT_TRUE(editor()->setKnobMode(-1));
    struct Case
    {
        int32_t tag;
        const char* stored;   // null: no value
    };
    for (const Case& c : {Case {GeneralSettingsView::kLinearTag, "2"}, Case {GeneralSettingsView::kCircularTag, "0"},
                          Case {GeneralSettingsView::kRelativeCircularTag, "1"},
                          Case {GeneralSettingsView::kHostModeTag, nullptr}}) {
        editor()->requestSettings(MRV2SettingsView::kGeneralTab);
        idle();
        window = editor()->getSettingsWindow();
        ASSERT_NE(window, nullptr);
        auto* general = dynamic_cast<GeneralSettingsView*>(window->getPage(MRV2SettingsView::kGeneralTab));
        COnOffButton* button = general->getModeButton(c.tag);
        button->setValue(1.f);
        button->getListener()->valueChanged(button);
        kick(window->getOkButton());
        EXPECT_FALSE(window->isVisible());
        idle();
        EXPECT_EQ(editor()->getSettingsWindow(), nullptr);
        const std::optional<std::string> stored = instrument()->getSetting("KnobMode");
        if (c.stored == nullptr)
            EXPECT_FALSE(stored.has_value()) << *stored;
        else
            EXPECT_EQ(stored.value_or("(none)"), c.stored) << c.tag;
    }

    // Cancel drops the window as well and remembers its tab.
    editor()->requestSettings(MRV2SettingsView::kMidiLibrariesTab);
    idle();
    window = editor()->getSettingsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getCurrentTab(), MRV2SettingsView::kMidiLibrariesTab);
    kick(window->getCancelButton());
    idle();
    EXPECT_EQ(editor()->getSettingsWindow(), nullptr);
    host.dispatch(effEditClose);
}

// The drags and drops ask the panels themselves: the groove panel's drop
// zone (on the search page only), the settings window and the Songwright's
// drop area.
TEST_F(GrooveViewsSeam, TheDropTargetsOfThePanelsAreThePanelsOwn)
{
    ASSERT_TRUE(open());
    idle();
    SQLiteMidiBrowserView* panel = editor()->getGroovePanel();
    ASSERT_NE(panel, nullptr);
    GroovePeers& peers = editor()->groovePeers();
    const CRect zone = editor()->frameRectOf(panel->getDropDragHighlight());
    ASSERT_GT(zone.getWidth(), 0);
    const CPoint inZone((zone.left + zone.right) / 2, (zone.top + zone.bottom) / 2);
    editor()->showPage(Mrv2MainEditor::kBrowserPage);
    EXPECT_FALSE(peers.overKnockseekDropZone(inZone));
    editor()->showPage(Mrv2MainEditor::kSearchPage);
    EXPECT_TRUE(peers.overKnockseekDropZone(inZone));
    EXPECT_FALSE(peers.overKnockseekDropZone(CPoint(zone.left - 20, zone.top)));

    editor()->showSongwrightArea(true);
    SongwrightGUI* songwright = editor()->getSongwright()->getPanel();
    ASSERT_NE(songwright, nullptr);
    const CRect drop = editor()->frameRectOf(songwright->dropArea());
    EXPECT_TRUE(peers.overSongwrightDrop(CPoint((drop.left + drop.right) / 2, (drop.top + drop.bottom) / 2)));
    EXPECT_FALSE(peers.overSongwrightDrop(inZone));

    // While the settings window shows, nothing is dropped.
    EXPECT_FALSE(peers.settingsViewShown());
    editor()->requestSettings(MRV2SettingsView::kGeneralTab);
    idle();
    EXPECT_TRUE(peers.settingsViewShown());
    EXPECT_TRUE(editor()->dropsRefused());
    kick(editor()->getSettingsWindow()->getCancelButton());
    EXPECT_FALSE(peers.settingsViewShown());
    host.dispatch(effEditClose);
}

namespace {

// The MIDI output lamp of the window's bottom bar, where the window puts it.
CView* midiOutputLamp(CFrame* frame)
{
    for (int32_t i = 0; i < frame->getNbViews(); ++i)
        if (CView* view = frame->getView(i);
            dynamic_cast<COnOffButton*>(view) && view->getViewSize().getTopLeft() == CPoint(851, 626))
            return view;
    return nullptr;
}

}  // namespace

// The lamp's hint follows the MIDI output setting chosen on the settings
// window, and the provider's word that the browser's grooves may not go out
// (the online catalogue): the instrument then sends nothing and the settings
// page covers its MIDI output box.
TEST_F(GrooveViewsSeam, TheMidiOutputLampAndTheInstrumentFollowTheSettingAndTheOnlineSearch)
{
    ASSERT_TRUE(open());
    idle();
    CView* lamp = midiOutputLamp(editor()->getFrame());
    ASSERT_NE(lamp, nullptr);
    ASSERT_FALSE(instrument()->isMidiOutEnabled());
    EXPECT_EQ(lamp->getTooltipText(), "MIDI output disabled");

    // Ticks (or clears) the MIDI output box of the settings window and
    // presses OK; false when the box was covered and could not be ticked.
    auto chooseMidiOutput = [&](bool on) {
        editor()->requestSettings(MRV2SettingsView::kMidiEventsTab);
        idle();
        MRV2SettingsView* window = editor()->getSettingsWindow();
        auto* midi = window ? dynamic_cast<MidiSettingsView*>(window->getPage(MRV2SettingsView::kMidiEventsTab))
                            : nullptr;
        if (!midi) {
            ADD_FAILURE() << "no MIDI page";
            return false;
        }
        const bool offered = midi->getMidiOutCover() == nullptr && midi->getMidiOutBox()->getMouseEnabled();
        if (offered) {
            midi->getMidiOutBox()->setValue(on ? 1.f : 0.f);
            midi->valueChanged(midi->getMidiOutBox());
        }
        kick(window->getOkButton());
        idle();
        return offered;
    };
    ASSERT_TRUE(chooseMidiOutput(true)) << "offered in a plug-in host";
    EXPECT_TRUE(instrument()->isMidiOutEnabled());
    EXPECT_EQ(lamp->getTooltipText(), "Indicates MIDI output activity");
    ASSERT_TRUE(chooseMidiOutput(false));
    EXPECT_FALSE(instrument()->isMidiOutEnabled());
    EXPECT_EQ(lamp->getTooltipText(), "MIDI output disabled");
    ASSERT_TRUE(chooseMidiOutput(true));

    // What the provider says as its online search starts and ends.
    EditorProviderBridge* bridge = editor()->getDatabase()->providerBridge();
    ASSERT_NE(bridge, nullptr);
    for (const bool online : {true, false}) {
        bridge->setMidiOutputAllowed(!online);
        bridge->updateMidiOutputIndicator(bridge->isMidiOutputEnabled());
        idle();
        EXPECT_EQ(instrument()->isMidiOutAllowed(), !online);
        EXPECT_EQ(lamp->getTooltipText(), online ? "MIDI output disabled" : "Indicates MIDI output activity");
        EXPECT_EQ(chooseMidiOutput(true), !online) << "the box is covered while the catalogue is searched";
        EXPECT_TRUE(instrument()->isMidiOutEnabled()) << "the user's setting stays";
    }
    host.dispatch(effEditClose);
}
