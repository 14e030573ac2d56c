// Groove player: passes aligned to the bar lines of the sequencer's clock.
#include "midi/MvMidiPlayer.h"
#include "midi/MvMidiPlayerListener.h"

#include <algorithm>
#include <cmath>

#include "foundation/Log.h"
#include "midi/MidiLoop.h"
#include "midi/SequencerPlug.h"
#include "foundation/TryLockOrSkip.h"

namespace {

// Blocks the player left out because a control thread held its lock.
SkippedBlocks groovePlayerSkips("groove player blocks skipped (its lock was held by the editor)");
// Blocks in which the playing loop was passed because another thread held
// its busy flag.
SkippedBlocks grooveLoopSkips("groove player blocks without their loop (the loop was being changed)");

// Stands below the song positions played here, so lastEmitted > kNoEmission tells whether this
// block has sent an event yet.
constexpr double kNoEmission = -1000000.0;
constexpr double kStandingClock = 0.000001;   // beats: a clock that moved less stands
// Keeps a pass that ends exactly on a bar line on that line: with bars of 4 and a distance of 4,
// trunc of just under 1 gives 0, plus 1 makes one bar, not two.
constexpr double kGridEpsilon = 0.000001;
constexpr int kMaxEventsPerBlock = 4096;       // a bound on one block's work, far above any groove
constexpr int32_t kClockFilter = kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid | kVstBarsValid;

// The binary search needs the events sorted by time. When none is late enough the result is
// events.size(), which atEnd reads as the end of the pass.
size_t firstEventNotBefore(const MidiLoop& loop, double time)
{
    const auto it = std::lower_bound(loop.events.begin(), loop.events.end(), time,
                                     [](const MidiMessage& e, double t) { return e.time < t; });
    return static_cast<size_t>(it - loop.events.begin());
}

bool atEnd(const MidiLoop& loop)
{
    return loop.cursor >= loop.events.size();
}

}  // namespace

// Neither pointer is owned, and either may be null: without a plug nothing is sent and no clock is
// asked, without a listener the same loop repeats.
MvMidiPlayer::MvMidiPlayer(SequencerPlug* plug_, MvMidiPlayerListener* listener_) : plug(plug_), listener(listener_)
{
}

// The velocity offset itself stays as it is; its mode and its enabling go back to their defaults.
void MvMidiPlayer::reset()
{
    velocityOffsetEnabled.store(1, std::memory_order_relaxed);
    playState.store(kStopped, std::memory_order_release);
    tempo = 120.0;
    pendingPosition.store(-1.0, std::memory_order_relaxed);
    loop = nullptr;
    fixedTempo.store(0.0, std::memory_order_relaxed);
    position = 0.0;
    velocityMode.store(0, std::memory_order_relaxed);
    blockEnd = 0.0;
    allNotesOffPending.store(0, std::memory_order_relaxed);
}

// Keeps the loop's pointer, not a copy, so the loop must stay alive until restoreState puts it
// back. Its cursor and playStart live in the loop itself and are not saved.
void MvMidiPlayer::saveState()
{
    saved.loop = loop;
    saved.playState = getPlayState();
    saved.velocityOffset = getVelocityOffset();
    saved.velocityMode = getVelocityMode();
    saved.fixedTempo = fixedTempo.load(std::memory_order_relaxed);
    saved.velocityOffsetEnabled = velocityOffsetEnabled.load(std::memory_order_relaxed);
}

void MvMidiPlayer::restoreState()
{
    LockGuard guard(lock);
    loop = saved.loop;
    playState.store(saved.playState, std::memory_order_release);
    velocityOffset.store(saved.velocityOffset, std::memory_order_relaxed);
    velocityMode.store(saved.velocityMode, std::memory_order_relaxed);
    fixedTempo.store(saved.fixedTempo, std::memory_order_relaxed);
    velocityOffsetEnabled.store(saved.velocityOffsetEnabled, std::memory_order_relaxed);
}

// Counts from the start of the block, whereas the published pass position counts from its end and
// is wrapped at the loop length. Negative while the next pass is placed ahead of the position.
double MvMidiPlayer::getPassPosition()
{
    return loop ? position - loop->playStart : 0.0;
}

// In beats from the start of the pass, not of the song. With no event left it answers the loop's
// length.
double MvMidiPlayer::getNextEventTime()
{
    if (!loop || atEnd(*loop))
        return loop ? loop->length : 0.0;
    return loop->events[loop->cursor].time;
}

