// The Knockseek tap panel's behaviour in the main window, the song's tempo
// and meter as the groove database provider's bridge sets them, and the
// browser area that collapses to uncover the Songwright panel. GUI thread only.
#include "gui/editor/main/KnockseekTapPanel.h"
#include "gui/editor/main/EditorIds.h"
#include "gui/editor/main/EditorImages.h"
#include "gui/editor/main/MainPageViews.h"
#include "gui/editor/main/EditorSavedState.h"
#include "gui/editor/main/EditorServices.h"
#include "gui/editor/main/EditorFlags.h"
#include "gui/editor/main/EditorPageState.h"
#include "gui/editor/main/GrooveSourceState.h"
#include "gui/editor/main/EditorSongwrightLink.h"
#include "gui/editor/main/EditorTapPanel.h"
#include "gui/editor/main/EditorTransport.h"
#include "gui/editor/main/EditorUpdateState.h"
#include "gui/editor/main/SongArea.h"

#include <cmath>

#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/main/KitPieceViews.h"
#include "gui/editor/main/KnockseekPanel.h"
#include "gui/editor/main/KnockseekPanelHost.h"
#include "foundation/Log.h"
#include "gui/song/SongTrackView.h"
#include "gui/songwright/SongwrightGUI.h"
#include "gui/widgets/CHoverOnOffButton.h"
#include "gui/widgets/ControlWithDisable.h"
#include "midi/MidiProvider.h"
#include "midi/MidiPlayer.h"
#include "midi/SongMidiTrack.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "plugin/InstrumentSongLink.h"
#include "provider/KnockseekTapControls.h"
#include "rhythmsearch/Knockseek.h"
#include "songtrack/DrumSongTrack.h"
#include "gui/widgets/ChoiceMenu.h"

using namespace VSTGUI;

namespace {

// Opens and closes the tap panel, lending the song's tempo, meter and preview player to the tap
// loop and giving them back at closing. showKnockseekTapPanel is the hub: a loop opens, null
// closes, and tapPanelOpen turns a repeated call into a no-op. The tapSaved values are taken at
// opening and have meaning only until the matching close. setSongTempo and setSongTimeSignature
// change the running song and tell a standalone host. The rest trades the browser area for the
// Songwright panel, writing browserExpanded and songwrightOpen together as opposites.
void placeView(CView* view, const CRect& rect)
{
    if (!view)
        return;
    // Invalidated before and after the move, so that both the old and the new area are repainted.
    // The mouse area is set along with the size, or clicks would still be taken at the old place.
    view->invalid();
    view->setViewSize(rect);
    view->setMouseableArea(rect);
    view->invalid();
}

}  // namespace

KnockseekTapPanel::KnockseekTapPanel(std::unique_ptr<Host> host, EditorTapPanel& tapPanel, EditorServices& services,
                                     EditorPageState& pageState, GrooveSourceState& grooveSource, EditorFlags& flags,
                                     EditorSavedState& savedState, EditorImages& sharedImages, SongArea& songArea,
                                     EditorTransport& transport, MainPageViews& pageViews,
                                     EditorUpdateState& updateState)
    : host(std::move(host)), tapPanel(tapPanel), services(services), pageState(pageState), grooveSource(grooveSource),
      flags(flags), savedState(savedState), sharedImages(sharedImages), songArea(songArea), transport(transport),
      pageViews(pageViews), updateState(updateState)
{}

KnockseekTapPanel::~KnockseekTapPanel() = default;

Knockseek* KnockseekTapPanel::tapRecorderOfProvider()
{
    KnockseekTapControls* controls = services.tapControls();
    return controls ? controls->getKnockseek() : nullptr;
}

void KnockseekTapPanel::buildKnockseekPanel(BitmapCache& cache)
{
    // Host and panel are made once and outlive a window; build() below renews just the views. The
    // host comes first because the panel is constructed with a reference to it.
    if (!tapPanel.knockseekHost)
        tapPanel.knockseekHost = host->makePanelHost();
    if (!tapPanel.knockseekPanel)
        tapPanel.knockseekPanel = std::make_unique<KnockseekPanel>(*tapPanel.knockseekHost);
    // Repeated at every build, so a database that arrived or changed since the last opening also
    // gets the window's services.
    if (services.database)
        services.database->setWindowServices(tapPanel.knockseekHost.get());
    tapPanel.knockseekPanel->build(host->frame(), host->controlListener(), cache, &sharedImages.noteImages);
    if (tapPanel.tapPanelOpen && tapPanel.knockseekPanel->getPanel()) {
        // Still tapping from the last opening: the panel shows again.
        tapPanel.knockseekPanel->layOutForOpening();
        tapPanel.knockseekPanel->getPanel()->setVisible(true);
        host->showDrumsUnderTapPanel(true);
    }
}

