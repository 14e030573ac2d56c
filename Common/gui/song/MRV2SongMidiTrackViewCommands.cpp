// The song track view's menu commands and the edits on the selected blocks
// that the editor, its popups and its changer threads call.
#include "gui/song/MRV2SongMidiTrackView.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "gui/widgets/MenuChoice.h"
#include "songtrack/ChangerSignal.h"
#include "songtrack/DrumSongTrack.h"
#include "songtrack/DrumSongTrackEditor.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "midi/MidiDrumContainer.h"
#include "midi/MidiDrumContainerListener.h"
#include "midi/MidiLoop.h"
#include "gui/song/MidiDrumRect.h"
#include "gui/song/SongScrollBar.h"
#include "gui/song/SongViewEditor.h"

using namespace VSTGUI;

namespace {

// Turns a menu choice into an edit of the track's selected blocks. valueChanged picks the command
// by the control's tag, and a typical edit then stops the changers, records an undo step, alters
// the blocks' source loops, rebuilds what plays from them and finally recreates the block views.
// Selection lives in two places, on the block and on its rectangle, so code that selects sets
// both. The selected kit pieces come from the editor instead, and decide which notes the
// piece-wise edits touch.
constexpr uint32_t kWholeTrack = 0;
constexpr int32_t kAccentNote = 49;        // a new accent starts as a crash
constexpr double kRecordLoopBeats = 4.0;   // the empty loop a recording starts with
constexpr double kHitCountCell = 0.125;          // hit-count grid (beats): an eighth of a beat

// Notes 2 and 3 carry two hits (on and its articulation partner) that must
// keep their distance through a quantize: the pair is spread out first and
// drawn together again afterwards.
void protectPairs(MidiLoop& loop, MidiDrumContainerListener& listener, bool restore)
{
    std::vector<MidiMessage>& events = loop.events;
    // The partner is the first later note event with the same data1, whatever stands between them.
    // At 1.0 and 1.1 the gap d is 0.1: the first pass moves the pair to 1.2 and 1.3, and the
    // restoring pass, given those times, brings back 1.0 and 1.1. The gap is measured afresh in
    // each pass, so the second works from the times the quantize left.
    for (size_t i = 0; i < events.size(); ++i) {
        MidiMessage& on = events[i];
        if (!on.isNoteOn() || !listener.hasMultipleArticulationVelocities(on.data1, on.data2))
            continue;
        for (size_t k = i + 1; k < events.size(); ++k) {
            MidiMessage& next = events[k];
            if (next.data1 != on.data1 || !next.isNoteEvent())
                continue;
            const double d = next.time - on.time;
            if (restore) {
                next.time = on.time - d;
                on.time -= 2 * d;
            } else {
                on.time = next.time + d;
                next.time += 2 * d;
            }
            break;
        }
    }
}

}  // namespace

double MRV2SongMidiTrackView::quantizeGrid(int32_t id)
{
    // The menu ids index this table directly, so its order must match the menu's entries. Ids 3 to
    // 5 are the triplet grids: 1/3 beat puts three hits in a beat, 1/6 puts six. The 0.0 for other
    // ids makes quantizeSelection return without touching a block.
    static const double grids[7] = {1.0, 0.5, 0.25, 2.0 / 3.0, 1.0 / 3.0, 1.0 / 6.0, 0.125};
    return id >= 0 && id < 7 ? grids[id] : 0.0;
}

double MRV2SongMidiTrackView::tempoFactor(int32_t id)
{
    // The factors scale length, not speed: 2.0 makes a block twice as long. An id outside the
    // table gives 0.0, which valueChanged takes as no change.
    static const double factors[4] = {2.0, 0.5, 1.5, 2.0 / 3.0};
    return id >= 0 && id < 4 ? factors[id] : 0.0;
}

// Call this before touching a block's loops, so that no changer thread edits them at the same
// time. It blocks the calling thread, so a changer must not call it itself.
void MRV2SongMidiTrackView::waitForChanger()
{
    // The changers are asked to stop and joined; the signal is the backstop
    // for a changer the editor does not own.
    if (editor)
        editor->stopChangerThreads();
    if (DrumSongTrack* drum = drumTrack())
        if (DrumSongTrackEditor* owner = drum->getEditor())
            if (ChangerSignal* changer = owner->changerSignal())
                changer->waitUntilIdle();
}

