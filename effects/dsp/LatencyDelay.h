// A short delay per channel (0 to 32 samples) that lines up signals of
// different latency.
#pragma once

#include <cstdint>

namespace dsp {

// Host buffers of any length, in place or from input to output arrays.
class LatencyDelay
{
public:
    static constexpr int32_t kMaxDelay = 32;  // samples
    static constexpr int32_t kMaxChannels = 2;

    // Delay 0, one channel, silent history.
    LatencyDelay() = default;

    // Delay in samples, held to 0 .. 32; the history keeps its samples.
    void setDelay(int32_t samples);
    int32_t delay() const { return delay_; }
    // 1 or 2 channels.
    void setChannels(int32_t count);
    int32_t channels() const { return channels_; }
    // Silent history.
    void clear();

    // Delays every channel by the delay; outputs may be the inputs.
    void process(float* const* outputs, const float* const* inputs, int32_t count);

private:
    float history_[kMaxChannels][kMaxDelay] = {};  // the last `delay` inputs, oldest first
    int32_t delay_ = 0;
    int32_t channels_ = 1;
};

}  // namespace dsp
