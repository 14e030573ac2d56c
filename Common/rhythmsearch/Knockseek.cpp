/*
 * Taps become note pairs in two loops: a record loop that holds them at the times they were
 * placed, and a play loop that the player runs. They enter through queueTap into one ring per
 * thread, and idle or stopTapping drains the rings through applyTap. While tapping, the play loop
 * is changed only on a copy, which swapInPlayLoop hands over before the old one is released.
 * Atomic flags carry the state of the pass from applyTap to idle, which then decides when the
 * listener gets the loop. Taps are refused until startTapping has run.
 */
#include "rhythmsearch/Knockseek.h"

#include <algorithm>
#include <cmath>

#include "foundation/Log.h"
#include "midi/MidiLoop.h"

namespace {

constexpr int kNoteOn = 0x90;
constexpr int kNoteOff = 0x80;

MidiLoop* newLoop(int numerator, int denominator)
{
    auto* loop = new MidiLoop(4, 4, 24, 8);
    loop->numerator = numerator;
    loop->denominator = denominator;
    loop->addHolder();
    return loop;
}

// The caller owns the copy's one holder and must release it or pass it to swapInPlayLoop.
MidiLoop* copyOf(const MidiLoop& source)
{
    MidiLoop* loop = newLoop(source.numerator, source.denominator);
    loop->copyFrom(source);
    // Where the pass stands is the player's business, not the pattern's.
    loop->playStart = -1.0;
    loop->cursor = 0;
    return loop;
}

// An empty loop of `length` beats whose end is marked by a silent note-off
// just before it, so that it plays to its full length.
void makeEmpty(MidiLoop& loop, double length)
{
    loop.events.clear();
    // With a length of 4 beats the marker lands at 3.875, with 8 beats at 7.875.
    loop.insertEvent(length - Knockseek::kEndMarkerLead, kNoteOff, 0, 0);
    loop.length = length;
    loop.lengthFinal = 1;
    loop.cursor = 0;
}

}  // namespace

Knockseek::Knockseek(KnockseekListener& owner) : listener(owner)
{
    playLoop = newLoop(4, 4);
    recordLoop = newLoop(4, 4);
}

// The exchange refuses new taps and tells in the same step whether the player may still hold the
// loop. After stopTapping it is already detached, so the listener is not called again.
Knockseek::~Knockseek()
{
    // The player must let go of the play loop before it is freed.
    if (tapping.exchange(false, std::memory_order_acq_rel))
        listener.setTapPlayLoop(nullptr);
    MidiLoopBase::releaseHolder(playLoop);
    MidiLoopBase::releaseHolder(recordLoop);
}

double Knockseek::twoBars() const
{
    // 4/4 gives 4 * 8 / 4 = 8 beats, 6/8 gives 6 and 7/8 gives 7. A denominator of zero or less
    // falls back to 8 instead of being divided by.
    const int d = denominator.load(std::memory_order_relaxed);
    return d > 0 ? numerator.load(std::memory_order_relaxed) * 8.0 / d : 8.0;
}

void Knockseek::setMeter(int n, int d)
{
    numerator.store(n, std::memory_order_relaxed);
    denominator.store(d, std::memory_order_relaxed);
}

// The default is read by the next reset that starts empty; a pattern being tapped keeps its meter.
// A refused meter leaves the earlier default in place.
void Knockseek::setDefaultMeter(int n, int d)
{
    if (n <= 0 || d <= 0)
    {
        logError("Tap recorder: meter %d/%d refused\n", n, d);
        return;
    }
    defaultNumerator.store(n, std::memory_order_relaxed);
    defaultDenominator.store(d, std::memory_order_relaxed);
}

void Knockseek::startTapping()
{
    forceEmpty.store(false, std::memory_order_relaxed);
    // The rings are emptied and the loops rebuilt while tapping is still false, so reset does not
    // hand the loop to the player; tapRecordingChanged does that once everything is ready.
    discardTaps();
    reset();
    tapping.store(true, std::memory_order_release);
    listener.tapRecordingChanged(playLoop);
}

void Knockseek::stopTapping()
{
    // Taps that arrived before the stop still count.
    if (tapping.load(std::memory_order_acquire))
        drainTaps();
    // The flag falls before the rings are emptied. A producer that read it just earlier may still
    // push a tap, which idle then throws away.
    tapping.store(false, std::memory_order_release);
    discardTaps();
    // The player is detached first because tapLoopUpdated edits the play loop in place. That
    // clean-up comes before patternRecorded so that the search pattern is made from the cleaned
    // loop.
    listener.setTapPlayLoop(nullptr);
    listener.tapLoopUpdated(playLoop);
    listener.patternRecorded(playLoop, recordLoop, false);
    listener.tapRecordingChanged(nullptr);
}

