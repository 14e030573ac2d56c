// A bucket-brigade delay voice: a sample needs N clock ticks to pass through
// the chain, so the delay is the duration of the last N clock periods and
// follows a modulated clock with the chain's own lag. The audio runs through
// a delay line read at that fractional delay, with 50 % feedback.
#pragma once

#include <cstdint>

#include "effects/dsp/DelayLine.h"

namespace dsp {
class SignalBuffer;
}

namespace amp {

class BbdDelay
{
public:
    static constexpr int32_t kMaxStages = 1024;
    static constexpr int32_t kLineLength = 16384;        // samples
    static constexpr int32_t kResetDelay = 1600 * 4096;  // 1600 samples, 20.12
    static constexpr float kFeedback = 0.5f;
    // The slowest clock taken: one tick per second, so a zero, negative or
    // non-finite clock can neither divide by zero nor spin the tick loop.
    static constexpr float kLowestClockHz = 1.0f;

    // One stage until setStages, so the history is never empty.
    BbdDelay();
    BbdDelay(const BbdDelay&) = delete;
    BbdDelay& operator=(const BbdDelay&) = delete;

    void setSampleRate(float sampleRate);
    // N is clamped to 1 … kMaxStages; the chain restarts at N/2 samples.
    void setStages(int32_t stages);
    void reset();
    // One 16-sample block clocked at clockHz.
    void process(dsp::SignalBuffer& out, const dsp::SignalBuffer& in, float clockHz);

    int32_t stages() const { return stages_; }
    // The delay the chain holds now, in nanoseconds and in samples.
    int32_t delayNanoseconds() const { return sum_; }
    float delaySamples() const { return float(sum_) * 1e-9f * sampleRate_; }

private:
    void restartChain();

    int32_t history_[kMaxStages] = {};  // clock periods, ns
    int32_t stages_ = 1;
    int32_t sum_ = 0;      // ns
    int32_t index_ = 0;
    int32_t elapsed_ = 0;  // ns not yet turned into ticks
    float sampleRate_ = 44100.0f;
    int32_t samplePeriod_ = 22675;  // ns
    dsp::DelayLine line_ {kLineLength};
};

}  // namespace amp
