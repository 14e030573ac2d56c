// Song track row: insertion modes, queries, loop area, undo.
#include "midi/SongTrack.h"

#include <algorithm>
#include <cmath>

#include "foundation/ConfigFile.h"
#include "foundation/Log.h"
#include "midi/MidiContainer.h"
#include "midi/MidiLoop.h"
#include "foundation/ReaderContext.h"
#include "midi/SequencerPlug.h"
#include "foundation/TextStream.h"

namespace {

// Keeps the row of blocks ordered by start position and owns every block in it. Inserting pushes,
// cuts or merges the neighbours depending on the mode; afterwards the track end is renewed, the
// blocks are rewound and the view is told. Edits of the row run inside an EditLevel, whose
// outermost level waits for an audio block. Undo and redo swap the whole state as text: the
// present state goes to the opposite list before readState brings back the stored one.
constexpr int kIndexShift = 11;
constexpr int kModeShift = 18;
// Seven bits for each field: the index lies in bits 11 to 17, the mode in bits 18 to 24.
constexpr uint32_t kFieldMask = 127;

// A negative value, or one too large for the field, becomes kUndoAll, which reads back as -1. An
// index beyond the range thus stands for the whole track and not for a wrong block.
uint32_t field(int value)
{
    return value >= 0 && static_cast<uint32_t>(value) < SongTrack::kUndoAll ? static_cast<uint32_t>(value)
                                                                               : SongTrack::kUndoAll;
}

}  // namespace

uint32_t SongTrack::undoKind(int index, int mode)
{
    // Index 3 with mode 1 gives 6144 + 262144 = 268288.
    return (field(index) << kIndexShift) | (field(mode) << kModeShift);
}

int SongTrack::undoKindIndex(uint32_t kind)
{
    const uint32_t value = (kind >> kIndexShift) & kFieldMask;
    return value == kUndoAll ? -1 : static_cast<int>(value);
}

int SongTrack::undoKindMode(uint32_t kind)
{
    const uint32_t value = (kind >> kModeShift) & kFieldMask;
    return value == kUndoAll ? -1 : static_cast<int>(value);
}

// Levels nest, as when moveContainer calls insertContainer; only the one that raises the depth
// from 0 waits. The depth goes up before the wait, so a block that starts meanwhile can already
// see the edit.
SongTrack::EditLevel::EditLevel(SongTrack& track) : track_(track)
{
    if (track_.editDepth.fetch_add(1, std::memory_order_acq_rel) == 0 && track_.plug)
        audioBlockSeen_ = track_.plug->waitForAudioBlock();
}

SongTrack::EditLevel::~EditLevel()
{
    track_.editDepth.fetch_sub(1, std::memory_order_acq_rel);
}

SongTrack::SongTrack(SequencerPlug* plug_) : plug(plug_)
{
}

SongTrack::~SongTrack()
{
    for (MidiContainer* block : containers)
        delete block;
}

void SongTrack::writeUndoState(TextStream& out, uint32_t kind)
{
    writeChunk(out, undoKindIndex(kind), undoKindMode(kind));
}

// The kind is not needed for reading: the text itself says what it holds.
void SongTrack::readUndoState(ConfigFile& text, uint32_t)
{
    readState(std::string(text.text()));
}

int SongTrack::indexOf(const MidiContainer* block) const
{
    const auto it = std::find(containers.begin(), containers.end(), block);
    return it == containers.end() ? -1 : static_cast<int>(it - containers.begin());
}

MidiContainer* SongTrack::containerAt(int index) const
{
    return index >= 0 && index < containerCount() ? containers[static_cast<size_t>(index)] : nullptr;
}

bool SongTrack::carriesGrooves() const
{
    for (const MidiContainer* block : containers) {
        const MidiLoop* loop = block->getLoop();
        if (loop && !loop->events.empty())
            return true;
    }
    return false;
}

const LoopContainer* SongTrack::placementAt(int index) const
{
    return containerAt(index);
}

// The last block is enough because the row is ordered. Has to run after each change to the row or
// to a block's end.
void SongTrack::updateTrackEnd()
{
    trackEnd = containers.empty() ? 0.0 : containers.back()->getEndPosition();
}

void SongTrack::tellViewAdded(MidiContainer* block, int index)
{
    if (view && block->notifyGui)
        view->addRect(block, index, block->Name);
}