void Knockseek::restart()
{
    // The flag stays set until startTapping clears it, so further resets in between start empty
    // too.
    forceEmpty.store(true, std::memory_order_relaxed);
    reset();
}

void Knockseek::applyGrid()
{
    // Starting from the record loop means a second grid works on the recorded times, not on times
    // the first grid has already moved.
    MidiLoop* rebuilt = copyOf(*recordLoop);
    const double grid = listener.getTapGrid();
    if (grid > 0.0)
        rebuilt->quantize(grid, 0, 127, -1, twoBars());
    // Quantising can put two taps on the same spot or change their order, so both are settled
    // before the player gets the loop.
    rebuilt->sortEvents();
    rebuilt->removeDuplicateEvents();
    swapInPlayLoop(rebuilt);
}

// The edit runs twice, once per loop, and must not keep a reference: the play loop it sees is
// freed at a later swap.
void Knockseek::editLoops(const std::function<void(MidiLoop&)>& edit)
{
    edit(*recordLoop);
    MidiLoop* edited = copyOf(*playLoop);
    edit(*edited);
    swapInPlayLoop(edited);
}

void Knockseek::reset()
{
    MidiLoop* pattern = listener.getPatternLoop();
    MidiLoop* source = listener.getPatternSecondLoop();
    MidiLoop* play = nullptr;
    MidiLoop* record = nullptr;
    if (forceEmpty.load(std::memory_order_relaxed) || pattern == nullptr || pattern->events.empty())
    {
        setMeter(defaultNumerator.load(std::memory_order_relaxed), defaultDenominator.load(std::memory_order_relaxed));
        continuesPattern.store(false, std::memory_order_relaxed);
        emptyPattern.store(true, std::memory_order_relaxed);
        const double bars = twoBars();
        record = newLoop(getNumerator(), getDenominator());
        makeEmpty(*record, bars);
        play = newLoop(getNumerator(), getDenominator());
        // In 4/4 the play loop starts at 4 beats and the record loop at 8, so the empty pattern
        // repeats every bar until applyTap lengthens it.
        makeEmpty(*play, bars / 2.0);
    }
    else
    {
        play = copyOf(*pattern);
        record = copyOf(source != nullptr ? *source : *pattern);
        // The meter is set before twoBars reads it: a 6/8 pattern is cut at 6 beats, even if the
        // meter before was 4/4.
        setMeter(play->numerator, play->denominator);
        const double bars = twoBars();
        if (std::round(play->getRoundedLength()) > bars)
        {
            play->length = bars;
            record->length = bars;
        }
        continuesPattern.store(true, std::memory_order_relaxed);
        emptyPattern.store(false, std::memory_order_relaxed);
    }
    // The record loop can be released at once, but the play loop may be running in the player and
    // has to go through swapInPlayLoop.
    MidiLoopBase::releaseHolder(recordLoop);
    recordLoop = record;
    swapInPlayLoop(play);
    tapSinceReset.store(false, std::memory_order_relaxed);
    wrappedTapPending.store(false, std::memory_order_relaxed);
    regularTapInPass.store(false, std::memory_order_relaxed);
    lastPosition.store(0.0f, std::memory_order_relaxed);
}

// Runs on the producer threads, so it touches neither loop. True means the tap is in the ring.
bool Knockseek::queueTap(SpscRing<Tap, kTapQueueSize>& ring, int velocity, int note, bool exact, double offset)
{
    if (!tapping.load(std::memory_order_acquire) || velocity == 0)
        return false;
    double position = listener.getTapPosition(true);
    if (!exact)
        position += offset;
    if (!std::isfinite(position))
        return false;
    Tap tap;
    tap.position = static_cast<float>(position);
    // -1 survives the clamp because applyTap turns it into the default note. A negative velocity
    // becomes 0, which applyTap drops.
    tap.note = static_cast<int16_t>(std::clamp(note, -1, 127));
    tap.velocity = static_cast<int16_t>(std::clamp(velocity, 0, 127));
    return ring.push(tap);
}

void Knockseek::recordTap(int velocity, int note, bool exact, double offset)
{
    queueTap(hostTaps, velocity, note, exact, offset);
}

void Knockseek::recordScreenTap(int velocity, int note, bool exact, double offset)
{
    queueTap(screenTaps, velocity, note, exact, offset);
}

void Knockseek::discardTaps()
{
    hostTaps.discard();
    screenTaps.discard();
}

