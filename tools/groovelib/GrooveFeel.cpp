#include "tools/groovelib/GrooveFeel.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "midi/MidiFile.h"
#include "midi/MidiLoop.h"
#include "midi/MidiTrack.h"
#include "midi/TrackBytes.h"

namespace groovelib {

namespace {

bool isSnare(int note)
{
    return std::find(std::begin(kSnareNotes), std::end(kSnareNotes), note) != std::end(kSnareNotes);
}

}  // namespace

GrooveFeel judgeFeel(const MidiLoop& loop, bool brushSet)
{
    GrooveFeel feel;
    feel.brushes = brushSet;
    int sideSticks = 0;
    int quietSnares = 0;
    int loudestSnare = 0;
    // What each beat (a whole quarter note from the start) holds off the
    // beat: hits on the sixteenths, the half beat and the triplet.
    struct OffBeats
    {
        bool sixteenth = false, half = false, lateSixteenth = false, triplet = false;
    };
    std::map<long, OffBeats> beats;
    const auto near = [](double inBeat, double position) { return std::fabs(inBeat - position) <= kOffBeatTolerance; };
    for (const MidiMessage& event : loop.events) {
        if (!event.isNoteOn())
            continue;
        if (event.data1 == kSideStickNote)
            ++sideSticks;
        if (isSnare(event.data1)) {
            loudestSnare = std::max<int>(loudestSnare, event.data2);
            if (event.data2 <= kGhostVelocity)
                ++quietSnares;
        }
        const long beat = static_cast<long>(std::floor(event.time + kOffBeatTolerance));
        const double inBeat = event.time - static_cast<double>(beat);
        OffBeats& off = beats[beat];
        off.sixteenth |= near(inBeat, 0.25);
        off.half |= near(inBeat, 0.5);
        off.lateSixteenth |= near(inBeat, 0.75);
        off.triplet |= near(inBeat, 2.0 / 3.0);
    }
    feel.crossStick = sideSticks >= kMinimumSideStickHits;
    feel.ghostNotes = quietSnares >= kMinimumGhostNotes && loudestSnare >= kAccentVelocity;

    if (loop.denominator == 4) {
        // Swung: the off-beat on the triplet, or dotted (the late sixteenth
        // alone); straight: the half beat or the first sixteenth.
        long swung = 0, straight = 0;
        for (const auto& [beat, off] : beats) {
            if (off.half || off.sixteenth)
                ++straight;
            else if (off.triplet || off.lateSixteenth)
                ++swung;
        }
        feel.swing = swung >= kMinimumSwungBeats && swung > straight;
        feel.shuffle = feel.swing && static_cast<double>(swung) >= kShuffleShare * static_cast<double>(beats.size());
    }
    return feel;
}

bool asksForBrushSet(const MidiFile& file)
{
    for (size_t t = 0; t < file.count(); ++t) {
        const MidiTrack* track = file[t];
        if (track == nullptr)
            continue;
        midi::TrackBytes bytes{track->data.data(), track->data.size()};
        int running = 0;
        while (!bytes.atEnd()) {
            bytes.varLen();
            if (bytes.atEnd())
                break;
            const uint8_t first = bytes.peek();
            if (first == 0xFF) {   // meta event: type, length, data
                bytes.skip(2);
                bytes.skip(bytes.varLen());
                continue;
            }
            if (first == 0xF0 || first == 0xF7) {   // system exclusive: length, data
                bytes.next();
                bytes.skip(bytes.varLen());
                continue;
            }
            if (first & 0x80)
                running = bytes.next();
            const int count = running != 0 ? MidiLen(running) : -1;
            if (count < 0)
                break;   // damaged: what follows cannot be read
            if ((running & 0xF0) == 0xC0 && bytes.peek() == kBrushProgram)
                return true;
            bytes.skip(static_cast<size_t>(count));
        }
    }
    return false;
}

}  // namespace groovelib