void KnockseekTapPanel::setSearchMenu(CIdMenu* menu)
{
    tapPanel.searchMenu = menu;
    // Applies an entry that was chosen while there was no menu. A negative entry means that none
    // was chosen.
    if (tapPanel.searchMenuEntry >= 0)
        ChoiceMenu(menu).select(tapPanel.searchMenuEntry);
}

void KnockseekTapPanel::selectSearchMenuEntry(int32_t id)
{
    // Stored before the null check, so a choice made without a menu is kept until setSearchMenu
    // applies it.
    tapPanel.searchMenuEntry = id;
    if (!tapPanel.searchMenu)
        return;
    const ChoiceMenu menu(tapPanel.searchMenu);
    menu.select(id);
    menu.redraw();
}

// Tells the provider what is wanted, then decides separately whether taps are captured. It reads
// the song's tempo and meter at the time of the call, so callers must have set both beforehand.
void KnockseekTapPanel::setKnockseekListening(bool on)
{
    InstrumentSongLink* song = host->songLink();
    SongMidiTrack* songTrack = host->shownSongTrack();
    tapPanel.knockseekListening = on;
    if (KnockseekTapControls* controls = services.tapControls())
        controls->setKnockseekListening(on);
    // Taps need a tempo to be placed by.
    const double tempo = song ? song->sequencerTempo() : 0.0;
    const int denominator = songTrack ? songTrack->denominator : 4;
    // The product is the tempo in units of the meter's denominator: 120 gives 120 in 4/4 and 240
    // in 6/8. It is only tested for zero here, so a missing song link, which counts as tempo 0,
    // keeps capture off even when listening is on.
    tapPanel.tapCaptureOn = on && tempo * denominator * 0.25 != 0.0;
    // Null takes the recorder away, so taps stop reaching it as soon as capture is off.
    host->setTapRecorder(tapPanel.tapCaptureOn ? tapRecorderOfProvider() : nullptr);
}

void KnockseekTapPanel::clearKnockseekExportSkip()
{
    // A take stopped from the panel set it so that its ranking does
    // nothing; the next search is the user's again.
    if (KnockseekTapControls* controls = services.tapControls())
        controls->setKnockseekSuspended(false);
}

// Goes through setKnockseekListening again so that capture is decided afresh with the present
// tempo and recorder. When the provider is not listening, nothing is touched.
void KnockseekTapPanel::resumeKnockseekListening()
{
    KnockseekTapControls* controls = services.tapControls();
    if (controls && controls->isKnockseekListening())
        setKnockseekListening(true);
}

