// The Knockseek tap panel in the main window: it opens when the groove
// database provider's tap recorder starts tapping and closes when it stops;
// while it is open the song takes the recorder's tempo (times the panel's
// factor) and meter, host note-ons reach the recorder and the tapped loop
// plays on the groove player. Also the song's tempo and meter as the
// provider's bridge sets them, and the browser area that collapses to
// uncover the Songwright panel. GUI thread only.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/main/EditorUpdateState.h"
#include "gui/editor/main/EditorPageViews.h"
#include "gui/editor/main/EditorSavedState.h"
#include "gui/editor/main/EditorImages.h"
#include "gui/editor/main/EditorTapPanel.h"
#include "gui/editor/main/EditorSongwrightLink.h"
#include "gui/songwright/SongwrightGUI.h"

#include <cmath>

#include "platform/vstgui/view/AnimationTargets.h"
#include "platform/vstgui/view/AnimationTimingFunctions.h"
#include "platform/vstgui/view/Animator.h"
#include "gui/widgets/BitmapCache.h"
#include "gui/widgets/Buttons.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/CIdMenu.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/widgets/ControlAnimations.h"
#include "songtrack/DrumSongTrack.h"
#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/main/KitPieces.h"
#include "rhythmsearch/Knockseek.h"
#include "gui/editor/main/KnockseekPanel.h"
#include "gui/editor/main/KnockseekPanelHost.h"
#include "foundation/Log.h"
#include "midi/MidiProvider.h"
#include "midi/MvMidiPlayer.h"
#include "provider/SQLMidiDataProvider.h"
#include "midi/SongMidiTrack.h"
#include "gui/song/SongTrackView.h"
#include "plugin/Zod2Idiz.h"

using namespace VSTGUI;

namespace {

constexpr float kAreaCurve = 3.f;   // exponent of the browser area's power timing curve

// With a listener, it hears of the animation's start and end.
void animateArea(CFrame* frame, CView* view, const char* name, const CRect& target,
                 Animation::IAnimationTargetListener* listener = nullptr)
{
    if (!frame || !view)
        return;
    Animation::Animator* animator = frame->getAnimator();
    if (!animator)
        return;
    Animation::IAnimationTarget* sizing = listener ? new ViewSizeAnimationWithListener(target, true, listener)
                                                   : new Animation::ViewSizeAnimation(target, true);
    animator->addAnimation(view, name, sizing,
                           new Animation::PowerTimingFunction(Mrv2MainEditor::kAreaAnimationTime, kAreaCurve));
}

void placeView(CView* view, const CRect& rect)
{
    if (!view)
        return;
    view->invalid();
    view->setViewSize(rect);
    view->setMouseableArea(rect);
    view->invalid();
}

}  // namespace

// --- what the panel and the bridge ask of the editor ------------------------------------------

Knockseek* KnockseekPanelHost::recorder()
{
    return editor.tapRecorderOfProvider();
}

MidiPlayer* KnockseekPanelHost::player()
{
    return editor.previewPlayer();
}

MidiDrumContainerListener* KnockseekPanelHost::blockListener()
{
    return &editor.songBlockListener();
}

PieceVendor* KnockseekPanelHost::pieceVendor()
{
    auto* track = dynamic_cast<DrumSongTrack*>(editor.songTrack);
    return track ? track->getPieceVendor() : nullptr;
}

int KnockseekPanelHost::songNumerator()
{
    return editor.songTrack ? editor.songTrack->numerator : 4;
}

int KnockseekPanelHost::songDenominator()
{
    return editor.songTrack ? editor.songTrack->denominator : 4;
}

void KnockseekPanelHost::setSongMeter(int numerator, int denominator)
{
    if (!editor.songTrack || numerator <= 0 || denominator <= 0)
        return;
    editor.songTrack->numerator = numerator;
    editor.songTrack->denominator = denominator;
    editor.showTimeSignature();
}

void KnockseekPanelHost::setSongTempo(double bpm)
{
    editor.setSongTempo(bpm);
}

int KnockseekPanelHost::tapGrid()
{
    SQLMidiDataProvider* provider = editor.getDatabase() ? editor.getDatabase()->provider() : nullptr;
    return provider ? provider->getKnockseekState() : SQLMidiDataProvider::kDefaultKnockseekState;
}

void KnockseekPanelHost::setTapGrid(int grid)
{
    if (SQLMidiDataProvider* provider = editor.getDatabase() ? editor.getDatabase()->provider() : nullptr)
    {
        provider->setKnockseekState(grid);
        // A grid re-quantises the taps to it; "None" leaves them to the
        // scoring engine's clean-up.
        provider->setKnockseekQuantizeTaps(grid != 0);
    }
}

