// Drum song track: block edits, undo texts, chunk reader and guarded playback.
#include "songtrack/DrumSongTrack.h"

#include <algorithm>
#include <cmath>

#include "midi/BlockEvent.h"
#include "songtrack/DrumSongTrackEditor.h"
#include "foundation/Log.h"
#include "kit/PieceVendor.h"
#include "foundation/ReaderContext.h"
#include "midi/SongLimits.h"
#include "midi/MidiLoop.h"
#include "foundation/TextStream.h"
#include "platform/vst2/VstTimeInfo.h"

DrumSongTrack::DrumSongTrack(SequencerPlug* plug_, MidiDrumContainerListener* listener_,
                             DrumSongTrackEditor* editor_)
    : MVSongMidiTrack(plug_), listener(listener_), editor(editor_)
{
    // The recording blocks over the take loops. They get no listener, so no
    // rebuild ever empties a take loop; their groove loop is a spare one.
    for (auto* slot : {&takeBlockA, &takeBlockB}) {
        // The slot's address decides which take loop the block wraps, so A and B stay paired.
        MidiLoop* take = slot == &takeBlockA ? takeLoopA : takeLoopB;
        auto block = std::make_unique<MidiDrumContainer>(nullptr, take, new MidiLoop(4, 4, 24, 8), nullptr);
        block->resizeEnd = -1.0;
        block->setNotifyGui(false);
        block->rewind();
        *slot = std::move(block);
    }
}

DrumSongTrack::~DrumSongTrack() = default;

MidiDrumContainer* DrumSongTrack::makeBlock() const
{
    return new MidiDrumContainer(listener, new MidiLoop(4, 4, 24, 8), new MidiLoop(4, 4, 24, 8), pieceVendor);
}

// Defined here because the conversion from PieceMapping to PieceLookup needs the full class, which
// the header only forward-declares.
const PieceLookup* DrumSongTrack::getPieceLookup() const
{
    return pieceMapping;
}

// pieceVendor and pieceMapping point at the same object and must change together. The blocks hold
// the vendor too, so it is handed on to each drum block under the same edit level.
void DrumSongTrack::setPieceVendor(PieceVendor* vendor)
{
    EditLevel edit(*this);
    pieceVendor = vendor;
    pieceMapping = vendor;
    for (MidiContainer* block : containers)
        if (auto* drum = dynamic_cast<MidiDrumContainer*>(block))
            drum->setPieceVendor(vendor, false);
    // The take blocks are not in the row of containers, so the loop above does not reach them.
    for (MidiContainer* take : {takeBlockA.get(), takeBlockB.get()})
        if (auto* drum = dynamic_cast<MidiDrumContainer*>(take))
            drum->setPieceVendor(vendor, false);
}

// The piece named "(nomatch)" does the work: it removes its own notes from the loop. Without a
// vendor, or when the vendor has no such piece, the loop stays as it was.
void DrumSongTrack::removeUnmatchedNotes(MidiLoop& loop)
{
    if (!pieceVendor)
        return;
    const int index = pieceVendor->indexOfPieceByName("(nomatch)");
    if (index >= 0)
        pieceVendor->getPiece(index)->removeFromLoop(loop, 0.0, 0.0);
}

// Answers null for an empty row. Otherwise the block leaves the row first, then the view is told,
// and the track end is worked out again from what remains.
MidiContainer* DrumSongTrack::takeOutFront()
{
    if (containers.empty())
        return nullptr;
    EditLevel edit(*this);
    MidiContainer* block = takeOut(0);
    tellViewRemoved(block);
    updateTrackEnd();
    return block;
}

bool DrumSongTrack::insertBlock(MidiDrumContainer* block, int mode)
{
    return SongTrack::insertContainer(block, mode);
}

// --- chunk text and undo ----------------------------------------------------------------

void DrumSongTrack::writeBlockText(TextStream& out, MidiContainer& block, int mode)
{
    if (auto* drum = dynamic_cast<MidiDrumContainer*>(&block))
        drum->writeText(out, mode);
    else
        SongMidiTrack::writeBlockText(out, block, mode);
}

