// Hands a new preview loop to the groove player while it may be playing: the
// player takes the new loop between two audio blocks (SetMidiLoop waits for a
// block in progress), and only then is the old loop freed.
#pragma once

#include <memory>

class MidiLoop;
class MidiPlayer;

// Makes the player play next and frees what it played before; current
// becomes next. The player may be null (nothing to wait for).
void swapPreviewLoop(MidiPlayer* player, std::unique_ptr<MidiLoop>& current, std::unique_ptr<MidiLoop> next);

// A copy of the loop stretched by factor: by scaling every event time, or,
// with keepTempo, by the stretch that keeps the groove's feel at tempo (bpm).
std::unique_ptr<MidiLoop> stretchedCopy(const MidiLoop& loop, double factor, bool keepTempo, double tempo);