void KnockseekPanelHost::cancelRecording()
{
    SQLMidiDataProvider* provider = editor.getDatabase() ? editor.getDatabase()->provider() : nullptr;
    Knockseek* tapper = recorder();
    if (!provider || !tapper)
        return;
    // The stop hands the take on; suspended, the provider neither keeps it
    // nor searches with it.
    provider->setKnockseekSuspended(true);
    tapper->stopTapping();
    provider->setKnockseekSuspended(false);
}

void KnockseekPanelHost::setKnockseekPlayback(bool on)
{
    editor.setKnockseekListening(on);
}

void KnockseekPanelHost::showValueTip(CControl* control, const std::string& text)
{
    editor.showTooltipAtView(control, text.c_str());
}

void KnockseekPanelHost::popUp(CIdMenu* menu, CControl* at)
{
    if (!menu || !at)
        return;
    CPoint where(at->getViewSize().left, at->getViewSize().bottom);
    if (auto* parent = dynamic_cast<CViewContainer*>(at->getParentView()))
        parent->localToFrame(where);
    popupMenuAt(menu, where);
}

void KnockseekPanelHost::showKnockseekTapPanel(MidiLoop* loop)
{
    editor.showKnockseekTapPanel(loop);
}

void KnockseekPanelHost::selectSearchMenuEntry(int id)
{
    editor.selectSearchMenuEntry(id);
}

// --- the panel in the window --------------------------------------------------------------------

Knockseek* Mrv2MainEditor::tapRecorderOfProvider() const
{
    SQLMidiDataProvider* provider = services->database ? services->database->provider() : nullptr;
    return provider ? provider->getKnockseek() : nullptr;
}

void Mrv2MainEditor::buildKnockseekPanel(BitmapCache& cache)
{
    if (!tapPanel->knockseekHost)
        tapPanel->knockseekHost = std::make_unique<KnockseekPanelHost>(*this);
    if (!tapPanel->knockseekPanel)
        tapPanel->knockseekPanel = std::make_unique<KnockseekPanel>(*tapPanel->knockseekHost);
    if (services->database)
        services->database->setWindowServices(tapPanel->knockseekHost.get());
    tapPanel->knockseekPanel->build(frame, this, cache, &sharedImages->noteImages);
    if (tapPanel->tapPanelOpen && tapPanel->knockseekPanel->getPanel()) {
        // Still tapping from the last opening: the panel shows again.
        tapPanel->knockseekPanel->layOutForOpening();
        tapPanel->knockseekPanel->getPanel()->setVisible(true);
        showDrumsUnderTapPanel(true);
    }
}

bool Mrv2MainEditor::isKnockseekTapPanelOpen() const
{
    return tapPanel->tapPanelOpen;
}

void Mrv2MainEditor::setSearchMenu(CIdMenu* menu)
{
    tapPanel->searchMenu = menu;
    if (tapPanel->searchMenu && tapPanel->searchMenuEntry >= 0)
        tapPanel->searchMenu->setCurrentById(tapPanel->searchMenuEntry);
}

void Mrv2MainEditor::selectSearchMenuEntry(int32_t id)
{
    tapPanel->searchMenuEntry = id;
    if (!tapPanel->searchMenu)
        return;
    tapPanel->searchMenu->setCurrentById(id);
    tapPanel->searchMenu->invalid();
}

void Mrv2MainEditor::setKnockseekListening(bool on)
{
    tapPanel->knockseekListening = on;
    if (SQLMidiDataProvider* provider = services->database ? services->database->provider() : nullptr)
        provider->setKnockseekListening(on);
    // Taps need a tempo to be placed by.
    const double tempo = instrument ? instrument->songTempo() : 0.0;
    const int denominator = songTrack ? songTrack->denominator : 4;
    tapPanel->tapCaptureOn = on && tempo * denominator * 0.25 != 0.0;
    setTapRecorder(tapPanel->tapCaptureOn ? tapRecorderOfProvider() : nullptr);
}

void Mrv2MainEditor::clearKnockseekExportSkip()
{
    // A take stopped from the panel set it so that its ranking does
    // nothing; the next search is the user's again.
    if (SQLMidiDataProvider* provider = services->database ? services->database->provider() : nullptr)
        provider->setKnockseekSuspended(false);
}