// Counterpart of setSoloSelectedInstruments(false), which an edit calls first when it needs the
// blocks without solo. The solo comes back only if the editor still reports it on and at least one
// piece is selected.
void MRV2SongMidiTrackView::reapplySolo()
{
    if (editor && editor->soloSelectedOn() && !editor->selectedPieceIndices().empty())
        editor->setSoloSelectedInstruments(true);
}

std::vector<MidiDrumContainer*> MRV2SongMidiTrackView::selectedBlocks() const
{
    std::vector<MidiDrumContainer*> out;
    DrumSongTrack* drum = drumTrack();
    if (!drum)
        return out;
    for (int i = 0; i < drum->containerCount(); ++i) {
        MidiDrumContainer* block = drum->drumBlockAt(i);
        if (!block)
            continue;
        // A block may have no rectangle, so either mark alone is enough. The accent removal and
        // the hit count further down ask only isSelected() of the block, and pass over one whose
        // rectangle alone is marked.
        MidiDrumRect* rect = rectOf(block);
        if (block->isSelected() || (rect && rect->isSelected()))
            out.push_back(block);
    }
    return out;
}

void MRV2SongMidiTrackView::valueChanged(CControl* control)
{
    if (!control)
        return;
    DrumSongTrack* drum = drumTrack();
    const int32_t tag = control->getTag();
    const int32_t id = chosenMenuId(control).value_or(kNoMenuId);
    if (!drum)
        return;
    switch (tag) {
    case kTagBlockMenu:
        switch (id) {
        case 1: copySelectedBlocks(); break;
        case 3:
            drum->addUndoStep(kWholeTrack, false, "Merge Loop(s)");
            mergeSelection();
            break;
        case 4:
            // The changers must be at rest before the undo step is recorded, and the step must
            // precede the deletion so that it still finds the blocks. Block editing is reset
            // afterwards because the block it showed may be among those removed.
            waitForChanger();
            drum->addUndoStep(kWholeTrack, false, "Remove Loop(s)");
            deleteSelectedBlocks();
            if (editor) {
                editor->refreshBlockEditing(false);
                editor->resetBlockEditing();
            }
            invalid();
            break;
        case 7: loopSelection(); break;
        case 8:
            // The index starts at -1 and a block can go after it was set, so the lookup is tested
            // before the block is passed by reference.
            if (editor && drum->drumBlockAt(int(contextBlockIndex)))
                editor->useWithSongwright(*drum->drumBlockAt(int(contextBlockIndex)));
            break;
        case 9:
            if (editor && currentBlock())
                editor->editPlayStyle(currentBlockIndex);
            break;
        case 10:
            if (MidiDrumContainer* block = currentBlock(); editor && block) {
                // The path parts are joined with slashes and none in front: "A", "B" and "C" give
                // "A/B/C".
                std::string parts;
                for (size_t i = 0; i < block->browserPathParts.size(); ++i)
                    parts += (i ? "/" : "") + block->browserPathParts[i];
                // Several selected blocks are written together; the mode ends with the call.
                severalBlocksExport = countSelectedBlocks() > 1;
                editor->addToUserMidi(*block, editor->browserPath(parts), severalBlocksExport);
                severalBlocksExport = false;
            }
            break;
        case 11:
            waitForChanger();
            drum->toggleMuteOfSelectedBlocks(int(contextBlockIndex));
            updateBlockImages();
            break;
        default: break;
        }
        break;
    case kTagRemoveNotes:
        if (id == kNoMenuId)
            break;
        waitForChanger();
        removeKitPieceFromSelection(id);
        if (editor && editor->isBlockEditing())
            editor->refreshBlockEditing(true);
        break;
    case kTagRecordSwitch:
        // Only the value 0 starts a recording; any other value of the switch does nothing here.
        if (control->getValue() == 0.f) {
            MidiLoop empty(4, 4);
            empty.length = kRecordLoopBeats;
            empty.lengthFinal = 1;
            // Recording starts where the song plays (the track reduces it to its bar).
            drum->recordLoop(empty, currentPlayHead());
            raisePlayMarker();
        }
        break;
    case kTagTrackMenu:
        trackMenuChosen(control, id);
        break;
    case kTagEmptyAreaMenu:
        if (id == 1)
            selectAllBlocks();
        break;
    case kTagQuantize:
        waitForChanger();
        drum->addUndoStep(kWholeTrack, false, "Quantize MIDI");
        quantizeSelection(quantizeGrid(id), false);
        break;
    case kTagPaste:
        waitForChanger();
        // Entry 7 becomes -1, which the paste methods take as the whole clipboard loop; other ids
        // are passed on as the one part to paste.
        pasteIntoSelectedBlocks(id == 7 ? -1 : id);
        break;
    case kTagEmptyAreaPaste:
        waitForChanger();
        pasteAtEmptyArea(control, id == 7 ? -1 : id);
        break;
    case kTagFind:
        if (editor && drum->drumBlockAt(int(contextBlockIndex)) && id >= 0 && id <= 2)
            editor->searchFromBlock(id, *drum->drumBlockAt(int(contextBlockIndex)));
        break;
    case kTagSongPart:
        if (id >= 0 && id < kPartTypes) {
            waitForChanger();
            drum->addUndoStep(kWholeTrack, false, "Change Block Type");
            setPartTypeOfSelection(id);
        }
        break;
    case kTagTempo: {
        const double factor = tempoFactor(id);
        waitForChanger();
        if (factor > 0.0)
            changeTempoOfSelection(factor);
        if (editor)
            editor->songChanged(true);
        break;
    }
    default: break;
    }
}

