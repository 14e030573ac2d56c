// Groove loop timing edits: quantise, grid detection, stretch, scale, shift,
// length changes, repetition and leading bars.
#include <algorithm>
#include <cmath>

#include "foundation/Log.h"
#include "midi/LoopMath.h"
#include "midi/MidiLoop.h"
#include "midi/SongLimits.h"

using midi::truncToInt;

namespace {

// Nearest multiple of the grid, halves up (times are not negative).
double nearestGridPoint(double time, double grid)
{
    // With a grid of 0.25, 0.37 gives 1.98, cut to 1, so 0.25; 0.375 gives exactly 2, so 0.5.
    return truncToInt((time + grid / 2.0) / grid) * grid;
}

bool inNoteRange(int note, int lowNote, int highNote)
{
    return note >= lowNote && note <= highNote;
}

bool onChannel(const MidiMessage& e, int channel)
{
    return channel == -1 || e.channel() == channel;
}

// The first note-off after position i that ends the note started there.
size_t findNoteOff(const std::vector<MidiMessage>& events, size_t i)
{
    // The search goes by position in the vector, not by time, so callers may change times during
    // their walk as long as they sort only afterwards. The vector's size is returned when there is
    // no match, and callers must test for it before indexing.
    const MidiMessage& on = events[i];
    for (size_t j = i + 1; j < events.size(); ++j) {
        const MidiMessage& e = events[j];
        if (e.isNoteOff() && e.data1 == on.data1 && e.channel() == on.channel())
            return j;
    }
    return events.size();
}

}  // namespace

void MidiLoop::quantize(double grid, int lowNote, int highNote, int channel, double wrapLength)
{
    if (grid <= 0.0)
        return;
    // Events other than notes are only moved when the whole keyboard is quantised. Quantising a
    // few keys must not drag along pressure and controllers that also serve the other notes.
    const bool fullKeyRange = lowNote == 0 && highNote == 127;
    for (size_t i = 0; i < events.size(); ++i) {
        MidiMessage& e = events[i];
        if (e.isNoteOn() && inNoteRange(e.data1, lowNote, highNote) && onChannel(e, channel)) {
            const double q = nearestGridPoint(e.time, grid);
            const double shift = q - e.time;
            // A note rounded onto the wrap point belongs to the start of the loop. With grid 0.5
            // and wrapLength 4, a note at 3.8 rounds to 4.0 and lands on 0; its note-off at 3.9
            // becomes 4.1, then 0.1, so the duration is kept.
            const bool wrapped = wrapLength > 0.0 && q >= wrapLength;
            e.time = wrapped ? q - wrapLength : q;
            const size_t off = findNoteOff(events, i);
            if (off < events.size()) {
                double t = events[off].time + shift;
                // When only the note-off passes the wrap point, it is held there instead of
                // wrapping, since wrapping would put it before its own note-on.
                if (wrapped)
                    t -= wrapLength;
                else if (wrapLength > 0.0 && t >= wrapLength)
                    t = wrapLength;
                events[off].time = t;
            }
        } else if (fullKeyRange
                   && (e.kind() == 0xA0 || e.kind() == 0xB0 || e.kind() == 0xD0)) {
            // Pressure and controllers follow the notes; pitch bend and
            // program changes keep their places.
            const double q = nearestGridPoint(e.time, grid);
            e.time = wrapLength > 0.0 && q >= wrapLength ? q - wrapLength : q;
        }
    }
    if (!events.empty())
        sortEvents();
}

double MidiLoop::detectGrid(int lowNote, int highNote, int channel, double snapLimit) const
{
    std::array<bool, 128> notes {};
    // Clamping keeps the index inside the table. A range without any valid note selects nothing,
    // and the result is then 4.0.
    for (int note = std::max(lowNote, 0); note <= std::min(highNote, 127); ++note)
        notes[static_cast<size_t>(note)] = true;
    return detectGrid(notes, channel, snapLimit);
}

