#include "effects/engines/amp/BassOutputLimiter.h"

#include <algorithm>
#include <cmath>

namespace amp {

void BassOutputLimiter::setSampleRate(float rate)
{
    attack_ = std::pow(double(kBase), -double(kAttackPerSecond) / double(rate));
    release_ = std::pow(double(kBase), -double(kReleasePerSecond) / double(rate));
}

void BassOutputLimiter::reset()
{
    state_[0] = state_[1] = kRestState;
}

void BassOutputLimiter::process(int32_t channel, float* samples, int32_t count)
{
    double f = state_[channel & 1];
    for (int32_t i = 0; i < count; ++i) {
        const float y = float(gainAt(f) * double(samples[i]));
        samples[i] = y;
        const double d = std::fabs(double(y)) - double(kThreshold);
        if (d > 0.0) {
            clipped_ = 1;
            // Toward 0, lowering the gain; the harder the overshoot, the faster.
            f *= std::max(1.0 - 10.0 * d, 0.0) * (1.0 - attack_) + attack_;
        } else {
            // f + 10 decays by the release factor: back toward −10.
            f += (release_ - 1.0) * (f + 10.0);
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