void MRV2SongMidiTrackView::quantizeLoop(MidiLoop& loop, double grid)
{
    loop.quantize(grid, 0, 127, -1, 0.0);
    // Hits of one note slightly before and after a grid line can land on it together, so
    // duplicates are removed straight after the quantize.
    loop.removeDuplicateEvents();
}

void MRV2SongMidiTrackView::quantizeSelection(double grid, bool onlySelectedPieces)
{
    if (grid <= 0.0)
        return;
    MidiDrumContainerListener* kit = blockListener;
    const std::vector<int> pieces = editor ? editor->selectedPieceIndices() : std::vector<int>();
    // Percussion pieces are numbered after the drums, so piece minus drums gives the percussion
    // loop's slot. With 20 instruments and 4 percussion loops, drums is 16 and piece 17 uses slot
    // 1.
    const int drums = kit ? kit->instrumentCount() - kit->percussionLoopCount() : 0;
    for (MidiDrumContainer* block : selectedBlocks()) {
        MidiLoop* groove = block->getGrooveLoop();
        MidiLoop* moreLess = block->moreLessLoop.get();
        if (!groove || !moreLess || !kit)
            continue;
        // The order is fixed: pairs are shifted, the loop is quantized, then the pairs are shifted
        // back. Each loop goes through all three steps on its own, since the restoring pass relies
        // on the first one having run on the same events.
        auto treat = [&](MidiLoop& loop) {
            protectPairs(loop, *kit, false);
            quantizeLoop(loop, grid);
            protectPairs(loop, *kit, true);
        };
        if (!onlySelectedPieces) {
            treat(*groove);
            treat(*moreLess);
            for (auto& slot : block->percussionLoops)
                if (slot)
                    treat(*slot);
        } else {
            // A set, because the piece added below may already be selected and each piece should
            // be handled once. When the piece that the first transform replaces is chosen, the
            // piece of its replacement note joins it, so both are quantized together.
            std::set<int> chosen(pieces.begin(), pieces.end());
            if (!block->transforms.empty()) {
                const KitPieceTransform& powerhand = block->transforms.front();
                if (chosen.count(powerhand.grooveInstrument))
                    chosen.insert(kit->instrumentOfNote(powerhand.replacementNote));
            }
            MidiLoop grooveSide(groove->numerator, groove->denominator);
            grooveSide.length = groove->length;
            MidiLoop moreLessSide(moreLess->numerator, moreLess->denominator);
            moreLessSide.length = moreLess->length;
            // Converts the block's end from song beats to the loop's own time: with Offset 8 and
            // an end at 12, events from 0 to 4 are taken.
            const double end = block->getEndPosition() - block->Offset;
            for (const int piece : chosen) {
                if (piece < 0)
                    continue;
                // The chosen pieces are moved out to side loops, quantized there and merged back,
                // which leaves the timing of the other pieces alone. The copy must come before the
                // removal or the hits would be lost. Percussion has a loop per piece, so it is
                // quantized in place.
                grooveSide.copyPieceEvents(*groove, 0.0, end, piece, *kit);
                groove->removePieceEvents(piece, 0.0, end, *kit);
                moreLessSide.copyPieceEvents(*moreLess, 0.0, end, piece, *kit);
                moreLess->removePieceEvents(piece, 0.0, end, *kit);
                const int slot = piece - drums;
                if (piece >= drums && slot < int(block->percussionLoops.size()) && block->percussionLoops[size_t(slot)])
                    treat(*block->percussionLoops[size_t(slot)]);
            }
            treat(grooveSide);
            treat(moreLessSide);
            groove->mergeFrom(grooveSide);
            moreLess->mergeFrom(moreLessSide);
        }
        groove->removeDuplicateEvents();
        moreLess->removeDuplicateEvents();
        // The playing loop is derived from the source loops, so it is rebuilt only once both are
        // final, and the leading instrument is detected after that.
        block->rewind();
        block->rebuildLoop();
        block->bakePlayingLoop();
        block->detectLeadingInstrument(true);
    }
    createBlockViews(-1, true);
    updateBlockImages();
}

