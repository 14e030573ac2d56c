// What the song track views ask of the main editor (SongViewCalls.h).
#include "gui/editor/main/SongViewCalls.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/EditorSession.h"
#include "gui/song/SongTrackView.h"
#include "gui/editor/main/SongArea.h"
#include "gui/editor/main/EditorPageViews.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "gui/editor/main/BlockEditing.h"
#include "gui/editor/main/KitPieces.h"
#include "gui/widgets/CIdMenu.h"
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

SongViewCalls::SongViewCalls(Mrv2MainEditor& editor, SongArea& songArea, EditorSession& session, EditorPageViews& views)
    : editor(editor), songArea(songArea), session(session), views(views)
{
}

void SongViewCalls::setSongPosition(double beats)
{
    editor.MVSongEditor::setSongPosition(beats);
    if (songArea.songView)
        songArea.songView->invalid();
}

void SongViewCalls::refreshSelection()
{
    // While blocks are edited the pieces, their marks and the solo follow the selection.
    if (editor.isBlockEditing())
        editor.blockEdits->refreshPiecesUsedBySelection();
    else
        editor.refreshPiecesUsedBySelection();
    editor.refreshBlockDisplay();
}

void SongViewCalls::selectionChanged(bool byUser)
{
    // A selection made on the song track makes the song the groove source.
    if (byUser)
        session.activeGrooveSource = Mrv2MainEditor::kDefaultGrooveSource;
    editor.refreshSelection();
}

void SongViewCalls::editPlayStyle(int blockIndex)
{
    logDebug("Edit play style of block %d\n", blockIndex);
    editor.blockEdits->openBlockEditing();
    editor.refreshSelection();
}

void SongViewCalls::leaveEditMode()
{
    // Without a current block there is nothing to edit.
    if (editor.isBlockEditing())
        editor.blockEdits->resetBlockEditing();
    else if (editor.blockEdits->currentBlock())
        editor.blockEdits->openBlockEditing();
    editor.refreshSelection();
}

void SongViewCalls::refreshPopupHits()
{
    if (MidiEditPopUp* popup = editor.blockEdits->popup())
        popup->setHitCount(editor.blockEdits->countHitsOfSelectedPieces(false));
}

void SongViewCalls::previewNote(int note, int velocity)
{
    if (!editor.instrument || note < 0 || note > 127)
        return;
    editor.instrument->injectMidiEvent(0x90, note, std::clamp(velocity, 0, 127), 0);
}

int32_t SongViewCalls::milliseconds()
{
    // Wall time that never steps back, counted from the first call so that
    // 32 bits last 24 days of a session.
    static const std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
    return int32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - origin).count());
}

bool SongViewCalls::databaseWritable()
{
    return editor.databaseAvailable() && !editor.services->database->isUserMidiThreadRunning()
           && !editor.services->database->isUserMidiRemovalRunning();
}

std::vector<int> SongViewCalls::piecesUsedBySelection()
{
    std::vector<int> used;
    if (!editor.songTrack)
        return used;
    std::unique_ptr<MidiLoopL> selection = editor.songTrack->buildTrackLoop(-1, true);
    if (!selection)
        return used;
    const MidiLoop loop(*selection);
    const std::vector<bool> played =
        editor.songBlockListener().instrumentsPlayedIn(loop, 0.f, std::numeric_limits<float>::max());
    for (size_t i = 0; i < played.size(); ++i)
        if (played[i])
            used.push_back(int(i));
    return used;
}

void SongViewCalls::fillRemoveNotesMenu(CIdMenu& menu)
{
    // The entries carry kit-piece indexes: what the view's command removes.
    MRV2SongMidiTrackView* view = songArea.songView ? songArea.songView->songView() : nullptr;
    const std::vector<MidiDrumContainer*> selected = view ? view->selectedBlocks() : std::vector<MidiDrumContainer*>();
    const PieceVendor* vendor = view && view->drumTrack() ? view->drumTrack()->getPieceVendor() : nullptr;
    blockmenu::buildRemoveNotesMenu(menu, selected, vendor);
}

void SongViewCalls::refreshPiecesUsedBySelection()
{
    session.piecesInSelection = editor.piecesUsedBySelection();
    // With no block selected the kit shows whole again: no piece stays
    // dimmed for a selection that has gone.
    if (auto* view = dynamic_cast<MVSongMidiTrackView*>(songArea.songTrackView);
        view && view->countSelectedBlocks() == 0)
        editor.pieces->undimPieces();
    for (CView* pad : views.kitPads)
        if (pad)
            pad->invalid();
}

void SongViewCalls::retargetMidiEditPopUp()
{
    if (MidiEditPopUp* popup = editor.blockEdits->popup())
        popup->setTarget(popup->getTarget());
    editor.refreshBlockDisplay();
}

void SongViewCalls::refreshBlockDisplay()
{
    if (songArea.songView)
        songArea.songView->invalid();
}