// Each branch first puts the song's tempo and meter into their final state. The common tail then
// announces the meter, shows or hides the panel and drives the player, so a change to either
// setting belongs before the tail.
void KnockseekTapPanel::showKnockseekTapPanel(MidiLoop* loop)
{
    InstrumentSongLink* song = host->songLink();
    SongMidiTrack* songTrack = host->shownSongTrack();
    Knockseek* recorder = tapRecorderOfProvider();
    MidiPlayer* player = song ? song->previewPlayer() : nullptr;
    // These three are used without further checks below. The player and the panel may be missing
    // and are tested at each use.
    if (!song || !recorder || !songTrack)
        return;
    MidiProviderBase* sequencer = &song->sequencer();
    const bool open = host->isEditorOpen() && host->isBuilt();
    const bool link = host->isStandaloneHost();
    CViewContainer* songwright = songArea.songwrightPanel;
    const float factor = tapPanel.knockseekPanel ? tapPanel.knockseekPanel->getTempoFactor() : 1.0f;

    if (loop) {
        // A second opening would save the recorder's meter and the scaled tempo as the song's own,
        // and closing would then bring back the wrong values.
        if (tapPanel.tapPanelOpen)
            return;
        if (host->isSongPlaying()) {
            transport.setSongPlaying(false, false);
            // The host's program stops its transport with the song: the tap
            // loop may only go to the player once the audio thread left.
            if (link && !host->audioThreadLeft()) {
                // Nothing has been saved and tapPanelOpen is still false here, so leaving now
                // needs no matching close. The song stays stopped.
                logError("Knockseek: the audio thread did not leave its block; tapping was cancelled\n");
                if (tapPanel.knockseekHost)
                    tapPanel.knockseekHost->cancelRecording();
                host->showAlert("Knockseek could not start: the audio did not stop in time.");
                return;
            }
        }
        if (open) {
            // The Songwright is uncovered only while the browser is collapsed. browserExpanded
            // itself is left unchanged, so the same test at closing knows whether to expand the
            // Songwright again.
            if (!savedState.browserExpanded)
                host->animateArea(songwright, "Collapse Songwright", sharedImages.arrangerRectClosed);
            host->shrinkBrowser();
            host->showDrumsUnderTapPanel(true);
        }
        // The tap pattern plays as tapped: the browser's preview settings and
        // the other panels' play states go with the source.
        host->setActiveGrooveSource(EditorIds::kTapPanelGrooveSource);
        sequencer->restart.store(1, std::memory_order_release);
        if (tapPanel.knockseekPanel)
            tapPanel.knockseekPanel->layOutForOpening();
        // The song's settings go with the recorder and come back at closing.
        tapPanel.tapSavedTempo = song->sequencerTempo();
        recorder->tempo.store(float(tapPanel.tapSavedTempo), std::memory_order_relaxed);
        // A fixed tempo of 0 means that the sequencer follows the host. This must be read before
        // the calls below change the fixed tempo.
        tapPanel.tapSavedFollowsHost = sequencer->getFixedTempo() == 0.0;
        tapPanel.tapSavedNumerator = songTrack->numerator;
        tapPanel.tapSavedDenominator = songTrack->denominator;
        tapPanel.tapPanelOpen = true;
        // At factor 1 a following song simply goes on following. Otherwise the scaled tempo is
        // asked for, for example 120 at 1.25 gives 150, and setSongTempo decides whether to fix it
        // or only report it.
        if (tapPanel.tapSavedFollowsHost && factor == 1.0f) {
            sequencer->setFixedTempo(0.0);
            if (player)
                player->setFixedTempo(0.0);
        } else {
            setSongTempo(tapPanel.tapSavedTempo * double(factor));
        }
        // The song takes the recorder's meter while the panel is open, which is why the song's own
        // pair is saved above first.
        songTrack->numerator = recorder->getNumerator();
        songTrack->denominator = recorder->getDenominator();
        if (open)
            for (COnOffButton* button : {host->pieceViews().openHihatButton, host->pieceViews().closedHihatButton})
                if (button) {
                    button->setVisible(true);
                    button->invalid();
                }
    } else {
        // A close without an opening would restore values that were never saved.
        if (!tapPanel.tapPanelOpen)
            return;
        tapPanel.tapPanelOpen = false;
        if (!open) {
            // Nothing to show: the settings come back without messages.
            if (player) {
                // This path returns before the common tail, so it does the tail's player and
                // listening steps itself.
                player->setPlaying(MidiPlayer::kStopped);
                player->SetMidiLoop(nullptr);
                player->setAlwaysFollowClock(false);
            }
            setKnockseekListening(false);
            host->setTapRecorderActive(false);
            clearKnockseekExportSkip();
            // A saved tempo outside 1 to 999 is not put back, and the sequencer keeps the one it
            // has. A song that followed the host gets 0 whatever was saved.
            if (!tapPanel.tapSavedFollowsHost && tapPanel.tapSavedTempo >= 1.0 && tapPanel.tapSavedTempo <= 999.0)
                sequencer->setFixedTempo(tapPanel.tapSavedTempo);
            else if (tapPanel.tapSavedFollowsHost)
                sequencer->setFixedTempo(0.0);
            songTrack->numerator = tapPanel.tapSavedNumerator;
            songTrack->denominator = tapPanel.tapSavedDenominator;
            return;
        }
        host->restoreBrowser();
        host->showDrumsUnderTapPanel(false);
        if (!savedState.browserExpanded)
            host->animateArea(songwright, "Expand Songwright", sharedImages.arrangerRect);
        if (link)
            song->sendToStandalone("temp", nullptr, float(tapPanel.tapSavedTempo));
        // A linked song goes back to following, since its tempo has just been sent by message. An
        // unlinked song with a tempo of its own has it fixed again.
        if (tapPanel.tapSavedFollowsHost || link)
            sequencer->setFixedTempo(0.0);
        else
            setSongTempo(tapPanel.tapSavedTempo);
        songTrack->numerator = tapPanel.tapSavedNumerator;
        songTrack->denominator = tapPanel.tapSavedDenominator;
        for (COnOffButton* button : {host->pieceViews().openHihatButton, host->pieceViews().closedHihatButton})
            if (button) {
                button->invalid();
                button->setVisible(false);
            }
        clearKnockseekExportSkip();
    }

    // Both ways.
    if (link) {
        // Sends whatever meter the branch left in the track: the recorder's at opening, the saved
        // one at closing.
        song->sendToStandalone("tsnm", nullptr, float(songTrack->numerator));
        song->sendToStandalone("tsdn", nullptr, float(songTrack->denominator));
    }
    if (open) {
        host->showTimeSignature();
        if (CViewContainer* panel = tapPanel.knockseekPanel ? tapPanel.knockseekPanel->getPanel() : nullptr) {
            // Asked for on both sides of the change, so one of the two requests falls while the
            // panel is visible, whether it is being shown or hidden.
            panel->invalid();
            panel->setVisible(loop != nullptr);
            if (loop)
                host->bringViewToFront(panel);
            panel->invalid();
        }
    }
    if (player) {
        // Closing stops the player before its loop is taken away. Opening sets the loop and the
        // clock mode first and starts last, so playback never begins without them.
        if (!loop)
            player->setPlaying(MidiPlayer::kStopped);
        player->SetMidiLoop(loop);
        player->setAlwaysFollowClock(loop != nullptr);
        if (loop)
            player->setPlaying(MidiPlayer::kPlaying);
    }
    setKnockseekListening(loop != nullptr);
    host->setTapRecorderActive(loop != nullptr);
    // Falls back to the default source only if the tap panel is still the active one; a source
    // chosen in the meantime is kept.
    if (!loop && grooveSource.activeGrooveSource == EditorIds::kTapPanelGrooveSource)
        host->setActiveGrooveSource(EditorIds::kDefaultGrooveSource);
}

