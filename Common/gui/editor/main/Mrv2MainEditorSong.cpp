// The song track views' calls (SongViewEditor), the block editing, the kit
// pieces, the transport and the Knockseek tap panel: each a one-line forward
// into the part that holds them, grouped by that part. The audio thread's
// calls among the transport's only queue pad hits and stamp times.
#include "gui/editor/main/Mrv2MainEditor.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/editor/main/BlockEditing.h"
#include "gui/editor/main/EditorCrossThread.h"
#include "gui/editor/main/EditorTapPanel.h"
#include "gui/editor/main/EditorTransport.h"
#include "gui/editor/main/EditorTransportHost.h"
#include "gui/editor/main/KitPieces.h"
#include "gui/editor/main/KnockseekTapPanel.h"
#include "gui/editor/main/KnockseekTapPanelHost.h"
#include "gui/editor/main/SongViewCalls.h"

using namespace VSTGUI;

// --- the song-view part (SongViewCalls) and the rest of what the song track
// views ask (SongViewEditor), answered from the editor's own transport and
// parts

void Mrv2MainEditor::setSongPosition(double beats)
{
    songViews->setSongPosition(beats);
}

void Mrv2MainEditor::refreshSelection()
{
    songViews->refreshSelection();
}

void Mrv2MainEditor::selectionChanged(bool byUser)
{
    songViews->selectionChanged(byUser);
}

void Mrv2MainEditor::editPlayStyle(int blockIndex)
{
    songViews->editPlayStyle(blockIndex);
}

void Mrv2MainEditor::leaveEditMode()
{
    songViews->leaveEditMode();
}

void Mrv2MainEditor::refreshPopupHits()
{
    songViews->refreshPopupHits();
}

void Mrv2MainEditor::previewNote(int note, int velocity)
{
    songViews->previewNote(note, velocity);
}

int32_t Mrv2MainEditor::milliseconds()
{
    return SongViewCalls::milliseconds();
}

bool Mrv2MainEditor::databaseWritable()
{
    return songViews->databaseWritable();
}

std::vector<int> Mrv2MainEditor::piecesUsedBySelection()
{
    return songViews->piecesUsedBySelection();
}

void Mrv2MainEditor::fillRemoveNotesMenu(CIdMenu& menu)
{
    songViews->fillRemoveNotesMenu(menu);
}

void Mrv2MainEditor::refreshPiecesUsedBySelection()
{
    songViews->refreshPiecesUsedBySelection();
}

void Mrv2MainEditor::retargetMidiEditPopUp()
{
    songViews->retargetMidiEditPopUp();
}

void Mrv2MainEditor::startStopPlayback()
{
    setSongPlaying(!isSongPlaying(), false);
}

void Mrv2MainEditor::updateLoopButton()
{
    showLoopState();
}

bool Mrv2MainEditor::prepareMidiDrag(const CPoint& framePoint)
{
    // Inside the window the drag stays internal; outside it goes to the host.
    return onBlockDragMove(framePoint);
}

void Mrv2MainEditor::noExternalDrag() {}

void Mrv2MainEditor::passMouseUp(const CPoint&, int32_t) {}

void Mrv2MainEditor::showTrackLengthDialog()
{
    showSongLengthField(0);
}

bool Mrv2MainEditor::scrubOn()
{
    return false;
}

void Mrv2MainEditor::refreshBlockDisplay()
{
    songViews->refreshBlockDisplay();
}

void Mrv2MainEditor::refreshBridge()
{
    // A groove dropped while editing blocks: the editing follows the new block.
    refreshSelection();
}

// --- the block editing (BlockEditing)

bool Mrv2MainEditor::isBlockEditOverlayShown() const
{
    return blockEdits && blockEdits->isOverlayShown();
}

void Mrv2MainEditor::resetBlockEditing()
{
    blockEdits->resetBlockEditing();
}

void Mrv2MainEditor::refreshBlockEditing(bool reselect)
{
    blockEdits->refreshBlockEditing(reselect);
}

bool Mrv2MainEditor::soloSelectedOn()
{
    return blockEdits->soloSelected();
}

void Mrv2MainEditor::setSoloSelectedInstruments(bool on)
{
    blockEdits->setSoloSelectedInstruments(on);
}

bool Mrv2MainEditor::isBlockEditing()
{
    return blockEdits->isBlockEditing();
}

// --- the kit pieces part (KitPieces)

bool Mrv2MainEditor::choosePositionDrum(int32_t position, int32_t choice)
{
    return pieces->choosePositionDrum(position, choice);
}

void Mrv2MainEditor::closePieceProperties()
{
    pieces->closePieceProperties();
}