// Sorts each selected note-on into the coarsest straight or triplet position it fits, then returns
// the finest step with enough hits, in beats from 1/12 to 4. A snapLimit of zero or less skips the
// pre-snap. Above 1/8 beat the coarser pre-snap leaves no 32nd positions, so the result is never
// finer than 1/6.
double MidiLoop::detectGrid(const std::array<bool, 128>& notes, int channel, double snapLimit) const
{
    // Coarser pre-snap steps when the caller allows a larger timing spread.
    const bool fine = snapLimit <= 0.0 || snapLimit <= 1.0 / 8.0;
    const double straightStep = fine ? 1.0 / 8.0 : 1.0 / 4.0;
    const double tripletStep = fine ? 1.0 / 12.0 : 1.0 / 6.0;
    if (events.empty())
        return 4.0;

    int halfBar = 0, beat = 0, eighth = 0, sixteenth = 0, thirtySecond = 0;
    int firstTriplet = 0, secondTriplet = 0, sixteenthTriplet = 0, thirtySecondTriplet = 0;
    for (const MidiMessage& e : events) {
        if (!e.isNoteOn() || e.data1 >= notes.size() || !notes[e.data1] || !onChannel(e, channel))
            continue;
        const double u = e.time;
        double straight = u, triplet = u;
        if (snapLimit > 0.0) {
            straight = truncToInt(u / straightStep + 0.5) * straightStep;
            triplet = truncToInt(u / tripletStep + 0.5) * tripletStep;
        }
        const int b = truncToInt(straight * 8.0 + 0.5);   // 32nd notes
        const int d = truncToInt(triplet * 12.0 + 0.5);   // 1/12 beats
        const double straightError = std::fabs(b / 8.0 - u);
        const double tripletError = std::fabs(d / 12.0 - u);
        // Ties go to the straight grid, because beats and half beats lie on both grids. A hit at
        // 1.33 is 0.045 from 1.375 but only 0.003 from 16/12, so it counts as a triplet.
        if (straightError <= tripletError) {
            // The position repeats every four beats, whatever the time signature. Adding 32 keeps
            // it positive for negative times, as % keeps the sign: -4 becomes 28. Position 0 fits
            // every grid and so is not counted.
            const int p = ((b % 32) + 32) % 32;
            if (p == 0)
                continue;
            if (p == 16)
                ++halfBar;
            else if (p % 8 == 0)
                ++beat;
            else if (p % 4 == 0)
                ++eighth;
            else if (p % 2 == 0)
                ++sixteenth;
            else
                ++thirtySecond;
        } else {
            // Position within one beat in twelfths: 4 and 8 are the eighth triplets, other even
            // values lie on sixths, and odd ones need the 1/12 grid.
            const int p = ((d % 12) + 12) % 12;
            if (p == 0)
                ++beat;
            else if (p == 4)
                ++firstTriplet;
            else if (p == 8)
                ++secondTriplet;
            else if (p % 2 == 0)
                ++sixteenthTriplet;
            else
                ++thirtySecondTriplet;
        }
    }

    // The tests must run from fine to coarse, as the first match wins. One straight hit is enough
    // for its level, but triplets must outnumber the straight hits of that level: with no 32nds,
    // three triplet hits including a sixteenth triplet beat two sixteenths and give 1/6.
    if (thirtySecondTriplet > 0
        && secondTriplet + firstTriplet + sixteenthTriplet + thirtySecondTriplet > thirtySecond)
        return 1.0 / 12.0;
    if (thirtySecond > 0)
        return 1.0 / 8.0;
    if (sixteenthTriplet > 0 && secondTriplet + firstTriplet + sixteenthTriplet > sixteenth)
        return 1.0 / 6.0;
    if (sixteenth > 0)
        return 1.0 / 4.0;
    if (firstTriplet > 0 && secondTriplet + firstTriplet > eighth)
        return 1.0 / 3.0;
    if (eighth > 0)
        return 1.0 / 2.0;
    // Reached only when no hit fell on the first triplet or on a half beat, as either would have
    // returned above.
    if (secondTriplet > 0)
        return 2.0 / 3.0;
    if (beat > 0)
        return 1.0;
    if (halfBar > 0)
        return 2.0;
    return 4.0;
}

// Scales the grid point under each hit but keeps the hit's distance from it. The 80 ms are turned
// into beats by the tempo: 0.16 at 120.
void MidiLoop::stretchWithFeel(double factor, int tempo)
{
    // Hits within 80 ms of a grid point count as played on it.
    const double grid = detectGrid(0, 127, -1, tempo * 0.08 / 60.0);
    for (size_t i = 0; i < events.size(); ++i) {
        MidiMessage& e = events[i];
        if (!e.isNoteOn())
            continue;
        const double q = nearestGridPoint(e.time, grid);
        // With factor 2 and grid 0.5, a hit at 1.02 has q = 1 and shift = -1, and moves to 2.02:
        // the 0.02 delay is not doubled. The note-off takes the same shift, so the duration stays.
        const double shift = q * (1.0 - factor);
        e.time -= shift;
        const size_t off = findNoteOff(events, i);
        if (off < events.size())
            events[off].time -= shift;
    }
    length = getRoundedLength() * factor;
    sortEvents();
}