void Mrv2MainEditor::resumeKnockseekListening()
{
    SQLMidiDataProvider* provider = services->database ? services->database->provider() : nullptr;
    if (provider && provider->isKnockseekListening())
        setKnockseekListening(true);
}

bool Mrv2MainEditor::audioThreadLeft()
{
    return !instrument || instrument->waitForAudioBlock();
}

bool Mrv2MainEditor::isKnockseekListening() const
{
    return tapPanel->knockseekListening;
}

CIdMenu* Mrv2MainEditor::getSearchMenu() const
{
    return tapPanel->searchMenu;
}

bool Mrv2MainEditor::isTapCaptureOn() const
{
    return tapPanel->tapCaptureOn;
}

class KnockseekPanel* Mrv2MainEditor::getKnockseekPanel() const
{
    return tapPanel->knockseekPanel.get();
}

double Mrv2MainEditor::getTapSavedTempo() const
{
    return tapPanel->tapSavedTempo;
}

void Mrv2MainEditor::showKnockseekTapPanel(MidiLoop* loop)
{
    Knockseek* recorder = tapRecorderOfProvider();
    MvMidiPlayer* player = instrument ? instrument->previewPlayer() : nullptr;
    MidiProviderBase* sequencer = instrument ? instrument->songSequencer.get() : nullptr;
    if (!instrument || !recorder || !sequencer || !songTrack)
        return;
    const bool open = isEditorOpen() && isBuilt();
    const bool link = isStandaloneHost();
    CViewContainer* songwright = songArea->songwrightPanel;
    const float factor = tapPanel->knockseekPanel ? tapPanel->knockseekPanel->getTempoFactor() : 1.0f;

    if (loop) {
        if (tapPanel->tapPanelOpen)
            return;
        if (isSongPlaying()) {
            setSongPlaying(false, false);
            // The host's program stops its transport with the song: the tap
            // loop may only go to the player once the audio thread left.
            if (link && !audioThreadLeft()) {
                logError("Knockseek: the audio thread did not leave its block; tapping was cancelled\n");
                if (tapPanel->knockseekHost)
                    tapPanel->knockseekHost->cancelRecording();
                showAlert("Knockseek could not start: the audio did not stop in time.");
                return;
            }
        }
        if (open) {
            if (!savedState->browserExpanded)
                animateArea(frame, songwright, "Collapse Songwright", sharedImages->arrangerRectClosed);
            shrinkBrowser();
            showDrumsUnderTapPanel(true);
        }
        // The tap pattern plays as tapped: the browser's preview settings and
        // the other panels' play states go with the source.
        setActiveGrooveSource(kTapPanelGrooveSource);
        sequencer->restart.store(1, std::memory_order_release);
        if (tapPanel->knockseekPanel)
            tapPanel->knockseekPanel->layOutForOpening();
        // The song's settings go with the recorder and come back at closing.
        tapPanel->tapSavedTempo = instrument->songTempo();
        recorder->tempo.store(float(tapPanel->tapSavedTempo), std::memory_order_relaxed);
        tapPanel->tapSavedFollowsHost = sequencer->getFixedTempo() == 0.0;
        tapPanel->tapSavedNumerator = songTrack->numerator;
        tapPanel->tapSavedDenominator = songTrack->denominator;
        tapPanel->tapPanelOpen = true;
        if (tapPanel->tapSavedFollowsHost && factor == 1.0f) {
            sequencer->setFixedTempo(0.0);
            if (player)
                player->setFixedTempo(0.0);
        } else {
            setSongTempo(tapPanel->tapSavedTempo * double(factor));
        }
        songTrack->numerator = recorder->getNumerator();
        songTrack->denominator = recorder->getDenominator();
        if (open)
            for (COnOffButton* button : {pieces->getOpenHihatButton(), pieces->getClosedHihatButton()})
                if (button) {
                    button->setVisible(true);
                    button->invalid();
                }
    } else {
        if (!tapPanel->tapPanelOpen)
            return;
        tapPanel->tapPanelOpen = false;
        if (!open) {
            // Nothing to show: the settings come back without messages.
            if (player) {
                player->setPlaying(MvMidiPlayer::kStopped);
                player->SetMidiLoop(nullptr);
                player->setAlwaysFollowClock(false);
            }
            setKnockseekListening(false);
            setTapRecorderActive(false);
            clearKnockseekExportSkip();
            if (!tapPanel->tapSavedFollowsHost && tapPanel->tapSavedTempo >= 1.0 && tapPanel->tapSavedTempo <= 999.0)
                sequencer->setFixedTempo(tapPanel->tapSavedTempo);
            else if (tapPanel->tapSavedFollowsHost)
                sequencer->setFixedTempo(0.0);
            songTrack->numerator = tapPanel->tapSavedNumerator;
            songTrack->denominator = tapPanel->tapSavedDenominator;
            return;
        }
        restoreBrowser();
        showDrumsUnderTapPanel(false);
        if (!savedState->browserExpanded)
            animateArea(frame, songwright, "Expand Songwright", sharedImages->arrangerRect);
        if (link)
            instrument->sendToStandalone("temp", nullptr, float(tapPanel->tapSavedTempo));
        if (tapPanel->tapSavedFollowsHost || link)
            sequencer->setFixedTempo(0.0);
        else
            setSongTempo(tapPanel->tapSavedTempo);
        songTrack->numerator = tapPanel->tapSavedNumerator;
        songTrack->denominator = tapPanel->tapSavedDenominator;
        for (COnOffButton* button : {pieces->getOpenHihatButton(), pieces->getClosedHihatButton()})
            if (button) {
                button->invalid();
                button->setVisible(false);
            }
        clearKnockseekExportSkip();
    }

    // Both ways.
    if (link) {
        instrument->sendToStandalone("tsnm", nullptr, float(songTrack->numerator));
        instrument->sendToStandalone("tsdn", nullptr, float(songTrack->denominator));
    }
    if (open) {
        showTimeSignature();
        if (CViewContainer* panel = tapPanel->knockseekPanel ? tapPanel->knockseekPanel->getPanel() : nullptr) {
            panel->invalid();
            panel->setVisible(loop != nullptr);
            if (loop)
                bringViewToFront(panel);
            panel->invalid();
        }
    }
    if (player) {
        if (!loop)
            player->setPlaying(MvMidiPlayer::kStopped);
        player->SetMidiLoop(loop);
        player->setAlwaysFollowClock(loop != nullptr);
        if (loop)
            player->setPlaying(MvMidiPlayer::kPlaying);
    }
    setKnockseekListening(loop != nullptr);
    setTapRecorderActive(loop != nullptr);
    if (!loop && session->activeGrooveSource == kTapPanelGrooveSource)
        setActiveGrooveSource(kDefaultGrooveSource);
}