KitNoteListener& Mrv2MainEditor::songBlockListener()
{
    return pieces->songBlockListener();
}

std::vector<int> Mrv2MainEditor::selectedPieceIndices()
{
    return pieces->selectedPieces();
}

// --- the transport (EditorTransport, made with the editor's answers to it,
// EditorTransportHost): notes, keys, playback, tempo and meter, and the
// program change the idle pass serves (EditorCrossThread)

std::unique_ptr<EditorTransport> Mrv2MainEditor::makeTransport()
{
    return EditorTransportHost::makeTransport(*this);
}

void Mrv2MainEditor::onPadHitFromInstrument(int32_t key, int32_t velocity)
{
    transportPart->onPadHitFromInstrument(key, velocity);
}

void Mrv2MainEditor::showMidiInput(int32_t status, int32_t data1)
{
    transportPart->showMidiInput(status, data1);
}

void Mrv2MainEditor::onProgramChange()
{
    // May come from a host thread: the idle pass rebuilds the views.
    crossThread->programChanged.store(true, std::memory_order_release);
}

void Mrv2MainEditor::stampAudioTime()
{
    transportPart->stampAudioTime();
}

void Mrv2MainEditor::serveInstrumentHits()
{
    transportPart->serveInstrumentHits();
}

int32_t Mrv2MainEditor::pieceCount() const
{
    return transportPart->pieceCount();
}

void Mrv2MainEditor::showPadHit(int32_t piece, int32_t articulation, int32_t velocity)
{
    transportPart->showPadHit(piece, articulation, velocity);
}

void Mrv2MainEditor::setSongPlaying(bool play, bool fromTrack)
{
    transportPart->setSongPlaying(play, fromTrack);
}

bool Mrv2MainEditor::stopAndRewind(bool deferDisplay)
{
    return transportPart->stopAndRewind(deferDisplay);
}

void Mrv2MainEditor::setPreviewPlaying(int32_t state)
{
    transportPart->setPreviewPlaying(state);
}

void Mrv2MainEditor::stopPlayback()
{
    transportPart->stopPlayback();
}

void Mrv2MainEditor::setMetronomeButton(bool on)
{
    transportPart->setMetronomeButton(on);
}

bool Mrv2MainEditor::onKeyDown(int32_t character, int32_t virtualKey)
{
    return transportPart->onKeyDown(character, virtualKey);
}

int32_t Mrv2MainEditor::onFrameKeyDownLate(VstKeyCode& key)
{
    return onKeyDown(key.character, key.virt) ? 1 : -1;
}

int32_t Mrv2MainEditor::onFrameKeyUp(VstKeyCode& key)
{
    return onKeyUp(key.character, key.virt) ? 1 : -1;
}

bool Mrv2MainEditor::onKeyUp(int32_t character, int32_t virtualKey)
{
    return transportPart->onKeyUp(character, virtualKey);
}

int32_t Mrv2MainEditor::tapTempo()
{
    return transportPart->tapTempo();
}

void Mrv2MainEditor::changeTimeSignature(int32_t id)
{
    transportPart->changeTimeSignature(id);
}

double Mrv2MainEditor::barsToBeats(double bars) const
{
    return transportPart->barsToBeats(bars);
}

void Mrv2MainEditor::transportCommand(CControl* control, int32_t command, float value)
{
    transportPart->transportCommand(control, command, value);
}

void Mrv2MainEditor::trackMenuCommand(CControl* control, int32_t id, bool checked)
{
    transportPart->trackMenuCommand(control, id, checked);
}

// --- the Knockseek tap panel (KnockseekTapPanel, made with the editor's answers
// to it, KnockseekTapPanelHost; its flags in EditorTapPanel), the song tempo
// and meter it sets, and the browser area that collapses to uncover the
// Songwright panel

std::unique_ptr<KnockseekTapPanel> Mrv2MainEditor::makeTapPanel()
{
    return KnockseekTapPanelHost::makeTapPanel(*this);
}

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

void Mrv2MainEditor::resumeKnockseekListening()
{
    tapPart->resumeKnockseekListening();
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

void Mrv2MainEditor::setSongTempo(double bpm)
{
    tapPart->setSongTempo(bpm);
}

void Mrv2MainEditor::setSongTimeSignature(int denominator, int numerator)
{
    tapPart->setSongTimeSignature(denominator, numerator);
}

void Mrv2MainEditor::setBrowserCollapsed(bool collapse, bool animate)
{
    tapPart->setBrowserCollapsed(collapse, animate);
}

void Mrv2MainEditor::setSongwrightButtonDisabled(bool disabled)
{
    tapPart->setSongwrightButtonDisabled(disabled);
}

