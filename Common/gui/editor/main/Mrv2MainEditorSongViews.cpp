// What the song track views ask of the main editor (SongViewEditor): the
// transport and loop, the selection's refreshes, the kit pieces a selection
// plays, browser paths of dropped grooves, note preview, the clock and the
// groove database's state. All on the GUI thread.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/song/SongTrackView.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/main/EditorPageViews.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "gui/editor/main/EditorChangers.h"
#include "gui/editor/main/BlockEditing.h"
#include "gui/editor/main/KitPieces.h"
#include "gui/widgets/CIdMenu.h"
#include "songtrack/PieceSelection.h"
#include "gui/song/BlockMenuState.h"
#include "songtrack/DrumSongTrack.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/main/KitNoteListener.h"
#include "foundation/Log.h"
#include "midi/MidiDrumContainer.h"
#include "midi/MidiLoop.h"
#include "midi/MidiLoopL.h"
#include "midi/MidiProvider.h"
#include "midi/SongMidiTrack.h"
#include "gui/song/SongViewContainer.h"
#include "plugin/Zod2Idiz.h"

using namespace VSTGUI;

void Mrv2MainEditor::setSongPosition(double beats)
{
    MVSongEditor::setSongPosition(beats);
    if (songArea->songView)
        songArea->songView->invalid();
}

void Mrv2MainEditor::startStopPlayback()
{
    setSongPlaying(!isSongPlaying(), false);
}

void Mrv2MainEditor::updateLoopButton()
{
    showLoopState();
}

void Mrv2MainEditor::refreshSelection()
{
    // While blocks are edited the pieces, their marks and the solo follow the selection.
    if (isBlockEditing())
        blockEdits->refreshPiecesUsedBySelection();
    else
        refreshPiecesUsedBySelection();
    refreshBlockDisplay();
}

void Mrv2MainEditor::selectionChanged(bool byUser)
{
    // A selection made on the song track makes the song the groove source.
    if (byUser)
        session->activeGrooveSource = kDefaultGrooveSource;
    refreshSelection();
}

void Mrv2MainEditor::editPlayStyle(int blockIndex)
{
    logDebug("Edit play style of block %d\n", blockIndex);
    blockEdits->openBlockEditing();
    refreshSelection();
}

void Mrv2MainEditor::leaveEditMode()
{
    // Without a current block there is nothing to edit.
    if (isBlockEditing())
        blockEdits->resetBlockEditing();
    else if (blockEdits->currentBlock())
        blockEdits->openBlockEditing();
    refreshSelection();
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

std::vector<int> Mrv2MainEditor::selectedPieceIndices()
{
    return changers->kitPieceSelection ? changers->kitPieceSelection->getSelectedPieceIndices()
                                       : pieces->selectedPieces();
}

bool Mrv2MainEditor::soloSelectedOn()
{
    return blockEdits->soloSelected();
}

void Mrv2MainEditor::setSoloSelectedInstruments(bool on)
{
    blockEdits->setSoloSelectedInstruments(on);
}

void Mrv2MainEditor::refreshPopupHits()
{
    if (MidiEditPopUp* popup = blockEdits->popup())
        popup->setHitCount(blockEdits->countHitsOfSelectedPieces(false));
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

void Mrv2MainEditor::previewNote(int note, int velocity)
{
    if (!instrument || note < 0 || note > 127)
        return;
    instrument->injectMidiEvent(0x90, note, std::clamp(velocity, 0, 127), 0);
}

void Mrv2MainEditor::showTrackLengthDialog()
{
    showSongLengthField(0);
}

int32_t Mrv2MainEditor::milliseconds()
{
    // Wall time that never steps back, counted from the first call so that
    // 32 bits last 24 days of a session.
    static const std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
    return int32_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - origin).count());
}

bool Mrv2MainEditor::databaseAvailable()
{
    return services->database && services->database->isDatabaseAvailable();
}

bool Mrv2MainEditor::databaseWritable()
{
    return databaseAvailable() && !services->database->isUserMidiThreadRunning() && !services->database->isUserMidiRemovalRunning();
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

std::vector<int> Mrv2MainEditor::piecesUsedBySelection()
{
    std::vector<int> used;
    if (!songTrack)
        return used;
    std::unique_ptr<MidiLoopL> selection = songTrack->buildTrackLoop(-1, true);
    if (!selection)
        return used;
    const MidiLoop loop(*selection);
    const std::vector<bool> played =
        songBlockListener().instrumentsPlayedIn(loop, 0.f, std::numeric_limits<float>::max());
    for (size_t i = 0; i < played.size(); ++i)
        if (played[i])
            used.push_back(int(i));
    return used;
}

void Mrv2MainEditor::fillRemoveNotesMenu(CIdMenu& menu)
{
    // The entries carry kit-piece indexes: what the view's command removes.
    MRV2SongMidiTrackView* view = songArea->songView ? songArea->songView->songView() : nullptr;
    const std::vector<MidiDrumContainer*> selected = view ? view->selectedBlocks() : std::vector<MidiDrumContainer*>();
    const PieceVendor* vendor = view && view->drumTrack() ? view->drumTrack()->getPieceVendor() : nullptr;
    blockmenu::buildRemoveNotesMenu(menu, selected, vendor);
}

void Mrv2MainEditor::refreshBlockDisplay()
{
    if (songArea->songView)
        songArea->songView->invalid();
}

void Mrv2MainEditor::refreshPiecesUsedBySelection()
{
    session->piecesInSelection = piecesUsedBySelection();
    // With no block selected the kit shows whole again: no piece stays
    // dimmed for a selection that has gone.
    if (auto* view = dynamic_cast<MVSongMidiTrackView*>(songArea->songTrackView); view && view->countSelectedBlocks() == 0)
        pieces->undimPieces();
    for (CView* pad : pageViews->kitPads)
        if (pad)
            pad->invalid();
}

void Mrv2MainEditor::refreshBridge()
{
    // A groove dropped while editing blocks: the editing follows the new block.
    refreshSelection();
}

void Mrv2MainEditor::retargetMidiEditPopUp()
{
    if (MidiEditPopUp* popup = blockEdits->popup())
        popup->setTarget(popup->getTarget());
    refreshBlockDisplay();
}
