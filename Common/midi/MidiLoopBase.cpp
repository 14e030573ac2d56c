// Lengths shared by both loop forms.
#include "midi/MidiLoopBase.h"

#include "midi/LoopMath.h"

// Rounds up to a grid beat: in 4/4, 3.5 gives 4, and 4 gives 5 unless lengthFinal is 1.
double MidiLoopBase::getRoundedLength() const
{
    const double grid = gridBeat();
    const double rounded = midi::truncToInt(length / grid) * grid;
    if (rounded == length && lengthFinal == 1)
        return length;
    return rounded + grid;
}