// Unpacks the kind word. For example, block 5 with part 2 is 1 + (5 << 11) + (2 << 18) = 534529:
// the low 11 bits give scope 1, the next seven give 5 and the seven after those give 2. An unknown
// scope writes nothing and leaves the label as it was.
void DrumSongTrack::describeUndo(TextStream& out, std::string& label, uint32_t kind)
{
    const uint32_t scope = kind & 0x7FF;
    if (scope == kScopeTrack) {
        writeText(out, -1, -1);
        label = "modify song";
    } else if (scope == kScopeBlock) {
        const int index = static_cast<int>((kind >> 11) & 127);
        const uint32_t selector = (kind >> 18) & 127;
        // Seven bits cannot hold -1, so 127 stands for the whole block text here and is turned
        // back into -1.
        writeText(out, index, selector == 127 ? -1 : static_cast<int>(selector));
        label = "modify song block";
    } else if (scope == kScopeTimeSig) {
        out << "TimeSig " << numerator << ' ' << denominator;
        out.newline();
        label = "change time signature";
    }
}

void DrumSongTrack::writeUndoState(TextStream& out, uint32_t kind)
{
    std::string label;
    describeUndo(out, label, kind);
}

void DrumSongTrack::addBlockUndoStep(int index, int part, bool continues, const std::string& description)
{
    addUndoStep(blockUndoKind(index, part), continues, description);
}

// Restores length, loop area and play head but leaves the blocks alone. The length is atomic
// because the audio thread reads and extends it in process.
void DrumSongTrack::resetTrack()
{
    trackLength.store(kDefaultTrackLength, std::memory_order_relaxed);
    setLoopArea(0.0, 0.0);
    setLoopActive(false);
    setPlayHeadPosition(0.0);
}

// Reads one keyword with its values and answers 1 once it is dealt with, also when the value was
// refused. Keywords not known here go to the base class.
int DrumSongTrack::handleEntry(ReaderContext& ctx)
{
    const std::string key = ctx.keyword();
    if (key == "ResetTrack") {
        resetTrack();
    } else if (key == "Tempo") {
        ctx.nextFloat();   // the song's tempo lives with the instrument
    } else if (key == "GridRes") {
        const int grid = ctx.nextInt();
        // A grid outside 1 to 1024 is logged and the former resolution stays in force.
        if (grid > 0 && grid <= 1024)
            gridResolution = grid;
        else
            logError("Song track: grid %d ignored\n", grid);
    } else if (key == "PlayHeadPos") {
        const double position = songlimits::beatsWithinSong(ctx.nextFloat(), "the play head");
        setPlayHeadPosition(position);
        if (editor)
            editor->setSongPosition(position);
    } else if (key == "MidiLoop") {
        const int index = ctx.nextInt();
        // The gap is measured from the present count: with 10 blocks, index 1034 is the farthest
        // one the gap rule lets through and 1035 is refused. The kMaxBlocks limit applies as well.
        if (index < 0 || index >= kMaxBlocks || index > containerCount() + kMaxBlockGap) {
            logError("Song track: block number %d refused (%d blocks)\n", index, containerCount());
            // The refused entry's body has to be read past, or its lines would be taken for
            // entries of the track.
            if (ctx.opensBlock())
                ctx.skipBlock();
            return 1;
        }
        // Fills the row with empty blocks up to and including the index: with 2 blocks and index
        // 4, blocks 2, 3 and 4 are made. An index that exists already adds none, and its block is
        // read into again.
        while (containerCount() <= index) {
            MidiDrumContainer* block = makeBlock();
            containers.push_back(block);
            tellViewAdded(block, containerCount() - 1);
        }
        // Null when the container at this index is not a drum block; such a one reads its body
        // through the plain container reader below.
        auto* block = drumBlockAt(index);
        if (ctx.opensBlock()) {
            if (!block) {
                containers[static_cast<size_t>(index)]->readBlock(ctx);
            } else {
                block->readBlock(ctx);
                if (MidiLoop* groove = block->getGrooveLoop())
                    groove->sortEvents();
                block->setNotifyGui(false);
                // A loop that still has length 0 after reading takes the block's own span. With
                // Offset 8 and a real end at 16 it becomes 8 beats long. This comes before the
                // intensity and the rebuild, which work on these loops.
                for (MidiLoop* loop : {block->getGrooveLoop(), block->getPlayingLoop(), block->moreLessLoop.get()})
                    if (loop && loop->length == 0.0)
                        loop->length = block->getRealEndPosition() - block->Offset;
                if (MidiLoop* groove = block->getGrooveLoop())
                    block->setGrooveIntensity(static_cast<int>(groove->computeIntensity()));
                block->revalidatePowerhand();
                // Rebuilt last, when event order, lengths, intensity and powerhand are settled.
                block->rebuildLoop();
            }
        }
        updateTrackEnd();
        refreshContainers();
    } else {
        return MVSongMidiTrack::handleEntry(ctx);
    }
    return 1;
}