void MRV2SongMidiTrackView::mergeSelection()
{
    waitForChanger();
    if (editor)
        editor->setSoloSelectedInstruments(false);
    DrumSongTrack* drum = drumTrack();
    const int32_t first = firstSelectedBlockIndex();
    const int32_t last = lastSelectedBlockIndex();
    // A single selected block has nothing to merge with. The solo and the song change below are
    // still handled in that case.
    if (drum && first >= 0 && first != last) {
        MidiDrumContainer* head = drum->drumBlockAt(first);
        MidiDrumContainer* tail = drum->drumBlockAt(last);
        if (head && tail) {
            const MidiLoop* playing = head->getPlayingLoop();
            // The merged block takes the meter of the first block, or 4/4 if that one has no
            // playing loop; the meters of later blocks are not consulted.
            const int n = playing ? playing->numerator : 4;
            const int d = playing ? playing->denominator : 4;
            auto* merged = new MidiDrumContainer(blockListener, new MidiLoop(n, d, 24, 8), new MidiLoop(n, d, 24, 8),
                                                 drum->getPieceVendor());
            const double start = head->getStartPosition();
            const double end = tail->getEndPosition();
            // Offset is the place in the song and the times are relative to it. Blocks spanning
            // beats 4 to 12 give Offset 4 and an end of 8, with any gaps between them included.
            merged->Offset = start;
            merged->StartTime = 0.0;
            merged->EndTime = end - start;
            merged->RealEndTime = end - start;
            // Everything from the first to the last selected block merges, selected or not.
            drum->mergeBlocks(first, last, merged);
            // Removal follows the merge, which still reads these blocks, and runs backwards so
            // that the remaining indices stay valid. For 2 to 4, removing 2 first would move block
            // 3 into its place. head and tail must not be used from here on.
            for (int32_t i = last; i >= first; --i)
                drum->removeContainer(i);
            drum->insertBlock(merged, 0);
            // The new block has no rectangle until the views are recreated, so it can be marked as
            // selected only after this call.
            createBlockViews(-1, true);
            if (MidiDrumRect* rect = rectOf(merged))
                rect->setSelected(true);
            merged->selected = true;
            layoutContainer();
            invalid();
            if (scrollBar)
                scrollBar->invalid();
        }
    }
    reapplySolo();
    if (editor)
        editor->songChanged(true);
}

