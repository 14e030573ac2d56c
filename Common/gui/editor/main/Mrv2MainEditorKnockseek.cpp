// The main editor's side of the Knockseek tap panel: what the panel view
// and the groove database provider's bridge ask of the window
// (KnockseekPanelHost), and the entry calls the tap panel's part answers
// (KnockseekTapPanel.h, made with the editor's answers to it,
// KnockseekTapPanelHost.h), the browser area that collapses to uncover the
// Songwright panel among them. GUI thread only.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/EditorTapPanel.h"

#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/CIdMenu.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "songtrack/DrumSongTrack.h"
#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/main/KitPieces.h"
#include "rhythmsearch/Knockseek.h"
#include "gui/editor/main/KnockseekPanel.h"
#include "gui/editor/main/KnockseekPanelHost.h"
#include "gui/editor/main/KnockseekTapPanel.h"
#include "gui/editor/main/KnockseekTapPanelHost.h"
#include "foundation/Log.h"
#include "midi/MidiProvider.h"
#include "provider/SQLMidiDataProvider.h"
#include "midi/SongMidiTrack.h"
#include "gui/song/SongTrackView.h"
#include "plugin/Zod2Idiz.h"

using namespace VSTGUI;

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

// The cast gives null both for a missing song track and for one that is not a drum track, so
// either case answers with no vendor.
PieceVendor* KnockseekPanelHost::pieceVendor()
{
    auto* track = dynamic_cast<DrumSongTrack*>(editor.songTrack);
    return track ? track->getPieceVendor() : nullptr;
}

// Without a song track the numerator and denominator both fall back to 4, so the panel works in
// 4/4.
int KnockseekPanelHost::songNumerator()
{
    return editor.songTrack ? editor.songTrack->numerator : 4;
}

int KnockseekPanelHost::songDenominator()
{
    return editor.songTrack ? editor.songTrack->denominator : 4;
}

// Both numbers must be positive or neither is stored: 0/4 leaves the song's meter alone, while 7/8
// sets both and then refreshes the display.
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

// The database and its provider can each be absent; in both cases the provider class's default
// grid is the answer, so the panel still has one to show.
int KnockseekPanelHost::tapGrid()
{
    SQLMidiDataProvider* provider = editor.getDatabase() ? editor.getDatabase()->provider() : nullptr;
    return provider ? provider->getKnockseekState() : SQLMidiDataProvider::kDefaultKnockseekState;
}

// Without a provider the choice is dropped, and tapGrid goes on answering the default. Grid 0
// turns quantising off, and other values turn it on.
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

// Ends a take without keeping it. Needs both the provider and the recorder, and does nothing if
// one is missing.
void KnockseekPanelHost::cancelRecording()
{
    SQLMidiDataProvider* provider = editor.getDatabase() ? editor.getDatabase()->provider() : nullptr;
    Knockseek* tapper = recorder();
    if (!provider || !tapper)
        return;
    // The stop hands the take on; suspended, the provider neither keeps it
    // nor searches with it.
    provider->setKnockseekSuspended(true);
    // Must stay between the two suspend calls: earlier, the provider would receive the take as a
    // finished one, and if the suspension were never lifted, later takes would be ignored too.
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

// Opens the menu at the control's lower left corner; a missing menu or control is ignored.
void KnockseekPanelHost::popUp(CIdMenu* menu, CControl* at)
{
    if (!menu || !at)
        return;
    // The view size is in the parent's coordinates, so the point is converted before use. In an
    // unscaled parent placed at (100, 50), a control with left 10 and bottom 40 gives (110, 90).
    // Without a container as parent the point is used as it is.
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
    return KnockseekTapPanelHost::makeTapPanel(*this);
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

// State questions like this one read tapPanel directly, while the actions go through tapPart,
// which does the work.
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

// True at once without an instrument, as there is then no audio thread to wait for. Otherwise the
// instrument waits for an audio block and its answer is returned, so the call may take time.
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

// The caller borrows the panel and must not delete it; null as long as no panel is held.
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

// The denominator comes first here, the reverse of setSongMeter: 6/8 is passed as 8, 6. Both are
// plain integers, so the compiler does not notice a swap.
void Mrv2MainEditor::setSongTimeSignature(int denominator, int numerator)
{
    tapPart->setSongTimeSignature(denominator, numerator);
}

// --- the browser area and the Songwright panel ------------------------------------------------------

void Mrv2MainEditor::setBrowserCollapsed(bool collapse, bool animate)
{
    tapPart->setBrowserCollapsed(collapse, animate);
}

void Mrv2MainEditor::setSongwrightButtonDisabled(bool disabled)
{
    tapPart->setSongwrightButtonDisabled(disabled);
}

void Mrv2MainEditor::leaveSongPartPreview()
{
    tapPart->leaveSongPartPreview();
}