// --- block edits ------------------------------------------------------------------------

void DrumSongTrack::addLoopAt(MidiLoop* loop, double position)
{
    // recordLoop works on a copy of its own, so the take can be released right after it, whether
    // or not a block came of it.
    if (!loop)
        return;
    recordLoop(*loop, position);
    MidiLoopBase::releaseHolder(loop);   // held by no one: deleted
}

// Turns a take into a new block that starts on a bar line while the notes keep their place in the
// song. The source is left untouched.
void DrumSongTrack::recordLoop(const MidiLoop& source, double x)
{
    const double bar = barLength();
    // The distance from a bar start to x. With 4-beat bars and x = 10.5, int(10 / 4) = 2 bars make
    // 8 beats, so b = 2.5: the block gets Offset 8 and its events move 2.5 beats later, sounding
    // from 10.5 as recorded. Without a bar length b is 0 and the block starts at x itself.
    const double b = bar > 0.0 ? x - static_cast<int>(static_cast<int>(x) / bar) * bar : 0.0;
    MidiLoop taken(source.numerator, source.denominator);
    taken.copyFrom(source);
    removeUnmatchedNotes(taken);
    taken.tidyRecordedEvents();
    // Checked after the unmatched notes are gone and before the undo step, so a take with nothing
    // usable leaves neither a block nor an undo entry.
    if (taken.events.empty())
        return;
    addUndoStep(0, false, "Record MIDI");
    auto copy = taken.copyRange(0.0, taken.length);
    if (b > 0.0) {
        for (MidiMessage& e : copy->events)
            e.time += b;
        copy->length += b;
    }
    // The new block takes the track's time signature in place of the take's.
    copy->numerator = numerator;
    copy->denominator = denominator;
    // Playing loop and groove are separate objects with equal events, since a rebuild rewrites the
    // playing loop and needs the groove intact.
    auto* playing = new MidiLoop(numerator, denominator);
    playing->copyFrom(*copy);
    auto* groove = new MidiLoop(numerator, denominator);
    groove->copyFrom(*copy);
    auto* block = new MidiDrumContainer(listener, playing, groove, nullptr);
    block->Name = "Recording";
    block->setNotifyGui(false);
    block->Offset = b > 0.0 ? x - b : x;
    block->StartTime = 0.0;
    block->RealEndTime = block->EndTime = copy->length;
    block->resizeEnd = copy->length;
    block->setPieceVendor(pieceVendor, false);
    addContainer(block, 2);
    block->detectLeadingInstrument(true);
    block->rebuildLoop();
}

// The copy keeps the source's Offset and moves only the visible window. A block with Offset 8 that
// ends at 16, copied from x = 12, gets StartTime 4 and EndTime 8. The source block is not changed.
MidiDrumContainer* DrumSongTrack::copyBlockFrom(MidiDrumContainer& block, double x)
{
    MidiDrumContainer* copy = makeBlock();
    copy->setNotifyGui(false);
    copy->assignFrom(block);
    if (MidiLoop* playing = block.getPlayingLoop()) {
        // What the block plays now becomes the copy's groove, so the rebuild below starts from
        // those events and not from the former groove. A block without a playing loop keeps the
        // groove that assignFrom gave.
        auto baked = playing->copyRange(0.0, block.RealEndTime);
        auto* groove = new MidiLoop(baked->numerator, baked->denominator);
        groove->copyFrom(*baked);
        copy->setOriginalLoop(groove);
    }
    copy->StartTime = x - copy->Offset;
    copy->EndTime = block.getEndPosition() - copy->Offset;
    copy->clearAccents();
    copy->accentsOn = false;
    copy->detectLeadingInstrument(true);
    copy->rebuildLoop();
    return copy;
}