void SongTrack::tellViewRemoved(MidiContainer* block)
{
    if (view)
        view->removeRect(block);
}

// Hands the block to the caller, who must insert or delete it. The index is not checked, and
// trackEnd is left to the caller. currentBlock is cleared so that it cannot point to a block
// deleted later.
MidiContainer* SongTrack::takeOut(int index)
{
    MidiContainer* block = containers[static_cast<size_t>(index)];
    containers.erase(containers.begin() + index);
    if (currentBlock == block)
        currentBlock = nullptr;
    return block;
}

void SongTrack::deleteAt(int index)
{
    MidiContainer* block = takeOut(index);
    // Before the delete, since the view finds its rectangle by the block's pointer.
    tellViewRemoved(block);
    delete block;
}

// Takes the block over in any case: a mode outside 0 to 2 deletes it, so after false the caller
// must not touch it. Mode 0 makes room by moving blocks, mode 1 cuts away what lies under the new
// block, mode 2 merges the overlapped blocks into it.
bool SongTrack::insertContainer(MidiContainer* block, int mode)
{
    if (!block)
        return false;
    if (mode < 0 || mode > 2) {
        delete block;
        return false;
    }
    EditLevel edit(*this);
    if (block->getStartPosition() < 0.0)
        block->setStartPosition(0.0);
    const double start = block->getStartPosition();
    size_t index = 0;
    // Stops at the first block that starts at or after the new one, so at equal starts the new
    // block goes in front.
    while (index < containers.size() && containers[index]->getStartPosition() < start)
        ++index;

    if (mode == 0) {
        // Row 0 to 4 and 4 to 8, a new block of 2 beats at 3: it moves to 4 and ends at 6, and the
        // next block then shifts by the overlap of 2 to 6 to 10.
        if (index > 0 && containers[index - 1]->getEndPosition() > start)
            block->setStartPosition(containers[index - 1]->getEndPosition());
        containers.insert(containers.begin() + static_cast<std::ptrdiff_t>(index), block);
        if (index + 1 < containers.size()) {
            const double overlap = block->getEndPosition() - containers[index + 1]->getStartPosition();
            if (overlap > 0.0) {
                // All later blocks move by the same amount, which keeps the gaps between them.
                for (size_t i = index + 1; i < containers.size(); ++i)
                    containers[i]->setOffset(containers[i]->Offset + overlap);
            }
        }
    } else if (mode == 1) {
        const double end = block->getEndPosition();
        if (index > 0 && containers[index - 1]->getEndPosition() > start) {
            // The new block lies inside an older one. The part behind it is split off before the
            // cut below, which would drop it: 0 to 8 with a new block 2 to 4 becomes 0 to 2, 2 to
            // 4 and 4 to 8.
            if (containers[index - 1]->getEndPosition() > end) {
                if (MidiContainer* tail = splitOffTail(containers[index - 1], end))
                    containers.insert(containers.begin() + static_cast<std::ptrdiff_t>(index), tail);
            }
            cutContainerEnd(static_cast<int>(index - 1), start);
        }
        while (index < containers.size() && containers[index]->getStartPosition() < end) {
            MidiContainer* next = containers[index];
            if (next->getEndPosition() <= end) {
                // The index stays, as the next block has moved into this place.
                deleteAt(static_cast<int>(index));
                continue;
            }
            if (next->getStartPosition() < end)
                next->resizeStart(end);
            break;
        }
        containers.insert(containers.begin() + static_cast<std::ptrdiff_t>(index), block);
    } else {
        const double end = block->getEndPosition();
        // The run of blocks the new one overlaps: from the last block that
        // starts at or before it, through every block that starts before its
        // end, beginning with the first of them that ends after its start.
        size_t scan = 0;
        for (size_t i = 0; i < containers.size() && containers[i]->getStartPosition() <= start; ++i)
            scan = i;
        int first = -1, last = -1;
        for (size_t i = scan; i < containers.size() && containers[i]->getStartPosition() < end; ++i) {
            if (first < 0 && containers[i]->getEndPosition() > start)
                first = static_cast<int>(i);
            if (first >= 0)
                last = static_cast<int>(i);
        }
        if (first >= 0) {
            // Merged first, as the old blocks are deleted next. They go from the back, so that the
            // lower indexes stay valid.
            mergeContainers(first, last, block);
            for (int i = last; i >= first; --i)
                deleteAt(i);
            index = static_cast<size_t>(first);
        }
        containers.insert(containers.begin() + static_cast<std::ptrdiff_t>(index), block);
    }
    // The view comes last, when the block's position and index are final.
    updateTrackEnd();
    refreshContainers();
    tellViewAdded(block, static_cast<int>(index));
    return true;
}

