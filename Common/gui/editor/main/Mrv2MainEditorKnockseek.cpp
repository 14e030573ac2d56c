// The main editor's side of the Knockseek tap panel: what the panel view
// and the groove database provider's bridge ask of the window
// (KnockseekPanelHost), the entry calls the tap panel's part answers
// (KnockseekTapPanel.h), and the browser area that collapses to uncover the
// Songwright panel. GUI thread only.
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
#include "gui/editor/main/KnockseekTapPanel.h"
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

std::vector<std::string> KnockseekPanelHost::selectedBrowserFolders()
{
    return editor.selectedBrowserPaths();
}

void KnockseekPanelHost::selectSearchMenuEntry(int id)
{
    editor.selectSearchMenuEntry(id);
}

// --- the tap panel's part ------------------------------------------------------------------------

std::unique_ptr<KnockseekTapPanel> Mrv2MainEditor::makeTapPanel()
{
    // A local class has the editor's own access: its base layers' frame and
    // hooks answer the tap panel's questions.
    class Host final : public KnockseekTapPanel::Host
    {
    public:
        explicit Host(Mrv2MainEditor& editor) : editor(editor) {}
        Zod2Idiz* instrument() override { return editor.instrument; }
        SongMidiTrack* shownSongTrack() override { return editor.songTrack; }
        CFrame* frame() override { return editor.frame; }
        CControlListener* controlListener() override { return &editor; }
        bool isBuilt() override { return editor.isBuilt(); }
        bool isEditorOpen() override { return editor.isEditorOpen(); }
        bool isStandaloneHost() override { return editor.isStandaloneHost(); }
        bool isSongPlaying() override { return editor.isSongPlaying(); }
        bool audioThreadLeft() override { return editor.audioThreadLeft(); }
        void showAlert(const char* text) override { editor.showAlert(text); }
        void shrinkBrowser() override { editor.shrinkBrowser(); }
        void restoreBrowser() override { editor.restoreBrowser(); }
        void showDrumsUnderTapPanel(bool shown) override { editor.showDrumsUnderTapPanel(shown); }
        void setActiveGrooveSource(int32_t source) override { editor.setActiveGrooveSource(source); }
        void updateTempoDisplay(bool force, bool whole) override { editor.updateTempoDisplay(force, whole); }
        void showTimeSignature() override { editor.showTimeSignature(); }
        void bringViewToFront(CView* view) override { editor.bringViewToFront(view); }
        void setTapRecorderActive(bool on) override { editor.setTapRecorderActive(on); }
        void setTapRecorder(Knockseek* recorder) override { editor.setTapRecorder(recorder); }
        void animateArea(CView* view, const char* name, const CRect& target) override
        {
            ::animateArea(editor.frame, view, name, target);
        }
        std::unique_ptr<KnockseekPanelHost> makePanelHost() override
        {
            return std::make_unique<KnockseekPanelHost>(editor);
        }
        KitPieces& pieces() override { return *editor.pieces; }

    private:
        Mrv2MainEditor& editor;
    };
    return std::make_unique<KnockseekTapPanel>(std::make_unique<Host>(*this), *tapPanel, *services, *session,
                                               *savedState, *sharedImages, *songArea, *transportPart);
}

// --- the panel in the window --------------------------------------------------------------------

Knockseek* Mrv2MainEditor::tapRecorderOfProvider() const
{
    return tapPart->tapRecorderOfProvider();
}

void Mrv2MainEditor::buildKnockseekPanel(BitmapCache& cache)
{
    tapPart->buildKnockseekPanel(cache);
}

bool Mrv2MainEditor::isKnockseekTapPanelOpen() const
{
    return tapPanel->tapPanelOpen;
}

void Mrv2MainEditor::setSearchMenu(CIdMenu* menu)
{
    tapPart->setSearchMenu(menu);
}

void Mrv2MainEditor::selectSearchMenuEntry(int32_t id)
{
    tapPart->selectSearchMenuEntry(id);
}

void Mrv2MainEditor::setKnockseekListening(bool on)
{
    tapPart->setKnockseekListening(on);
}

void Mrv2MainEditor::clearKnockseekExportSkip()
{
    tapPart->clearKnockseekExportSkip();
}

void Mrv2MainEditor::resumeKnockseekListening()
{
    tapPart->resumeKnockseekListening();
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

void Mrv2MainEditor::showKnockseekTapPanel(MidiLoop* loop)
{
    tapPart->showKnockseekTapPanel(loop);
}

void Mrv2MainEditor::knockseekCommand(CControl* control, int32_t command, float value)
{
    tapPart->knockseekCommand(control, command, value);
}

void Mrv2MainEditor::serveKnockseekPanel()
{
    tapPart->serveKnockseekPanel();
}

// --- song tempo and meter ------------------------------------------------------------------------

void Mrv2MainEditor::setSongTempo(double bpm)
{
    tapPart->setSongTempo(bpm);
}

void Mrv2MainEditor::setSongTimeSignature(int denominator, int numerator)
{
    tapPart->setSongTimeSignature(denominator, numerator);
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