void DrumSongTrack::splitBlock(int index, double x, int /*mode*/)
{
    MidiDrumContainer* block = drumBlockAt(index);
    // The position must lie strictly inside the block; on either edge one half would be empty, so
    // nothing happens.
    if (!block || !(block->getStartPosition() < x && x < block->getEndPosition()))
        return;
    EditLevel edit(*this);
    // Taken before the block is shortened: copyBlockFrom reads the block's end position, which
    // setEndTime moves to x below.
    MidiDrumContainer* rest = copyBlockFrom(*block, x);
    if (MidiLoop* playing = block->getPlayingLoop()) {
        // The left half gets its groove from its playing loop just as the copy did, so both halves
        // go on from the same events.
        auto baked = playing->copyRange(0.0, block->RealEndTime);
        auto* groove = new MidiLoop(baked->numerator, baked->denominator);
        groove->copyFrom(*baked);
        block->setOriginalLoop(groove);
    }
    block->setEndTime(x);
    block->resizeEnd = static_cast<float>(x - block->Offset);
    block->clearAccents();
    block->accentsOn = false;
    block->detectLeadingInstrument(true);
    block->rebuildLoop();
    // Added only now that the first half ends at x, so the two no longer overlap when the row
    // takes it in.
    addContainer(rest, 0);
}

void DrumSongTrack::setBlockEnd(int index, double position, int /*mode*/)
{
    MidiDrumContainer* block = drumBlockAt(index);
    if (!block)
        return;
    EditLevel edit(*this);
    block->setEndTime(position);
    block->rebuildLoop();
    updateTrackEnd();
}

// Adds the visible parts of blocks first to last to the target, whose times must already be in
// song beats. The range is cut to the blocks there are, and blocks without a playing loop are
// skipped. The blocks themselves stay unchanged.
void DrumSongTrack::appendBlocksAsEvents(int first, int last, MidiLoop& target)
{
    // The time of the target's first controller 1 (modulation) event, or -1. It is looked up
    // before anything is merged, so controllers that come from the blocks do not count.
    double controllerTime = -1.0;
    for (const MidiMessage& e : target.events) {
        if (e.isController() && e.data1 == 1) {
            controllerTime = e.time;
            break;
        }
    }
    for (int i = std::max(first, 0); i <= last && i < containerCount(); ++i) {
        MidiDrumContainer* block = drumBlockAt(i);
        if (!block || !block->getPlayingLoop())
            continue;
        MidiLoop part(target.numerator, target.denominator);
        {
            // The loop is held busy just for the copying; the edits after it touch the private
            // part.
            LoopBusyGuard busy(*block->getPlayingLoop());
            auto section = block->getPlayingLoop()->copyRange(block->StartTime, block->EndTime);
            part.copyFrom(*section);
        }
        // Notes end by the block's end.
        const double visible = block->getLength();
        for (MidiMessage& e : part.events)
            if (e.isNoteOff() && e.time > visible)
                e.time = visible;
        // The block's velocity offset is not part of its events, so it is worked into them here or
        // it would be lost in the target.
        part.offsetVelocities(block->Velocity, 0, 127);
        // From here on the part is in song beats, as the comparison with controllerTime needs.
        part.shiftTime(block->getStartPosition());
        if (controllerTime >= 0.0) {
            int lastValue = -1;
            // Where the target has modulation of its own, the block's later modulation gives way
            // to it, and just the last value is kept, placed at the block's end. With
            // controllerTime 4 and a block from 8 to 12 holding the values 20 and 90, a single 90
            // remains at 12.
            std::erase_if(part.events, [&](const MidiMessage& e) {
                if (e.isController() && e.data1 == 1 && e.time >= controllerTime) {
                    lastValue = e.data2;
                    return true;
                }
                return false;
            });
            if (lastValue >= 0)
                part.events.push_back(MidiMessage{block->getEndPosition(), 1, 0xB0, static_cast<uint8_t>(lastValue)});
        }
        target.mergeFrom(part);
    }
}

