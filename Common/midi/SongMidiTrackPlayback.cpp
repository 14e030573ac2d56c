// Song track playback for one audio block, and the recording of takes.
#include <algorithm>
#include <cmath>

#include "midi/BlockEvent.h"
#include "midi/MidiContainer.h"
#include "midi/MidiMessage.h"
#include "midi/SequencerPlug.h"
#include "midi/SongMidiTrack.h"
#include "midi/MidiLoop.h"

// Plays the row for one audio block and turns incoming events into a take that becomes a new
// block. playBlock walks the block in parts that end at the loop end; playPart folds the host
// position into the loop, deals with stops and jumps, then renders the blocks from nextBlockCursor
// on. Recorded events are dated from the play head playPart stored and gather in take A, the pass
// in progress. A jump back sets commitTake, on which recordingIdle merges A into take B, which
// playPart plays under the next pass. Stopping drains what is left and makes B a loop of its own.
void SongMidiTrack::allNotesOffIfChanged(BlockEventBuffer& events, int32_t offset)
{
    // Only changed is cleared here. A pending stop stays set for playPart, which takes it right
    // after this call and ends playing.
    if (changed.load(std::memory_order_relaxed) == 0 && rewindPending.load(std::memory_order_acquire) == 0)
        return;
    events.add(0xB0, kAllNotesOff, 0, offset);
    changed.store(0, std::memory_order_relaxed);
}

// Folds by whole loop lengths, so a host that runs on in a straight line still gives a head inside
// the loop. A head exactly at the loop end is not folded yet.
double SongMidiTrack::foldPlayHead(double hostPosition)
{
    const double start = getLoopStart();
    const double end = getLoopEnd();
    // After a relocation past the loop end the song plays on unfolded; the first head at or before
    // the end clears relocated, and folding is back. A stop position also turns folding off, so
    // the head can run up to it.
    if (isLoopActive() && !(relocated.load(std::memory_order_relaxed) != 0 && hostPosition > end)
        && stopPosition.load(std::memory_order_relaxed) < 0.0) {
        double head = hostPosition;
        const double length = end - start;
        // Start and end are separate atomics, so a change of the area may be seen half done; the
        // test on length keeps the division from a zero or negative loop.
        if (hostPosition > end && length > 0.0) {
            // Loop 4 to 8, host at 17: trunc(9 / 4) + 1 = 3 lengths are taken off, which gives 5.
            head = hostPosition - (std::trunc((hostPosition - end) / length) + 1.0) * length;
            wrapped.store(1, std::memory_order_relaxed);
        }
        relocated.store(0, std::memory_order_relaxed);
        return head;
    }
    return hostPosition;
}

void SongMidiTrack::updatePlayHead(const VstTimeInfo& timeInfo)
{
    // A position that is not finite leaves the old play head in place.
    if (std::isfinite(timeInfo.ppqPos))
        setPlayHeadPosition(foldPlayHead(timeInfo.ppqPos));
}

void SongMidiTrack::playBlock(const VstTimeInfo& timeInfo, int32_t frames, BlockEventBuffer& events, int32_t offset)
{
    if (!plug || frames <= 0 || !std::isfinite(timeInfo.ppqPos))
        return;
    // A loop end inside the block: the part before it, then the rest from the
    // loop start, as often as the block holds loop ends. Every part covers at
    // least one frame, so the walk ends. The position is the host's, ahead by
    // the latency the host compensates (timelineLeadFrames), so that the
    // song's hits land on the host's beats as the host's own notes do; the
    // sequencer has cut the block at the host's loop end already.
    const float rate = plug->getSampleRate();
    // Turning the lead into beats needs a tempo and a sample rate, so without them there is none.
    // playPart uses it for the first block of a start.
    leadFrames = isUsableTempo(plug->getTempo()) && rate > 0.0f ? std::max(plug->timelineLeadFrames(), 0) : 0;
    double position = timeInfo.ppqPos;
    while (frames > 0) {
        const int32_t played = playPart(position, frames, events, offset);
        // playPart also answers all frames when it is stopped or has nothing to play, which ends
        // the walk here.
        if (played >= frames)
            break;
        offset += played;
        frames -= played;
        const double start = getLoopStart();
        // With 512 frames and the loop end 100 frames in, the second part has 412 frames at offset
        // + 100 and begins at the loop start. If the area has become empty meanwhile, the walk
        // goes on from the play head.
        position = start < getLoopEnd() ? start : getPlayHeadPosition();
    }
}

