// Loop player: one loop in phase with the transport, or one pass.
#include "midi/LoopPlayer.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "midi/BlockEvent.h"
#include "foundation/Log.h"
#include "midi/MidiContainer.h"
#include "midi/MidiMessage.h"
#include "midi/SequencerPlug.h"
#include "midi/MidiLoop.h"
#include "foundation/StringUtil.h"

namespace {

// Linear search that relies on the events being in time order. With events at 0, 1 and 2.5, a time
// of 1 gives index 1; a time of 3 gives 3, one past the last, so callers must expect an index
// equal to the event count.
size_t firstEventAtOrAfter(const MidiLoop& loop, double time)
{
    size_t i = 0;
    while (i < loop.events.size() && loop.events[i].time < time)
        ++i;
    return i;
}

}  // namespace

LoopPlayer::LoopPlayer(LoopPlayerListener* listener_, SequencerPlug* plug_, int id_)
    : listener(listener_), plug(plug_), id(id_)
{
    if (listener)
        listener->onRegistered(this, id);
}

LoopPlayer::~LoopPlayer() = default;

void LoopPlayer::resetLoopCursor()
{
    LoopBusyGuard guard(*loop);
    loop->cursor = 0;
    loop->playStart = 0.0;
}

bool LoopPlayer::setLoop(MidiLoop* newLoop)
{
    int tries = 0;
    // exchange answers the old value: false means this thread now owns busy. The ways out below
    // have to store false again, or processPart would play nothing from then on.
    while (busy.exchange(true, std::memory_order_acquire)) {
        if (++tries >= kSetLoopTries) {
            logError("LoopPlayer %d: a block kept the player busy, the loop was not replaced\n", id);
            return false;
        }
        std::this_thread::yield();
    }
    MidiLoop* old = loop;
    if (newLoop && old) {
        // Playback goes on at the same place of the new loop.
        newLoop->playStart = old->playStart;
        // The place is the time of the event under the old cursor, or the old length when the
        // cursor is past the end. A time of 2.0 puts a new loop with events at 0, 1.5 and 2.25 on
        // index 2.
        const double at = old->cursor < old->events.size() ? old->events[old->cursor].time : old->length;
        newLoop->cursor = firstEventAtOrAfter(*newLoop, at);
    } else if (newLoop && isActive()) {
        // Without an old loop there is no place to carry over, so the player stops. busy is given
        // back meanwhile because stop waits for an audio block.
        busy.store(false, std::memory_order_release);
        stop(false);
        while (busy.exchange(true, std::memory_order_acquire))
            std::this_thread::yield();
    }
    container.reset();
    loop = newLoop;
    if (loop) {
        loop->lengthFinal = 1;
        container = std::make_unique<MidiContainer>(loop);
        container->Velocity = velocity;
        busy.store(false, std::memory_order_release);
        return true;
    }
    if (isActive())
        stopRequested.store(true, std::memory_order_release);
    startOffset = 0.0;
    lastPos = 0.0;
    busy.store(false, std::memory_order_release);
    if (plug)
        plug->waitForAudioBlock();
    if (listener)
        listener->onStopped(id, false);
    return true;
}

void LoopPlayer::start(bool repeatMode)
{
    if (!loop)
        return;
    if (listener)
        listener->onStarted(repeatMode);
    loop->cursor = firstEventAtOrAfter(*loop, startOffset);
    wrapCount = 0;
    // -1 makes processPart begin the single pass at the first block's position; the cursor was
    // taken from startOffset before it is overwritten.
    if (!repeatMode)
        startOffset = -1.0;
    repeat = repeatMode;
    // Stored last with release order, so an audio thread that sees playing also sees repeat and
    // wrapCount.
    playing.store(true, std::memory_order_release);
}