// Gathers the target's own events and those of blocks first to last in song beats, then moves them
// back to block time. The merged blocks stay in the row and the target is not added to it; both
// are left to the caller. A bad range or a null target hands the target back unchanged.
MidiDrumContainer* DrumSongTrack::mergeBlocks(int first, int last, MidiDrumContainer* target)
{
    if (!target || first < 0 || last < first || last >= containerCount())
        return target;
    EditLevel edit(*this);
    MidiLoop* source = target->getPlayingLoop() ? target->getPlayingLoop() : target->getGrooveLoop();
    MidiLoop work(numerator, denominator);
    if (source) {
        auto copy = source->copyRange(0.0, target->getEndPosition() - target->Offset);
        work.copyFrom(*copy);
    }
    // appendBlocksAsEvents adds in song beats, so the target's events are brought to the same base
    // first.
    work.shiftTime(target->Offset);
    double smallestOffset = target->Offset;
    double smallestStart = target->getStartPosition();
    double largestEnd = target->getEndPosition();
    for (int i = first; i <= last; ++i) {
        MidiContainer* block = containers[static_cast<size_t>(i)];
        target->setBrowserPathParts(block->browserPathParts);
        smallestOffset = std::min(smallestOffset, block->Offset);
        smallestStart = std::min(smallestStart, block->getStartPosition());
        largestEnd = std::max(largestEnd, block->getEndPosition());
    }
    appendBlocksAsEvents(first, last, work);
    work.sortEvents();
    work.fixOverlappingNotes();
    double origin = smallestOffset;
    const double bar = barLength();
    // A block's Offset can lie far before its visible start, as in the right half of a split. The
    // origin then moves up to the bar holding the first visible beat: with 4-beat bars, offset 0
    // and start 9 it is 8. With an end at 20 the length becomes 12, StartTime 1 and EndTime 12.
    if (smallestOffset < smallestStart && bar > 0.0)
        origin = std::floor(smallestStart / bar) * bar;
    work.shiftTime(-origin);
    target->setNotifyGui(false);
    target->Offset = std::min(origin, smallestStart);
    const double length = static_cast<float>(largestEnd - origin);
    target->StartTime = smallestStart - target->Offset;
    target->EndTime = largestEnd - target->Offset;
    target->resizeEnd = length;
    target->Name = "Merged Loop";
    // The merged events become the groove; the playing loop starts as a copy.
    auto playing = work.copyRange(0.0, length);
    auto* merged = new MidiLoop(numerator, denominator);
    merged->copyFrom(*playing);
    auto* groove = new MidiLoop(numerator, denominator);
    groove->copyFrom(*playing);
    target->setOriginalLoop(groove);
    {
        // setMidiLoop resets the window to the loop's length: keep ours.
        const double start = target->StartTime;
        const double end = target->EndTime;
        MidiContainer::EditGuard guard(*target);
        target->setMidiLoop(merged);
        target->StartTime = start;
        target->EndTime = end;
    }
    target->detectLeadingInstrument(true);
    target->rebuildLoop();
    if (target->getGrooveLoop())
        target->setGrooveIntensity(static_cast<int>(target->getGrooveLoop()->computeIntensity()));
    // The merged block takes over the type of the first block in the range.
    target->type = containers[static_cast<size_t>(first)]->type;
    return target;
}

void DrumSongTrack::duplicateBlockAt(int index, double x, int mode, bool fitToGap)
{
    MidiDrumContainer* block = drumBlockAt(index);
    if (!block)
        return;
    MidiDrumContainer* copy = makeBlock();
    copy->assignFrom(*block);
    if (mode == 1 && fitToGap && !findContainerAt(x)) {
        // Asked for mode 1 at a free position: a copy of 8 beats going into a gap of 4 shows its
        // first 4. Just the window is cut; the loops keep their events. A gap of 0 or less leaves
        // the length alone.
        const double free = getFreeSpaceAfter(nullptr, x, nullptr);
        if (free > 0.0 && free < copy->getLength())
            copy->EndTime = copy->StartTime + free;
    }
    copy->setStartPosition(x);
    addContainer(copy, mode);
}

void DrumSongTrack::appendToClipboard(MidiDrumContainer& block, bool placeAfterLast)
{
    std::unique_ptr<MidiDrumContainer> copy(makeBlock());
    copy->assignFrom(block);
    // Strings the copies end to end. The first one has nothing to follow and keeps the position it
    // had on the track.
    if (placeAfterLast && !clipboard.empty())
        copy->setStartPosition(clipboard.back()->getEndPosition());
    clipboard.push_back(std::move(copy));
}

int DrumSongTrack::clearClipboard()
{
    const int held = static_cast<int>(clipboard.size());
    clipboard.clear();
    return held;
}

