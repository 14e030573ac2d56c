#include "database/HitPatternMaker.h"

#include <cmath>

#include "database/HitPattern.h"
#include "database/SQLMidiConnectionHelper.h"
#include "kit/PieceParser.h"
#include "midi/MidiLoop.h"

namespace {

// A note-on this close before the bar start was meant on the beat (beats).
constexpr double kEarlyHitWindow = 0.02;
// Half a 32nd note (beats): positions round to the nearest 32nd, halves up.
constexpr double kHalfPosition = 0.0625;
constexpr int kPositionsPerBeat = 8;
int positionOf(double time)
{
    return static_cast<int>(std::floor(time * kPositionsPerBeat));
}

// The first note-off of the same note and channel after index i; the end
// when there is none.
size_t releaseOf(const std::vector<MidiMessage>& events, size_t i)
{
    const MidiMessage& on = events[i];
    for (size_t j = i + 1; j < events.size(); ++j)
    {
        const MidiMessage& e = events[j];
        if (e.isNoteOff() && e.data1 == on.data1 && e.channel() == on.channel())
            return j;
    }
    return events.size();
}

}  // namespace

std::vector<std::string> HitPatternMaker::makeHitPatterns(const MidiLoop& loop, const PieceParser* piece, float start,
                                                          float /*end*/) const
{
    const int n = groovedb::patternPositions(loop.numerator, loop.denominator);
    std::string pattern(static_cast<size_t>(n), '0');
    if (piece == nullptr)
        return {pattern};
    const double barStart = start;
    const auto& events = loop.events;
    for (size_t i = 0; i < events.size(); ++i)
    {
        const MidiMessage& e = events[i];
        // Controllers, pressure and pitch bend are no hits, whatever their
        // data bytes hold.
        if (!e.isNoteOn())
            continue;
        double time = e.time;
        if (time < barStart)
        {
            if (time <= barStart - kEarlyHitWindow)
                continue;
            time = barStart;
        }
        int position = positionOf(time - barStart + kHalfPosition);
        if (position >= n)
            break;
        if (services != nullptr && services->isCodedArticulationHit(e.data1, e.data2))
        {
            // The articulation sounds at its release: placed as far after the
            // release as the release lies after the note-on.
            const size_t off = releaseOf(events, i);
            if (off == events.size())
                continue;
            position = positionOf(2.0 * events[off].time - time - barStart + kHalfPosition);
            if (position >= n)
                continue;
        }
        if (piece->containsNote(e.data1, false))
            pattern[static_cast<size_t>(position)] = '1';
    }
    return {pattern};
}
