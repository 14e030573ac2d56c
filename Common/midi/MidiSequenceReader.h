// Reads a nested "MidiEvents" section of a song block: events whose note-ons
// carry their end time, and controller curves that become controller events.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/ChunkReader.h"

class MidiLoop;
struct MidiMessage;

// status + 256 x note + 65536 x velocity.
uint32_t packEvent(const MidiMessage& e);
// Packed/time pairs to the end of the line, appended to each loop given (a
// missing time reads as 0). False when a pair was damaged or a loop was full.
bool readEventPairs(ReaderContext& ctx, MidiLoop* first, MidiLoop* second);

class MidiSequenceReader : public ChunkReader
{
public:
    // Neither loop is owned; either may be none.
    MidiSequenceReader(MidiLoop* grooveLoop, MidiLoop* playingLoop);

    int handleEntry(ReaderContext& ctx) override;
    // Turns the curves into controller events of both loops.
    int endBlock(ReaderContext& ctx) override;

private:
    void append(const MidiMessage& e);
    void emitCurve(int controller, const std::vector<std::pair<double, double>>& points);

    MidiLoop* grooveLoop_;
    MidiLoop* playingLoop_;
    // (time in beats, value 0..1) per controller number.
    std::array<std::vector<std::pair<double, double>>, 128> curves_;
};