// The outer level spans taking out and putting back, so the wait for the audio thread happens
// once. A wrong mode deletes the block, as insertContainer does.
void SongTrack::moveContainer(int index, double position, int mode)
{
    if (index < 0 || index >= containerCount())
        return;
    EditLevel edit(*this);
    MidiContainer* block = takeOut(index);
    tellViewRemoved(block);
    block->setStartPosition(position);
    insertContainer(block, mode);
}

void SongTrack::selectContainer(int index)
{
    // An index outside the row clears the selection.
    currentBlock = index >= 0 && index < containerCount() ? containers[static_cast<size_t>(index)] : nullptr;
}

void SongTrack::setContainerEnd(int index, float position)
{
    if (index < 0 || index >= containerCount())
        return;
    EditLevel edit(*this);
    containers[static_cast<size_t>(index)]->resizeEnd(position);
    updateTrackEnd();
}

void SongTrack::setPlaying(bool on)
{
    playing.store(on ? 1 : 0, std::memory_order_relaxed);
    // A stop rewinds the blocks, so the next start does not go on from old read positions.
    if (!on)
        refreshContainers();
}

// Opens no edit level and leaves trackEnd alone; insertContainer, which calls it, sees to both.
void SongTrack::cutContainerEnd(int index, double position)
{
    if (index >= 0 && index < containerCount())
        containers[static_cast<size_t>(index)]->resizeEnd(position);
}

void SongTrack::clear()
{
    EditLevel edit(*this);
    for (MidiContainer* block : containers)
        delete block;
    containers.clear();
    currentBlock = nullptr;
    updateTrackEnd();
}

void SongTrack::readState(const std::string& text)
{
    EditLevel edit(*this);
    ConfigFile file(text, "Read Preset");
    ReaderContext ctx(file);
    ChunkReader::readBlock(ctx);
    // Blocks are numbered in row order; a text that places them otherwise
    // still gives an ordered row.
    std::stable_sort(containers.begin(), containers.end(), [](const MidiContainer* a, const MidiContainer* b) {
        return a->getStartPosition() < b->getStartPosition();
    });
    updateTrackEnd();
    refreshContainers();
}

void SongTrack::refreshContainers()
{
    for (MidiContainer* block : containers)
        block->rewind();
}

MidiContainer* SongTrack::findContainerAt(double position) const
{
    const int index = findContainerIndexAt(position);
    return index >= 0 ? containers[static_cast<size_t>(index)] : nullptr;
}

// A block holds its start but not its end: with 0 to 4 and 4 to 8, position 4 gives index 1. In a
// gap, or past the last block, the answer is -1.
int SongTrack::findContainerIndexAt(double position) const
{
    for (size_t i = 0; i < containers.size(); ++i) {
        const MidiContainer* block = containers[i];
        if (block->getStartPosition() > position)
            break;
        if (position < block->getEndPosition())
            return static_cast<int>(i);
    }
    return -1;
}

// With a block, the gap from its end to the next block; without one, the gap from position to the
// next start at or after it. Row 0 to 4 and 6 to 8: the first block gives 2, position 5 gives 1.
// The block in ignore is passed over. -1 means that nothing follows, or that the block is not in
// the row.
double SongTrack::getFreeSpaceAfter(const MidiContainer* block, double position, const MidiContainer* ignore) const
{
    if (block) {
        const int index = indexOf(block);
        if (index < 0)
            return -1.0;
        for (size_t i = static_cast<size_t>(index) + 1; i < containers.size(); ++i) {
            if (containers[i] == ignore)
                continue;
            return containers[i]->getStartPosition() - block->getEndPosition();
        }
        return -1.0;
    }
    for (const MidiContainer* next : containers) {
        if (next == ignore || next->getStartPosition() < position)
            continue;
        return next->getStartPosition() - position;
    }
    return -1.0;
}

// Compares the last end before the position, or 0 if there is none, with the first end at or after
// it. Ends 4 and 8: position 5 gives 4, position 7 gives 8, and the tie at 6 goes to the earlier
// one. Past the last block its end is the answer.
double SongTrack::snapToBlockEnd(double position) const
{
    double kept = 0.0;
    for (const MidiContainer* block : containers) {
        const double end = block->getEndPosition();
        if (end >= position) {
            if (std::fabs(end - position) < std::fabs(position - kept))
                kept = end;
            break;
        }
        kept = end;
    }
    return kept;
}