// The order matters: pending silence and stop first, then the fold, the stop position, the jump
// test against the last part, and rendering last. lastPlayedPosition is the start of a part, not
// its end.
int32_t SongMidiTrack::playPart(double hostPosition, int32_t frames, BlockEventBuffer& events, int32_t offset)
{
    wrapped.store(0, std::memory_order_relaxed);
    if (changed.load(std::memory_order_relaxed) != 0 || rewindPending.load(std::memory_order_acquire) != 0) {
        allNotesOffIfChanged(events, offset);
        // Must come after allNotesOffIfChanged, which sends the controller for a stop only while
        // this flag is still set.
        if (rewindPending.exchange(0, std::memory_order_acq_rel) != 0) {
            playing.store(0, std::memory_order_relaxed);
            refreshContainers();
        }
    }
    if (!isPlaying())
        return frames;

    const double tempo = plug->getTempo();
    const float sampleRate = plug->getSampleRate();
    if (!isUsableTempo(tempo) || !(sampleRate > 0.0f))
        return frames;
    // 120 beats per minute at 48000 Hz give 1/24000 beat per frame.
    const double beatsPerFrame = tempo / (sampleRate * 60.0);

    const double playHead = foldPlayHead(hostPosition);
    setPlayHeadPosition(playHead);
    const double recStart = recordingStart.load(std::memory_order_relaxed);
    // Keeps the lowest play head since setRecording reset it to -1. finishRecording uses it as the
    // time zero of the take, so a loop wrap to an earlier place has to lower it.
    if (recStart < 0.0 || recStart > playHead)
        recordingStart.store(playHead, std::memory_order_relaxed);

    const double stopAt = stopPosition.load(std::memory_order_relaxed);
    // The part that would reach the stop position is not played at all: 512 frames from 7.99 end
    // near 8.011, so a stop at 8 ends playing at 7.99.
    if (stopAt >= 0.0 && hostPosition + frames * beatsPerFrame >= stopAt) {
        playing.store(0, std::memory_order_relaxed);
        stopPosition.store(-1.0, std::memory_order_relaxed);
        return frames;
    }

    const double last = getLastPlayedPosition();
    const bool suspended = playbackSuspended.load(std::memory_order_relaxed) != 0;
    // A negative last means nothing has played yet. A loop wrap counts as a jump back too, so it
    // runs through the same commit, silencing and rewind. The step ahead allowed is 16384 frames,
    // about 0.68 beats at 120 and 48000 Hz, as last is the start of the previous part.
    if (last >= 0.0
        && (playHead < last - kJumpBack || playHead > last + kJumpAheadFrames * beatsPerFrame)) {
        if (playHead < last && isRecording()) {
            // Only a request: the merge takes locks and so is left to recordingIdle. Until then
            // block B is widened to reach from the new head to the last played position.
            commitTake.store(1, std::memory_order_relaxed);
            if (takeBlockB->getEndPosition() < last)
                takeBlockB->resizeEnd(last);
            if (takeBlockB->getStartPosition() > playHead)
                takeBlockB->resizeStart(playHead);
            if (takeBlockA->getStartPosition() > playHead)
                takeBlockA->resizeStart(playHead);
            takeBlockB->rewind();
        }
        if (!suspended && nextBlockCursor < containers.size()) {
            if (soundsAtLastPosition(*containers[nextBlockCursor])) {
                changed.store(1, std::memory_order_relaxed);
                // One frame early, so that the controller cannot silence a hit that falls on the
                // first frame of this part. At offset 0 there is no earlier frame.
                allNotesOffIfChanged(events, offset > 0 ? offset - 1 : offset);
            }
        }
        refreshContainers();
    }

    // Set only now, so that the jump test above still works with the length of the previous part.
    blockLength = frames * beatsPerFrame;
    MidiContainer* preview = getPreviewContainer();
    const bool previewDue = preview && preview->getEndPosition() > playHead
                            && preview->getStartPosition() <= playHead + blockLength;
    if (suspended
        || (containers.empty() && !previewDue && (!isRecording() || takeLoopB->events.empty()))) {
        // The position is kept up to date even when nothing sounds; otherwise the next part would
        // look like a jump.
        lastPlayedPosition.store(playHead, std::memory_order_relaxed);
        return frames;
    }

    const bool looping = isLoopActive() && relocated.load(std::memory_order_relaxed) == 0;
    const double end = getLoopEnd();
    int32_t toPlay = frames;
    if (looping && playHead + blockLength > end)
        toPlay = std::clamp(plug->beatsToSamples(end - playHead, tempo), 1, frames);

    // The passes merged so far sound while the next one is recorded.
    if (isRecording())
        takeBlockB->renderEvents(playHead, toPlay, tempo, -1, 0, sampleRate, events, offset, true);

    // The first block of a start plays from its lead's width before the
    // position as well, at the block's start: a host that does not run the
    // latency before its start point would otherwise leave out what lies
    // there (the downbeat of a play from the timeline's start).
    const int32_t catchUp = last < 0.0 ? leadFrames : 0;
    // A lead of 480 frames at 1/24000 beat starts 0.02 beats early. The length grows and the
    // offset shrinks by the same 480 frames, so events from the play head on keep their frames.
    const double from = playHead - catchUp * beatsPerFrame;
    // An end is exclusive: a block that ends exactly at from has nothing left to play.
    while (nextBlockCursor < containers.size() && containers[nextBlockCursor]->getEndPosition() <= from)
        ++nextBlockCursor;
    bool rendered = false;
    for (size_t i = nextBlockCursor; i < containers.size(); ++i) {
        MidiContainer* block = containers[i];
        if (block->getStartPosition() > playHead + blockLength)
            break;
        // While the preview is due it sounds in place of the row's blocks.
        MidiContainer* renderer = previewDue ? preview : block;
        renderer->renderEvents(from, toPlay + catchUp, tempo, -1, 0, sampleRate, events, offset - catchUp, true);
        rendered = true;
        if (i != nextBlockCursor) {
            sendAllNotesOff(events, offset);
            nextBlockCursor = i;
        }
    }
    // No block of the row lies here, so the loop above has not played the preview.
    if (!rendered && previewDue)
        preview->renderEvents(playHead, toPlay, tempo, -1, 0, sampleRate, events, offset, true);

    lastPlayedPosition.store(playHead, std::memory_order_relaxed);
    if (looping && playHead + blockLength > end && toPlay < frames)
        return toPlay;
    return frames;
}