void Mrv2MainEditor::knockseekCommand(CControl* control, int32_t command, float value)
{
    if (!tapPanel->knockseekPanel || !tapPanel->knockseekPanel->command(control, command, value))
        logDebug("Knockseek command %d: nothing to do\n", int(command));
}

void Mrv2MainEditor::serveKnockseekPanel()
{
    if (services->database)
        if (auto* track = dynamic_cast<DrumSongTrack*>(songTrack))
            services->database->setSongPieceVendor(track->getPieceVendor());
    if (tapPanel->knockseekPanel && isBuilt())
        tapPanel->knockseekPanel->refresh();
}

// --- song tempo and meter ------------------------------------------------------------------------

void Mrv2MainEditor::setSongTempo(double bpm)
{
    if (!instrument || !instrument->songSequencer)
        return;
    MidiProviderBase& sequencer = *instrument->songSequencer;
    const Knockseek* recorder = tapRecorderOfProvider();
    const bool recording = recorder && recorder->isTapping();
    double sent = bpm;
    if (!std::isfinite(bpm) || bpm > 999.0 || bpm < 1.0) {
        // Refused: a linked host still hears the tempo in force.
        sent = sequencer.getFixedTempo() != 0.0 ? sequencer.getFixedTempo() : sequencer.currentTempo();
    } else if (sequencer.getFixedTempo() == 0.0 && !recording) {
        // The song follows the host and goes on following it; a linked host
        // (the standalone program) is told the new tempo.
    } else {
        sequencer.setFixedTempo(bpm);
        if (MvMidiPlayer* player = instrument->previewPlayer()) {
            if (recording)
                player->setFixedTempo(0.0);   // the tap loop follows the song
            else if (savedState->orgTempoPreview == 0)
                player->setFixedTempo(bpm);
        }
    }
    if (isStandaloneHost())
        instrument->sendToStandalone("temp", nullptr, float(sent));
    updateTempoDisplay(true, false);
}

bool Mrv2MainEditor::acceptsSongMeter(int numerator, int denominator)
{
    if (denominator == 4)
        return numerator >= 2 && numerator <= 7;
    if (denominator == 8)
        return numerator >= 5 && numerator <= 12 && numerator != 10;
    return false;
}

