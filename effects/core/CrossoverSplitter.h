// Divides one signal into two paths: by balance, by a low/high crossover, or
// into a band and the rest.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/core/GainRamp.h"
#include "effects/dsp/SignalBuffer.h"

// Parameters (rows in params/MixingParams.h): 0 "Balance" %, 1 "Xfreq" Hz, 2
// "Xspread" (Q), 3 "Mode" (0 whole signal on both paths, 1 low and high, 2
// band and rest), 4 "Swap" (the two paths exchange filters). Modes 1 and 2
// are complementary: the two paths sum back to the input's magnitude (mode 1,
// an allpass) or to the input itself (mode 2).
class CrossoverSplitter
{
public:
    CrossoverSplitter();
    virtual ~CrossoverSplitter() = default;
    CrossoverSplitter(const CrossoverSplitter&) = delete;
    CrossoverSplitter& operator=(const CrossoverSplitter&) = delete;

    // Clears the four filters' states.
    virtual void reset();
    // Rate in Hz and channel count (1 or 2); the filters are redesigned.
    virtual void setSampleRate(float rate, int32_t channelCount);
    // The value of a position; unless convertOnly it takes effect.
    virtual float setParameterNormalized(int32_t index, float position, int32_t convertOnly);
    // Clamps through the row; unless convertOnly the value takes effect.
    // Answers the position, −1 for an index without a row.
    virtual float setParameter(int32_t index, float value, int32_t convertOnly);
    // The input arrives in `pathB`; path A is written to `pathA` and path B
    // replaces the input.
    virtual void process(dsp::SignalBuffer* pathA, dsp::SignalBuffer* pathB);

    float sampleRate = 44100.0f;
    int32_t channels = 2;
    float frequency = 1000.0f;  // Hz
    float spread = 0.5f;        // Q
    int32_t mode = 0;
    bool swap = false;
    GainRamp gainA = GainRamp::at(1.0f);
    GainRamp gainB = GainRamp::at(1.0f);
    // Per channel: the low (mode 1) or band (mode 2) filter, and the high or
    // rest filter.
    dsp::Biquad lowOrBand[2];
    dsp::Biquad highOrRest[2];

private:
    void design();
    dsp::SignalBuffer input[2];
};