void KnockseekTapPanel::knockseekCommand(CControl* control, int32_t command, float value)
{
    // The panel answers false for a tag that is not its own, which is only logged.
    if (!tapPanel.knockseekPanel || !tapPanel.knockseekPanel->command(control, command, value))
        logDebug("Knockseek command %d: nothing to do\n", int(command));
}

void KnockseekTapPanel::serveKnockseekPanel()
{
    SongMidiTrack* songTrack = host->shownSongTrack();
    // Handed over on every call, so the database gets the new vendor after a change of song. A
    // track that is not a drum track hands over nothing.
    if (services.database)
        if (auto* track = dynamic_cast<DrumSongTrack*>(songTrack))
            services.database->setSongPieceVendor(track->getPieceVendor());
    // Between windows the panel object still exists without its views, hence the test for a built
    // window.
    if (tapPanel.knockseekPanel && host->isBuilt())
        tapPanel.knockseekPanel->refresh();
}

// A request ends in one of three ways: refused, only passed on to a following host, or fixed in
// the sequencer. In each case a standalone host gets a message and the display is updated.
void KnockseekTapPanel::setSongTempo(double bpm)
{
    InstrumentSongLink* song = host->songLink();
    if (!song)
        return;
    MidiProviderBase& sequencer = song->sequencer();
    const Knockseek* recorder = tapRecorderOfProvider();
    const bool recording = recorder && recorder->isTapping();
    // Holds what a standalone host is told. With a fixed tempo of 120, a request for 1200 is
    // refused and 120 is sent again.
    double sent = bpm;
    // The finite test is needed because NaN compares false with both limits and would pass.
    // Exactly 1 and 999 are accepted.
    if (!std::isfinite(bpm) || bpm > 999.0 || bpm < 1.0) {
        // Refused: a linked host still hears the tempo in force.
        sent = sequencer.getFixedTempo() != 0.0 ? sequencer.getFixedTempo() : sequencer.currentTempo();
    } else if (sequencer.getFixedTempo() == 0.0 && !recording) {
        // The song follows the host and goes on following it; a linked host
        // (the standalone program) is told the new tempo.
    } else {
        // Reached when the song has its own tempo or while taps are being recorded. In the second
        // case a song that followed the host gets a fixed tempo and stops following.
        sequencer.setFixedTempo(bpm);
        // Outside recording the player takes the new tempo only when orgTempoPreview is 0;
        // otherwise its own setting is left alone.
        if (MidiPlayer* player = song->previewPlayer()) {
            if (recording)
                player->setFixedTempo(0.0);  // the tap loop follows the song
            else if (savedState.orgTempoPreview == 0)
                player->setFixedTempo(bpm);
        }
    }
    if (host->isStandaloneHost())
        song->sendToStandalone("temp", nullptr, float(sent));
    host->updateTempoDisplay(true, false);
}