void Mrv2MainEditor::setSongTimeSignature(int denominator, int numerator)
{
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
    if (isStandaloneHost()) {
        instrument->sendToStandalone("tsnm", nullptr, float(numerator));
        instrument->sendToStandalone("tsdn", nullptr, float(denominator));
    }
    if (isEditorOpen() && isBuilt()) {
        showTimeSignature();
        // The time bar's grid (where drops snap to) follows the meter.
        if (auto* view = dynamic_cast<MVSongMidiTrackView*>(songArea->songTrackView))
            view->updateTimeSignature();
    }
}

// --- the browser area and the Songwright panel ------------------------------------------------------

void Mrv2MainEditor::setBrowserCollapsed(bool collapse, bool animate)
{
    const bool collapsed = !savedState->browserExpanded;
    if (!isEditorOpen() || !isBuilt()) {
        savedState->browserExpanded = !collapse;
        savedState->songwrightOpen = collapse;
        return;
    }
    if (collapse && isBlockEditing())
        leaveEditMode();
    CView* fileBrowser = pageViews->pages[kBrowserPage];
    CView* searchBrowser = pageViews->pages[kSearchPage];
    if (collapse != collapsed) {
        const CRect& target = collapse ? sharedImages->browserRectShort : sharedImages->browserRectFull;
        if (collapse && session->currentPage == kMixerPage) {
            bringViewToFront(songArea->songwrightPanel);
            bringViewToFront(pageViews->pages[kMixerPage]);
            // The Songwright reopens by itself once the groove database is
            // back: the settings window (and whatever else lies over the
            // pages) stays over the mixer.
            raiseViewsOverPages();
        }
        if (animate) {
            if (!conveniencesOn())
                animateArea(frame, fileBrowser, collapse ? "Collapse Browser Area" : "Expand Browser Area", target,
                            this);   // its end lays the browser area out again
            animateArea(frame, searchBrowser, collapse ? "Collapse search browser" : "Expand search browser", target,
                        this);   // its end fits the search panel to it
            animateArea(frame, songArea->songwrightPanel, collapse ? "Expand Songwright" : "Collapse Songwright",
                        collapse ? sharedImages->arrangerRect : sharedImages->arrangerRectClosed);
        } else {
            if (!conveniencesOn())
                placeView(fileBrowser, target);
            layoutBrowserArea(false);
            placeView(searchBrowser, target);
            fitGroovePanel();
            placeView(songArea->songwrightPanel,
                      collapse ? sharedImages->arrangerRect : sharedImages->arrangerRectClosed);
        }
        // Covered again, the Songwright stops its preview and lets its choices go.
        if (!collapse && (session->activeGrooveSource == 2 || session->activeGrooveSource == 3)) {
            if (MvMidiPlayer* player = instrument ? instrument->previewPlayer() : nullptr)
                player->setPlaying(MvMidiPlayer::kStopped);
            if (SongwrightGUI* panel = services->songwright ? services->songwright->getPanel() : nullptr)
                panel->dropSelections();
        }
    }
    savedState->browserExpanded = !collapse;
    savedState->songwrightOpen = collapse;
    if (SongwrightGUI* panel = services->songwright ? services->songwright->getPanel() : nullptr)
        panel->setExpanded(collapse);
    if (CControl* button = songArea->songwrightButton) {
        button->setValue(collapse ? 1.f : 0.f);
        button->invalid();
    }
    if (frame)
        frame->invalid();
}

void Mrv2MainEditor::setSongwrightButtonDisabled(bool disabled)
{
    auto* button = dynamic_cast<ControlWithDisable<CHoverOnOffButton>*>(songArea->songwrightButton);
    if (!button)
        return;
    if (session->songwrightButtonDisabled == disabled && button->isEnabled() == !disabled)
        return;
    session->songwrightButtonDisabled = disabled;
    if (savedState->songwrightOpen || updateState->songwrightReopen) {
        if (disabled) {
            setBrowserCollapsed(false, false);   // the panel closes; it comes back when enabled
            updateState->songwrightReopen = true;
        } else {
            updateState->songwrightReopen = false;
            setBrowserCollapsed(true, false);
        }
        button->setValue(1.f);
    }
    button->setEnabled(!disabled);
    button->invalid();
}

void Mrv2MainEditor::leaveSongPartPreview()
{
    if (!isEditorOpen() || !isBuilt() || session->activeGrooveSource != 2)
        return;
    if (MvMidiPlayer* player = instrument ? instrument->previewPlayer() : nullptr) {
        player->setPlaying(MvMidiPlayer::kStopped);
        player->SetMidiLoop(nullptr);
    }
    session->activeGrooveSource = kDefaultGrooveSource;
}
