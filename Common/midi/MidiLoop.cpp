// Groove loop in vector form: construction, copies, ranges, merge and order.
#include "midi/MidiLoop.h"

#include <algorithm>

#include "midi/LoopMath.h"

using midi::truncToInt;

// Builds loops, copies and cuts them, joins two into one and puts events in order, all on one
// array whose events stand in ascending time. copyRange and updateLengthFinal rely on that order;
// mergeFrom restores it by sorting, appendLoop by shifting the added events behind the rounded
// length. None of these methods takes the busy flag, so the caller holds it when another thread
// shares the loop.
MidiLoop::MidiLoop(int numerator_, int denominator_, int midiClocksPerClick_,
                   int thirtySecondsPerQuarter_)
{
    numerator = numerator_;
    denominator = denominator_;
    midiClocksPerClick = midiClocksPerClick_;
    thirtySecondsPerQuarter = thirtySecondsPerQuarter_;
}

// The cursor is not copied: it keeps its old index, which may now stand at a different event.
void MidiLoop::copyFrom(const MidiLoop& other)
{
    if (&other == this)
        return;
    events = other.events;
    length = other.length;
    playStart = other.playStart;
    lengthFinal = other.lengthFinal;
    numerator = other.numerator;
    denominator = other.denominator;
}

std::unique_ptr<MidiLoop> MidiLoop::copyRange(double from, double to, Cursor* scanCursor) const
{
    if (to <= 0.0)
        to = getRoundedLength();
    auto range = std::make_unique<MidiLoop>(numerator, denominator, midiClocksPerClick,
                                            thirtySecondsPerQuarter);
    range->length = to - from;
    range->lengthFinal = 1;
    range->events.reserve(events.size());

    size_t i = scanCursor ? std::min(*scanCursor, events.size()) : 0;
    while (i < events.size() && events[i].time < from)
        ++i;
    for (; i < events.size(); ++i) {
        const MidiMessage& e = events[i];
        // With from 4 and to 8, a note-off at 8 is taken and lands at 4, but the first other event
        // at 8 ends the scan, so note-offs at 8 must stand ahead of it.
        if (e.time > to || (e.time == to && !e.isNoteOff()))
            break;
        if (e.time == from && e.isNoteOff())
            continue;   // it ends a note that started before the range
        MidiMessage moved = e;
        moved.time -= from;
        range->events.push_back(moved);
    }
    if (scanCursor)
        *scanCursor = i;
    return range;
}

void MidiLoop::updateLengthFinal()
{
    if (events.empty())
        return;
    const double last = events.back().time;
    if (last < length) {
        lengthFinal = 1;
        return;
    }
    for (size_t i = events.size(); i > 0 && events[i - 1].time == last; --i) {
        const MidiMessage& e = events[i - 1];
        if (!e.isNoteOff() && !e.isController())
            return;   // something starts exactly at the end: the end is not final
    }
    lengthFinal = 1;
}

void MidiLoop::sortEvents()
{
    // std::sort may reorder events that EventOrder holds equal; sortByTime keeps such ties in
    // place.
    std::sort(events.begin(), events.end(), EventOrder());
}

void MidiLoop::mergeFrom(const MidiLoop& other)
{
    const std::vector<MidiMessage> added = other.events;   // safe when merging a loop into itself
    const double otherLength = other.length;
    events.insert(events.end(), added.begin(), added.end());
    sortEvents();
    updateLengthFinal();
    length = std::max(length, otherLength);
}

void MidiLoop::appendLoop(MidiLoop& other)
{
    const double offset = getRoundedLength();
    const double otherLength = other.length;
    std::vector<MidiMessage> added = other.events;
    for (MidiMessage& e : added)
        e.time += offset;
    // When a loop is appended to itself, storing the shifted events here would lose the originals.
    if (&other != this)
        other.events = added;
    events.insert(events.end(), added.begin(), added.end());
    // In 4/4, a loop of 3.5 beats followed by one of 2 ends at 4 + 2 = 6.
    length = offset + otherLength;
}

int16_t MidiLoop::lastControllerValueBefore(double time, int controller) const
{
    int16_t value = -1;
    for (const MidiMessage& e : events) {
        if (e.time < time && e.isController() && e.data1 == controller)
            value = e.data2;
    }
    return value;
}

MidiLoop* MidiLoop::sortByTime(MidiLoop* loop, bool deleteInput)
{
    // Callers compare pointers before deleting: a short loop comes back as itself, a longer one as
    // a new loop the caller owns.
    if (!loop || loop->events.size() < 2)
        return loop;
    auto* sorted = new MidiLoop(4, 4, 24, 8);
    sorted->events = loop->events;
    // Stable and without recursion: events at one instant keep their array
    // order, and thousands of them (a hostile file) cost n log n, not a stack.
    std::stable_sort(sorted->events.begin(), sorted->events.end(),
                     [](const MidiMessage& a, const MidiMessage& b) { return a.time < b.time; });
    if (deleteInput)
        delete loop;
    return sorted;
}
