#include "GrooveFeel.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "MidiLoop.h"

namespace groovelib {

namespace {

constexpr int kDrumChannel = 9;   // channel 10

bool isSnare(int note)
{
    return std::find(std::begin(kSnareNotes), std::end(kSnareNotes), note) != std::end(kSnareNotes);
}

}  // namespace

GrooveFeel judgeFeel(const MidiLoop& loop)
{
    GrooveFeel feel;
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
        if (event.kind() == 0xC0 && event.channel() == kDrumChannel && event.data1 == kBrushProgram)
            feel.brushes = true;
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

}  // namespace groovelib