// playing stays true here: processPart clears it once it has sent the note-offs. A player that is
// not active leaves no request behind.
void LoopPlayer::stop(bool immediate)
{
    if (isActive())
        stopRequested.store(true, std::memory_order_release);
    startOffset = 0.0;
    if (loop) {
        resetLoopCursor();
        rewindWhenIdle();
    }
    lastPos = 0.0;
    if (!immediate && plug)
        plug->waitForAudioBlock();
    if (listener)
        listener->onStopped(id, immediate);
}

void LoopPlayer::halt()
{
    playing.store(false, std::memory_order_release);
    // Half a beat off, then rounded up, is the nearest whole beat: 2.3 gives 2 and 2.7 gives 3,
    // while 2.5 goes down to 2.
    startOffset = ceilToGrid(loopPos - 0.5, 1.0);
    if (loop) {
        const size_t at = firstEventAtOrAfter(*loop, startOffset);
        loop->cursor = at < loop->events.size() ? at : 0;
    }
    barIndex = 0;
    if (listener)
        listener->onStopped(id, false);
}

void LoopPlayer::setLoopOffset(double position)
{
    if (loop) {
        loop->playStart = position;
        loop->cursor = 0;
    }
    loopPos = 0.0;
}

double LoopPlayer::setStartPosition(double position, double grid)
{
    startOffset = ceilToGrid(position, grid);
    if (loop) {
        const size_t at = firstEventAtOrAfter(*loop, startOffset);
        loop->cursor = at < loop->events.size() ? at : 0;
    }
    barIndex = 0;
    return startOffset;
}

void LoopPlayer::seekBar(double position)
{
    startOffset = 0.0;
    if (loop) {
        const double bar = loop->barLength();
        barIndex = bar > 0.0 ? static_cast<int>(std::trunc(position / bar)) : 0;
        loop->cursor = MidiLoop::noCursor;
        loop->playStart = -loop->getRoundedLength();
    }
}

void LoopPlayer::setVelocity(int v)
{
    velocity = v;
    if (container)
        container->Velocity = v;
}

bool LoopPlayer::setRange(double start, double end)
{
    // An end that is NaN clears the range like an end of 0. Written as !(start < end), the test
    // refuses a NaN start too, and a refusal leaves the earlier range in force.
    if (end > 0.0 && !(start < end)) {
        logError("LoopPlayer %d: empty range %g to %g refused\n", id, start, end);
        return false;
    }
    rangeStart = end > 0.0 ? start : 0.0;
    rangeEnd = end > 0.0 ? end : 0.0;
    return true;
}

void LoopPlayer::rewindWhenIdle()
{
    if (!container)
        return;
    // renderEvents counts itself in readers while it walks the events, so the cursor is not reset
    // under a block in progress.
    while (container->readers.load(std::memory_order_acquire) != 0)
        std::this_thread::yield();
    container->rewind();
}

void LoopPlayer::sendAllNotesOff(BlockEventBuffer& buffer, int32_t frame)
{
    if (!notesOffPending.load(std::memory_order_acquire) && !stopRequested.load(std::memory_order_acquire))
        return;
    buffer.add(0xB0, kAllNotesOff, 0, frame);
    // A held pedal would keep notes ringing after all-notes-off, so it is lifted as well.
    buffer.add(0xB0, kSustainPedal, 0, frame);
    notesOffPending.store(false, std::memory_order_release);
}

void LoopPlayer::process(const VstTimeInfo& timeInfo, int32_t frames, BlockEventBuffer& buffer, int32_t frameOffset)
{
    if (!std::isfinite(timeInfo.ppqPos))
        return;
    // The loop end inside the block: the frames up to it, then the rest from
    // the loop (or range) start, as often as the block holds loop ends.
    bool continuation = false;
    while (frames > 0) {
        const int32_t played = processPart(timeInfo.ppqPos, frames, buffer, frameOffset, continuation);
        // With 512 frames and the loop end 200 frames in, the first call answers 200 and the
        // second covers the other 312 from frameOffset + 200. Calls that play nothing answer all
        // frames, which ends the loop.
        if (played >= frames)
            break;
        continuation = true;
        frameOffset += played;
        frames -= played;
    }
}

