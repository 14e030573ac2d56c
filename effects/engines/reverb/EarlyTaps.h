// Groups of early-reflection taps read from a tapped line: fixed taps and
// taps that wander with two slow LFOs, as the room and inverse reverbs use.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"

namespace dsp {
class DelayLine;
}

namespace reverb {

struct EarlyTap
{
    // The wandering taps move by depth × an LFO value around their base.
    enum Wander : int8_t { kFixed = 0, kPlusLeft = 1, kPlusRight = 2, kMinusLeft = 3 };

    int32_t n;  // the length, times the Size scale x
    float gain;
    Wander wander;
};

// One group of taps, read into `sum` in the table's order. With
// `initialise` the first tap (a fixed one) overwrites the sum; every other
// fixed tap adds, and each wandering tap adds a Catmull-Rom read whose delay
// glides across the block from its previous value (`offsets`, one per
// wandering tap, in 1/8192 sample) to base ± depth × LFO value. A tap's base
// delay is `offset` + trunc(n × x) samples, kept `margin` inside the line.
struct EarlyTapGroup
{
    const EarlyTap* taps;
    int32_t count;
    bool initialise;
};

void readTapGroup(const dsp::DelayLine& line, const EarlyTapGroup& group, float* sum, float x, int32_t offset,
                  float depth, float lfoLeft, float lfoRight, int32_t* offsets);

// The base delay of a tap: offset + trunc(n·x), at most the line's size − 20.
int32_t tapDelay(const dsp::DelayLine& line, int32_t n, float x, int32_t offset);

// The early stages' input diffusers, two per side: coefficients −0.725 and
// −0.64 times the Diffusion position.
void setDiffusers(dsp::DelayLine& left1, dsp::DelayLine& left2, dsp::DelayLine& right1, dsp::DelayLine& right2,
                  float diffusion);
// The band-pass of the early stages: a first-order high-pass at lowHz in
// series with a first-order low-pass at highHz (prewarped, held below 0.49 ×
// rate), designed on the left section and copied to the right one.
void designBandPass(dsp::Biquad& left, dsp::Biquad& right, float rate, float highHz, float lowHz);

}  // namespace reverb
