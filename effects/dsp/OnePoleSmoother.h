// A gain ramp applied block by block: a new target becomes a 16-sample
// linear ramp from the previous value.
#pragma once

#include "effects/dsp/SignalBuffer.h"

namespace dsp {

// The amplifier engines multiply their signal by the ramp that rampTo
// returns. The first-order low-pass coefficients of setTimeConstant are
// stored for the owner's use (with the two history words, which the owner
// clears on reset); rampTo does not read them.
struct OnePoleSmoother
{
    float current = 0.0f;         // value reached by the last ramp
    float sampleRate = 44100.0f;  // Hz
    float history0 = 0.0f;        // owner's filter memories
    float history1 = 0.0f;
    float b0 = 0.0f, b1 = 0.0f, a1 = 0.0f;
    SignalBuffer ramp;            // the last ramp

    // Stores the rate and the coefficients of ωc/(s + ωc), ωc = 1.0000296/t
    // rad/s (t in seconds), by the bilinear transform at `rate` Hz.
    void setTimeConstant(float rate, float seconds);

    // Fills `ramp` with 16 samples from the current value towards `target`
    // (sample 0 is the old value; the current value ends at the target up to
    // rounding) and returns it.
    const SignalBuffer& rampTo(float target);
};

}  // namespace dsp