int32_t LoopPlayer::processPart(double p, int32_t frames, BlockEventBuffer& buffer, int32_t frameOffset,
                                bool continuation)
{
    if (notesOffPending.load(std::memory_order_acquire) || stopRequested.load(std::memory_order_acquire)) {
        // Must run before the exchange below clears stopRequested, since sendAllNotesOff tests
        // that flag itself.
        sendAllNotesOff(buffer, 0);
        if (stopRequested.exchange(false, std::memory_order_acq_rel)) {
            playing.store(false, std::memory_order_release);
            return frames;
        }
    }
    // busy is tried last, so it is taken only when there is something to play; the returns after
    // this line release it.
    if (!isActive() || !container || busy.exchange(true, std::memory_order_acquire))
        return frames;

    const double L = container->getEndPosition();
    const bool ranged = rangeEnd > 0.0 && rangeStart < rangeEnd;
    if (!(L > 0.0) || !plug) {
        busy.store(false, std::memory_order_release);
        return frames;
    }
    if (continuation) {
        // The rest of a block that crossed the end: the pass (or the range)
        // begins again here.
        loopPos = ranged ? rangeStart : (repeat ? 0.0 : std::max(startOffset, 0.0));
    } else if (!ranged) {
        loopPos = p - std::trunc(p / L) * L;
        // A single pass begun at 3 in a loop of 4 goes on past the end: a loopPos of 0.5 becomes
        // 4.5, which is 1.5 beats into the pass.
        if (!repeat && startOffset > 0.0 && loopPos - startOffset < 0.0)
            loopPos += L;
    } else {
        const double span = rangeEnd - rangeStart;
        // For a range from 4 to 8, song position 10 gives 4 + 10 - 2 * 4 = 6.
        loopPos = rangeStart + p - std::trunc(p / span) * span;
    }
    // A position behind the last one means a wrap or a transport moved back. The container's
    // cursor only runs forward, so it has to be rewound to find the earlier events.
    if (continuation || lastPos > loopPos) {
        container->rewind();
        ++wrapCount;
    }
    if (repeat) {
        startOffset = 0.0;
    } else if (wrapCount > 0) {
        // The single pass is over.
        if (isActive())
            stopRequested.store(true, std::memory_order_release);
        startOffset = 0.0;
        if (loop->tryAcquireBusy()) {
            loop->cursor = 0;
            loop->playStart = 0.0;
            loop->releaseBusy();
        }
        container->rewind();
        lastPos = 0.0;
        if (listener)
            listener->onStopped(id, true);
        // stopRequested was set above, so the note-offs go out on the part's last frame. The
        // request stays set for the next call, which clears playing.
        sendAllNotesOff(buffer, frameOffset + frames - 1);
        busy.store(false, std::memory_order_release);
        return frames;
    } else if (startOffset < 0.0) {
        startOffset = loopPos;
    }

    const double tempo = plug->getTempo();
    const float sampleRate = plug->getSampleRate();
    if (!isUsableTempo(tempo) || !(sampleRate > 0.0f)) {
        busy.store(false, std::memory_order_release);
        return frames;
    }
    const double blockBeats = frames * tempo / (sampleRate * 60.0);
    int32_t played = frames;
    const double r = loopPos - startOffset;
    // At least one frame is covered, so process always advances even when the end lies less than a
    // frame away.
    if (ranged && r + blockBeats > rangeEnd)
        played = std::clamp(plug->beatsToSamples(rangeEnd - r, tempo), 1, frames);
    else if (!ranged && r + blockBeats > L)
        played = std::clamp(plug->beatsToSamples(L - r, tempo), 1, frames);

    container->renderEvents(r, played, tempo, channel, 0, sampleRate, buffer, frameOffset, true);
    lastPos = r;
    busy.store(false, std::memory_order_release);
    return played;
}