// The same search over the starts, with 0 as the first candidate and a tie going to the earlier
// start.
double SongTrack::snapToBlockStart(double position) const
{
    double kept = 0.0;
    for (const MidiContainer* block : containers) {
        const double start = block->getStartPosition();
        if (start >= position) {
            if (std::fabs(start - position) < std::fabs(position - kept))
                kept = start;
            break;
        }
        kept = start;
    }
    return kept;
}

// Takes the new block over, deleting it when the index is outside the row. It gets the old name
// but keeps its own position, and the row is not sorted again, so it must fit between its
// neighbours.
void SongTrack::replaceContainer(MidiContainer* block, int index)
{
    if (!block)
        return;
    if (index < 0 || index >= containerCount()) {
        delete block;
        return;
    }
    EditLevel edit(*this);
    MidiContainer* old = containers[static_cast<size_t>(index)];
    block->setName(old->Name);
    tellViewRemoved(old);
    containers[static_cast<size_t>(index)] = block;
    // The selection passes to the new block before the old one is deleted.
    if (currentBlock == old)
        currentBlock = block;
    delete old;
    updateTrackEnd();
    refreshContainers();
    tellViewAdded(block, index);
}

void SongTrack::setLoopArea(double start, double end)
{
    loopStart.store(start, std::memory_order_relaxed);
    loopEnd.store(end, std::memory_order_relaxed);
    // An area that ends at or before its start is never active.
    loopActive.store(start < end && end > 0.0 ? 1 : 0, std::memory_order_relaxed);
}

// Switching on has no effect while the area is empty, such as 0 to 0.
void SongTrack::setLoopActive(bool on)
{
    const double start = getLoopStart();
    const double end = getLoopEnd();
    loopActive.store(on && start < end && end > 0.0 ? 1 : 0, std::memory_order_relaxed);
}

void SongTrack::setLoopToContainer(int index)
{
    if (index < 0 || index >= containerCount()) {
        // An index outside the row empties the area, which also turns the loop off.
        setLoopArea(0.0, 0.0);
        return;
    }
    const MidiContainer* block = containers[static_cast<size_t>(index)];
    setLoopArea(block->getStartPosition(), block->getEndPosition());
}

// Also starts playing. playPart ends at this position and sets it back to -1, which stands for
// none; until then the loop is not folded.
void SongTrack::setStopPosition(double position)
{
    stopPosition.store(position, std::memory_order_relaxed);
    playing.store(1, std::memory_order_relaxed);
}

void SongTrack::addUndoStep(uint32_t kind, bool continues, const std::string& description)
{
    undoHistory().push(*this, kind, true, continues, description);
    notifyUndoCounts();
}

// One user step may be a chain: an entry that continues belongs with the one before it, so entries
// are taken until one does not.
void SongTrack::undo()
{
    UndoHistory& history = undoHistory();
    bool first = true;
    while (history.undoCount() > 0) {
        UndoEntry entry = history.popUndo();
        // The redo list holds the step in reverse: the entry taken first
        // opens it there.
        history.pushRedo(*this, entry.kind, !first, entry.description);
        first = false;
        readState(entry.state);
        if (entry.continues == 0)
            break;
    }
    notifyUndoCounts();
}

// Mirrors undo: the first entry taken goes back without the mark and the others with it, so the
// chain can be undone as one step again.
void SongTrack::redo()
{
    UndoHistory& history = undoHistory();
    bool first = true;
    while (history.redoCount() > 0) {
        UndoEntry entry = history.popRedo();
        history.push(*this, entry.kind, false, !first, entry.description);
        first = false;
        readState(entry.state);
        if (entry.continues == 0)
            break;
    }
    notifyUndoCounts();
}

// Drops only the newest entry, even if it continues an earlier one; the row itself stays as it is.
void SongTrack::dropLastUndo()
{
    undoHistory().popUndo();
    notifyUndoCounts();
}

void SongTrack::notifyUndoCounts()
{
    if (plug)
        plug->notifyUndoCounts(static_cast<int32_t>(undoHistory().undoCount()),
                               static_cast<int32_t>(undoHistory().redoCount()));
}