// Allows 2 to 7 quarters, and 5 to 12 eighths except 10. So 7/4 and 7/8 pass, while 8/4, 10/8 and
// every meter over another denominator, such as 2 or 16, are refused.
bool KnockseekTapPanel::acceptsSongMeter(int numerator, int denominator)
{
    if (denominator == 4)
        return numerator >= 2 && numerator <= 7;
    if (denominator == 8)
        return numerator >= 5 && numerator <= 12 && numerator != 10;
    return false;
}

// The denominator comes first here, the other way round from acceptsSongMeter. Both are plain
// ints, so a swap compiles: 3/4 must be passed as (4, 3), and (3, 4) would be checked as 4/3 and
// refused.
void KnockseekTapPanel::setSongTimeSignature(int denominator, int numerator)
{
    InstrumentSongLink* song = host->songLink();
    SongMidiTrack* songTrack = host->shownSongTrack();
    if (!songTrack || !acceptsSongMeter(numerator, denominator))
        return;
    songTrack->numerator = numerator;
    songTrack->denominator = denominator;
    // Taps are placed in the song's meter, as with the time signature menu;
    // a new take starts in it.
    if (Knockseek* recorder = tapRecorderOfProvider()) {
        recorder->setMeter(numerator, denominator);
        recorder->setDefaultMeter(numerator, denominator);
    }
    if (host->isStandaloneHost()) {
        song->sendToStandalone("tsnm", nullptr, float(numerator));
        song->sendToStandalone("tsdn", nullptr, float(denominator));
    }
    if (host->isEditorOpen() && host->isBuilt()) {
        host->showTimeSignature();
        // The time bar's grid (where drops snap to) follows the meter.
        if (auto* view = dynamic_cast<MVSongMidiTrackView*>(songArea.songTrackView))
            view->updateTimeSignature();
    }
}

// --- the browser area and the Songwright panel it uncovers ---------------------------------------

