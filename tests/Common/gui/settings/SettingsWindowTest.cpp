// The settings window and its general, MIDI events, e-drum and sound engine
// pages with a real instrument: edited copies, changed markers, OK, Cancel,
// set default, the values the instrument stores, and the database cover.
#include <gtest/gtest.h>

#include "gui/settings/BrowserSettingsView.h"
#include "gui/widgets/CIdMenu.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "gui/settings/DatabaseDialog.h"
#include "gui/widgets/Label.h"
#include "gui/settings/MRV2SettingsView.h"
#include "tests/Common/gui/settings/SettingsFixture.h"
#include "gui/settings/SettingsPages.h"
#include "tests/Common/gui/widgets/SkinColours.h"

using namespace VSTGUI;
using namespace settingstest;

namespace {

// Drives the settings window as a user would: a test opens it on a tab, operates controls through
// their listeners, then either applies the edits or drops the window, and reads the outcome from
// the instrument, from the calls the editor recorded or from a freshly opened window. Edits stay
// in the pages until applyAll() runs, so closing without it discards them. The helpers share one
// window pointer, which is null while nothing is open. Opening replaces the window that is
// showing, so a page pointer fetched earlier must not be used after the next open() or close().
class SettingsWindowTest : public SettingsFixture
{
protected:
    void TearDown() override
    {
        // The window leaves the frame before the base fixture cleans up, while the frame, editor
        // and instrument it was built with still exist.
        close();
        SettingsFixture::TearDown();
    }
    MRV2SettingsView* open(int32_t tab = 0)
    {
        // A test may open repeatedly. Without this the former window would stay in the frame while
        // the pointer to it was overwritten.
        close();
        CBitmap* background = new CBitmap(CResourceDescription(MRV2SettingsView::kBackground));
        // The window is made exactly as large as its background picture, so the picture has to be
        // loaded before the view is built.
        view = new MRV2SettingsView(&editor, instrument, CRect(0, 0, background->getWidth(), background->getHeight()),
                                    frame, background, tab);
        // Gives up the reference that came from new; from here on only a reference held by the
        // view keeps the bitmap alive.
        background->forget();
        frame->addView(view);
        return view;
    }
    void close()
    {
        // The check lets close() run when nothing is open, as it does at the first open() and at
        // the teardown after a test that closed the window itself. Removing the view gives up the
        // frame's hold on it, so the pointer is cleared right after.
        if (view != nullptr)
            frame->removeView(view);
        view = nullptr;
    }
    template <class Page>
    Page* page(int32_t tab)
    {
        // Gives null when the tab holds a page of another class. The tests use the result
        // unchecked, so the class and the tab number in a call must belong together.
        return dynamic_cast<Page*>(view->getPage(tab));
    }
    // A setting with no stored value reads as "(none)", so a comparison with it fails with
    // readable text instead of touching an empty optional.
    std::string setting(const char* name) { return instrument->getSetting(name).value_or("(none)"); }

    MRV2SettingsView* view = nullptr;
};

// A menu choice as the kit reports it: the entry becomes current, the owner hears.
void choose(CIdMenu* menu, int32_t id)
{
    // The assertion leaves only this helper, not the calling test. With an unknown id the owner is
    // therefore not told and the test runs on with the old choice.
    ASSERT_NE(menu->setCurrentById(id), nullptr) << id;
    menu->getListener()->valueChanged(menu);
}

}  // namespace

