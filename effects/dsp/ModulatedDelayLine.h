// A delay line whose delay a block-rate triangle oscillator sweeps: the
// chorus-like diffusers of the reverb tails.
#pragma once

#include <cstdint>

#include "effects/dsp/DelayLine.h"
#include "effects/dsp/Lfo.h"

namespace dsp {

// The base delay is the line's delay; the oscillator adds an offset of up to
// ±depth samples in 16.16 fixed point, ramped across each block. The read
// index of the base serves as a running sample counter that starts at 0 while
// the write index starts at the delay, so the total delay is the base delay
// plus the offset. Depths must stay below the base delay.
class ModulatedDelayLine : public DelayLine
{
public:
    // No second buffer; the oscillator ticks at the block rate of 44100 Hz at
    // 0.015 Hz from half a cycle back; depth 0.
    explicit ModulatedDelayLine(int32_t length);
    ~ModulatedDelayLine() override = default;

    // The oscillator runs once per 16 samples of `rate` Hz.
    void setSampleRate(float rate);
    // A triangle sweep of ±depthSamples at rateHz.
    void configure(float depthSamples, float rateHz);
    // Clears the line and starts the sweep at `offset` cycles (0..1).
    void reset(float offset);

    // Allpass (Catmull-Rom read) and feedback comb (linear read) on the swept
    // delay.
    void processModulatedAllpass(float* out, const float* in);
    using DelayLine::processModulatedComb;
    void processModulatedComb(float* out, const float* in);

    Lfo lfo;
    int32_t modulationOffset = 0;  // 16.16 samples
    int32_t modulationStep = 0;    // per sample, 16.16
    float depth = 0.0f;            // samples × 65536

private:
    template <bool kAllpass>
    void processSwept(float* out, const float* in);
};

}  // namespace dsp