void MRV2SongMidiTrackView::applyVelocityToSelection(double factor)
{
    waitForChanger();
    const std::vector<int> pieces = editor ? editor->selectedPieceIndices() : std::vector<int>();
    for (MidiDrumContainer* block : selectedBlocks())
        block->setVelocityFactor(factor, pieces);
}

void MRV2SongMidiTrackView::setAccentsOnSelection(bool on, bool withUndo)
{
    // Recorded before the first block changes, so that one step covers the whole selection.
    if (withUndo)
        recordUndoForSelectedBlocks(9, "Change Accent");
    for (MidiDrumContainer* block : selectedBlocks()) {
        if (on) {
            block->playAccent(kAccentNote);
        } else if (block->accentsOn) {
            const int32_t before = countHitsOfSelectedPieces(false);
            block->setAccentsOn(false);
            block->rebuildLoop();
            // The count covers every selected block, not just this one. The popup is therefore
            // refreshed when the total rises from none to some, as when an accent had hidden the
            // piece's own hits; once it is above zero, later blocks do not trigger it again.
            if (before == 0 && countHitsOfSelectedPieces(false) > 0 && editor)
                editor->refreshPopupHits();
        }
        if (MidiDrumRect* rect = rectOf(block))
            rect->invalid();
    }
}

bool MRV2SongMidiTrackView::removeAccentsOfSelectedPieces()
{
    const std::vector<int> pieces = editor ? editor->selectedPieceIndices() : std::vector<int>();
    bool removed = false;
    DrumSongTrack* drum = drumTrack();
    if (!drum || !blockListener)
        return false;
    for (int i = 0; i < drum->containerCount(); ++i) {
        MidiDrumContainer* block = drum->drumBlockAt(i);
        if (!block || !block->isSelected() || block->accents.empty())
            continue;
        // The first accent's note stands for the whole block, and the empty test above makes
        // front() valid. With no pieces selected nothing matches, so nothing is removed.
        const int accentPiece = blockListener->instrumentOfNote(block->accents.front().note);
        if (std::find(pieces.begin(), pieces.end(), accentPiece) == pieces.end())
            continue;
        block->setAccentsOn(false);
        block->clearAccents();
        block->rebuildLoop();
        removed = true;
    }
    // No undo step is recorded and no view redrawn here; the result tells the caller whether
    // anything changed.
    return removed;
}

int32_t MRV2SongMidiTrackView::countHitsOfSelectedPieces(bool includeAccent)
{
    const std::vector<int> pieces = editor ? editor->selectedPieceIndices() : std::vector<int>();
    DrumSongTrack* drum = drumTrack();
    if (pieces.empty() || !drum || !blockListener)
        return 0;
    int32_t total = 0;
    for (int i = 0; i < drum->containerCount(); ++i) {
        MidiDrumContainer* block = drum->drumBlockAt(i);
        if (!block || !block->isSelected() || !block->getPlayingLoop())
            continue;
        const MidiLoop& playing = *block->getPlayingLoop();
        for (const int piece : pieces) {
            // Distinct eighth-of-a-beat positions, as the rhythm engine counts onsets.
            std::set<int64_t> cells;
            for (const MidiMessage& e : playing.events)
                if (e.isNoteOn() && e.time >= block->StartTime && e.time < block->EndTime &&
                    blockListener->instrumentOfNote(e.data1) == piece)
                    cells.insert(int64_t(std::floor((e.time - block->StartTime + kHitCountCell / 2) / kHitCountCell)));
            total += int32_t(cells.size());
        }
        if (!includeAccent && block->accentsOn && !block->accents.empty()) {
            const int accentPiece = blockListener->instrumentOfNote(block->accents.front().note);
            // An accent adds a hit that the pattern itself does not have, so one is taken off per
            // block when the accent's piece is among those counted.
            if (std::find(pieces.begin(), pieces.end(), accentPiece) != pieces.end())
                --total;
        }
    }
    return total;
}