// Reads the fixed tempo directly, so a new one shows here before the next block has copied it into
// tempo.
double MvMidiPlayer::getTempo()
{
    const double fixed = fixedTempo.load(std::memory_order_relaxed);
    return fixed > 0.0 ? fixed : tempo;
}

void MvMidiPlayer::sendEvent(int32_t status, int32_t data1, int32_t data2, int32_t frame)
{
    if (plug)
        plug->processMidiEvent(status, data1, data2, frame);
}

// Sends controller 123, all notes off, on the first MIDI channel at frame 0. However often the
// flag was raised since the last flush, the exchange turns it into one message.
void MvMidiPlayer::flushAllNotesOff()
{
    // Flags raised by other threads are read first and exchanged only when
    // raised: a locked exchange every block costs more than the load.
    if (allNotesOffPending.load(std::memory_order_relaxed) != 0
        && allNotesOffPending.exchange(0, std::memory_order_acq_rel) != 0)
        sendEvent(0xB0, 123, 0, 0);
}

// A negative playStart marks a first pass: processBlock then places it afresh and does not ask the
// listener for another loop. With a rounded length of 8 the imaginary pass before it runs from -8
// to 0.
void MvMidiPlayer::restartPass()
{
    catchUpPending.store(1, std::memory_order_release);
    if (loop) {
        loop->cursor = MidiLoop::noCursor;
        loop->playStart = -loop->getRoundedLength();
    }
}

void MvMidiPlayer::setPlaying(int32_t state)
{
    const int32_t before = getPlayState();
    {
        // The cursor and pass start are the audio thread's: change them between blocks.
        LockGuard guard(lock);
        if (loop) {
            // Any request other than finishing a running pass starts the loop over, even when the
            // player is already playing.
            if (before == kStopped || state != kFinishPass) {
                loop->cursor = MidiLoop::noCursor;
                loop->playStart = -loop->getRoundedLength();
            } else if (!atEnd(*loop)) {
                // In the middle of a pass, finishing means stopping at this pass's end. At the end
                // of one, kFinishPass stays, and processBlock lets one more pass play before it
                // stops.
                state = kStopAtPassEnd;
            }
            // Written as a negated comparison so that a length that is not a number also refuses
            // to play.
            if (loop->events.empty() || !(loop->length > 0.0))
                state = kStopped;
        } else {
            state = kStopped;
        }
    }
    // Worked out after the block above, which may have turned the requested state into kStopped.
    // The host is called with the lock already released, so a slow answer does not make the audio
    // thread skip blocks.
    const bool starts = before == kStopped && state != kStopped;
    const bool stops = before != kStopped && state == kStopped;
    if (plug && plug->isMakerHost()) {
        if (starts)
            plug->canHostDo("MaroviaStarted");
        if (stops)
            plug->canHostDo("MaroviaStopped");
    }
    // The state goes first: a block that sees the all-notes-off flag then also sees the stop, and
    // cannot start new notes behind the flush.
    playState.store(state, std::memory_order_release);
    if (stops)
        allNotesOffPending.store(1, std::memory_order_release);
    positionSet.store(0, std::memory_order_relaxed);
}

// A null loop simply leaves the player without one. Otherwise the new loop starts afresh, takes
// the place of a pass that has not begun yet, or carries on inside the running pass.
void MvMidiPlayer::SetMidiLoop(MidiLoop* newLoop)
{
    LockGuard guard(lock);
    logDebug("SetMidiLoop %d %d\n", loop ? static_cast<int>(loop->events.size()) : -1,
             newLoop ? static_cast<int>(newLoop->events.size()) : -1);
    if (newLoop) {
        const bool stopped = getPlayState() == kStopped;
        if (stopped || !loop || atEnd(*loop)) {
            newLoop->cursor = MidiLoop::noCursor;
            newLoop->playStart = -newLoop->getRoundedLength();
            // Its first pass starts at the next block: until that block is
            // played, taps land at its start, not where the last loop was.
            passPosition.store(0.0, std::memory_order_release);
        } else if (loopSwitched && loop->playStart > blockEnd) {
            logDebug("SetMidiLoop %d %d\n", 1, 0);
            // The listener's loop was placed but has not reached its start, so the new loop takes
            // over that start and plays from its first event.
            newLoop->playStart = loop->playStart;
            newLoop->cursor = 0;
        } else {
            logDebug("SetMidiLoop %d %d\n", 2, 0);
            newLoop->playStart = loop->playStart;
            // The cursor is valid here, since the end of the loop was handled in the first branch.
            const double c = loop->events[loop->cursor].time;
            const double bar = 4.0 / loop->denominator * loop->numerator;
            // When the old loop's next event is less than a bar away, the new loop joins at that
            // event's time, else at the end of the last block. In 4/4 at beat 3, a next event at 6
            // gives 6 (3 > 2), one at 8 gives 3.
            newLoop->cursor = blockEnd - loop->playStart > c - bar
                                  ? firstEventNotBefore(*newLoop, c)
                                  : firstEventNotBefore(*newLoop, blockEnd - loop->playStart);
        }
    }
    loop = newLoop;
    loopSwitched = 0;
    positionSet.store(0, std::memory_order_relaxed);
}

