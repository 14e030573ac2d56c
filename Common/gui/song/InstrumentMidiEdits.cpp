/*
 * Copies, pastes and removes the notes of chosen instruments in the drum blocks of a song track.
 * Copying narrows the blocks on the track's clipboard to the selected instruments; pasting reads
 * that clipboard and writes the hits into the grooves of the selected blocks. Both first turn a
 * block's powerhand transform into real notes, and both end by clearing accents and detecting the
 * leading instrument again. Removal edits no notes itself but calls the steps its caller supplies
 * and tidies the undo history around them.
 */
#include "gui/song/InstrumentMidiEdits.h"

#include <algorithm>
#include <memory>

#include "songtrack/DrumSongTrack.h"
#include "gui/song/DrumSongTrackView.h"
#include "midi/MidiDrumContainer.h"
#include "midi/MidiDrumContainerListener.h"
#include "gui/song/MidiDrumRect.h"
#include "midi/MidiLoop.h"
#include "midi/SongTrack.h"

namespace instrumentmidi {

namespace {

constexpr double kHitLength = 1.0 / 16.0;   // beats of a pasted hit

// An index outside the list counts as not selected, so the list may be shorter than the kit's
// instrument count. The sign test must come before the cast, which would turn -1 into a huge
// index.
bool isSelected(const Selection& s, int instrument)
{
    return instrument >= 0 && size_t(instrument) < s.selected.size() && s.selected[size_t(instrument)];
}

bool isCodedPadNote(MidiDrumContainerListener& kit, int note)
{
    const std::vector<int> notes = kit.percussionLoopNotes();
    return std::find(notes.begin(), notes.end(), note) != notes.end();
}

// The powerhand a block still plays through its transform becomes its groove.
void makePowerhandPermanent(MidiDrumContainer& block)
{
    MidiDrumContainerListener* kit = block.getListener();
    if (block.transforms.empty() || !kit)
        return;
    // Held by value, so the label and note stay valid even if the call below changes the transform
    // list.
    const KitPieceTransform powerhand = block.transforms.front();
    block.applyPowerhandPermanently(powerhand.replacementLabel, powerhand.replacementNote,
                                    kit->instrumentOfNote(powerhand.replacementNote), true);
}

}  // namespace

void copySelectedInstrumentsMidi(DrumSongTrackView& view, DrumSongTrack& track, const Selection& selection)
{
    // Must come first: everything below edits the blocks on track.clipboard, not the ones in the
    // view.
    view.copySelectedBlocks();
    for (const std::unique_ptr<MidiDrumContainer>& held : track.clipboard) {
        MidiDrumContainer& block = *held;
        MidiDrumContainerListener* kit = block.getListener();
        MidiLoop* playing = block.getPlayingLoop();
        if (!kit || !playing)
            continue;
        makePowerhandPermanent(block);
        const int instruments = kit->instrumentCount();
        for (int j = 0; j < instruments; ++j) {
            if (!isSelected(selection, j)) {
                playing->removePieceEvents(j, 0.0, block.RealEndTime, *kit);
                continue;
            }
            // Pairs are looked for only in pads from index drumViews on, and only when both
            // converters are set, since a velocity is decoded and then encoded again.
            if (j < selection.drumViews || !selection.decodeVelocity || !selection.encodeFirstArticulation)
                continue;
            // A second-articulation hit of a percussion pad is stored as a
            // pair; copied, it becomes a first-articulation hit of its own.
            std::vector<MidiMessage>& events = playing->events;
            for (size_t i = 0; i < events.size(); ++i) {
                MidiMessage& on = events[i];
                if (!on.isNoteOn() || kit->instrumentOfNote(on.data1) != j ||
                    !kit->hasMultipleArticulationVelocities(on.data1, on.data2))
                    continue;
                const int velocity = selection.decodeVelocity(on.data2);
                // The partner is the nearest later event with the same note number; the break
                // leaves any further ones alone.
                for (size_t k = i + 1; k < events.size(); ++k) {
                    if (events[k].data1 != on.data1)
                        continue;
                    // The hit moves as far behind its partner as it lay before it, and the partner
                    // then follows it by kPairOffGap. With the hit at 1.0 and the partner at 1.25,
                    // the hit goes to 0.25 + 1.25 = 1.5. The partner's old time is read twice
                    // here, so it may be overwritten only afterwards.
                    on.time = (events[k].time - on.time) + events[k].time;
                    on.data2 = uint8_t(std::clamp(selection.encodeFirstArticulation(velocity), 0, 127));
                    events[k].time = on.time + kPairOffGap;
                    break;
                }
            }
            // The moves above can break time order. Sorting waits until the scan is over because
            // the scan relies on stable indexes.
            playing->sortEvents();
        }
        // The bake runs while the transforms are still there; they are cleared only after it.
        block.bakePlayingLoop();
        block.clearAccents();
        block.setAccentsOn(false);
        block.transforms.clear();
        block.detectLeadingInstrument(true);
    }
    view.invalid();
}

void pasteSelectedInstrumentsMidi(DrumSongTrackView& view, DrumSongTrack& track, const Selection& selection,
                                  int32_t pieceFilter)
{
    view.refreshAllBlocks();
    // Recorded before the first groove is changed, so the step stands for the state before the
    // paste.
    track.addUndoStep(0, false, kPasteUndo);
    MidiDrumRect* firstRect = nullptr;
    MidiDrumRect* lastRect = nullptr;
    if (!view.selectedRange(firstRect, lastRect))
        return;
    auto* last = dynamic_cast<MidiDrumContainer*>(lastRect->container);
    if (!last)
        return;
    const double lastEnd = last->getEndPosition();
    const PieceLookup* vendor = track.getPieceLookup();

    for (MidiDrumRect* rect : view.blockRects()) {
        auto* block = dynamic_cast<MidiDrumContainer*>(rect->container);
        if (!block || !rect->isSelected() || rect->getIndex() < firstRect->getIndex())
            continue;
        MidiDrumContainerListener* kit = block->getListener();
        if (!kit)
            continue;
        // The window is shifted by the block's Offset and closes at the end of the last selected
        // block, not of this one. With a start of 8, an Offset of 2 and a last end of 16, hits
        // from 6 up to but not including 14 are taken.
        const double from = block->getStartPosition() - block->Offset;
        const double to = lastEnd - block->Offset;
        makePowerhandPermanent(*block);
        block->bakePlayingLoop();
        // Fetched after the bake, so the edits go into the groove as the bake left it. A null
        // groove ends the instrument loop at once.
        MidiLoop* edited = block->getGrooveLoop();
        for (int k = 0; k < kit->instrumentCount() && edited; ++k) {
            if (!isSelected(selection, k))
                continue;
            // Every pasted hit lands on this one note of the pad, whatever instrument or
            // articulation it had in the clipboard.
            const int mainNote = kit->noteOfPad(k, 0);
            for (const std::unique_ptr<MidiDrumContainer>& held : track.clipboard) {
                const MidiLoop* source = held->getPlayingLoop();
                if (!source)
                    continue;
                MidiLoop copy(4, 4);
                // A filter of -1, or a track without a piece lookup, takes the whole clipboard
                // groove. The range runs one past the length so that events right at the end are
                // included.
                if (pieceFilter >= 0 && vendor) {
                    copy.length = source->length;
                    copy.copyPieceEventsOfPiece(*source, pieceFilter, *vendor, 0.0, source->length + 1.0);
                } else {
                    copy.copyFrom(*source);
                }
                // The last clipboard block's hits are the ones that stay.
                edited->removePieceEvents(k, 0.0, block->RealEndTime, *kit);
                for (const MidiMessage& e : copy.events) {
                    if (!e.isNoteOn() || e.time < from || e.time >= to || mainNote < 0)
                        continue;
                    int velocity = e.data2;
                    // Decoding depends on the source note and encoding on the target pad, so a hit
                    // can go through either, both or neither.
                    if (isCodedPadNote(*kit, e.data1) && selection.decodeVelocity)
                        velocity = selection.decodeVelocity(velocity);
                    if (k >= selection.drumViews && isCodedPadNote(*kit, mainNote) && selection.encodeFirstArticulation)
                        velocity = selection.encodeFirstArticulation(velocity);
                    // The lower limit is 1 because a MIDI note-on with velocity 0 means note-off.
                    edited->addNote(e.time, mainNote, std::clamp(velocity, 1, 127), kHitLength, 0);
                    block->setIntensity(0.5, k);
                }
            }
            edited->sortEvents();
            block->rebuildLoop();
            view.refreshAllBlocks();
            view.invalid();
        }
        block->clearAccents();
        block->setAccentsOn(false);
        block->detectLeadingInstrument(true);
    }
}

void removeMidiOfSelectedPieces(SongTrack& track, const std::vector<int32_t>& pieces, int32_t drumViews,
                                const RemoveSteps& steps)
{
    track.addUndoStep(0, false, kRemoveUndo);
    std::vector<int32_t> drums;
    std::vector<int32_t> percussion;
    // Indexes from drumViews up are percussion: with drumViews 10, the pieces 2, 12 and 5 split
    // into drums 2, 5 and percussion 12.
    for (const int32_t p : pieces)
        (p >= drumViews ? percussion : drums).push_back(p);
    for (const int32_t p : percussion)
        if (steps.switchPercussionOff)
            steps.switchPercussionOff(p);
    if (!drums.empty() && steps.clearDrums)
        steps.clearDrums(drums);
    // Runs last, once the percussion is switched off and the drums are cleared. Each step is
    // optional, and an unset one is skipped.
    for (const int32_t p : percussion)
        if (steps.reselect)
            steps.reselect(p);
    // The popup's own "Amount" step goes: "Remove MIDI" is what undo shows.
    if (track.undoHistory().lastEntryName() == kAmountUndo)
        track.dropLastUndo();
    // Comes after the possible drop, so listeners are told of the final history.
    track.notifyUndoCounts();
}

}  // namespace instrumentmidi