// Edits three pages, drops the window without applying, and compares the instrument with values
// read beforehand. A second window then shows that no edit survived in a copy outside the first
// one.
TEST_F(SettingsWindowTest, CancelLeavesEveryOwnerAsItWasAndTheNextOpeningShowsTheOldValues)
{
    // Humanize 1 belongs to mode button 1, as the reopened page confirms, so switching on button 0
    // below is a real change.
    instrument->setHumanize(1);
    const int32_t channel = instrument->midiInChannel.load();
    const bool stops = instrument->hostOptions().stopSongOnHostStop != 0;
    open(MRV2SettingsView::kSoundEngineTab);
    auto* engine = page<EningeSettingsView>(MRV2SettingsView::kSoundEngineTab);
    report(engine->getModeButton(0), 1.f);
    auto* general = page<GeneralSettingsView>(MRV2SettingsView::kGeneralTab);
    // Reports the opposite of the current state, so the box counts as changed whichever way the
    // instrument starts out.
    report(general->getTransportStopBox(), stops ? 0.f : 1.f);
    report(general->getModeButton(GeneralSettingsView::kLinearTag), 1.f);
    auto* midi = page<MidiSettingsView>(MRV2SettingsView::kMidiEventsTab);
    choose(midi->getChannelMenu(), 5);
    // These are the general, MIDI and sound engine tabs edited above. The libraries tab was left
    // alone and must stay unmarked.
    for (int32_t tab : {0, 2, 4})
        EXPECT_TRUE(view->getChangedMarker(tab)->isVisible()) << tab;
    EXPECT_FALSE(view->getChangedMarker(1)->isVisible());

    // Cancel (the editor hides the window and drops it without applying).
    close();
    EXPECT_EQ(instrument->getHumanize(), 1);
    EXPECT_EQ(instrument->midiInChannel.load(), channel);
    EXPECT_EQ(instrument->hostOptions().stopSongOnHostStop != 0, stops);
    // The knob mode is handed to the editor rather than the instrument, so an untouched mode shows
    // as an empty list of calls.
    EXPECT_TRUE(editor.knobModeCalls.empty());
    open(MRV2SettingsView::kSoundEngineTab);
    EXPECT_EQ(page<EningeSettingsView>(4)->getModeButton(1)->getValue(), 1.f);
    EXPECT_EQ(page<EningeSettingsView>(4)->getModeButton(0)->getValue(), 0.f);
    // The menu's ids are the channel values themselves, with -1 for any channel, so the current id
    // can be compared directly with the stored channel.
    EXPECT_EQ(page<MidiSettingsView>(2)->getChannelMenu()->getCurrentId(), channel);
    for (int32_t tab = 0; tab < MRV2SettingsView::kTabCount; ++tab)
        EXPECT_FALSE(view->getChangedMarker(tab)->isVisible()) << tab;

    // Set default, then Cancel: nothing either.
    report(view->getSetDefaultButton(), 1.f);
    EXPECT_FALSE(view->getChangedMarker(4)->isVisible()) << "acts on the release";
    // A report of 0 is the release. It fills the edited copy with the defaults, and the marker
    // appears because they differ from what the instrument holds.
    report(view->getSetDefaultButton(), 0.f);
    EXPECT_TRUE(view->getChangedMarker(4)->isVisible());
    close();
    EXPECT_EQ(instrument->getHumanize(), 1);
    EXPECT_EQ(instrument->midiInChannel.load(), channel);
}

// Follows edits from three controls to the places that keep them: the stored settings, the live
// instrument values and the editor's knob calls.
TEST_F(SettingsWindowTest, OkWritesOnlyTheChangedValuesWhereTheyAreStored)
{
    // The starting values are fixed first, so that the choices made below differ from them
    // whatever the instrument was loaded with.
    instrument->setTransportStopsAll(false);
    instrument->setIgnoreProgramChange(false);
    instrument->setMidiInChannel(-1);
    open();
    auto* general = page<GeneralSettingsView>(0);
    report(general->getTransportStopBox(), 1.f);
    report(general->getModeButton(GeneralSettingsView::kCircularTag), 1.f);
    auto* midi = page<MidiSettingsView>(2);
    // Ids count channels from 0 and titles from 1, so id 0 carries the title "Channel 1".
    choose(midi->getChannelMenu(), 0);   // "Channel 1"
    // getEntry() takes a position, not an id, which is why the current index is looked up in
    // between.
    EXPECT_STREQ(midi->getChannelMenu()->getEntry(midi->getChannelMenu()->getCurrentIndex())->getTitle(), "Channel 1");
    // The MIDI page's defaults ignore program changes.
    midi->setDefaults();
    // The defaults overwrite the channel chosen just before. It has to be chosen again, or the
    // edited -1 would equal the stored -1 and no channel would be written.
    EXPECT_EQ(midi->getEditedChannel(), -1);
    choose(midi->getChannelMenu(), 0);
    EXPECT_TRUE(view->applyAll());

    EXPECT_EQ(instrument->midiInChannel.load(), 0);
    // With the box ticked this setting reads "0" while the host option below is non-zero, so the
    // two are not to be compared as if they had the same sense.
    EXPECT_EQ(setting("TransportStopsAll"), "0");
    EXPECT_NE(instrument->hostOptions().stopSongOnHostStop, 0);
    // Stored in the opposite sense to the instrument's question: "0" for program changes means
    // that they are ignored.
    EXPECT_EQ(setting("MidiProgramChange"), "0");
    EXPECT_TRUE(instrument->ignoresProgramChanges());
    // Circular is mode 0. One changed mode leads to exactly one call and one save.
    EXPECT_EQ(editor.knobModeCalls, std::vector<int32_t> {0});
    EXPECT_EQ(editor.knobSaves, 1);
    EXPECT_TRUE(editor.midiOutCalls.empty()) << "MIDI out was off and stays off";

    // "Any (Default)" stores -1.
    open(2);
    // The reopened page starts from the stored channel 0, so going back to -1 is a change again.
    choose(page<MidiSettingsView>(2)->getChannelMenu(), -1);
    EXPECT_TRUE(view->applyAll());
    EXPECT_EQ(instrument->midiInChannel.load(), -1);
}

