// A gain that glides to its target once per 16-sample block: input, output,
// mix, level and band gains of the engines.
#pragma once

#include <cmath>

namespace dsp {

struct SmoothedGain
{
    float current = 1.0f;  // the gain applied in the block after step()
    float target = 1.0f;   // value × scaleA × scaleB
    float value = 1.0f;    // as last set
    float scaleA = 1.0f;   // both scales are 1 in every engine here
    float scaleB = 1.0f;

    void setValue(float v)
    {
        value = v;
        target = v * scaleA * scaleB;
    }

    // One block: 4 % of the remaining way to the target. A gain that falls
    // below 1e-6 in magnitude becomes exactly 0, so that a faded-out path is
    // silent instead of subnormal.
    float step()
    {
        current += (target - current) * 0.04f;
        if (std::fabs(current) < 1e-6f)
            current = 0.0f;
        return current;
    }
};

}  // namespace dsp