void Knockseek::drainTaps()
{
    // All taps of one drain share a single pending copy, so many taps cost one copy and one
    // hand-over.
    MidiLoop* pending = nullptr;
    Tap tap;
    for (SpscRing<Tap, kTapQueueSize>* ring : {&hostTaps, &screenTaps})
        while (ring->pop(tap))
            applyTap(tap, pending);
    if (pending != nullptr)
        swapInPlayLoop(pending);
}

void Knockseek::applyTap(const Tap& tap, MidiLoop*& pending)
{
    const MidiLoop& current = pending != nullptr ? *pending : *playLoop;
    // In a loop of 4 beats, -0.1 becomes 3.9, which then counts as a tap for the next pass.
    double p = tap.position;
    if (p < 0.0)
        p += current.length;
    // A tap just before the loop end was meant for the start of the next pass.
    const double window = std::max(0.5 * listener.getTapGrid(), kWrapWindow);
    // With a grid of 0.5 the window is 0.25, so in a loop of 4 beats a tap at 3.8 moves to 0 and
    // one at 3.7 stays. Without a grid the window is 0.125.
    const bool wrapped = p < current.length && p > current.length - window;
    if (wrapped)
        p = 0.0;
    const int note = tap.note == -1 ? kDefaultTapNote : tap.note;
    if (tap.velocity == 0)
        return;

    recordLoop->insertEvent(p, kNoteOn, note, tap.velocity);
    recordLoop->insertEvent(p + kTapLength, kNoteOff, note, 0);
    if (!wrapped)
    {
        if (pending == nullptr)
            pending = copyOf(*playLoop);
        if (!continuesPattern.load(std::memory_order_relaxed))
        {
            // The first regular tap grows a one-bar pattern to two bars.
            const double bars = twoBars();
            pending->insertEvent(bars - kEndMarkerLead, kNoteOff, 0, 0);
            pending->length = bars;
        }
        pending->insertEvent(p, kNoteOn, note, tap.velocity);
        pending->insertEvent(p + kTapLength, kNoteOff, note, 0);
    }

    tapSinceReset.store(true, std::memory_order_relaxed);
    if (!wrapped)
        regularTapInPass.store(true, std::memory_order_relaxed);
    else if (!regularTapInPass.load(std::memory_order_relaxed))
        wrappedTapPending.store(true, std::memory_order_relaxed);
    emptyPattern.store(false, std::memory_order_relaxed);
}

void Knockseek::swapInPlayLoop(MidiLoop* pending)
{
    MidiLoop* old = playLoop;
    // Takes over the caller's holder on the pending loop; the caller must not release it
    // afterwards.
    pending->cursor = 0;
    playLoop = pending;
    // The player carries its pass over to the new loop and lets go of the
    // old one before this returns.
    if (tapping.load(std::memory_order_acquire))
        listener.setTapPlayLoop(pending);
    if (old != pending)
        MidiLoopBase::releaseHolder(old);
}

void Knockseek::idle()
{
    if (!tapping.load(std::memory_order_acquire))
    {
        discardTaps();
        return;
    }
    drainTaps();

    const float c = static_cast<float>(listener.getTapPosition(false));
    const float last = lastPosition.load(std::memory_order_relaxed);
    // A fall from 7.9 to 0.1 is a wrap. A negative stored position counts as one too, whatever the
    // current position is. If the current position is negative, the stored one is kept, so the
    // wrap is still found on a later call.
    if (analyseEachPass.load(std::memory_order_relaxed) && tapSinceReset.load(std::memory_order_relaxed)
        && (c < last || last < 0.0f))
    {
        // The loop has wrapped since the last check.
        if (c < 0.0f)
            return;
        bool handedOn = false;
        if (regularTapInPass.load(std::memory_order_relaxed))
        {
            handedOn = true;
            lastPosition.store(c, std::memory_order_relaxed);
            // The listener edits in place, so it gets a copy while the player goes on with the old
            // loop.
            MidiLoop* cleaned = copyOf(*playLoop);
            listener.tapLoopUpdated(cleaned);
            swapInPlayLoop(cleaned);
            regularTapInPass.store(false, std::memory_order_relaxed);
        }
        if (wrappedTapPending.load(std::memory_order_relaxed))
        {
            // The wrapped tap joins the play loop with the next hand-over.
            regularTapInPass.store(true, std::memory_order_relaxed);
            wrappedTapPending.store(false, std::memory_order_relaxed);
            // The negative value makes the next call with a valid position hand the loop on at
            // once, without waiting for another wrap.
            lastPosition.store(-1.0f, std::memory_order_relaxed);
            return;
        }
        // A pass without taps: the position is followed on, or a tap early
        // in the next pass would look like a wrap and be handed on mid-pass.
        if (!handedOn)
            lastPosition.store(c, std::memory_order_relaxed);
        return;
    }
    lastPosition.store(c, std::memory_order_relaxed);
}
