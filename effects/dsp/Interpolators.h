// FIR interpolators: a four-point half-band for 2x, a Catmull-Rom cubic and a
// linear ramp for 4x.
#pragma once

#include <cstdint>

namespace dsp {

// Weights −1/16, 9/16, 9/16, −1/16 between the samples, the samples
// themselves on the other phase. With y = history, then in: out[2k] is the
// half-way point between y[k + 1] and y[k + 2], out[2k + 1] = y[k + 2]; the
// output lags the input by one and a half input samples.
struct Interpolator2x
{
    float history[3] = {};  // the last three input samples

    void reset();
    // count inputs to 2·count outputs.
    void process(float* out, const float* in, int32_t count);
};

// 16 inputs to 64 outputs: the Catmull-Rom cubic between y[i + 1] and
// y[i + 2] at t = 0, ¼, ½, ¾ (y = history, then in).
struct Interpolator4x
{
    float history[3] = {};

    void reset();
    void process(float* out, const float* in);
};

// The same shape with linear weights between y[i] and y[i + 1].
struct Interpolator4xLinear
{
    float history[3] = {};

    void reset();
    void process(float* out, const float* in);
};

}  // namespace dsp
