// Loop copies the Songwright hands to song blocks.
#pragma once

#include <memory>

#include "midi/MidiLoop.h"

// A copy of the loop from 0 to its rounded length.
inline std::unique_ptr<MidiLoop> copyOverRoundedLength(const MidiLoop& loop)
{
    std::unique_ptr<MidiLoop> copy = loop.copyRange(0.0, loop.getRoundedLength());
    if (!copy) {
        copy = std::make_unique<MidiLoop>(loop.numerator, loop.denominator);
        copy->copyFrom(loop);
    }
    return copy;
}
