#include "effects/engines/amp/PeakHoldGate.h"

#include <cmath>

PeakHoldGate::PeakHoldGate()
{
    setSampleRate(rate_);
    reset();
}

void PeakHoldGate::setSampleRate(float rate)
{
    rate_ = rate;
    setAttack(attackTime_);
    setRelease(releaseTime_);
    setHold(holdTime_);
    setThreshold(threshold_);
}

void PeakHoldGate::reset()
{
    gain_ = 0.0f;
    holdCounter_ = 0;
}

void PeakHoldGate::setAttack(float seconds)
{
    attackTime_ = seconds;
    ka_ = 1.0f - std::pow(10.0f, -2.0f / (seconds * rate_));
}

void PeakHoldGate::setRelease(float seconds)
{
    releaseTime_ = seconds;
    kr_ = std::pow(10.0f, -2.0f / (seconds * rate_));
}

void PeakHoldGate::setHold(float seconds)
{
    holdTime_ = seconds;
    holdLength_ = static_cast<int32_t>(seconds * rate_);
}

void PeakHoldGate::setThreshold(float dB)
{
    threshold_ = dB;
    thresholdLevel_ = std::pow(10.0f, dB * 0.05f);
}

dsp::SignalBuffer& PeakHoldGate::process(dsp::SignalBuffer& destination, const dsp::SignalBuffer& detection)
{
    float peak = 0.0f;
    for (int n = 0; n < dsp::kBlockSize; ++n)
        peak = std::fmax(peak, std::fabs(detection[n]));

    // A hold of 0 samples still lets a loud block open the gate for itself.
    const int32_t openFor = holdLength_ > 1 ? holdLength_ : 1;
    // The counter stops once it reaches the hold, so a long quiet stretch
    // cannot overflow it.
    if (peak > thresholdLevel_)
        holdCounter_ = 0;
    else if (holdCounter_ < openFor)
        holdCounter_ += dsp::kBlockSize;

    if (holdCounter_ < openFor) {
        for (int n = 0; n < dsp::kBlockSize; ++n) {
            gain_ += (1.0f - gain_) * ka_;
            destination[n] = gain_;
        }
    } else {
        for (int n = 0; n < dsp::kBlockSize; ++n) {
            gain_ *= kr_;
            destination[n] = gain_;
        }
        if (gain_ < kGainFloor)
            gain_ = 0.0f;
    }
    return destination;
}
