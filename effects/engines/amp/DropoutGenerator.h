// Occasional level dropouts at random moments on all channels together: a
// long idle stretch, a ramp down to about 15 %, a random hold, a ramp back up.
#pragma once

#include <cstdint>

namespace dsp {
class SignalBuffer;
}

class DropoutGenerator
{
public:
    enum State : int32_t { kIdle, kRampingDown, kHeldDown, kRampingUp };

    static constexpr float kDefaultRate = 44100.0f;    // Hz
    // Samples before the first dropout (15 s at 44.1 kHz), at any rate.
    static constexpr int32_t kFirstWait = 661500;
    static constexpr float kDepth = 1.0f;              // the gain is the level itself
    static constexpr float kRampPerSecond = 10.0f;     // level change
    static constexpr float kHeldLevel = 0.15f;         // the ramp down ends below this

    // Idle, with the first wait of kFirstWait samples.
    DropoutGenerator();

    // Stores both (a rate outside 0 .. 1 MHz is refused with a log line);
    // the step follows the rate, the counter stays as it is.
    void setSampleRate(float rate, int32_t channelCount);
    // Advances by one block and scales the first channel-count buffers in place.
    void process(dsp::SignalBuffer* buffers);

    int32_t state() const { return state_; }
    int32_t counter() const { return counter_; }
    float level() const { return level_; }
    float step() const { return step_; }

private:
    float rate_ = kDefaultRate;
    int32_t channels_ = 0;
    int32_t counter_ = 0;  // samples left idle or held down
    int32_t state_ = kIdle;
    float step_ = 0.0f;    // level change per sample
    float level_ = 1.0f;
};
