// The editor's song track: paste with a piece filter, scratch-track moves.
#include "songtrack/MRV2SongMidiTrack.h"

#include <algorithm>
#include <cmath>

#include "songtrack/ChangerSignal.h"
#include "songtrack/DrumSongTrackEditor.h"
#include "kit/PieceMapping.h"
#include "foundation/StringList.h"
#include "midi/MidiLoop.h"

namespace {

// Pieces whose hits paste together: choosing either keeps both.
const char* partnerOf(const std::string& name)
{
    // Each pair is listed in both directions, so the filter gives the same result whether "Ride"
    // or "Ride Crash" is chosen. Names are compared exactly; any other name gets null and is kept
    // on its own.
    if (name == "Hi-Hat Closed")
        return "Hi-Hat Open";
    if (name == "Hi-Hat Open")
        return "Hi-Hat Closed";
    if (name == "Ride")
        return "Ride Crash";
    if (name == "Ride Crash")
        return "Ride";
    return nullptr;
}

}  // namespace

MRV2SongMidiTrack::MRV2SongMidiTrack(SequencerPlug* plug_, MidiDrumContainerListener* listener_,
                                     DrumSongTrackEditor* editor_)
    : DrumSongTrack(plug_, listener_, editor_)
{
}

MRV2SongMidiTrack::~MRV2SongMidiTrack() = default;

void MRV2SongMidiTrack::renameNewestUndoStep(std::string text)
{
    undoHistory().renameLastEntry(text);
}

MidiDrumContainer* MRV2SongMidiTrack::copyOf(MidiDrumContainer& source)
{
    // Both GUI switches go off before the assignment, so filling the block starts with
    // notifications off. The block is not inserted here: callers finish it and hand it to
    // addContainer or insertBlock.
    MidiDrumContainer* copy = makeBlock();
    copy->guiActive = false;
    copy->setNotifyGui(false);
    copy->assignFrom(source);
    return copy;
}

void MRV2SongMidiTrack::keepPieceOnly(MidiDrumContainer& block, int pieceIndex)
{
    // Without a piece mapping, a piece for the index or a groove, the block keeps the hits of all
    // pieces. Otherwise its groove loop is filtered in place, which is why pasteClipboard passes a
    // copy and not the clipboard's own block.
    const PieceParser* chosen = pieceMapping ? pieceMapping->getPiece(pieceIndex) : nullptr;
    MidiLoop* groove = block.getGrooveLoop();
    if (!chosen || !groove)
        return;
    // A temporary piece collects the notes of the chosen piece and its partner, so one filter pass
    // keeps both. A separate pass for each would already drop the partner's hits in the first.
    PieceParser kept(chosen->name());
    kept.addNotesOf(chosen);
    if (const char* partner = partnerOf(chosen->name())) {
        const int other = pieceMapping->indexOfPieceByName(partner);
        if (other >= 0)
            kept.addNotesOf(pieceMapping->getPiece(other));
    }
    kept.filterLoop(*groove, -1);
}

void MRV2SongMidiTrack::pasteClipboard(double x, int mode, int pieceIndex, double limit)
{
    // The changers edit blocks from their own threads: wait until they finish.
    if (editor) {
        if (ChangerSignal* changer = editor->changerSignal())
            changer->waitUntilIdle();
    }
    if (clipboard.empty())
        return;
    EditLevel edit(*this);
    // Tested before anything is added, because the paste itself fills the containers.
    const bool takeTimeSignature = clipboard.size() == 1 && containers.empty();
    std::vector<float> selectedStarts;
    for (const MidiContainer* block : containers)
        if (block->isSelected())
            selectedStarts.push_back(static_cast<float>(block->getStartPosition()));

    // The clipboard is taken to be in song order: the first block's start is the origin, the last
    // block's end closes the span. Room is the number of beats from x that may be filled: a span
    // of 8 at x = 4 with limit 10 leaves 6.
    const double first = clipboard.front()->getStartPosition();
    const double span = clipboard.back()->getEndPosition() - first;
    double room = limit > 0.0 ? std::min(span, limit - x) : span;
    if (mode == 2 && limit >= 0.0)
        room = limit - x;
    // An overwriting paste that starts in a gap stays inside it: with a span of 8 and 3 free
    // beats, blocks that would start at x + 3 or later are skipped and one that crosses x + 3 is
    // cut there.
    if (mode == 1 && !findContainerAt(x)) {
        const double free = getFreeSpaceAfter(nullptr, x, nullptr);
        if (free > 0.0 && free < room)
            room = free;
    }
    for (auto it = clipboard.rbegin(); it != clipboard.rend(); ++it) {
        MidiDrumContainer& source = **it;
        // Distances between blocks are kept: with first = 16 and x = 4, a block from beat 20 lands
        // on beat 8.
        const double newStart = source.getStartPosition() + x - first;
        if (newStart >= x + room)
            continue;
        MidiDrumContainer* copy = copyOf(source);
        if (mode == 2) {
            copy->clearAccents();
            copy->accentsOn = false;
        }
        const std::string path = copy->browserPathParts.join('/');
        copy->browserPathParts = StringList(editor ? editor->portablePath(path) : path, '/');
        // The loop is baked before the filter runs on the groove. Percussion slots and transforms
        // are then emptied, so that rebuildLoop works from the filtered groove and brings back no
        // hits from the pads.
        if (pieceIndex >= 0) {
            copy->bakePlayingLoop();
            keepPieceOnly(*copy, pieceIndex);
            for (int slot = 0; slot < 3; ++slot)
                copy->setPercussionLoop(slot, nullptr, std::string());
            copy->transforms.clear();
            copy->detectLeadingInstrument(true);
            copy->accentsOn = false;
            copy->rebuildLoop();
        }
        // The block is moved before its end is tested, since the end has to be measured at the new
        // place.
        copy->setStartPosition(newStart);
        if (copy->getEndPosition() > x + room)
            copy->setEndTime(x + room);
        addContainer(copy, mode);
    }
    // Each nested call starts one span later with that much less room, which ends the recursion.
    // With span 4, x = 0 and limit 10 the rounds start at 0, 4 and 8, and the last is cut at 10.
    // An empty span would never advance, hence the test.
    if (mode == 2 && room > span && span > 0.0)
        pasteClipboard(x + span, mode, pieceIndex, limit);
    for (MidiContainer* block : containers) {
        // The same cast to float as when the starts were collected lets the exact comparison hold
        // for a block that has not moved. A pasted block landing on a remembered start is selected
        // too.
        const auto start = static_cast<float>(block->getStartPosition());
        if (std::find(selectedStarts.begin(), selectedStarts.end(), start) != selectedStarts.end())
            block->setSelected(true);
    }
    if (takeTimeSignature) {
        if (const MidiLoop* playing = clipboard.front()->getPlayingLoop()) {
            numerator = playing->numerator;
            denominator = playing->denominator;
        }
    }
}