// A page is marked when its edited value differs from the one it opened with, not because
// something was clicked. Going from mode 1 to 2 and back to 1 therefore clears the marker and
// leaves nothing to write.
TEST_F(SettingsWindowTest, TheRadioButtonThatIsOnMarksNothingAndABackAndForthWritesNothing)
{
    // Set before opening, because the page takes its starting mode from the editor when it is
    // built. Mode 1 is Relative Circular.
    editor.knobSetting = 1;
    open();
    auto* general = page<GeneralSettingsView>(0);
    COnOffButton* relative = general->getModeButton(GeneralSettingsView::kRelativeCircularTag);
    ASSERT_EQ(relative->getValue(), 1.f);
    // A click on the button that is on: it stays on, the group passes nothing.
    report(relative, 0.f);
    EXPECT_EQ(relative->getValue(), 1.f);
    EXPECT_FALSE(view->getChangedMarker(0)->isVisible());
    report(general->getModeButton(GeneralSettingsView::kLinearTag), 1.f);
    EXPECT_EQ(general->getEditedKnobMode(), 2);
    EXPECT_TRUE(view->getChangedMarker(0)->isVisible());
    EXPECT_EQ(relative->getValue(), 0.f);
    report(relative, 1.f);
    EXPECT_FALSE(view->getChangedMarker(0)->isVisible());
    // Applying with nothing changed still reports success, and the editor gets no call.
    EXPECT_TRUE(view->applyAll());
    EXPECT_TRUE(editor.knobModeCalls.empty());
    // The label names the mode of the host, which is independent of the edited one: here the
    // editor's own setting is Relative Circular.
    EXPECT_EQ(general->getHostModeLabel()->getText(), std::string("Linear"));

    // Defaults: the host button and the transport stop, through their listeners.
    general->setDefaults();
    // Mode -1 stands for following the host and goes with the host button.
    EXPECT_EQ(general->getEditedKnobMode(), -1);
    EXPECT_EQ(general->getModeButton(GeneralSettingsView::kHostModeTag)->getValue(), 1.f);
    EXPECT_TRUE(general->getEditedTransportStop());
    EXPECT_TRUE(view->applyAll());
    EXPECT_EQ(editor.knobModeCalls, std::vector<int32_t> {-1});

    struct Name
    {
        int32_t mode;
        const char* name;
    };
    // Mode -1 has no name of its own and falls back to that of mode 0.
    for (const Name& n : {Name {2, "Linear"}, Name {1, "Relative Circular"}, Name {0, "Circular"}, Name {-1, "Circular"}})
        EXPECT_STREQ(GeneralSettingsView::hostModeName(n.mode), n.name);
}

