/*
 * Applies a target's velocity transform ahead of its note-on and rounds velocities down to steps
 * of 2^quantize.
 */
#include "sampler/MidiTarget.h"

Pad* MidiTarget::noteOnFiltered(int32_t velocity, int32_t bypass)
{
    const int32_t v = apply(velocity);
    if (v < 0)
        return pad();
    return noteOn(v, bypass);
}

int32_t MidiTarget::quantizeVelocity(int32_t v) const
{
    if (quantize <= 0 || v < 1 || v > 126)
        return v;
    // With quantize 3, velocity 20 gives ((19 >> 3) << 3) + 1 = 17.
    return (((v - 1) >> quantize) << quantize) + 1;
}