void KnockseekTapPanel::setBrowserCollapsed(bool collapse, bool animate)
{
    // Read before the flags are overwritten, to tell a real change from a repeated call.
    const bool collapsed = !savedState.browserExpanded;
    // Without a built window there is nothing to move, so only the two flags are kept.
    if (!host->isEditorOpen() || !host->isBuilt()) {
        savedState.browserExpanded = !collapse;
        savedState.songwrightOpen = collapse;
        return;
    }
    if (collapse && host->isBlockEditing())
        host->leaveEditMode();
    CView* fileBrowser = pageViews.pages[EditorIds::kBrowserPage];
    CView* searchBrowser = pageViews.pages[EditorIds::kSearchPage];
    // A repeated call skips the moves but still runs the lines after this block, which bring the
    // flags, the panel's expanded state and the button into step.
    if (collapse != collapsed) {
        const CRect& target = collapse ? sharedImages.browserRectShort : sharedImages.browserRectFull;
        // The order decides what lies on top: the Songwright is raised first, then the mixer over
        // it.
        if (collapse && pageState.currentPage == EditorIds::kMixerPage) {
            host->bringViewToFront(songArea.songwrightPanel);
            host->bringViewToFront(pageViews.pages[EditorIds::kMixerPage]);
            // The Songwright reopens by itself once the groove database is
            // back: the settings window (and whatever else lies over the
            // pages) stays over the mixer.
            host->raiseViewsOverPages();
        }
        if (animate) {
            if (!host->conveniencesOn())
                host->animateAreaReporting(fileBrowser, collapse ? "Collapse Browser Area" : "Expand Browser Area",
                                           target);   // its end lays the browser area out again
            host->animateAreaReporting(searchBrowser, collapse ? "Collapse search browser" : "Expand search browser",
                                       target);   // its end fits the search panel to it
            host->animateArea(songArea.songwrightPanel, collapse ? "Expand Songwright" : "Collapse Songwright",
                              collapse ? sharedImages.arrangerRect : sharedImages.arrangerRectClosed);
        } else {
            // With no animation there is no end to report, so the layout steps that would follow
            // it are called directly. fitGroovePanel must come after the search browser is placed,
            // because it fits the panel to that size.
            if (!host->conveniencesOn())
                placeView(fileBrowser, target);
            host->layoutBrowserArea(false);
            placeView(searchBrowser, target);
            host->fitGroovePanel();
            placeView(songArea.songwrightPanel,
                      collapse ? sharedImages.arrangerRect : sharedImages.arrangerRectClosed);
        }
        // Covered again, the Songwright stops its preview and lets its choices go.
        if (!collapse && (grooveSource.activeGrooveSource == 2 || grooveSource.activeGrooveSource == 3)) {
            if (MidiPlayer* player = host->songLink() ? host->songLink()->previewPlayer() : nullptr)
                player->setPlaying(MidiPlayer::kStopped);
            if (SongwrightGUI* panel = services.songwright ? services.songwright->getPanel() : nullptr)
                panel->dropSelections();
        }
    }
    savedState.browserExpanded = !collapse;
    savedState.songwrightOpen = collapse;
    if (SongwrightGUI* panel = services.songwright ? services.songwright->getPanel() : nullptr)
        panel->setExpanded(collapse);
    // Set here as well because the call need not come from a click; setSongwrightButtonDisabled
    // makes it too.
    if (CControl* button = songArea.songwrightButton) {
        button->setValue(collapse ? 1.f : 0.f);
        button->invalid();
    }
    if (CFrame* frame = host->frame())
        frame->invalid();
}

// Disabling closes an open Songwright and notes it in songwrightReopen. For example, an open panel
// is closed, which clears songwrightOpen, and the note is set; enabling then gets into the same
// block through the note, clears it and opens the panel again.
void KnockseekTapPanel::setSongwrightButtonDisabled(bool disabled)
{
    auto* button = dynamic_cast<ControlWithDisable<CHoverOnOffButton>*>(songArea.songwrightButton);
    if (!button)
        return;
    // The button is compared as well as the flag, because a newly built button can differ from a
    // flag that was kept.
    if (flags.songwrightButtonDisabled == disabled && button->isEnabled() == !disabled)
        return;
    flags.songwrightButtonDisabled = disabled;
    if (savedState.songwrightOpen || updateState.songwrightReopen) {
        if (disabled) {
            setBrowserCollapsed(false, false);   // the panel closes; it comes back when enabled
            updateState.songwrightReopen = true;
        } else {
            updateState.songwrightReopen = false;
            setBrowserCollapsed(true, false);
        }
        // Closing has just set the button to 0. It is put back to 1 so that it stays lit while
        // disabled, as the panel will return.
        button->setValue(1.f);
    }
    button->setEnabled(!disabled);
    button->invalid();
}

void KnockseekTapPanel::leaveSongPartPreview()
{
    if (!host->isEditorOpen() || !host->isBuilt() || grooveSource.activeGrooveSource != 2)
        return;
    if (MidiPlayer* player = host->songLink() ? host->songLink()->previewPlayer() : nullptr) {
        // Stopped first, so the player is not running when its loop is removed.
        player->setPlaying(MidiPlayer::kStopped);
        player->SetMidiLoop(nullptr);
    }
    // Reset even when there is no player, so the source does not stay active without its preview.
    grooveSource.activeGrooveSource = EditorIds::kDefaultGrooveSource;
}