// Mode 0 adds the offset, any other mode scales by (offset + 64) / 64. With an offset of 32,
// velocity 80 becomes 112 when added and 120 when scaled. The lower bound is 1 because a note-on
// with velocity 0 means note-off in MIDI.
int MvMidiPlayer::playedVelocity(int velocity) const
{
    const int base = velocityOffsetEnabled.load(std::memory_order_relaxed) ? velocityOffset.load(std::memory_order_relaxed)
                                                                          : 0;
    int value;
    if (velocityMode.load(std::memory_order_relaxed) != 0)
        value = static_cast<int>(std::trunc((base + 64) * 0.015625 * velocity + 0.5));
    else
        value = velocity + base;
    return std::clamp(value, 1, 127);
}

// Called with the current loop's busy flag held; moves playStart and may change loop. The cursor
// of a loop taken from the listener is left to the caller.
void MvMidiPlayer::placeNextPass(bool follow, bool firstPass)
{
    const double rounded = loop->getRoundedLength();
    const double fixed = fixedTempo.load(std::memory_order_relaxed);
    bool placed = false;
    if (follow && !noBarGrid) {
        // The answer is kept for the rest of the block, as several short passes may end within one
        // block.
        if (!gridAsked) {
            gridAsked = true;
            const VstTimeInfo* clock = plug ? plug->getTransportInfo(kClockFilter, false) : nullptr;
            gridValid = clock && (clock->flags & kVstTimeSigValid) && (clock->flags & kVstBarsValid)
                        && std::isfinite(clock->barStartPos) && clock->timeSigDenominator > 0
                        && clock->timeSigNumerator >= 0;
            if (gridValid) {
                gridBarStart = clock->barStartPos;
                gridNumerator = clock->timeSigNumerator;
                gridDenominator = clock->timeSigDenominator;
            }
        }
        if (!gridValid) {
            noBarGrid = 1;
        } else if (fixed <= 0.0 && !positionSet.load(std::memory_order_relaxed)) {
            // Only a player that takes its position from the clock is on the
            // clock's bars: at a tempo of its own it runs on its own time,
            // and a pass placed on the clock's bar would lie anywhere before
            // or after it (a pass behind it plays nothing and ends the
            // preview).
            double bar = static_cast<double>(gridNumerator) / gridDenominator * 4.0;
            // A numerator of 0 passes the check above and would make the divisions below divide by
            // zero.
            if (bar == 0.0)
                bar = 4.0;
            const double v = loop->playStart + rounded;   // where the pass ends
            // Picks the first bar line at or after the pass end v, counted from the clock's bar
            // start. If v does not lie beyond that start, it is the last bar line not after the
            // position. A first pass with v = 0, bar start 8 and position 9.5 starts at 8 and is
            // joined 1.5 beats in.
            double s = gridBarStart;
            if (v > s)
                s += (std::trunc((v - s - kGridEpsilon) / bar) + 1.0) * bar;
            else if (s > position)
                s -= (std::trunc((s - position - kGridEpsilon) / bar) + 1.0) * bar;
            // A loop that fits into the gap before the bar line repeats at once. With a bar of 4,
            // a 2-beat loop ending at 10 restarts at 10 instead of 12, while a 3-beat loop ending
            // at 11 waits for 12.
            if (s - v <= bar && s - v >= rounded)
                s = v;
            loop->playStart = s;
            placed = true;
        }
    }
    if (!placed) {
        // Holds while the pass end is not yet behind the block's start; otherwise the pass starts
        // on the next whole beat, 10 for a position of 9.5.
        if (blockEnd - loop->playStart > 0.0 && rounded >= position - loop->playStart)
            loop->playStart += rounded;   // the next pass follows directly
        else
            loop->playStart = std::ceil(position);
    }
    loopSwitched = 0;
    if (!firstPass && listener) {
        // The next loop's flag is taken before the current one is given up. If it cannot be had,
        // the current loop plays another pass.
        if (MidiLoop* next = listener->nextLoop(); next && next != loop && next->tryAcquireBusy()) {
            next->playStart = loop->playStart;
            loop->releaseBusy();
            loop = next;
            loopSwitched = 1;
        }
    }
}