// Fills the curve table from small texts and reads the menu built from it, then follows mapping
// and curve choices to the instrument.
TEST_F(SettingsWindowTest, TheCurveMenuPutsNoneAfterTheSecondCurve)
{
    struct Case
    {
        const char* curves;
        std::vector<std::string> entries;
    };
    // With a single curve the second is never reached, so the "None (Default)" entry is missing.
    // With three it takes index 2 and pushes C to index 3.
    const Case cases[] = {
        {"\"A\" a_id {\n}\n", {"A"}},
        {"\"A\" a_id {\n}\n\"B\" b_id {\n}\n\"C\" c_id {\n}\n", {"A", "B", "None (Default)", "C"}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        // The table outlives the window, so the curves of the round before are removed; otherwise
        // they could appear in this round's menu.
        instrument->eDrumTables.pedalCurves.deleteAll();
        ConfigFile text(std::string("pedal {\n") + c.curves + "}\n", "curves");
        instrument->eDrumTables.readText(text);
        // Opened only after the text is read, because the menu takes its entries from the table
        // when the page is built.
        open(MRV2SettingsView::kEdrumsTab);
        CIdMenu* menu = page<EdrumSettingsView>(3)->getCurveMenu();
        std::vector<std::string> entries;
        for (int32_t i = 0; i < menu->getNbEntries(); ++i)
            entries.push_back(menu->getEntry(i)->getTitle());
        EXPECT_EQ(entries, c.entries) << c.curves;
    }

    // The mapping menu lists "None" first; choices reach the instrument on OK.
    instrument->eDrumTables.load();
    open(MRV2SettingsView::kEdrumsTab);
    EXPECT_EQ(view->getCurrentTab(), MRV2SettingsView::kEdrumsTab);
    EXPECT_TRUE(view->getPage(3)->isVisible());
    EXPECT_FALSE(view->getPage(0)->isVisible());
    auto* edrums = page<EdrumSettingsView>(3);
    EXPECT_STREQ(edrums->getMappingMenu()->getEntry(0)->getTitle(), "None");
    EXPECT_STREQ(edrums->getMappingMenu()->getEntry(1)->getTitle(), "ATV");
    choose(edrums->getMappingMenu(), 2);
    // The ids chosen are the values the instrument stores. A position would not do here, since the
    // extra entry after the second curve shifts the rows that follow it.
    choose(edrums->getCurveMenu(), 3);
    EXPECT_TRUE(view->applyAll());
    EXPECT_EQ(instrument->getEdrumMapping(), 2);
    EXPECT_EQ(instrument->getEdrumCurve(), 3);
    // Defaults: "None" and "None (Default)".
    open(3);
    page<EdrumSettingsView>(3)->setDefaults();
    EXPECT_TRUE(view->getChangedMarker(3)->isVisible()) << "the defaults are changes";
    EXPECT_TRUE(view->applyAll());
    // The two choices express "none" differently: the mapping as 0, the curve as -1, because 0 is
    // a curve of its own.
    EXPECT_EQ(instrument->getEdrumMapping(), 0);
    EXPECT_EQ(instrument->getEdrumCurve(), -1);
    // Positions the tables do not hold select none.
    instrument->setEdrumMapping(99);
    instrument->setEdrumCurve(99);
    EXPECT_EQ(instrument->getEdrumMapping(), 0);
    EXPECT_EQ(instrument->getEdrumCurve(), -1);
}

TEST_F(SettingsWindowTest, UnderTheStandaloneProgramTheHostOptionsAreCovered)
{
    for (const bool standalone : {false, true})
    {
        // Has to be set before the window opens, since the pages decide on their covers while they
        // are built.
        instrument->hostIsStandalone = standalone ? 1 : 0;
        open();
        auto* general = page<GeneralSettingsView>(0);
        auto* midi = page<MidiSettingsView>(2);
        EXPECT_EQ(general->getStandaloneCover() != nullptr, standalone);
        // The cover is not left to block the pointer alone: the box underneath stops taking the
        // mouse as well.
        EXPECT_EQ(general->getTransportStopBox()->getMouseEnabled(), !standalone);
        EXPECT_EQ(midi->getMidiOutCover() != nullptr, standalone);
        EXPECT_EQ(midi->getMidiOutBox()->getMouseEnabled(), !standalone);
        if (standalone)
        {
            EXPECT_EQ(general->getStandaloneCover()->getViewSize().getTopLeft(), CPoint(0, 197));
            const CBitmap* cover = general->getStandaloneCover()->getBackground();
            // The picture is recognised by its width, compared with a newly loaded copy.
            EXPECT_EQ(cover->getWidth(), CBitmap(CResourceDescription("host_stop_na.png")).getWidth());
            EXPECT_EQ(midi->getMidiOutCover()->getViewSize().getTopLeft(), CPoint(0, 89));
        }
    }
    // With the flag off again, a cover found below can only come from the output state, which is
    // set before the page is built.
    instrument->hostIsStandalone = 0;
    // Outside it, an output the host refuses is covered by the other picture.
    instrument->setMidiOutState(2);
    open(2);
    ASSERT_NE(page<MidiSettingsView>(2)->getMidiOutCover(), nullptr);
    instrument->setMidiOutState(0);
}

TEST_F(SettingsWindowTest, TheTabsButtonsAndMarkersLieWhereTheWindowPutsThem)
{
    open(MRV2SettingsView::kMidiLibrariesTab);
    EXPECT_EQ(view->getCurrentTab(), 1);
    // The tab area is 500 by 295 pixels, and its corner (201, 192) is the offset between its own
    // coordinates and the window's.
    EXPECT_EQ(view->getTabView()->getViewSize(), CRect(201, 192, 701, 487));
    // Walks the tabs from left to right: the first begins at 46, and each later one 3 pixels after
    // the right edge of the one before, whatever their widths.
    int left = 46;
    for (int32_t tab = 0; tab < MRV2SettingsView::kTabCount; ++tab)
    {
        const CRect button = view->getTabButton(tab)->getViewSize();
        EXPECT_EQ(button.left, left) << tab;
        left = button.right + 3;
        // Tab buttons are measured inside the tab area and markers in the window, hence the 201. A
        // button ending at 100 has its marker ending at 201 + 100 - 2 = 299.
        EXPECT_EQ(view->getChangedMarker(tab)->getViewSize().right, 201 + button.right - 2);
        EXPECT_EQ(view->getChangedMarker(tab)->getViewSize().top, 192);
        EXPECT_EQ(view->getPage(tab)->getViewSize().top, 24);
        EXPECT_EQ(view->getTabButton(tab)->getValue(), tab == 1 ? 1.f : 0.f);
    }
    // The buttons keep 10 pixels from the sides of the tab area, 701 - 10 = 691 here and 201 + 10
    // = 211 for set default, and end 30 pixels below it.
    EXPECT_EQ(view->getOkButton()->getViewSize().right, 691);
    EXPECT_EQ(view->getOkButton()->getViewSize().bottom, 517);
    EXPECT_EQ(view->getCancelButton()->getViewSize().right, view->getOkButton()->getViewSize().left - 5);
    EXPECT_EQ(view->getCloseButton()->getViewSize().getTopLeft(), CPoint(673, 158));
    EXPECT_EQ(view->getSetDefaultButton()->getViewSize().left, 211);
    EXPECT_EQ(view->getSetDefaultButton()->getViewSize().bottom, 517);
    // OK, Cancel and close report to the editor; a tab button switches the page.
    report(view->getOkButton(), 0.f);
    report(view->getCancelButton(), 0.f);
    report(view->getCloseButton(), 0.f);
    // OK sends 46, while Cancel and close share 45. The test's editor only records them, so the
    // window is still there for the tab switch that follows.
    EXPECT_EQ(editor.commands, (std::vector<int32_t> {46, 45, 45}));
    report(view->getTabButton(3), 1.f);
    EXPECT_EQ(view->getCurrentTab(), 3);
    EXPECT_TRUE(view->getPage(3)->isVisible());
    EXPECT_FALSE(view->getPage(1)->isVisible());
}

// The window remembers the kind, and the libraries page holds the cover itself. A new kind
// replaces a cover that is showing, and an equal one leaves it alone.
TEST_F(SettingsWindowTest, TheCoverStartsAsKindThreeAndAnEqualKindKeepsThePage)
{
    provider.useDatabase(place.file("user.db"), {});
    open(1);
    BrowserSettingsView* libraries = view->getMidiLibrariesPage();
    EXPECT_EQ(view->getCoverKind(), 3);
    view->ensureCover();
    // An assertion rather than an expectation, since the cover is dereferenced on the next lines.
    ASSERT_TRUE(libraries->hasCover());
    EXPECT_EQ(libraries->getCover()->getKind(), 3);
    EXPECT_EQ(libraries->getCover()->getTitleText(), DatabaseDialog_Settings::kTitle);
    // The first cover carries a mark of the test's own: a cover built anew
    // lacks it, wherever the allocator places it (a freed cover's address
    // may well be the next one's).
    constexpr CViewAttributeID kMark = viewAttributeID("mark");
    const int32_t mark = 1;
    ASSERT_TRUE(libraries->getCover()->setAttribute(kMark, sizeof mark, &mark));
    // Asks the page for its cover at every call, so the answer is about the present cover and not
    // the one first marked.
    auto marked = [&] {
        int32_t size = 0;
        return libraries->getCover()->getAttributeSize(kMark, size);
    };
    view->setCoverKind(3);
    EXPECT_TRUE(marked());
    view->setCoverKind(1);
    ASSERT_TRUE(libraries->hasCover());
    EXPECT_FALSE(marked());
    EXPECT_EQ(libraries->getCover()->getKind(), 1);
    // The tag of the cancel button tells the adding cover from the removing one, which is checked
    // at the end.
    EXPECT_EQ(libraries->getCover()->getCancelButton()->getTag(), DatabaseDialog::kCancelAddTag);
    // The error shows once per cover.
    provider.setStatusCode(11);
    view->showCoverError();
    EXPECT_EQ(libraries->getCover()->getTitleText(), "MIDI Files Error");
    view->removeCover();
    EXPECT_FALSE(libraries->hasCover());
    ASSERT_NE(libraries->getUserMidiRow(), nullptr);
    // A kind set while no cover shows is only stored.
    view->setCoverKind(2);
    EXPECT_FALSE(libraries->hasCover());
    // The cover is now built from the kind stored while none was showing.
    view->ensureCover();
    EXPECT_EQ(libraries->getCover()->getCancelButton()->getTag(), DatabaseDialog::kCancelRemoveTag);
}

// Samples a single point of each part and compares it with a colour taken from that part's own
// picture, so that wrong layering or a wrong tab shows up.
TEST_F(SettingsWindowTest, TheDrawnWindowShowsEachTabWithItsPageAndButtons)
{
    provider.useDatabase(place.file("user.db"), {});
    const char* const pages[] = {"general_page.png", "custom_search_page.png", "midi_page.png", "e-drums_page.png",
                                 "sound_engine_page.png"};
    const char* const tabs[] = {"general_tab.png", "custom_search_tab.png", "midi_tab.png", "e-drums_tab.png",
                                "sound_engine_tab.png"};
    for (int32_t tab = 0; tab < MRV2SettingsView::kTabCount; ++tab)
    {
        open(tab);
        const CRect ok = view->getOkButton()->getViewSize();
        const CRect button = view->getTabButton(tab)->getViewSize();
        // Hides the fixture's report() for the rest of the loop body. The page point lies 5 pixels
        // inside the lower right corner of the tab area: 201 + 495 = 696 of 701, and 192 + 24 +
        // 266 = 482 of 487.
        const auto report = window->probe(
            {
                {5, 5, skinColour("settings_background.png", 0), 1, "window"},
                {201 + 495, 192 + 24 + 266, skinColour(pages[tab], 0), 1, "page"},
                {static_cast<int>(ok.right) - 4, static_cast<int>(ok.bottom) - 4,
                 skinColour("dialog_butt_ok_highlight.png", 0), 1, "OK"},
                {201 + static_cast<int>(button.right) - 4, 192 + 20, skinColour(tabs[tab], 2), 1, "the tab shows on"},
            },
            std::string("settings-tab-") + std::to_string(tab));
        EXPECT_TRUE(report.passed) << tab << report.failures << report.keptPicture;
    }
}

TEST_F(SettingsWindowTest, TheDatabasePageOffersRestartWhileIdleAndRebuildWhenPossible)
{
    provider.useDatabase(place.file("user.db"), {});
    struct Case
    {
        bool job;      // a user-MIDI job runs
        int status;
        bool restart, rebuild;
    };
    // Idle offers both buttons. A running job takes away Restart in both of its rows, and Rebuild
    // stays only with status 1.
    for (const Case& c : {Case {false, 0, true, true}, Case {true, 0, false, false}, Case {true, 1, false, true}})
    {
        if (c.job)
            provider.startJob(1);
        provider.setStatusCode(c.status);
        // The page is built directly, without a window. It reads the job and status while it is
        // constructed, so both are set beforehand and each case needs a page of its own.
        SearchSettingsView search(&editor, instrument, CRect(0, 24, 500, 295), frame, nullptr);
        EXPECT_EQ(search.getRestartButton() != nullptr, c.restart) << c.job << " " << c.status;
        EXPECT_EQ(search.getRebuildButton() != nullptr, c.rebuild) << c.job << " " << c.status;
        if (search.getRestartButton() != nullptr)
        {
            EXPECT_EQ(search.getRestartButton()->getViewSize().getTopLeft(), CPoint(15, 50));
            report(search.getRestartButton(), 1.f);
            EXPECT_EQ(editor.restarts, 0) << "acts on the release";
            report(search.getRestartButton(), 0.f);
            EXPECT_EQ(editor.restarts, 1);
            // The counters go back to zero so that the expected 1 holds again in the next case.
            editor.restarts = 0;
        }
        if (search.getRebuildButton() != nullptr)
        {
            EXPECT_EQ(search.getRebuildButton()->getViewSize().getTopLeft(), CPoint(15, 140));
            report(search.getRebuildButton(), 0.f);
            // The button makes the editor ask first, so what is counted is the question and not a
            // rebuild.
            EXPECT_EQ(editor.rebuildQuestions, 1);
            editor.rebuildQuestions = 0;
        }
        // Runs for the idle case too, and leaves no job behind for the next round.
        provider.stopJob();
    }
}
