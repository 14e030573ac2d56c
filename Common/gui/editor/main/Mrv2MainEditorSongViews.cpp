// What the song track views ask of the main editor (SongViewEditor): the
// transport and loop, the block editing's calls and the browser paths here;
// the rest answered by its song-view part (SongViewCalls.h). GUI thread.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/SongViewCalls.h"
#include "gui/editor/main/BlockEditing.h"
#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/main/KitPieces.h"
#include "midi/MidiDrumContainer.h"
#include "plugin/Zod2Idiz.h"

using namespace VSTGUI;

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

std::vector<int> Mrv2MainEditor::selectedPieceIndices()
{
    return pieces->selectedPieces();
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

bool Mrv2MainEditor::prepareMidiDrag(const CPoint& framePoint)
{
    // Inside the window the drag stays internal; outside it goes to the host.
    return onBlockDragMove(framePoint);
}

void Mrv2MainEditor::noExternalDrag() {}

void Mrv2MainEditor::passMouseUp(const CPoint&, int32_t) {}

std::string Mrv2MainEditor::browserPath(const std::string& grooveParts)
{
    // Blocks keep the portable form, so a song opens on another machine.
    return instrument ? instrument->toPortablePath(grooveParts) : grooveParts;
}

bool Mrv2MainEditor::hasBrowserPath(const MidiDrumContainer& block)
{
    return block.browserPathParts.size() > 0;
}

void Mrv2MainEditor::showTrackLengthDialog()
{
    showSongLengthField(0);
}

bool Mrv2MainEditor::databaseAvailable()
{
    return services->database && services->database->isDatabaseAvailable();
}

bool Mrv2MainEditor::scrubOn()
{
    return false;
}

bool Mrv2MainEditor::songFollowsHost()
{
    return instrument && !instrument->hostIsStandalone && instrument->songSequencer->getFixedTempo() == 0.0;
}

bool Mrv2MainEditor::isBlockEditing()
{
    return blockEdits->isBlockEditing();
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