// --- recording -------------------------------------------------------------------------------

void SongMidiTrack::recordEvent(double position, int status, int data1, int data2, bool live)
{
    if (!isRecording() || !isPlaying() || !std::isfinite(position))
        return;
    if (!live) {
        // The idle drain writes the same take (its other side may run on a
        // timer thread of the host).
        std::lock_guard<std::mutex> guard(drainLock);
        takeLoopA->insertEvent(position, status, data1, data2);
        return;
    }
    // A full ring drops the event (counted): the idle call empties it.
    recordRing.push(RecordedEvent{MidiMessage{position, static_cast<uint8_t>(data1 & 0x7F),
                                              static_cast<uint8_t>(status), static_cast<uint8_t>(data2 & 0x7F)},
                                  recordNumber.load(std::memory_order_acquire)});
}

void SongMidiTrack::recordMidiInput(int status, int data1, int data2, int32_t deltaFrames, bool addNoteOff, bool live)
{
    if (!isRecording() || !plug)
        return;
    // The mask drops the channel, so a controller on any channel sets the flag.
    if ((status & 0xF0) == 0xB0 && !controllerRecorded)
        setControllerRecorded(true);
    double date = getPlayHeadPosition()
                  + framesToBeats(deltaFrames, plug->getTempo(), plug->getSampleRate());
    if (addNoteOff) {
        const double end = getLoopEnd();
        // Loop 0 to 4, hit at 3.9: it lies past 3.875, so it is dated 0 and its note-off 0.125.
        // Left at 3.9, the note-off would fall at 4.025, outside the loop.
        if (isLoopActive() && date > end - kNoteOffDelay && date <= end)
            date = getLoopStart();
        recordEvent(date, status, data1, data2, live);
        recordEvent(date + kNoteOffDelay, 0x80 | (status & 0x0F), data1, 0, live);
        return;
    }
    recordEvent(date, status, data1, data2, live);
}

