#include "Knockseek.h"

#include <algorithm>

#include "MidiLoop.h"

void NullTapLoopCleaner::cleanTapLoop(SQLMidiConnection*, MidiLoop& loop, bool, double, const PieceVendor*)
{
    // A tap take spans at most two bars of quarter-note beats.
    const double end = 2.0 * loop.numerator;
    loop.events.erase(std::remove_if(loop.events.begin(), loop.events.end(),
                                     [end](const MidiMessage& event) { return event.time >= end; }),
                      loop.events.end());
}
