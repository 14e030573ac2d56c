/*
 * Ramps a gain to its target over one block and, independently of that, derives low-pass
 * coefficients for the owner.
 */
#include "effects/dsp/OnePoleSmoother.h"

namespace dsp {

void OnePoleSmoother::setTimeConstant(float rate, float seconds)
{
    sampleRate = rate;
    const float wc = 1.0000296f / seconds;
    const double k2 = 2.0 * double(rate);
    const double denominator = double(wc) + k2;
    b0 = static_cast<float>(double(wc) / denominator);
    b1 = b0;
    a1 = static_cast<float>((k2 - double(wc)) / denominator);
}

const SignalBuffer& OnePoleSmoother::rampTo(float target)
{
    // 0.0625 is 1/16: from 0 to 1 the ramp holds 0, 0.0625 … 0.9375, and `current` ends at 1.
    const float step = (target - current) * 0.0625f;
    for (int i = 0; i < kBlockSize; ++i) {
        ramp[i] = current;
        current += step;
    }
    return ramp;
}

}  // namespace dsp