void MRV2SongMidiTrackView::setNoteHighlight(bool on)
{
    noteHighlights.clear();
    if (on && blockListener) {
        const std::vector<int> pieces = editor ? editor->selectedPieceIndices() : std::vector<int>();
        CBitmap* plain = noteImages.size() > 0 ? noteImages[0] : nullptr;
        CBitmap* edit = noteImages.size() > 7 ? noteImages[7] : nullptr;
        // The table is indexed by MIDI note, so it needs all 128 entries in order, even where an
        // image is missing and the entry is null.
        for (int note = 0; note < 128; ++note) {
            const int piece = blockListener->instrumentOfNote(note);
            const bool chosen = std::find(pieces.begin(), pieces.end(), piece) != pieces.end();
            noteHighlights.push_back(chosen ? edit : plain);
        }
    }
    noteTableChanged = true;
    // The rectangles receive the address of the view's own table, so it must remain a member. Null
    // takes the highlight away, which also happens when it is asked for without a listener.
    for (MidiDrumRect* rect : rects)
        rect->setNoteImages(noteHighlights.empty() ? nullptr : &noteHighlights);
}

void MRV2SongMidiTrackView::selectAllBlocks()
{
    if (editor)
        editor->stopChangerThreads();
    for (MidiDrumRect* rect : rects) {
        rect->setSelected(true);
        if (rect->container)
            rect->container->selected = true;
        // The last rectangle visited ends up as the current block. With no rectangles the index
        // keeps its old value.
        currentBlockIndex = rect->getIndex();
    }
    if (currentBlock())
        dragOffset = 0;
    loopFollowsSelection();
    placeSelectionMarker();
    updateBlockImages();
    reapplySolo();
}

void MRV2SongMidiTrackView::pasteAtEmptyArea(const CControl* menu, int32_t entry)
{
    auto* drum = dynamic_cast<MRV2SongMidiTrack*>(drumTrack());
    if (!drum)
        return;
    drum->addUndoStep(kWholeTrack, false, "Paste Loop(s)");
    // Where the menu opened, on the track's grid.
    const double left = menu ? menu->getViewSize().left : 0.0;
    // Beat zero lies at scrollOffset() in view pixels. With the menu at 300, an offset of -100 and
    // 50 pixels per beat, the paste goes to beat 8 before snapping.
    const double at = snapTime((left - scrollOffset()) / getPixelsPerBeat(), 0);
    drum->pasteClipboard(at, 1, entry, -1.0);
    createBlockViews(-1, true);
    if (editor)
        editor->songChanged(true);
    if (drum->containerCount() > 0)
        if (MidiContainer* last = drum->containerAt(drum->containerCount() - 1))
            ensureTrackLength(int32_t(last->getEndPosition() * getPixelsPerBeat()));
}

void MRV2SongMidiTrackView::pasteIntoSelectedBlocks(int32_t entry)
{
    auto* drum = dynamic_cast<MRV2SongMidiTrack*>(drumTrack());
    if (!drum)
        return;
    drum->addUndoStep(kWholeTrack, false, "Paste Loop(s)");
    if (editor)
        editor->setSoloSelectedInstruments(false);
    // Read before pasting, because the paste and the new views can move a loop that follows the
    // selection.
    const double loopStart = drum->getLoopStart();
    const double loopEnd = drum->getLoopEnd();
    const int mode = entry < 0 ? 1 : 2;
    // Goes from the last block to the first, so a paste cannot displace blocks still to be
    // handled. The views are recreated only after the loop, since that would change the list being
    // walked.
    for (auto it = rects.rbegin(); it != rects.rend(); ++it) {
        MidiDrumRect* rect = *it;
        auto* block = dynamic_cast<MidiDrumContainer*>(rect->container);
        if (!rect->isSelected() || !block)
            continue;
        if (entry >= 0)
            block->removeEventsInRange(entry, 0, 0);
        drum->pasteClipboard(block->getStartPosition(), mode, entry, block->getEndPosition());
    }
    reapplySolo();
    createBlockViews(-1, true);
    updateBlockImages();
    if (editor && !editor->selectedPieceIndices().empty())
        editor->refreshBlockEditing(true);
    // A loop that followed the selection stays where it was.
    if (drum->loopSelectedBlocks && drum->isLoopActive())
        drum->setLoopArea(loopStart, loopEnd);
}
