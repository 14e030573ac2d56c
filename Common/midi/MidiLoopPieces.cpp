// Kit-piece edits of groove loops: copying and removing one instrument's or
// one piece's events, and removing pressure events.
#include <algorithm>
#include <limits>

#include "midi/MidiDrumContainerListener.h"
#include "midi/MidiLoop.h"
#include "kit/PieceLookup.h"

namespace {

bool isKeyed(const MidiMessage& e)
{
    return e.kind() == 0x80 || e.kind() == 0x90 || e.kind() == 0xA0;
}

}  // namespace

void MidiLoop::removePieceEvents(int instrument, double from, double length, MidiDrumContainerListener& listener)
{
    if (instrument < 0)
        return;
    const double to = length == 0.0 ? std::numeric_limits<double>::infinity() : from + length;
    std::erase_if(events, [&](const MidiMessage& e) {
        return isKeyed(e) && e.time >= from && e.time < to && listener.instrumentOfNote(e.data1) == instrument;
    });
}

void MidiLoop::copyPieceEvents(const MidiLoop& source, double from, double to, int instrument,
                               MidiDrumContainerListener& listener)
{
    for (const MidiMessage& e : source.events) {
        if (e.time > to)
            break;
        if (e.time >= from && e.time < to && isKeyed(e) && listener.instrumentOfNote(e.data1) == instrument)
            events.push_back(e);
    }
    sortEvents();
}

void MidiLoop::copyPieceEventsOfPiece(const MidiLoop& source, int piece, const PieceLookup& vendor, double from,
                                      double to)
{
    for (const MidiMessage& e : source.events) {
        if (e.time >= from && e.time < to && isKeyed(e) && vendor.indexOfPieceByNote(e.data1) == piece)
            events.push_back(e);
    }
    sortEvents();
}

void MidiLoop::removePressureEvents(double from, double to)
{
    const double end = to > 0.0 ? to : std::numeric_limits<double>::infinity();
    std::erase_if(events, [&](const MidiMessage& e) {
        return (e.kind() == 0xA0 || e.kind() == 0xD0) && e.time >= from && e.time <= end;
    });
}