// The caller holds drainLock. The idle drain lengthens the take only when the last event lies past
// the old length, with room for a note-off: length 2, event at 2.5, new length 2.625. The final
// drain sets the length to each event's time.
void SongMidiTrack::drainRecorded(bool lengthFromEach)
{
    const uint32_t current = recordNumber.load(std::memory_order_acquire);
    const double lengthBefore = takeLoopA->length;
    double lastTime = -1.0;
    RecordedEvent e;
    // What waits now: a producer that keeps recording never holds this call.
    for (uint32_t waiting = recordRing.size(); waiting > 0 && recordRing.pop(e); --waiting) {
        if (e.take != current)
            continue;   // from a recording that has ended
        takeLoopA->insertEvent(e.message.time, e.message.status, e.message.data1, e.message.data2);
        lastTime = e.message.time;
        if (lengthFromEach)
            takeLoopA->length = e.message.time;
    }
    if (!lengthFromEach && lastTime >= 0.0 && lastTime > lengthBefore)
        takeLoopA->length = lastTime + kNoteOffDelay;
}

// Moves the finished pass from take A to take B; the caller holds drainLock.
void SongMidiTrack::commitTakeNow()
{
    if (takeLoopA->events.empty())
        return;
    // The pass ran up to the loop end, so it is at least that long even when its last hit came
    // earlier.
    takeLoopA->length = std::max(takeLoopA->length, getLoopEnd());
    takeLoopA->balanceNoteOffs();
    if (takeLoopA->events.empty())
        return;
    {
        // The audio thread renders block B during recording, so both guards are held while its
        // loop and times change.
        MidiContainer::EditGuard edit(*takeBlockB);
        LoopBusyGuard busy(*takeLoopB);
        takeLoopB->mergeFrom(*takeLoopA);
        takeLoopB->fixOverlappingNotes();
        takeBlockB->rewind();
        takeBlockB->RealEndTime = takeLoopB->length;
        takeBlockB->EndTime = takeBlockB->RealEndTime;
    }
    // Without this the next commit would merge the same hits a second time.
    takeLoopA->events.clear();
    takeLoopA->length = 0.0;
}

void SongMidiTrack::recordingIdle()
{
    std::lock_guard<std::mutex> guard(drainLock);
    if (stopRecordingRequested.exchange(0, std::memory_order_acq_rel) != 0)
        stopRecording();
    if (!isRecording())
        return;
    // Drained before the commit, since hits of the pass that just ended may still wait in the
    // ring.
    drainRecorded(false);
    if (commitTake.exchange(0, std::memory_order_acq_rel) != 0)
        commitTakeNow();
}

