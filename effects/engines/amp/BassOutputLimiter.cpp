#include "BassOutputLimiter.h"

#include <algorithm>
#include <cmath>

namespace amp {

void BassOutputLimiter::setSampleRate(float rate)
{
    attack_ = std::pow(kBase, -kAttackPerSecond / rate);
    release_ = std::pow(kBase, -kReleasePerSecond / rate);
}

void BassOutputLimiter::reset()
{
    state_[0] = state_[1] = kRestState;
}

void BassOutputLimiter::process(int32_t channel, float* samples, int32_t count)
{
    float f = state_[channel & 1];
    for (int32_t i = 0; i < count; ++i) {
        const float y = gainAt(f) * samples[i];
        samples[i] = y;
        const float d = std::fabs(y) - kThreshold;
        if (d > 0.0f) {
            clipped_ = 1;
            // Toward 0, lowering the gain; the harder the overshoot, the faster.
            f *= std::max(1.0f - 10.0f * d, 0.0f) * (1.0f - attack_) + attack_;
        } else {
            // f + 10 decays by the release factor: back toward −10.
            f += (release_ - 1.0f) * (f + 10.0f);
        }
    }
    // A non-number never outlives its block.
    state_[channel & 1] = std::isfinite(f) ? f : kRestState;
}

float BassOutputLimiter::takeClipFlag()
{
    const float flag = clipped_ != 0 ? 1.0f : 0.0f;
    clipped_ = 0;
    return flag;
}

}  // namespace amp