void MvMidiPlayer::processBlock(bool follow, int32_t frames)
{
    // A skipped block changes nothing here: the raised flags and a pending jump wait for the next
    // block that gets the lock.
    TryLockOrSkip held(lock, groovePlayerSkips);
    if (!held)
        return;
    gridAsked = false;

    const double pending = pendingPosition.load(std::memory_order_relaxed) != -1.0
                               ? pendingPosition.exchange(-1.0, std::memory_order_acq_rel)
                               : -1.0;
    if (pending >= 0.0) {
        if (loop) {
            // Places the pass so that the end of the last block lies `pending` beats into it: with
            // blockEnd 10 and a jump to 3, the pass starts at 7.
            loop->playStart = blockEnd - pending;
            loop->cursor = firstEventNotBefore(*loop, pending);
        }
        // Keeps later passes off the clock's bar lines, so the jump is not undone at the next loop
        // end. setPlaying and SetMidiLoop clear it.
        positionSet.store(1, std::memory_order_relaxed);
        // Raised before the flush below, so notes of the old place end in this block, ahead of the
        // new events.
        allNotesOffPending.store(1, std::memory_order_relaxed);
    }
    flushAllNotesOff();
    blockStartHook();
    if (alwaysFollowClock)
        follow = true;

    // Non-null means the busy flag is held until the end of this function. If it was not obtained,
    // the clock is still read and the position moves on without events.
    MidiLoop* playing = nullptr;
    if (getPlayState() != kStopped && loop) {
        if (loop->tryAcquireBusy())
            playing = loop;
        else
            grooveLoopSkips.add();
    }

    // The clock.
    double e = position;
    bool clockPosition = false;
    const double fixed = fixedTempo.load(std::memory_order_relaxed);
    // With a fixed tempo the clock is not asked for its position, so the block simply continues
    // from blockEnd.
    if (isUsableTempo(fixed)) {
        tempo = fixed;
    } else {
        // Asked every block: a clock that failed for a while is followed
        // again as soon as it answers.
        const VstTimeInfo* clock = plug ? plug->getTransportInfo(kClockFilter, false) : nullptr;
        if (clock) {
            if ((clock->flags & kVstTempoValid) && isUsableTempo(clock->tempo)) {
                tempo = clock->tempo;
                if (clockFailures > 0)
                    clockFailures = positionMissing = noBarGrid = 0;
            } else if (clockFailures < 255) {
                // Stops at 255, as the 8-bit counter would otherwise wrap to 0 and look like a
                // working clock.
                ++clockFailures;
            }
            if ((clock->flags & kVstPpqPosValid) && std::isfinite(clock->ppqPos)) {
                e = clock->ppqPos;
                clockPosition = true;
                // The bar grid is tried again once the position returns. If placeNextPass gave it
                // up for lack of bar data alone, a returning position does not apply and it stays
                // off.
                if (positionMissing)
                    noBarGrid = 0;
                positionMissing = 0;
            } else {
                positionMissing = noBarGrid = 1;
            }
        } else {
            if (clockFailures < 255)
                ++clockFailures;
            positionMissing = noBarGrid = 1;
        }
    }

    if (follow && clockPosition) {
        if (e - position < -kClockBackStep) {
            if (playing) {
                if (noBarGrid) {
                    playing->cursor = 0;
                    // Without bar lines the nearest whole beat serves if it lies ahead: a clock
                    // back at 3.7 starts the pass at 4, with the cursor on the first event.
                    const double beat = std::floor(e + 0.5);
                    if (beat > e)
                        playing->playStart = beat;
                    playing->cursor = firstEventNotBefore(*playing, e - playing->playStart);
                } else {
                    // Leaves the placing to the event loop below, which treats this as a first
                    // pass on the clock's bars.
                    playing->cursor = MidiLoop::noCursor;
                    playing->playStart = -playing->getRoundedLength();
                }
            }
        } else if ((!plug || plug->transportSettleCount() == 0) && e - position < kStandingClock) {
            // The clock stood still or slipped back a little: continuing from the last block's end
            // avoids playing the same stretch twice.
            e = std::max(blockEnd, e);
        }
    } else {
        e = blockEnd;
    }

    const float sampleRate = plug ? plug->getSampleRate() : 0.0f;
    position = e;
    // The tempo must be settled before this, as it decides how many beats the block covers.
    blockEnd = e + framesToBeats(frames, tempo, sampleRate);
    // A start: the clock leads the host's position by the latency the host
    // compensates, and a host that cannot run that latency before its start
    // point (the timeline's start) would leave out what lies there; the first
    // pass plays it at the block's start.
    const bool catchUp = catchUpPending.load(std::memory_order_relaxed) != 0
                         && catchUpPending.exchange(0, std::memory_order_acq_rel) != 0 && follow && clockPosition;
    // A lead of 4800 frames at 48 kHz and 120 bpm reaches 0.2 beats back. Events found there lie
    // before the block and are sent at frame 0.
    const double catchUpFrom =
        catchUp && plug ? position - framesToBeats(std::max(plug->timelineLeadFrames(), 0), tempo, sampleRate) : position;

    // A sample rate above 0 also proves that plug is not null, which the calls below depend on.
    if (playing && sampleRate > 0.0f && isUsableTempo(tempo) && frames > 0) {
        double lastEmitted = kNoEmission;
        // Each turn either sends one event or leaves the loop, so the bound holds even for very
        // short passes. Events beyond it keep their place and go out at frame 0 of the next block.
        for (int emitted = 0; emitted < kMaxEventsPerBlock;) {
            // Reached as soon as the last event is sent, not when the loop's length has run out,
            // so the next pass is often placed well ahead of the block.
            if (atEnd(*loop)) {
                if (loop->events.empty()) {
                    // An empty loop has no events to pace it, so its end is handled at most once
                    // per beat, or per longer note value of its denominator.
                    const double step = std::max(1.0, 4.0 / loop->denominator);
                    if (blockEnd - loop->playStart < step)
                        break;
                }
                const int32_t state = getPlayState();
                if (state == kStopAtPassEnd) {
                    // This block's flush is already past, so the message goes out with the next
                    // block and does not cut the events just sent.
                    allNotesOffPending.store(1, std::memory_order_release);
                    playState.store(kStopped, std::memory_order_release);
                    if (plug)
                        plug->notifyPlayerStopped();
                    break;
                }
                if (state == kFinishPass)
                    playState.store(kStopAtPassEnd, std::memory_order_release);
                loopEndHook();
                // Must be read before placeNextPass overwrites playStart.
                const bool firstPass = loop->playStart < 0.0;
                loop->cursor = 0;
                MidiLoop* before = loop;
                placeNextPass(follow, firstPass);
                if (loop != before)
                    playing = loop;   // switched by the listener; its busy flag is ours
                // Skips what lies before the last event sent, or before the block if none was, so
                // joining a pass midway does not fire all its earlier events at once.
                const double from = (lastEmitted > kNoEmission ? lastEmitted : catchUpFrom) - loop->playStart;
                loop->cursor = firstEventNotBefore(*loop, from);
                if (atEnd(*loop))
                    break;
            }
            const MidiMessage& event = loop->events[loop->cursor];
            const double t = loop->playStart + event.time;
            // Late events are clamped to the first frame instead of getting a negative one.
            const int32_t frame = std::max(0, plug->beatsToSamples(t - position, tempo));
            if (frame >= frames)
                break;
            lastEmitted = t;
            const int data2 = event.isNoteOn() ? playedVelocity(event.data2) : event.data2;
            sendEvent(event.status, event.data1, data2, frame);
            ++loop->cursor;
            ++emitted;
        }
    }
    if (playing)
        playing->releaseBusy();
    // Negative while the next pass lies ahead: a start at 16 and a block end at 15.5 give -0.5.
    double pass = loop ? blockEnd - loop->playStart : 0.0;
    if (loop && loop->length > 0.0 && pass >= loop->length)
        pass = std::fmod(pass, loop->length);   // the next pass begins in this block
    passPosition.store(pass, std::memory_order_release);
}