void SongMidiTrack::setRecording(bool on)
{
    std::lock_guard<std::mutex> guard(drainLock);
    if (on) {
        recordingStart.store(-1.0, std::memory_order_relaxed);
        // Events still on their way from an earlier recording carry its number.
        recordNumber.fetch_add(1, std::memory_order_acq_rel);
        commitTake.store(0, std::memory_order_relaxed);
        recording.store(1, std::memory_order_release);
        return;
    }
    stopRecording();
}

// Expects drainLock to be held, as both callers do; taking it here again would lock up.
void SongMidiTrack::stopRecording()
{
    // Turned off before the last drain, so that recordEvent stops adding to the ring. A second
    // stop finds it off and makes no second block.
    const bool wasOn = recording.exchange(0, std::memory_order_acq_rel) != 0;
    drainRecorded(true);
    // A negative start means that no part has played since recording began, so the take has no
    // time zero.
    if (wasOn && getRecordingStart() >= 0.0)
        finishRecording();
    clearTakes();
}

// Merges the last pass into B, then copies B into a new loop whose times count from the start of
// its block.
void SongMidiTrack::finishRecording()
{
    const double recStart = getRecordingStart();
    if (!takeLoopA->events.empty()) {
        takeLoopA->length = std::max(takeLoopA->length, getPlayHeadPosition());
        takeLoopA->balanceNoteOffs();
        if (!takeLoopA->events.empty()) {
            takeLoopA->recalcLength(false);
            MidiContainer::EditGuard edit(*takeBlockB);
            LoopBusyGuard busy(*takeLoopB);
            takeLoopB->mergeFrom(*takeLoopA);
            takeBlockB->rewind();
            takeLoopA->events.clear();
        }
    }
    if (takeLoopB->events.empty())
        return;

    // The take as a loop of its own, starting on the grid before its first hit.
    auto* take = new MidiLoop(numerator, denominator);
    {
        LoopBusyGuard busy(*takeLoopB);
        take->copyFrom(*takeLoopB);
    }
    take->numerator = numerator;
    take->denominator = denominator;
    take->lengthFinal = 1;
    take->shiftTime(-recStart);
    // Recording from 8, first hit at 9.3, no view: the hit moves to 1.3, takeStart is 1.29, and
    // the hit ends up at 0.01 in a block placed at 9.29, so it still sounds at 9.3.
    double takeStart = take->events.front().time - 0.01;
    if (view)
        takeStart = view->snapToGrid(takeStart, 1);
    // A hit right at the recording start would give -0.01; the block never begins before the
    // recording did.
    takeStart = std::max(0.0, takeStart);
    take->shiftTime(-takeStart);
    const MidiMessage& lastEvent = take->events.back();
    // A take that ends with the sustain pedal down lasts until the play head, as the pedal was
    // still held when recording stopped.
    double takeLength = lastEvent.isController() && lastEvent.data1 == kSustainPedal && lastEvent.data2 > 0
                            ? getPlayHeadPosition() - recStart
                            : take->length;
    if (view)
        takeLength = view->snapToGrid(takeLength, 2);
    take->length = takeLength;
    addLoopAt(take, takeStart + recStart);
}

// Leaves both takes empty and their blocks with no extent, which playPart widens again on a jump
// back. The guards keep the audio thread off B meanwhile.
void SongMidiTrack::clearTakes()
{
    MidiContainer::EditGuard editB(*takeBlockB);
    LoopBusyGuard busy(*takeLoopB);
    for (MidiLoop* loop : {takeLoopA, takeLoopB}) {
        loop->events.clear();
        loop->length = 0.0;
    }
    takeBlockB->rewind();
    for (MidiContainer* block : {takeBlockA.get(), takeBlockB.get()}) {
        block->Offset = 0.0;
        block->StartTime = 0.0;
        block->EndTime = 0.0;
        block->RealEndTime = 0.0;
    }
}

void SongMidiTrack::resetRecording(bool on)
{
    if (on) {
        setRecording(true);
        return;
    }
    // Switching off only leaves a request; the next recordingIdle ends the recording and builds
    // the block.
    stopRecordingRequested.store(1, std::memory_order_release);
}