// Scales blocks and events in place, playing loop and groove alike, and rebuilds nothing here.
// Each block also moves by the beats gained or lost before it.
void DrumSongTrack::stretchAllBlocks(double factor, int velocityOffset)
{
    if (factor == 1.0 && velocityOffset == 0)
        return;
    // Written as a negated test so that NaN is refused along with 0 and negative factors; infinity
    // needs the second check.
    if (!(factor > 0.0) || !std::isfinite(factor)) {
        logError("Song track: stretch factor %f refused\n", factor);
        return;
    }
    EditLevel edit(*this);
    double shift = 0.0;
    for (MidiContainer* plain : containers) {
        auto* block = dynamic_cast<MidiDrumContainer*>(plain);
        if (!block)
            continue;
        const double length = block->getLength();
        block->EndTime = block->StartTime + length * factor;
        for (MidiLoop* loop : {block->getPlayingLoop(), block->getGrooveLoop()}) {
            if (!loop)
                continue;
            LoopBusyGuard busy(*loop);
            loop->stretch(factor);
            loop->offsetVelocities(velocityOffset, 0, 127);
            // The offset can bring a velocity down to 0, and MIDI reads a note-on of velocity 0 as
            // a note-off, hence the floor of 1.
            for (MidiMessage& e : loop->events)
                if (e.isNoteOn())
                    e.data2 = static_cast<uint8_t>(std::clamp<int>(e.data2, 1, 127));
        }
        block->resizeEnd = static_cast<float>(block->resizeEnd * factor);
        if (block->getGrooveLoop())
            block->RealEndTime = block->getGrooveLoop()->length;
        // Shift adds up what the earlier blocks lost. Two 8-beat blocks at 0 and 8 with factor
        // 0.5: the first stays at 0 and leaves a shift of 4, the second moves to 4 and still
        // follows directly. Above factor 1 the shift is negative and later blocks move right. Gaps
        // keep their length in beats.
        block->Offset -= shift;
        shift += length - length * factor;
        block->rewind();
    }
    updateTrackEnd();
}

void DrumSongTrack::clearAll()
{
    if (view)
        view->clearRects();
    clear();
    refreshContainers();
}

// --- playback ---------------------------------------------------------------------------

void DrumSongTrack::setPlaying(bool on)
{
    SongMidiTrack::setPlaying(on);
    // The event buffer is in the audio thread's hands, so a stop just raises a flag, and the next
    // process call empties the buffer.
    if (!on)
        clearQueuedEvents.store(1, std::memory_order_release);
}

void DrumSongTrack::playBlock(const VstTimeInfo& timeInfo, int32_t frames, BlockEventBuffer& events, int32_t offset)
{
    process(&timeInfo, frames, events, offset);
}

void DrumSongTrack::process(const VstTimeInfo* timeInfo, int32_t frames, BlockEventBuffer& events, int32_t offset)
{
    // When entry is refused this host block adds no events. After a successful entry the code must
    // reach leaveProcess, so no early return belongs in between.
    if (!enterProcess())
        return;
    // The exchange reads and resets the flag in one step, so a stop arriving meanwhile is kept for
    // the next call. Clearing comes before playback, which then adds its events to an empty
    // buffer.
    if (clearQueuedEvents.exchange(0, std::memory_order_acq_rel) != 0)
        events.clear();
    // Playback is skipped while an edit is open, as blocks may be changing. The base method is
    // named outright because this class's playBlock calls process and would recurse.
    if (timeInfo && editDepthNow() <= 0)
        SongMidiTrack::playBlock(*timeInfo, frames, events, offset);
    const bool hostPlaying = timeInfo && (timeInfo->flags & kVstTransportPlaying) != 0;
    const bool followsHost = editor && editor->songFollowsHost();
    // Past the end, the song grows while the host runs and the song keeps its own transport: at
    // play head 64.5 the length becomes 264.5. In the other cases it stops. A stop already pending
    // is not asked for again.
    if (getPlayHeadPosition() > trackLength && isPlaying() && !isStopPending()) {
        if (hostPlaying && !followsHost) {
            trackLength.store(getPlayHeadPosition() + 200.0, std::memory_order_relaxed);
            if (editor)
                editor->relayoutSongView();
        } else {
            // The end of the song: the track stops itself (this is the audio
            // thread); the editor's idle pass shows it.
            setPlaying(false);
            playStateChanged.store(true, std::memory_order_release);
        }
    }
    leaveProcess();
}

void DrumSongTrack::transportChanged(bool hostPlaying)
{
    // Audio thread. Only the host's starts and stops count: a host that
    // reports a change while it goes on playing (a jump, a loop) leaves a
    // song the user stopped stopped. A song with a tempo of its own keeps
    // its own transport.
    const int8_t before = lastHostPlaying.exchange(hostPlaying ? 1 : 0, std::memory_order_relaxed);
    if (before == (hostPlaying ? 1 : 0) || !editor || !editor->songFollowsHost() || !isPlaybackEnabled())
        return;
    const bool running = isPlaying() && !isStopPending();
    // The veto is asked last, just when the track would really start or stop.
    if (running == hostPlaying || editor->vetoPlayState(hostPlaying))
        return;
    setPlaying(hostPlaying);
    playStateChanged.store(true, std::memory_order_release);
}
