// What the song track views ask of the main editor (SongViewCalls.h).
#include "gui/editor/main/SongViewCalls.h"
#include "gui/editor/main/EditorIds.h"
#include "gui/editor/main/EditorDatabaseHolder.h"
#include "gui/editor/MVSongEditor.h"
#include "gui/editor/main/GrooveSourceState.h"
#include "gui/editor/main/SongAreaState.h"
#include "gui/song/SongTrackView.h"
#include "gui/editor/main/SongAreaViews.h"
#include "gui/editor/main/EditorPageViews.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "gui/editor/main/BlockEditing.h"
#include "gui/editor/main/KitPieces.h"
#include "gui/song/BlockMenuState.h"
#include "songtrack/DrumSongTrack.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "gui/editor/main/KitNoteListener.h"
#include "foundation/Log.h"
#include "midi/MidiLoop.h"
#include "midi/MidiLoopL.h"
#include "midi/MidiProvider.h"
#include "midi/SongMidiTrack.h"
#include "gui/song/SongViewContainer.h"
#include "plugin/InstrumentSongLink.h"

using namespace VSTGUI;

SongViewCalls::SongViewCalls(const Parts& parts, SongAreaViews& songArea, SongAreaState& songState,
                             GrooveSourceState& grooveSource, EditorPageViews& views)
    : parts(parts), songArea(songArea), songState(songState), grooveSource(grooveSource), views(views)
{
}

void SongViewCalls::setSongPosition(double beats)
{
    parts.songEditor.MVSongEditor::setSongPosition(beats);
    if (songArea.songView)
        songArea.songView->invalid();
}

void SongViewCalls::refreshSelection()
{
    // While blocks are edited the pieces, their marks and the solo follow the selection.
    if (parts.blockEdits.isBlockEditing())
        parts.blockEdits.refreshPiecesUsedBySelection();
    else
        refreshPiecesUsedBySelection();
    refreshBlockDisplay();
}

void SongViewCalls::selectionChanged(bool byUser)
{
    // A selection made on the song track makes the song the groove source.
    if (byUser)
        grooveSource.activeGrooveSource = EditorIds::kDefaultGrooveSource;
    refreshSelection();
}

void SongViewCalls::editPlayStyle(int blockIndex)
{
    logDebug("Edit play style of block %d\n", blockIndex);
    parts.blockEdits.openBlockEditing();
    refreshSelection();
}

void SongViewCalls::leaveEditMode()
{
    // Without a current block there is nothing to edit.
    if (parts.blockEdits.isBlockEditing())
        parts.blockEdits.resetBlockEditing();
    else if (parts.blockEdits.currentBlock())
        parts.blockEdits.openBlockEditing();
    refreshSelection();
}

void SongViewCalls::refreshPopupHits()
{
    if (MidiEditPopUp* popup = parts.blockEdits.popup())
        popup->setHitCount(parts.blockEdits.countHitsOfSelectedPieces(false));
}

void SongViewCalls::previewNote(int note, int velocity)
{
    if (!parts.songLink || note < 0 || note > 127)
        return;
    parts.songLink->playSongNote(note, std::clamp(velocity, 0, 127));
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
    return parts.databaseHolder.isDatabaseWritable();
}

std::vector<int> SongViewCalls::piecesUsedBySelection()
{
    std::vector<int> used;
    if (!parts.songEditor.songTrack)
        return used;
    std::unique_ptr<MidiLoopL> selection = parts.songEditor.songTrack->buildTrackLoop(-1, true);
    if (!selection)
        return used;
    const MidiLoop loop(*selection);
    const std::vector<bool> played =
        parts.pieces.songBlockListener().instrumentsPlayedIn(loop, 0.f, std::numeric_limits<float>::max());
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
    const PieceMapping* vendor = view && view->drumTrack() ? view->drumTrack()->getPieceMapping() : nullptr;
    blockmenu::buildRemoveNotesMenu(menu, selected, vendor);
}

void SongViewCalls::refreshPiecesUsedBySelection()
{
    songState.piecesInSelection = piecesUsedBySelection();
    // With no block selected the kit shows whole again: no piece stays
    // dimmed for a selection that has gone.
    if (auto* view = dynamic_cast<MVSongMidiTrackView*>(songArea.songTrackView);
        view && view->countSelectedBlocks() == 0)
        parts.pieces.undimPieces();
    for (CView* pad : views.kitPads)
        if (pad)
            pad->invalid();
}

void SongViewCalls::retargetMidiEditPopUp()
{
    if (MidiEditPopUp* popup = parts.blockEdits.popup())
        popup->setTarget(popup->getTarget());
    refreshBlockDisplay();
}

void SongViewCalls::refreshBlockDisplay()
{
    if (songArea.songView)
        songArea.songView->invalid();
}