void MRV2SongMidiTrack::fitToTrackTimeSignature(MidiDrumContainer& block, int n, int d)
{
    if (n <= 0 || d <= 0)
        return;
    // Ratio of the track's bar length to the groove's: a 4/4 groove in a 3/4 track gives 1 * 0.75,
    // so four bars of 16 beats become four bars of 12.
    const double r = (static_cast<double>(d) / n) * (static_cast<double>(numerator) / denominator);
    for (MidiLoop* loop : {block.getPlayingLoop(), block.getGrooveLoop()}) {
        if (!loop)
            continue;
        LoopBusyGuard busy(*loop);
        // Only a ratio above 1 changes the loop's length, by repeating its content; for shorter
        // bars the block's times shrink and the loop stays as long as it was.
        if (r * loop->length > loop->length)
            loop->repeatToLength(r * loop->length);
    }
    // Start and end are read before the fields they may depend on are overwritten. EndTime is
    // relative to Offset, so the already scaled Offset is subtracted from the scaled end.
    const double oldStartTime = block.StartTime;
    const double oldEnd = block.getEndPosition();
    block.Offset = r * block.Offset;
    block.EndTime = r * oldEnd - block.Offset;
    block.RealEndTime = r * block.RealEndTime;
    block.resizeEnd = static_cast<float>(r * block.resizeEnd);
    block.StartTime = r * oldStartTime;
    for (MidiLoop* loop : {block.getPlayingLoop(), block.getGrooveLoop(), block.moreLessLoop.get()}) {
        if (loop) {
            loop->numerator = numerator;
            loop->denominator = denominator;
        }
    }
    block.rewind();
}

void MRV2SongMidiTrack::addBlocksFrom(DrumSongTrack& other, double offset)
{
    addUndoStep(0, false, "Add Loops");
    EditLevel edit(*this);
    std::vector<MidiContainer*> moving;
    // The scratch track is emptied first; from here on this method owns the blocks until
    // insertBlock receives them, and deletes those that are not drum blocks.
    while (other.containerCount() > 0)
        moving.push_back(other.takeOutFront());
    for (MidiContainer* plain : moving) {
        auto* block = dynamic_cast<MidiDrumContainer*>(plain);
        if (!block) {
            delete plain;
            continue;
        }
        block->setStartPosition(block->getStartPosition() + offset);
        // A block dropped into a gap is shortened to fit: 4 beats long with 2 free, it ends 2
        // beats after its start. If its start lies on another block it keeps its length and
        // dropMode decides.
        if (!findContainerAt(block->getStartPosition())) {
            const double room = getFreeSpaceAfter(nullptr, block->getStartPosition(), nullptr);
            if (room > 0.0 && room < block->getLength())
                block->EndTime = block->StartTime + room;
        }
        insertBlock(block, dropMode);
        block->setSelected(true);
    }
}

void MRV2SongMidiTrack::insertCopiesFrom(DrumSongTrack& other, double offset)
{
    EditLevel edit(*this);
    for (int i = 0; i < other.containerCount(); ++i) {
        MidiDrumContainer* source = other.blockAt(i);
        if (!source)
            continue;
        MidiDrumContainer* copy = copyOf(*source);
        copy->setStartPosition(source->getStartPosition() + offset);
        insertBlock(copy, dropMode);
    }
}

int MRV2SongMidiTrack::copyBlocksToClipboard(DrumSongTrack& other, bool replace)
{
    // When appending, positions are counted from the end of the clipboard's last block: if that is
    // beat 8, a block at beat 0 goes to beat 8. This keeps the song order pasteClipboard builds
    // on.
    double base = 0.0;
    if (replace)
        clearClipboard();
    else if (!clipboard.empty())
        base = clipboard.back()->getEndPosition();
    for (int i = 0; i < other.containerCount(); ++i) {
        MidiDrumContainer* block = other.blockAt(i);
        if (!block)
            continue;
        block->setStartPosition(block->getStartPosition() + base);
        appendToClipboard(*block, false);
    }
    return other.containerCount();
}
