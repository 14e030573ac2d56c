#include "effects/engines/amp/BbdDelay.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/SignalBuffer.h"

namespace amp {

BbdDelay::BbdDelay()
{
    line_.coefficient = kFeedback;
    reset();
}

void BbdDelay::setSampleRate(float sampleRate)
{
    if (!(sampleRate > 0.0f))
        return;
    sampleRate_ = sampleRate;
    samplePeriod_ = int32_t(1e9f / sampleRate);
}

void BbdDelay::setStages(int32_t stages)
{
    stages_ = std::clamp(stages, 1, kMaxStages);
    restartChain();
}

void BbdDelay::restartChain()
{
    // The delay starts at N/2 samples.
    index_ = 0;
    elapsed_ = 0;
    const int32_t half = samplePeriod_ / 2;
    for (int32_t i = 0; i < stages_; ++i)
        history_[i] = half;
    sum_ = stages_ * half;
}

void BbdDelay::reset()
{
    restartChain();
    // The first block glides from 1600 samples through the cleared line.
    line_.combDelay = kResetDelay;
    line_.clear();
}

void BbdDelay::process(dsp::SignalBuffer& out, const dsp::SignalBuffer& in, float clockHz)
{
    elapsed_ += dsp::kBlockSize * samplePeriod_;
    const float clock = clockHz >= kLowestClockHz ? clockHz : kLowestClockHz;  // NaN too
    const int32_t period = std::max(int32_t(1e9f / clock), 1);
    // At least one tick per block at the clocks in use; a slow clock banks
    // its time for later blocks (the delay holds meanwhile).
    while (elapsed_ > period) {
        elapsed_ -= period;
        sum_ += period - history_[index_];
        history_[index_] = period;
        if (++index_ >= stages_)
            index_ = 0;
    }
    const float delay = std::min(float(sum_) * 1e-9f * sampleRate_, float(kLineLength - 2));
    line_.processModulatedComb(out.samples(), in.samples(), delay);
}

}  // namespace amp
