// Kit-piece edits of groove loops: copying and removing one instrument's or
// one piece's events, removing pressure events, and where an instrument's
// hits fall on the 32nd-note grid.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "midi/MidiDrumContainerListener.h"
#include "midi/MidiLoop.h"
#include "kit/PieceLookup.h"

namespace {

// Note-off, note-on and key pressure are the kinds that carry a note number in data1. The edits
// below test this before they look data1 up as a note, because in a controller message the same
// byte is a controller number.
bool isKeyed(const MidiMessage& e)
{
    return e.kind() == 0x80 || e.kind() == 0x90 || e.kind() == 0xA0;
}

}  // namespace

void MidiLoop::removePieceEvents(int instrument, double from, double length, MidiDrumContainerListener& listener)
{
    if (instrument < 0)
        return;
    // A length of exactly 0 means no upper limit, so everything from `from` onwards qualifies.
    // Otherwise the window is half open: an event at from + length stays.
    const double to = length == 0.0 ? std::numeric_limits<double>::infinity() : from + length;
    std::erase_if(events, [&](const MidiMessage& e) {
        return isKeyed(e) && e.time >= from && e.time < to && listener.instrumentOfNote(e.data1) == instrument;
    });
}

void MidiLoop::copyPieceEvents(const MidiLoop& source, double from, double to, int instrument,
                               MidiDrumContainerListener& listener)
{
    for (const MidiMessage& e : source.events) {
        // Stopping here relies on the source being in time order. The copies are appended to
        // whatever this loop already holds, so the sort at the end is what merges the two.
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

void MidiLoop::hitPattern(int instrument, double from, double to, MidiDrumContainerListener& listener,
                          std::vector<bool>& bits) const
{
    std::fill(bits.begin(), bits.end(), false);
    if (instrument < 0 || instrument >= listener.instrumentCount())
        return;
    const double end = to < 0.0 ? length : to;
    for (const MidiMessage& e : events) {
        if (!e.isNoteOn() || e.time < from || e.time >= end || listener.instrumentOfNote(e.data1) != instrument)
            continue;
        // Slots are 1/8 beat wide, and the added 1/16 beat rounds to the nearest one. With `from`
        // at 0, a hit at 0.45 gives floor(0.5125 * 8) = 4, the slot of beat 0.5.
        const auto slot = static_cast<long>(std::floor((e.time - from + 0.0625) * 8.0));
        if (slot < 0)
            continue;
        if (static_cast<size_t>(slot) >= bits.size())
            break;
        bits[static_cast<size_t>(slot)] = true;
    }
}

void MidiLoop::markHitPositions(int instrument, double from, double to, MidiDrumContainerListener& listener,
                                std::vector<bool>& mask) const
{
    std::fill(mask.begin(), mask.end(), false);
    const double end = to < 0.0 ? length : to;
    for (const MidiMessage& e : events) {
        if (e.time >= end)
            break;
        if (!e.isNoteOn() || e.time < from || listener.instrumentOfNote(e.data1) != instrument)
            continue;
        const auto position = static_cast<long>(std::floor((e.time - from + 0.0625) * 8.0));
        // A hit just before the end can round up past the mask and is dropped, not wrapped to the
        // start. With 16 positions, a hit at 1.95 gives position 16 and ends the walk.
        if (position >= static_cast<long>(mask.size()))
            break;
        if (position >= 0)
            mask[static_cast<size_t>(position)] = true;
    }
}

void MidiLoop::removePressureEvents(double from, double to)
{
    // Zero or a negative `to` means no upper limit. Unlike the piece edits, the end is inclusive
    // here.
    const double end = to > 0.0 ? to : std::numeric_limits<double>::infinity();
    std::erase_if(events, [&](const MidiMessage& e) {
        return (e.kind() == 0xA0 || e.kind() == 0xD0) && e.time >= from && e.time <= end;
    });
}