bool MidiLoop::stretch(double factor)
{
    if (factor == 1.0)
        return false;
    // The comparison is exact, so only a factor computed as 2.0 / 3.0 changes the signature; 0.667
    // merely scales the times. A 12/8 bar of 6 beats becomes a 4/4 bar of 4.
    if (factor == 2.0 / 3.0) {
        if (((numerator == 3 || numerator == 6) && denominator == 4)
            || ((numerator == 6 || numerator == 12) && denominator == 8)) {
            numerator = 4;
            denominator = 4;
        }
    } else if (factor == 1.5) {
        if (numerator == 4 && denominator == 4) {
            numerator = 6;
            denominator = 8;
        }
    }
    for (MidiMessage& e : events)
        e.time *= factor;
    length = getRoundedLength() * factor;
    return true;
}

// Unlike stretch, this keeps the time signature, and a factor of 1.0 still replaces the length
// with the rounded one.
void MidiLoop::scaleTime(double factor)
{
    const double rounded = getRoundedLength();
    for (MidiMessage& e : events)
        e.time *= factor;
    length = rounded * factor;
}

void MidiLoop::shiftTime(double offset)
{
    // All events move by the same amount, so their order holds and no sort is needed.
    for (MidiMessage& e : events)
        e.time += offset;
    length += offset;
}

void MidiLoop::setLength(double newLength)
{
    if (newLength >= length) {
        length = newLength;
        return;
    }
    // Marks the notes that are sounding at the current point of the walk, so that past the new end
    // only their note-offs are kept.
    bool held[128] = {};
    std::vector<MidiMessage> kept;
    kept.reserve(events.size());
    for (MidiMessage e : events) {
        const int note = e.data1 & 0x7F;
        if (e.time < newLength) {
            if (e.isNoteOn())
                held[note] = true;
            else if (e.isNoteOff())
                held[note] = false;
            kept.push_back(e);
        } else if (e.isNoteOff() && held[note]) {
            // A note sounding across the new end stops just before it.
            e.time = newLength - 0.001;
            // Clearing the mark drops any further note-off of this note. Cut to 4 beats, a note
            // from 3.5 to 4.5 ends at 3.999.
            held[note] = false;
            kept.push_back(e);
        }
    }
    events.swap(kept);
    length = newLength;
}

void MidiLoop::repeatToLength(double newLength, double period)
{
    if (period == -1.0)
        period = getRoundedLength();
    if (period >= newLength || events.empty() || period <= 0.0)
        return;
    // The walk includes the copies it appends, so the pattern repeats every
    // period until the new length, or until the loop holds as many events as
    // any block may.
    for (size_t i = 0; i < events.size(); ++i) {
        // This must be a copy, not a reference: push_back may reallocate the vector.
        MidiMessage copy = events[i];
        // With period 4 and new length 10, events at 0 and 3 gain copies at 4, 7 and 8; the next
        // would be at 11, so the walk ends. Stopping at the first one too late requires time
        // order.
        if (copy.time + period >= newLength)
            break;
        if (events.size() >= songlimits::kMaxLoopEvents) {
            logError("MidiLoop: repeating to %g beats stopped at %zu events\n", newLength, events.size());
            break;
        }
        copy.time += period;
        events.push_back(copy);
    }
    length = newLength;
}

bool MidiLoop::trimLeadingBars()
{
    if (events.empty())
        return false;
    const double bar = barLength();
    // Only whole empty bars go: with 4-beat bars, a first event at 9.7 gives start 8 and moves to
    // 1.7.
    const double start = truncToInt(truncToInt(events.front().time) / bar) * bar;
    if (start <= 0.0)
        return false;
    for (MidiMessage& e : events)
        e.time -= start;
    length -= start;
    return true;
}

// Returns true when the length was already right, not when it changed.
bool MidiLoop::recalcLength(bool wholeBars)
{
    if (events.empty()) {
        const bool unchanged = length == 0.0;
        length = 0.0;
        return unchanged;
    }
    const double last = events.back().time;
    const double bar = barLength();
    // An event exactly on a bar line opens another bar: with 4-beat bars, a last event at 8.0
    // gives 12. Without wholeBars it gives 9.
    const double newLength = wholeBars ? (truncToInt(last / bar) + 1.0) * bar
                                       : static_cast<double>(truncToInt(last + 1.0));
    if (newLength <= 0.0)
        return false;
    const bool unchanged = newLength == length;
    length = newLength;
    return unchanged;
}

int gridStepInBeat(double time, int stepsPerBeat)
{
    const int64_t step = truncToInt(stepsPerBeat * time + 0.5);
    // The step is rounded but the beat is cut off, so the result can equal stepsPerBeat: with 4
    // steps, 1.5 gives 6 - 4 = 2, but 1.95 gives 8 - 4 = 4.
    return static_cast<int>(step - int64_t{stepsPerBeat} * truncToInt(time));
}
